#include "programmers/liron/EmulatedProgrammer.h"

#include "programmers/liron/ProtocolCommands.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace liron {

namespace {

// The value Flash takes after a chip erase with this chip code: the programmer knows a chip by
// its chip code alone, so an erase blanks the Flash as the first chip of the code does.
std::uint8_t BlankValueOfChipCode(std::uint8_t chipCode)
{
    // Chip codes 0 (1887ВЕ4У) and 4 (1887ВЕ7Т): erased cells read 00.
    return chipCode == 0 || chipCode == 4 ? 0x00 : 0xFF;
}

// The bytes the programmer takes after a LoadFlashPage header of each kind: 128 for the
// ATmega16, 256 for the ATmega128 and the 1887ВЕ7Т application section, 64 for every other.
constexpr int PageSizeOf(std::uint8_t kind)
{
    switch (kind) {
    case 1:
        return 128;
    case 3:
    case 7:
        return 256;
    default:
        return 64;
    }
}

// The 1887ВЕ7Т: 128 KiB of Flash whose last 8, 4, 2 or 1 KiB (bits 2..1 of the high fuse
// byte: 00, 01, 10, 11) are the boot section, written in 64-byte pages of kind 8.
constexpr std::uint8_t kBootSectionPageKind = 8;
constexpr std::uint32_t kBootSplitFlashSize = 0x20000;
constexpr std::array<std::uint32_t, 4> kBootSectionSizes = {0x2000, 0x1000, 0x800, 0x400};

std::uint16_t Address(const CommandPacket& packet)
{
    return static_cast<std::uint16_t>((packet[1] << 8) | packet[2]);
}

// High fuse bit 3 programmed (0) keeps the EEPROM through a chip erase.
constexpr std::uint8_t kEepromSaveBit = 0x08;

}  // namespace

// The open programmer as the link sees it; closing it is destroying it.
class EmulatedProgrammer::Device final : public UsbDevice {
public:
    explicit Device(EmulatedProgrammer& owner) : owner_(owner) {}

    int SetConfiguration(int configuration) override { return configuration != Usb::kConfiguration ? -1 : 0; }

    int ClaimInterface(int interfaceNumber) override { return interfaceNumber != Usb::kInterface ? -1 : 0; }

    int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
    {
        if (endpoint != Usb::kEndpointOut) {
            return -1;
        }
        return owner_.Write(data, size, timeoutMs);
    }

    int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) override
    {
        if (endpoint != Usb::kEndpointIn) {
            return -1;
        }
        return owner_.Read(data, size, timeoutMs);
    }

    std::optional<std::string> ReadString(UsbString which) override
    {
        return which == UsbString::SerialNumber ? owner_.Serial() : std::nullopt;
    }

private:
    EmulatedProgrammer& owner_;
};

EmulatedProgrammer::EmulatedProgrammer() = default;
EmulatedProgrammer::~EmulatedProgrammer() = default;

void EmulatedProgrammer::Rescan(int /*debugLevel*/) {}

bool EmulatedProgrammer::Visible(std::uint16_t vendor, std::uint16_t product)
{
    return vendor == Usb::kVendorId && product == Usb::kProductId;
}

std::unique_ptr<UsbDevice> EmulatedProgrammer::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                              FindFailure& failure)
{
    const bool passedOver = chosen_ && *chosen_ != place_;
    if (!Visible(vendor, product) || passedOver) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    failure = FindFailure::None;
    ++openCount_;
    return std::make_unique<Device>(*this);
}

std::vector<UsbPlace> EmulatedProgrammer::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    if (!Visible(vendor, product)) {
        return {};
    }
    return {place_};
}

bool EmulatedProgrammer::TransfersBlock() const
{
    return transferDelay_.count() > 0 || stallAt_ >= 0;
}

void EmulatedProgrammer::StallAfter(int transfers, std::chrono::milliseconds longestWait)
{
    stallAt_ = transferCount_ + transfers;
    longestStall_ = longestWait;
}

void EmulatedProgrammer::SetTransferDelay(std::chrono::microseconds delay)
{
    transferDelay_ = delay;
}

