#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedSerialBoard.h"
#include "emulator/SerialProgrammedChip.h"
#include "programmers/arduino/emulator/SketchLine.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace liron {

// What the emulated sketch does wrong on purpose, as a board that is not running the sketch or
// a line that loses bytes would.
struct SketchFaults {
    bool silent = false;          // never answers: no sketch, or the wrong baud rate
    bool bootLoader = false;      // answers STK500v1 without the sketch's sign-on
    int loseReplyOf = 0;          // the reply to the n-th command (from 1) never comes
    int vanishAfter = 0;          // the port goes away after the n-th command
    int startsAfterMs = 0;        // hears nothing this long after it starts, as a board booting
};

// An Arduino running the ArduinoISP sketch, over a serial-programmed chip, as strict as the
// real one: it runs a UNIVERSAL instruction and writes EEPROM before it looks for CRC_EOP; a
// command without CRC_EOP is answered NOSYNC; Flash pages are programmed by the page size
// SET_DEVICE gave, so that a page sent without one is misprogrammed; what arrives while it
// writes EEPROM (45 ms a byte) lands in the board's 64-byte receive buffer, the rest is lost;
// a serial-programming command before ENTER_PROGMODE or after LEAVE_PROGMODE hangs it.
//
// It runs on a thread of its own behind a pseudo-terminal, whose name is the port a host opens
// (where there is none, Windows, behind a line inside the process and its own SerialPorts).
class EmulatedArduinoIsp final : public EmulatedSerialBoard {
public:
    EmulatedArduinoIsp(ChipModel model, EmulatedChip chip, SketchFaults faults = {},
                       std::unique_ptr<SketchLine> line = DefaultSketchLine());
    ~EmulatedArduinoIsp() override;
    // The row's factory: `settings` as LIRON_EMULATED_SKETCH gives them
    // ("silent|boot-loader|lose=N|vanish=N|starts-after=MS|eeprom-ms=N|commit-ms=N,..."); none, with `error`, when malformed.
    static std::unique_ptr<EmulatedSerialBoard> Make(ChipModel model, EmulatedChip chip, const QString& settings,
                                                     QString& error);
    EmulatedArduinoIsp(const EmulatedArduinoIsp&) = delete;
    EmulatedArduinoIsp& operator=(const EmulatedArduinoIsp&) = delete;

    // Empty once started; otherwise why the pseudo-terminal could not be made.
    QString Start() override;
    // The pseudo-terminal's device name (/dev/pts/N).
    const QString& PortName() const override { return line_->PortName(); }
    // The ports a host opens it through when it is not a system port.
    SerialPorts* Ports() override { return line_->Ports(); }
    // Stops the sketch's thread; the port goes away.
    void Stop() override;

    // The chip; read it while no host talks to the sketch.
    EmulatedChip& chip() override { return chip_.chip(); }
    void ChangeChip(ChipModel model, EmulatedChip chip) override;
    // A board's EEPROM wait per byte, shortened for tests that write much EEPROM.
    void SetEepromByteMs(int milliseconds) { eepromByteMs_ = milliseconds; }
    // After each page commit the sketch flickers its LED for PTIME, 30 ms; shortened likewise.
    void SetCommitMs(int milliseconds) { commitMs_ = milliseconds; }
    int Commands() const override { return commands_.load(); }
    bool Hung() const { return hung_.load(); }
    // Serial-programming instructions that reached the chip, as the sketch sent them.
    std::vector<isp::Instruction> Instructions() const;
    long long BytesReceived() const { return bytesReceived_.load(); }
    long long BytesSent() const { return bytesSent_.load(); }

private:
    void Run();
    // The next byte from the host; none once stopped.
    std::optional<std::uint8_t> Getch();
    bool Fill(std::vector<std::uint8_t>& buffer, std::size_t count);
    void Put(std::initializer_list<std::uint8_t> bytes);
    void Put(const std::vector<std::uint8_t>& bytes);
    void Flush();
    // The board busy for `milliseconds`: what arrives meanwhile beyond the receive buffer is lost.
    void Busy(int milliseconds);
    void Command(std::uint8_t code);
    bool EmptyReply();
    void ByteReply(std::uint8_t value);
    isp::InstructionAnswer Spi(const isp::Instruction& instruction);
    void StartProgramming();
    void EndProgramming();
    // A serial-programming command outside programming mode: the real sketch's SPI is not set up.
    bool HangsOutsideProgramming();
    void ProgPage();
    void ReadPage();
    std::uint32_t CurrentPage() const;

    SerialProgrammedChip chip_;
    // Held while a command runs, so that a chip put in the socket meanwhile waits for its end.
    std::mutex commandMutex_;
    SketchFaults faults_;
    std::unique_ptr<SketchLine> line_;
    std::thread thread_;
    std::chrono::steady_clock::time_point started_;
    std::atomic<bool> stop_{false};
    std::deque<std::uint8_t> received_;  // the board's receive buffer
    std::vector<std::uint8_t> reply_;
    std::atomic<int> commands_{0};
    std::atomic<bool> hung_{false};
    std::atomic<long long> bytesReceived_{0};
    std::atomic<long long> bytesSent_{0};
    mutable std::mutex instructionsMutex_;
    std::vector<isp::Instruction> instructions_;
    int eepromByteMs_ = 45;
    int commitMs_ = 30;
    bool programming_ = false;
    std::uint16_t here_ = 0;      // the word address LOAD_ADDRESS gave
    std::uint16_t pageSize_ = 0;  // SET_DEVICE's Flash page, in bytes; 0 until told
    std::uint16_t eepromSize_ = 0;
};

}  // namespace liron
