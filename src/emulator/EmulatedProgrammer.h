#pragma once

#include "chips/ChipCatalogue.h"
#include "link/Packets.h"
#include "link/UsbBackend.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace liron {

// The chip behind the emulated programmer.
struct EmulatedChip {
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(0x20000, 0xFF);  // up to 128 KiB
    std::vector<std::uint8_t> eeprom = std::vector<std::uint8_t>(4096, 0xFF);    // up to 4 KiB
    std::array<std::uint8_t, 64> userArray{};
    std::uint8_t fuseLow = 0xE1;
    std::uint8_t fuseHigh = 0xD9;
    std::uint8_t fuseExtended = 0xFD;
    std::uint8_t lockBits = 0xFF;
    std::array<std::uint8_t, 3> signature{0x1E, 0x93, 0x08};
    // Flash after an erase. Programming only moves bits away from it: over 0xFF a page write
    // leaves old AND new, over 0x00 old OR new, until the next erase.
    std::uint8_t blankValue = 0xFF;
    bool refusesProgramming = false;  // ProgrammingEnable answers without 0x53
    // A Flash byte that no page write changes: a faulty chip. With `stuckFirstProgrammedByte`,
    // the first byte a page write would change becomes that byte, wherever an image puts it.
    std::optional<std::uint32_t> stuckFlashByte;
    bool stuckFirstProgrammedByte = false;
};

// A new chip of the model: erased (Flash at the model's blank value), with the signature and
// low fuse byte of the emulator's own row for the model (written from the data sheets, not
// taken from the catalogue, so that a wrong catalogue row shows against it).
EmulatedChip EmulatedChipFor(ChipModel model);

// One packet as it crossed the bus.
struct RecordedPacket {
    enum class Direction { Out, In };
    Direction direction;
    std::array<std::uint8_t, kPacketSize> bytes;  // the 64 bytes sent, or the reply as delivered
    int timeoutMs;
    bool failed;   // the transfer returned a negative result
};

// A programmer with its chip, behind the same seam as the real device. It answers every
// command of the programmer, keeps a record of every packet both ways, and can be told to fail.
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

    EmulatedChip& chip() { return chip_; }
    const EmulatedChip& chip() const { return chip_; }

    // Where the programmer sits on the emulated bus ("001", "001" unless told).
    const UsbPlace& Place() const { return place_; }
    void SetPlace(UsbPlace place) { place_ = std::move(place); }

    // --- Faults -------------------------------------------------------------------------
    void SetPresent(bool present);                 // no programmer on the bus when false
    void SetOpenFails(bool fails);                 // usb_open returns none
    void SetOpenPermissionDenied(bool denied);     // usb_open fails for lack of permission
    void SetConfigurationFails(bool fails);
    void SetClaimFails(bool fails);
    void SetThrowOnRescan(bool throws);            // an exception from the USB layer
    // The n-th transfer from now (0 = the next one), counting writes and reads, fails.
    void FailTransferAt(int index);
    // Every write of a packet with this opcode (byte 0) fails; reads of its reply too when
    // failReply is set (the write then succeeds).
    void FailOpcode(std::uint8_t opcode, bool failReply = false);
    // After this many further transfers the programmer is gone: every transfer fails.
    void UnplugAfter(int transfers);
    // After this many further transfers the programmer stops answering: every transfer
    // waits out its time-out (at most `longestWait`, so tests stay short) and fails.
    void StallAfter(int transfers, std::chrono::milliseconds longestWait);
    // Called with the index of each transfer before it runs (on the thread that runs it).
    void SetTransferHook(std::function<void(long long index)> hook) { transferHook_ = std::move(hook); }
    // Clears every fault above: present, opens, configures and claims, no transfer fails.
    void ClearFaults();
    // Time each transfer takes (zero by default); with a delay the link treats transfers as
    // blocking, as with the real device.
    void SetTransferDelay(std::chrono::microseconds delay);

    // --- Record -------------------------------------------------------------------------
    const std::vector<RecordedPacket>& Record() const { return record_; }
    // Only the packets sent to the programmer, in order.
    std::vector<CommandPacket> SentPackets() const;
    // The same as text: a line of lower-case hexadecimal bytes per packet ("ac 53 00 …").
    std::string SentPacketLines() const;
    void ClearRecord() { record_.clear(); }
    void SetRecording(bool on) { recording_ = on; }  // off in benchmarks
    int OpenCount() const { return openCount_; }
    int CloseCount() const { return closeCount_; }
    int RescanCount() const { return rescanCount_; }
    int ClaimCount() const { return claimCount_; }
    // Transfers attempted through any device so far, failed ones included.
    long long TransferCount() const { return transferCount_; }
    bool Is1882Mode() const { return mode1882_; }
    std::uint8_t IspClockCode() const { return ispClock_; }
    std::uint8_t TargetClockCode() const { return targetClock_; }

    // Flash address where page `number` of a LoadFlashPage kind is committed.
    std::uint32_t PageAddress(std::uint8_t kind, std::uint16_t number) const;

private:
    // Whether a scan finds this programmer under the given ids (present, not unplugged).
    bool Visible(std::uint16_t vendor, std::uint16_t product) const;
    class Device;
    friend class Device;
    int Write(const std::uint8_t* data, int size, int timeoutMs);
    int Read(std::uint8_t* data, int size, int timeoutMs);
    // opcode: byte 0 of a command packet, or -1 for page data and replies of no command.
    bool NextTransferFails(int opcode, bool isRead, int timeoutMs);
    void Execute(const CommandPacket& packet);
    // A handler per command, as Execute dispatches them.
    void ProgrammingInstruction(const CommandPacket& packet, ReplyPacket& reply);
    void SetClock(const CommandPacket& packet, ReplyPacket& reply);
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

    // Connection faults.
    bool present_ = true;
    bool openFails_ = false;
    bool openPermissionDenied_ = false;
    bool configurationFails_ = false;
    bool claimFails_ = false;
    bool throwOnRescan_ = false;
    // Transfer faults, by absolute transfer index.
    static constexpr std::uint8_t kFailWrite = 1;
    static constexpr std::uint8_t kFailReply = 2;
    std::array<std::uint8_t, 256> opcodeFaults_{};
    std::vector<long long> failingTransfers_;
    long long unplugAt_ = -1;
    long long stallAt_ = -1;
    std::chrono::milliseconds longestStall_{0};
    std::function<void(long long)> transferHook_;
    long long transferCount_ = 0;
    std::chrono::microseconds transferDelay_{0};

    // The reply the next read delivers, and the opcode it answers (-1: none).
    ReplyPacket pendingReply_{};
    bool replyPending_ = false;
    int replyOpcode_ = -1;

    // Page buffer filled by the data packets that follow a LoadFlashPage header.
    std::array<std::uint8_t, 256> pageBuffer_{};
    std::uint8_t pageKind_ = 0;
    int pageFill_ = 0;
    int dataPacketsExpected_ = 0;

    int claimCount_ = 0;
    int openCount_ = 0;
    int closeCount_ = 0;
    int rescanCount_ = 0;
    bool mode1882_ = false;
    std::uint8_t ispClock_ = 0;
    std::uint8_t targetClock_ = 0;
};

}  // namespace liron