std::vector<CommandPacket> EmulatedProgrammer::SentPackets() const
{
    std::vector<CommandPacket> packets;
    for (const RecordedPacket& packet : record_) {
        if (packet.direction == RecordedPacket::Direction::Out) {
            packets.push_back(packet.bytes);
        }
    }
    return packets;
}

std::string EmulatedProgrammer::SentPacketLines() const
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string lines;
    for (const CommandPacket& packet : SentPackets()) {
        for (std::size_t index = 0; index < packet.size(); ++index) {
            if (index > 0) {
                lines += ' ';
            }
            lines += kDigits[packet[index] >> 4];
            lines += kDigits[packet[index] & 0x0F];
        }
        lines += '\n';
    }
    return lines;
}

std::uint32_t EmulatedProgrammer::PageAddress(std::uint8_t kind, std::uint16_t number) const
{
    const auto pageSize = static_cast<std::uint32_t>(PageSizeOf(kind));
    if (kind == kBootSectionPageKind) {
        // Boot pages are numbered from 0 at the start of the boot section, whose size the
        // high fuse byte chooses.
        const std::uint32_t bootBase = kBootSplitFlashSize - kBootSectionSizes[(chip_.fuseHigh >> 1) & 0x03];
        return bootBase + static_cast<std::uint32_t>(number) * pageSize;
    }
    return static_cast<std::uint32_t>(number) * pageSize;
}

bool EmulatedProgrammer::NextTransferStalls(int timeoutMs)
{
    const long long index = transferCount_++;
    if (stallAt_ >= 0 && index >= stallAt_) {
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(timeoutMs), longestStall_));
        return true;
    }
    return false;
}

void EmulatedProgrammer::AddToRecord(RecordedPacket::Direction direction, const std::uint8_t* bytes, int timeoutMs,
                                     bool failed)
{
    RecordedPacket packet{direction, {}, timeoutMs, failed};
    if (bytes != nullptr) {
        std::memcpy(packet.bytes.data(), bytes, kPacketSize);
    }
    record_.push_back(packet);
}

int EmulatedProgrammer::Write(const std::uint8_t* data, int size, int timeoutMs)
{
    CommandPacket packet{};
    std::memcpy(packet.data(), data, static_cast<std::size_t>(std::clamp(size, 0, kPacketSize)));
    const bool isPageData = dataPacketsExpected_ > 0;
    const bool failed = NextTransferStalls(timeoutMs);
    if (transferDelay_.count() > 0) {
        std::this_thread::sleep_for(transferDelay_);
    }
    if (recording_) {
        AddToRecord(RecordedPacket::Direction::Out, packet.data(), timeoutMs, failed);
    }
    if (failed) {
        return -1;
    }
    if (isPageData) {
        TakePageData(packet);
    } else {
        Execute(packet);
    }
    return size;
}

int EmulatedProgrammer::Read(std::uint8_t* data, int size, int timeoutMs)
{
    const bool failed = NextTransferStalls(timeoutMs);
    if (transferDelay_.count() > 0) {
        std::this_thread::sleep_for(transferDelay_);
    }
    if (failed) {
        // The reply is lost on the bus.
        replyPending_ = false;
        if (recording_) {
            AddToRecord(RecordedPacket::Direction::In, nullptr, timeoutMs, true);
        }
        return -1;
    }
    if (!replyPending_) {
        pendingReply_.fill(0);
    }
    replyPending_ = false;
    std::memcpy(data, pendingReply_.data(), static_cast<std::size_t>(std::clamp(size, 0, kPacketSize)));
    if (recording_) {
        AddToRecord(RecordedPacket::Direction::In, pendingReply_.data(), timeoutMs, false);
    }
    return size;
}

void EmulatedProgrammer::TakePageData(const CommandPacket& packet)
{
    std::memcpy(pageBuffer_.data() + pageFill_, packet.data(), kPacketSize);
    pageFill_ += kPacketSize;
    --dataPacketsExpected_;
    pendingReply_.fill(0);
    replyPending_ = true;
}

