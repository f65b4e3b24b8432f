#pragma once

#include "programmers/BlockReadAhead.h"
#include "programmers/Programmer.h"
#include "programmers/arduino/Stk500Commands.h"

#include <optional>
#include <vector>

namespace liron {

// An Arduino running the ArduinoISP sketch, on a serial port: STK500v1, every piece of work
// as one command and its reply. Its SPI clock is the sketch's, fixed; it gives the chip no
// clock, has no family mode and no extended erase; the 1882 series and an early-batch
// 1887ВЕ4У are refused with their reason. One failed exchange ends the operation: on a stream
// a lost reply shifts every later byte, and the sketch runs an instruction before it checks
// the command's end.
class ArduinoIspProgrammer final : public Programmer {
public:
    explicit ArduinoIspProgrammer(ProgrammerLink& link);

    ProgrammerAbilities Abilities() const override { return KnownAbilities(); }
    static ProgrammerAbilities KnownAbilities() { return {.calibrationRead = true}; }
    ProgrammerRefusals Refusals() const override;
    ProgrammerLink& Link() override { return link_; }
    LinkTarget Target() const override { return DeviceTarget(); }
    static LinkTarget DeviceTarget();
    // Whether a serial adapter with these USB ids could be an Arduino: the boards' own ids
    // and the CH340 of the common clones.
    static bool CouldBeBoard(std::uint16_t vendor, std::uint16_t product);
    void Prepare() override;
    void Release() override;
    void ChipChosen(ChipModel model) override;
    void KeepProgrammingBetweenOperations(bool keep) override { keepProgramming_ = keep; }

    bool EnterProgramming(RefusalOrder order) override;
    bool EnableProgramming() override;
    void LeaveProgrammingMode() override;

    Signature ReadSignature() override;
    void ChipErase(ChipModel model) override;

    void WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                        std::span<const std::uint8_t> page) override;
    void ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void WriteEepromByte(std::uint32_t address, std::uint8_t value) override;
    void WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes) override;
    void ReadUserArray(std::span<std::uint8_t> bytes) override;
    void WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes) override;

    std::uint8_t ReadCalibrationByte(std::uint8_t index) override;
    std::uint8_t ReadFuse(FuseByte byte) override;
    void WriteFuse(FuseByte byte, std::uint8_t value) override;
    std::uint8_t ReadLockBits() override;
    void WriteLockBits(std::uint8_t value) override;

    // The sketch's one SPI clock.
    static std::vector<double> IspClocks();
    std::vector<double> IspClockSettings() const override { return IspClocks(); }
    void ExpectIspClock(double hz) override;
    std::optional<double> IspClockFor(double hz) const override;
    double SetIspClock(double hz) override;

private:
    struct PendingEeprom {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Whether the sync, the sign-on and the reset went as the sketch needs.
    bool Synchronise(int attempts);
    // A reply's end: true when whole; otherwise the operation ends here (Recover).
    bool Checked(const stk500::Reply& reply);
    void Recover();
    bool Usable() const;
    bool SendDevice(std::uint16_t flashPageSize);
    std::optional<std::uint8_t> Instruction(const isp::Instruction& instruction);
    void Read(std::uint8_t memory, std::uint32_t memorySize, std::uint32_t address, std::span<std::uint8_t> bytes);
    void Settle();
    void RefuseSeries1882();

    ProgrammerLink& link_;
    stk500::Stk500Commands commands_;
    std::optional<ChipModel> model_;
    std::optional<std::uint16_t> devicePageSize_;  // the page size SET_DEVICE last gave
    bool programming_ = false;                     // between ENTER_PROGMODE and LEAVE_PROGMODE
    bool keepProgramming_ = false;
    bool expectIspClock_ = false;
    bool clockReported_ = false;
    BlockReadAhead readAhead_;  // in the sketch's pages
    PendingEeprom pendingEeprom_;
};

}  // namespace liron
