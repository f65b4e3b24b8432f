#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedChip.h"
#include "emulator/ProgrammerEmulator.h"
#include "link/UsbBackend.h"
#include "programmers/liron/Packets.h"

#include <array>
#include <memory>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace liron {

// One packet as it crossed the bus.
struct RecordedPacket {
    enum class Direction { Out, In };
    Direction direction;
    std::array<std::uint8_t, kPacketSize> bytes;  // the 64 bytes sent, or the reply as delivered
    int timeoutMs;
    bool failed;   // the transfer returned a negative result (the programmer had stalled)
};

// A programmer with its chip, behind the same seam as the real device. It answers every
// command of the programmer and keeps a record of every packet both ways. It fails only as the
// window's trials ask (a stall); tests put their faults in a layer around it.
class EmulatedProgrammer final : public UsbBackend {
public:
    EmulatedProgrammer();
    ~EmulatedProgrammer() override;

    // UsbBackend
    void Rescan(int debugLevel) override;
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override { chosen_ = std::move(place); }
    bool TransfersBlock() const override;
    void Pause(int /*milliseconds*/) override {}  // the emulated chip is done at once

    // The chip: the window's trial and the command line's emulation put one in and keep what
    // the programmer made of it.
    EmulatedChip& chip() { return chip_; }
    const EmulatedChip& chip() const { return chip_; }

    // Where the programmer sits on the emulated bus ("001", "001" unless told); the bus
    // places each programmer it holds.
    const UsbPlace& Place() const { return place_; }
    void SetPlace(UsbPlace place) { place_ = std::move(place); }
    // The serial-number string its descriptor names; none by default, as the stock firmware.
    const std::optional<std::string>& Serial() const { return serial_; }
    void SetSerial(std::optional<std::string> serial) { serial_ = std::move(serial); }

    // --- The window's trials (--emulate, --emulate-stall) ---------------------------------
    // After this many further transfers the programmer stops answering: every transfer
    // waits out its time-out (at most `longestWait`, so a trial stays short) and fails.
    void StallAfter(int transfers, std::chrono::milliseconds longestWait);
    // Time each transfer takes (zero by default); with a delay the link treats transfers as
    // blocking, as with the real device.
    void SetTransferDelay(std::chrono::microseconds delay);

    // --- Record: the command line's emulation writes it out; off in the window's trial ----
    // Every packet that reached the programmer, both ways, as it crossed the bus.
    const std::vector<RecordedPacket>& Record() const { return record_; }
    // Only the packets sent to the programmer, in order.
    std::vector<CommandPacket> SentPackets() const;
    // The same as text: a line of lower-case hexadecimal bytes per packet ("ac 53 00 …").
    std::string SentPacketLines() const;
    void ClearRecord() { record_.clear(); }
    void SetRecording(bool on) { recording_ = on; }  // off in benchmarks
    // Opens so far: the command line's emulation tells from it whether its socket was used.
    int OpenCount() const { return openCount_; }
    // --- What the programmer's commands made of it, for whoever drives it to read back ---
    // The mode and clock codes the last commands chose.
    bool Is1882Mode() const { return mode1882_; }
    std::uint8_t IspClockCode() const { return ispClock_; }
    std::uint8_t TargetClockCode() const { return targetClock_; }
    // Flash address where page `number` of a LoadFlashPage kind is committed.
    std::uint32_t PageAddress(std::uint8_t kind, std::uint16_t number) const;

private:
    // Whether a scan finds this programmer under the given ids.
    static bool Visible(std::uint16_t vendor, std::uint16_t product);
    class Device;
    friend class Device;
    int Write(const std::uint8_t* data, int size, int timeoutMs);
    int Read(std::uint8_t* data, int size, int timeoutMs);
    // Counts the transfer; true when the programmer has stalled (the transfer then fails).
    bool NextTransferStalls(int timeoutMs);
    void Execute(const CommandPacket& packet);
    // A handler per command, as Execute dispatches them.
    void ProgrammingInstruction(const CommandPacket& packet, ReplyPacket& reply);
    void SetClock(const CommandPacket& packet, ReplyPacket& reply);
    // Whether the chip follows the SCK set, by its fuses and the clock given to it.
    bool ChipFollowsSck() const;
    void SelectMode(const CommandPacket& packet, ReplyPacket& reply);
    void ReadFlash(const CommandPacket& packet, ReplyPacket& reply);
    void ReadEeprom(const CommandPacket& packet, ReplyPacket& reply);
    void ReadFuseLowOrExtended(const CommandPacket& packet, ReplyPacket& reply);
    void ReadFuseHighOrLock(const CommandPacket& packet, ReplyPacket& reply);
    void ReadSignature(const CommandPacket& packet, ReplyPacket& reply);
    void ExtendedErase(const CommandPacket& packet, ReplyPacket& reply);
    void WriteEeprom(const CommandPacket& packet, ReplyPacket& reply);
    void ReadUserArray(const CommandPacket& packet, ReplyPacket& reply);
    void WriteUserArrayHalf(const CommandPacket& packet, ReplyPacket& reply);
    void LoadFlashPage(const CommandPacket& packet, ReplyPacket& reply);
    void WriteFlashPage(const CommandPacket& packet, ReplyPacket& reply);
    void TakePageData(const CommandPacket& packet);
    void Erase(std::uint8_t chipCode);
    void AddToRecord(RecordedPacket::Direction direction, const std::uint8_t* bytes, int timeoutMs, bool failed);

    EmulatedChip chip_;
    UsbPlace place_{"001", "001"};
    std::optional<UsbPlace> chosen_;
    std::vector<RecordedPacket> record_;
    bool recording_ = true;

    // The stall of StallAfter, by absolute transfer index.
    long long stallAt_ = -1;
    std::chrono::milliseconds longestStall_{0};
    long long transferCount_ = 0;
    std::chrono::microseconds transferDelay_{0};

    // The reply the next read delivers.
    ReplyPacket pendingReply_{};
    bool replyPending_ = false;

    // Page buffer filled by the data packets that follow a LoadFlashPage header.
    std::array<std::uint8_t, 256> pageBuffer_{};
    std::uint8_t pageKind_ = 0;
    int pageFill_ = 0;
    int dataPacketsExpected_ = 0;

    int openCount_ = 0;
    std::optional<std::string> serial_;
    bool mode1882_ = false;
    std::uint8_t ispClock_ = 0;
    std::uint8_t targetClock_ = 0;
};

// The emulated Liron programmer as its row makes it, with a chip of the model.
std::unique_ptr<ProgrammerEmulator> EmulateLironProgrammer(ChipModel model, EmulatedChip chip);

}  // namespace liron