void EmulatedProgrammer::Erase(std::uint8_t chipCode)
{
    chip_.blankValue = BlankValueOfChipCode(chipCode);
    std::fill(chip_.flash.begin(), chip_.flash.end(), chip_.blankValue);
    if ((chip_.fuseHigh & kEepromSaveBit) != 0) {
        std::fill(chip_.eeprom.begin(), chip_.eeprom.end(), std::uint8_t{0xFF});
    }
    chip_.lockBits = 0xFF;
}

// The firmware's dispatch: a handler per opcode (byte 0). Every command is answered with a
// reply, zero unless its handler fills it; LeaveProgrammingMode, ResetTarget and anything
// unknown have no handler and get just that.
void EmulatedProgrammer::Execute(const CommandPacket& packet)
{
    using Handler = void (EmulatedProgrammer::*)(const CommandPacket&, ReplyPacket&);
    struct Command {
        std::uint8_t opcode;
        Handler handler;
    };
    static constexpr std::array<Command, 15> kCommands = {{
        {Opcode::kProgrammingInstruction, &EmulatedProgrammer::ProgrammingInstruction},
        {Opcode::kSetClock, &EmulatedProgrammer::SetClock},
        {Opcode::kSelectMode, &EmulatedProgrammer::SelectMode},
        {Opcode::kReadFlashLow, &EmulatedProgrammer::ReadFlash},
        {Opcode::kReadFlashHigh, &EmulatedProgrammer::ReadFlash},
        {Opcode::kReadEeprom, &EmulatedProgrammer::ReadEeprom},
        {Opcode::kReadFuseLowOrExtended, &EmulatedProgrammer::ReadFuseLowOrExtended},
        {Opcode::kReadFuseHighOrLock, &EmulatedProgrammer::ReadFuseHighOrLock},
        {Opcode::kReadSignature, &EmulatedProgrammer::ReadSignature},
        {Opcode::kExtendedErase, &EmulatedProgrammer::ExtendedErase},
        {Opcode::kWriteEeprom, &EmulatedProgrammer::WriteEeprom},
        {Opcode::kReadUserArray, &EmulatedProgrammer::ReadUserArray},
        {Opcode::kWriteUserArrayHalf, &EmulatedProgrammer::WriteUserArrayHalf},
        {Opcode::kLoadFlashPage, &EmulatedProgrammer::LoadFlashPage},
        {Opcode::kWriteFlashPage, &EmulatedProgrammer::WriteFlashPage},
    }};

    pendingReply_.fill(0);
    replyPending_ = true;
    const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                      [&](const Command& known) { return known.opcode == packet[0]; });
    if (command != kCommands.end()) {
        (this->*(command->handler))(packet, pendingReply_);
    }
}

void EmulatedProgrammer::ProgrammingInstruction(const CommandPacket& packet, ReplyPacket& reply)
{
    switch (packet[1]) {
    case Subcode::kProgrammingEnable:
        reply[0] = chip_.refusesProgramming || !ChipFollowsSck() ? 0x00 : kProgrammingEnabled;
        break;
    case Subcode::kWriteFuseLow:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseLow = packet[3];
        }
        break;
    case Subcode::kWriteFuseHigh:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseHigh = packet[3];
        }
        break;
    case Subcode::kWriteFuseExtended:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseExtended = packet[3];
        }
        break;
    case Subcode::kWriteLockBits:
        chip_.lockBits &= packet[3];
        break;
    case Subcode::kChipErase:
        Erase(packet[kChipCodeAt]);
        break;
    default:
        break;
    }
}

namespace {

// The firmware's clock codes, fastest first: those of SCK and of the clock it gives the chip.
struct ClockCode {
    std::uint8_t code;
    double hz;
};
constexpr std::array<ClockCode, 7> kIspClockCodes = {{
    {0xA1, 2e6}, {0xA2, 1e6}, {0xA3, 500e3}, {0xA4, 250e3}, {0xA5, 125e3}, {0xA6, 62.5e3}, {0xA7, 5e3},
}};
constexpr std::array<ClockCode, 6> kTargetClockCodes = {{
    {0xB0, 4e6}, {0xB4, 2e6}, {0xB1, 1e6}, {0xB2, 500e3}, {0xB3, 250e3}, {0xB5, 32e3},
}};

template <std::size_t N>
std::optional<double> ClockOfCode(const std::array<ClockCode, N>& codes, std::uint8_t code)
{
    for (const ClockCode& entry : codes) {
        if (entry.code == code) {
            return entry.hz;
        }
    }
    return std::nullopt;
}

}  // namespace

bool EmulatedProgrammer::ChipFollowsSck() const
{
    // The 1882 series is programmed by its own rules, which the emulator does not time.
    if (mode1882_) {
        return true;
    }
    const std::optional<double> sck = ClockOfCode(kIspClockCodes, ispClock_);
    // An external clock (CKSEL 0) is the one this programmer gives the chip.
    const std::optional<double> pins =
        (chip_.fuseLow & 0x0F) == 0 ? ClockOfCode(kTargetClockCodes, targetClock_) : chip_.pinsClockHz;
    return !sck || FollowsSck(chip_, *sck, pins);
}

void EmulatedProgrammer::SetClock(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (packet[1] == Subcode::kIspClock) {
        ispClock_ = packet[2];
    } else if (packet[1] == Subcode::kTargetClock) {
        targetClock_ = packet[2];
    }
}

void EmulatedProgrammer::SelectMode(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (packet[1] == Subcode::kMode) {
        mode1882_ = !(packet[2] == Subcode::kMode && packet[3] == Subcode::kMode);
    }
}

// 64 Flash bytes from the address in the 1882 mode; otherwise the low or high bytes of 64 words.
void EmulatedProgrammer::ReadFlash(const CommandPacket& packet, ReplyPacket& reply)
{
    const std::size_t address = Address(packet);
    auto flashAt = [this](std::size_t index) {
        return ReadingLocked(chip_) ? kLockedReadValue : chip_.flash[index % chip_.flash.size()];
    };
    const std::size_t half = packet[0] == Opcode::kReadFlashHigh ? 1 : 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPacketSize); ++i) {
        reply[i] = mode1882_ ? flashAt(address + i) : flashAt((address + i) * 2 + half);
    }
}

void EmulatedProgrammer::ReadEeprom(const CommandPacket& packet, ReplyPacket& reply)
{
    const std::size_t address = Address(packet);
    for (std::size_t i = 0; i < static_cast<std::size_t>(kPacketSize); ++i) {
        reply[i] = ReadingLocked(chip_) ? kLockedReadValue : chip_.eeprom[(address + i) % chip_.eeprom.size()];
    }
}

void EmulatedProgrammer::ReadFuseLowOrExtended(const CommandPacket& packet, ReplyPacket& reply)
{
    reply[0] = packet[1] == Subcode::kOtherFuseByte ? chip_.fuseExtended : chip_.fuseLow;
}

void EmulatedProgrammer::ReadFuseHighOrLock(const CommandPacket& packet, ReplyPacket& reply)
{
    reply[0] = packet[1] == Subcode::kOtherFuseByte ? chip_.fuseHigh : chip_.lockBits;
}

void EmulatedProgrammer::ReadSignature(const CommandPacket& /*packet*/, ReplyPacket& reply)
{
    std::copy(chip_.signature.begin(), chip_.signature.end(), reply.begin());
}

void EmulatedProgrammer::ExtendedErase(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (packet[1] == Subcode::kExtendedErase && packet[2] == Subcode::kExtendedErase) {
        Erase(packet[3]);
    }
}

// A 32-byte block from the address in the 1882 mode; otherwise one byte.
void EmulatedProgrammer::WriteEeprom(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (ProgrammingLocked(chip_)) {
        return;
    }
    const std::uint16_t address = Address(packet);
    if (mode1882_) {
        for (std::size_t i = 0; i < kBlockSize; ++i) {
            chip_.eeprom[(address + i) % chip_.eeprom.size()] = packet[kBlockAt + i];
        }
    } else {
        chip_.eeprom[address % chip_.eeprom.size()] = packet[3];
    }
}

void EmulatedProgrammer::ReadUserArray(const CommandPacket& /*packet*/, ReplyPacket& reply)
{
    if (ReadingLocked(chip_)) {
        std::fill(reply.begin(), reply.end(), kLockedReadValue);
        return;
    }
    std::copy(chip_.userArray.begin(), chip_.userArray.end(), reply.begin());
}

void EmulatedProgrammer::WriteUserArrayHalf(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if ((packet[1] == 1 || packet[1] == 2) && !ProgrammingLocked(chip_)) {
        const std::size_t offset = packet[1] == 1 ? 0 : kBlockSize;
        std::copy_n(packet.begin() + kBlockAt, kBlockSize, chip_.userArray.begin() + static_cast<std::ptrdiff_t>(offset));
    }
}

// The header of a page: the data packets that follow fill the page buffer.
void EmulatedProgrammer::LoadFlashPage(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (packet[1] == Subcode::kPage) {
        pageKind_ = packet[2];
        pageFill_ = 0;
        dataPacketsExpected_ = PageSizeOf(pageKind_) / kPacketSize;
    }
}

// Commits the page buffer. Programming only moves bits away from the blank value, and a stuck
// byte keeps what it holds.
void EmulatedProgrammer::WriteFlashPage(const CommandPacket& packet, ReplyPacket& /*reply*/)
{
    if (packet[1] != Subcode::kPage || ProgrammingLocked(chip_)) {
        return;
    }
    // The page number travels in bytes 2 and 3, after the 0x40 of the instruction.
    const auto pageNumber = static_cast<std::uint16_t>((packet[2] << 8) | packet[3]);
    const std::uint32_t base = PageAddress(pageKind_, pageNumber);
    const auto size = static_cast<std::uint32_t>(PageSizeOf(pageKind_));
    const bool erasedIsHigh = chip_.blankValue == 0xFF;
    for (std::uint32_t i = 0; i < size; ++i) {
        std::uint8_t& cell = chip_.flash[(base + i) % chip_.flash.size()];
        const std::uint8_t programmed = erasedIsHigh ? (cell & pageBuffer_[i]) : (cell | pageBuffer_[i]);
        if (chip_.stuckFirstProgrammedByte && !chip_.stuckFlashByte && programmed != cell) {
            chip_.stuckFlashByte = base + i;
        }
        if (chip_.stuckFlashByte != base + i) {
            cell = programmed;
        }
    }
}

namespace {
class LironEmulator final : public ProgrammerEmulator {
public:
    explicit LironEmulator(EmulatedChip chip) { programmer_.chip() = std::move(chip); }
    UsbBackend& Backend() override { return programmer_; }
    void SetPlace(UsbPlace place) override { programmer_.SetPlace(std::move(place)); }
    void SetSerial(std::optional<std::string> serial) override { programmer_.SetSerial(std::move(serial)); }
    EmulatedChip& Chip() override { return programmer_.chip(); }
    const EmulatedChip& Chip() const override { return programmer_.chip(); }
    // The programmer knows a chip by its chip code alone: nothing of it follows the model.
    void ChangeChip(ChipModel /*model*/, EmulatedChip chip) override { programmer_.chip() = std::move(chip); }
    std::string RecordLines() const override { return programmer_.SentPacketLines(); }
    void SetRecording(bool on) override { programmer_.SetRecording(on); }
    int OpenCount() const override { return programmer_.OpenCount(); }
    void SetTransferDelay(std::chrono::microseconds delay) override { programmer_.SetTransferDelay(delay); }
    bool StallAfter(int transfers, std::chrono::milliseconds longestWait) override
    {
        programmer_.StallAfter(transfers, longestWait);
        return true;
    }

private:
    EmulatedProgrammer programmer_;
};
}  // namespace

std::unique_ptr<ProgrammerEmulator> EmulateLironProgrammer(ChipModel /*model*/, EmulatedChip chip)
{
    return std::make_unique<LironEmulator>(std::move(chip));
}

}  // namespace liron
