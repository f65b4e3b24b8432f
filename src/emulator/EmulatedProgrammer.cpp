/*
 * Plays a USB programmer and the chip in it, entirely in memory. An opened Device passes its bulk
 * transfers to the owner's Write and Read: a write is either run as a command or collected as page
 * data, and both leave a reply for the next read. Each such transfer first goes through
 * NextTransferFails, which counts it and applies the faults that were set. Chip, reply, page
 * buffer and counters belong to the programmer and not to the Device, so they survive closing and
 * reopening. Programming a Flash page takes a header command, its data packets and then a commit
 * command, in that order.
 */
#include "emulator/EmulatedProgrammer.h"

#include "link/DeviceCommands.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace liron {

namespace {

// The value Flash takes after a chip erase of the models sent this chip code.
std::uint8_t BlankValueOfChipCode(std::uint8_t chipCode)
{
    // The first catalogue row with this code decides; a code found in no row falls back to 0xFF.
    for (const ChipInfo& info : kChips) {
        if (info.eraseCode == chipCode) {
            return info.blankValue;
        }
    }
    return 0xFF;
}

std::uint16_t Address(const CommandPacket& packet)
{
    // The high byte comes first: bytes 0x01 and 0x80 give 0x0180, or 384.
    return static_cast<std::uint16_t>((packet[1] << 8) | packet[2]);
}

// High fuse bit 3 programmed (0) keeps the EEPROM through a chip erase.
constexpr std::uint8_t kEepromSaveBit = 0x08;

}  // namespace

// Fields not set here keep the defaults of EmulatedChip, among them the signature when the model's
// row has none.
EmulatedChip EmulatedChipFor(ChipModel model)
{
    EmulatedChip chip;
    const ChipInfo& info = Chip(model);
    chip.blankValue = info.blankValue;
    std::fill(chip.flash.begin(), chip.flash.end(), info.blankValue);
    chip.userArray.fill(0xFF);
    if (info.signature) {
        chip.signature = *info.signature;
    }
    if (Is1882(model)) {
        // Crystal clock, user page disabled, no doubling, serial programming allowed; bit 4
        // as every write leaves it.
        chip.fuseLow = 0x1E;
    }
    return chip;
}

// The open programmer as the link sees it; closing it is destroying it.
class EmulatedProgrammer::Device final : public UsbDevice {
public:
    // Holds a plain reference and its destructor still writes to the owner, so the programmer must
    // outlive every Device it hands out.
    explicit Device(EmulatedProgrammer& owner) : owner_(owner) {}
    ~Device() override { ++owner_.closeCount_; }

    int SetConfiguration(int configuration) override
    {
        // Counted before the check, so refused attempts show in the count too; ClaimInterface does
        // the same.
        ++owner_.configurationCount_;
        return (owner_.configurationFails_ || configuration != Usb::kConfiguration) ? -1 : 0;
    }

    int ClaimInterface(int interfaceNumber) override
    {
        ++owner_.claimCount_;
        return (owner_.claimFails_ || interfaceNumber != Usb::kInterface) ? -1 : 0;
    }

    int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
    {
        // A wrong endpoint is turned away before the owner sees it: the attempt takes no transfer
        // index and leaves no record.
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

private:
    EmulatedProgrammer& owner_;
};

EmulatedProgrammer::EmulatedProgrammer() = default;
EmulatedProgrammer::~EmulatedProgrammer() = default;

void EmulatedProgrammer::Rescan(int /*debugLevel*/)
{
    // Counted before the throw, so a failing scan is still visible in RescanCount.
    ++rescanCount_;
    if (throwOnRescan_) {
        throw std::runtime_error("emulated USB layer failure");
    }
}

bool EmulatedProgrammer::Visible(std::uint16_t vendor, std::uint16_t product) const
{
    // A negative unplugAt_ means no unplugging is planned. Once the count reaches it, scans stop
    // finding the programmer, just as transfers stop working.
    const bool unplugged = unplugAt_ >= 0 && transferCount_ >= unplugAt_;
    return present_ && !unplugged && vendor == Usb::kVendorId && product == Usb::kProductId;
}

std::unique_ptr<UsbDevice> EmulatedProgrammer::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                              FindFailure& failure)
{
    // With no place chosen any programmer will do; a choice of another place makes this one look
    // absent.
    const bool passedOver = chosen_ && *chosen_ != place_;
    if (!Visible(vendor, product) || passedOver) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    // Absence is tested first, then permission, then the general open failure, so with several
    // faults set the earliest of these is reported.
    if (openPermissionDenied_) {
        failure = FindFailure::PermissionDenied;
        return nullptr;
    }
    if (openFails_) {
        failure = FindFailure::OpenFailed;
        return nullptr;
    }
    failure = FindFailure::None;
    ++openCount_;
    return std::make_unique<Device>(*this);
}

std::vector<UsbPlace> EmulatedProgrammer::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    // The chosen place plays no part here, so a programmer that was passed over can still be
    // listed and chosen.
    if (!Visible(vendor, product)) {
        return {};
    }
    return {place_};
}

bool EmulatedProgrammer::TransfersBlock() const
{
    // A planned stall counts from the moment it is set, even before the transfer it begins with.
    return transferDelay_.count() > 0 || stallAt_ >= 0;
}

void EmulatedProgrammer::SetPresent(bool present) { present_ = present; }
void EmulatedProgrammer::SetOpenFails(bool fails) { openFails_ = fails; }
void EmulatedProgrammer::SetOpenPermissionDenied(bool denied) { openPermissionDenied_ = denied; }
void EmulatedProgrammer::SetConfigurationFails(bool fails) { configurationFails_ = fails; }
void EmulatedProgrammer::SetClaimFails(bool fails) { claimFails_ = fails; }
void EmulatedProgrammer::SetThrowOnRescan(bool throws) { throwOnRescan_ = throws; }

void EmulatedProgrammer::FailTransferAt(int index)
{
    // Stored as an absolute index: after 10 transfers, an index of 2 marks transfer 12. Several
    // calls add up.
    failingTransfers_.push_back(transferCount_ + index);
}

void EmulatedProgrammer::FailOpcode(std::uint8_t opcode, bool failReply)
{
    // The bits are OR-ed in, so two calls can make both the write and the reply of one opcode
    // fail. They last until ClearFaults.
    opcodeFaults_[opcode] |= failReply ? kFailReply : kFailWrite;
}

void EmulatedProgrammer::UnplugAfter(int transfers)
{
    // With 10 transfers done and 2 allowed, transfers 10 and 11 still pass and 12 is the first to
    // fail. Zero unplugs at once.
    unplugAt_ = transferCount_ + transfers;
}

void EmulatedProgrammer::StallAfter(int transfers, std::chrono::milliseconds longestWait)
{
    stallAt_ = transferCount_ + transfers;
    longestStall_ = longestWait;
}

// The transfer hook, the transfer delay, the chosen place, the record, the counters and the chip
// all stay as they are.
void EmulatedProgrammer::ClearFaults()
{
    stallAt_ = -1;
    present_ = true;
    openFails_ = false;
    openPermissionDenied_ = false;
    configurationFails_ = false;
    claimFails_ = false;
    throwOnRescan_ = false;
    opcodeFaults_.fill(0);
    failingTransfers_.clear();
    unplugAt_ = -1;
}

void EmulatedProgrammer::SetTransferDelay(std::chrono::microseconds delay)
{
    transferDelay_ = delay;
}

std::vector<CommandPacket> EmulatedProgrammer::SentPackets() const
{
    std::vector<CommandPacket> packets;
    // Failed writes and page data packets are included, because Write records both like any other
    // packet.
    for (const RecordedPacket& packet : record_) {
        if (packet.direction == RecordedPacket::Direction::Out) {
            packets.push_back(packet.bytes);
        }
    }
    return packets;
}

// The boot section's start follows the high fuse byte as it is now, so writing that fuse moves the
// boot pages. The result is not limited to the Flash size; the page commit wraps it.
std::uint32_t EmulatedProgrammer::PageAddress(std::uint8_t kind, std::uint16_t number) const
{
    if (kind == kBootPageKind) {
        // Boot pages are numbered from 0 at the start of the boot section, whose size the
        // high fuse byte chooses.
        const auto bootBase = static_cast<std::uint32_t>(BootSplitFor(chip_.fuseHigh).applicationPages)
                              * kApplicationPageSize;
        return bootBase + static_cast<std::uint32_t>(number) * kBootPageSize;
    }
    return static_cast<std::uint32_t>(number) * static_cast<std::uint32_t>(PageSizeOfKind(kind));
}

bool EmulatedProgrammer::NextTransferFails(int opcode, bool isRead, int timeoutMs)
{
    // The index is used up before anything can fail, so failed transfers count as well and later
    // fault positions do not shift.
    const long long index = transferCount_++;
    // The hook runs before the checks, so a fault such as FailOpcode set inside it can already hit
    // this transfer. FailTransferAt(0) called there means the following one, since the count has
    // moved on.
    if (transferHook_) {
        transferHook_(index);
    }
    // Tested before unplugging, so when both apply the transfer still waits. A time-out of 1000 ms
    // with a longest wait of 20 ms sleeps 20 ms.
    if (stallAt_ >= 0 && index >= stallAt_) {
        std::this_thread::sleep_for(std::min(std::chrono::milliseconds(timeoutMs), longestStall_));
        return true;
    }
    if (unplugAt_ >= 0 && index >= unplugAt_) {
        return true;
    }
    if (!failingTransfers_.empty()) {
        const auto found = std::find(failingTransfers_.begin(), failingTransfers_.end(), index);
        if (found != failingTransfers_.end()) {
            // A marked transfer fails once and its mark is removed; opcode faults, by contrast,
            // repeat.
            failingTransfers_.erase(found);
            return true;
        }
    }
    if (opcode >= 0) {
        return (opcodeFaults_[static_cast<std::size_t>(opcode)] & (isRead ? kFailReply : kFailWrite)) != 0;
    }
    return false;
}

void EmulatedProgrammer::AddToRecord(RecordedPacket::Direction direction, const std::uint8_t* bytes, int timeoutMs,
                                     bool failed)
{
    RecordedPacket packet{direction, {}, timeoutMs, failed};
    // A failed read has no bytes to show and is recorded as zeros.
    if (bytes != nullptr) {
        std::memcpy(packet.bytes.data(), bytes, kPacketSize);
    }
    record_.push_back(packet);
}

int EmulatedProgrammer::Write(const std::uint8_t* data, int size, int timeoutMs)
{
    CommandPacket packet{};
    // Short data is padded with zeros and anything beyond one packet is cut off, while the return
    // value on success is still the size asked for.
    std::memcpy(packet.data(), data, static_cast<std::size_t>(std::clamp(size, 0, kPacketSize)));
    // While data packets are due, byte 0 is page content and not an opcode, so a data byte of 0xAC
    // must neither trigger an opcode fault nor be run as a command.
    const bool isPageData = dataPacketsExpected_ > 0;
    const bool failed = NextTransferFails(isPageData ? -1 : packet[0], false, timeoutMs);
    if (transferDelay_.count() > 0) {
        std::this_thread::sleep_for(transferDelay_);
    }
    if (recording_) {
        AddToRecord(RecordedPacket::Direction::Out, packet.data(), timeoutMs, failed);
    }
    // A failed write is recorded but never reaches the chip. A lost data packet also leaves
    // dataPacketsExpected_ alone, so the next write is again taken as page data.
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
    const bool failed = NextTransferFails(replyOpcode_, true, timeoutMs);
    if (transferDelay_.count() > 0) {
        std::this_thread::sleep_for(transferDelay_);
    }
    // Cleared after the fault check whatever its result, so an opcode's reply fault hits one read
    // per command and a further read belongs to no command.
    replyOpcode_ = -1;
    if (failed) {
        // The reply is lost on the bus.
        replyPending_ = false;
        if (recording_) {
            AddToRecord(RecordedPacket::Direction::In, nullptr, timeoutMs, true);
        }
        return -1;
    }
    // A read with nothing pending, such as a retry after a lost reply, succeeds and delivers
    // zeros.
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
    // Relies on the header command having reset pageFill_ and on the page size of the kind not
    // exceeding the 256 bytes of pageBuffer_.
    std::memcpy(pageBuffer_.data() + pageFill_, packet.data(), kPacketSize);
    pageFill_ += kPacketSize;
    --dataPacketsExpected_;
    pendingReply_.fill(0);
    // Each data packet gets a zero reply of its own, which the host can read before sending the
    // next.
    replyPending_ = true;
}

void EmulatedProgrammer::Erase(std::uint8_t chipCode)
{
    // The chip code, not the model, sets the blank value, and later page writes follow it when
    // they combine old and new bytes.
    chip_.blankValue = BlankValueOfChipCode(chipCode);
    std::fill(chip_.flash.begin(), chip_.flash.end(), chip_.blankValue);
    // 0xD9 has bit 3 set, so the EEPROM is wiped; with 0xD1 it survives.
    if ((chip_.fuseHigh & kEepromSaveBit) != 0) {
        std::fill(chip_.eeprom.begin(), chip_.eeprom.end(), std::uint8_t{0xFF});
    }
    chip_.lockBits = 0xFF;
}

void EmulatedProgrammer::Execute(const CommandPacket& packet)
{
    // This is the pending reply itself, not a copy: what a case stores is what the next read
    // delivers. Clearing it first keeps bytes of the previous reply out and gives cases that store
    // nothing a zero reply.
    ReplyPacket& reply = pendingReply_;
    reply.fill(0);
    replyPending_ = true;
    replyOpcode_ = packet[0];

    const std::uint16_t address = Address(packet);
    // Addresses past the end wrap to the start, which keeps any address a host sends within the
    // vector.
    auto flashAt = [this](std::size_t index) { return chip_.flash[index % chip_.flash.size()]; };

    switch (packet[0]) {
    case 0xAC:
        // Byte 1 selects the instruction. Fuse and lock values arrive in byte 3, but the chip code
        // of an erase in byte 4.
        switch (packet[1]) {
        case 0x53:
            reply[0] = chip_.refusesProgramming ? 0x00 : 0x53;
            break;
        case 0xA0:
            chip_.fuseLow = packet[3];
            break;
        case 0xA8:
            chip_.fuseHigh = packet[3];
            break;
        case 0xA4:
            chip_.fuseExtended = packet[3];
            break;
        case 0xE0:
            chip_.lockBits = packet[3];
            break;
        case 0x80:
            Erase(packet[4]);
            break;
        default:
            break;
        }
        break;
    case 0xBB:
        if (packet[1] == 0xBB) {
            ispClock_ = packet[2];
        } else if (packet[1] == 0xCC) {
            targetClock_ = packet[2];
        }
        break;
    case 0xEE:
        if (packet[1] == 0xEE) {
            // EE EE EE EE leaves the 1882 mode and any other bytes 2 and 3 enter it. The mode
            // changes how Flash reads take their address and how EEPROM writes carry their data.
            mode1882_ = !(packet[2] == 0xEE && packet[3] == 0xEE);
        }
        break;
    case 0x20:
    case 0x28:
        // In this mode the address counts bytes and both opcodes give the same 64 consecutive
        // bytes.
        if (mode1882_) {
            for (int i = 0; i < kPacketSize; ++i) {
                reply[static_cast<std::size_t>(i)] = flashAt(static_cast<std::size_t>(address) + static_cast<std::size_t>(i));
            }
        } else {
            // Otherwise the address counts words and each opcode returns one half of 64 words.
            // Address 0x0010 starts at Flash byte 0x20 for opcode 0x20 and at 0x21 for 0x28, so a
            // host needs both replies to rebuild the contents.
            const std::size_t half = packet[0] == 0x28 ? 1 : 0;
            for (int i = 0; i < kPacketSize; ++i) {
                const std::size_t word = static_cast<std::size_t>(address) + static_cast<std::size_t>(i);
                reply[static_cast<std::size_t>(i)] = flashAt(word * 2 + half);
            }
        }
        break;
    case 0xA0:
        for (int i = 0; i < kPacketSize; ++i) {
            reply[static_cast<std::size_t>(i)] = chip_.eeprom[(static_cast<std::size_t>(address) + static_cast<std::size_t>(i))
                                                              % chip_.eeprom.size()];
        }
        break;
    case 0x50:
        // Byte 1 tells apart the two values that share an opcode here and in the next case: 0x08
        // picks the extended or high fuse, anything else the low fuse or the lock byte.
        reply[0] = packet[1] == 0x08 ? chip_.fuseExtended : chip_.fuseLow;
        break;
    case 0x58:
        reply[0] = packet[1] == 0x08 ? chip_.fuseHigh : chip_.lockBits;
        break;
    case 0x30:
        std::copy(chip_.signature.begin(), chip_.signature.end(), reply.begin());
        break;
    case 0xCC:
        // All three bytes must be 0xCC before anything is erased; the chip code is in byte 3 here,
        // not in byte 4.
        if (packet[1] == 0xCC && packet[2] == 0xCC) {
            Erase(packet[3]);
        }
        break;
    case 0xC0:
        // The 1882 mode stores 32 bytes from the second half of the packet at consecutive
        // addresses, wrapping at the end; otherwise one byte from position 3 is stored.
        if (mode1882_) {
            for (std::size_t i = 0; i < 32; ++i) {
                chip_.eeprom[(address + i) % chip_.eeprom.size()] = packet[32 + i];
            }
        } else {
            chip_.eeprom[address % chip_.eeprom.size()] = packet[3];
        }
        break;
    case 0x32:
        std::copy(chip_.userArray.begin(), chip_.userArray.end(), reply.begin());
        break;
    case 0x52:
        if (packet[1] == 1 || packet[1] == 2) {
            // Half 1 covers bytes 0 to 31 and half 2 bytes 32 to 63. The data sits in the second
            // half of the packet for both.
            const std::size_t offset = packet[1] == 1 ? 0 : 32;
            std::copy_n(packet.begin() + 32, 32, chip_.userArray.begin() + static_cast<std::ptrdiff_t>(offset));
        }
        break;
    case 0x48:
        if (packet[1] == 0x40) {
            pageKind_ = packet[2];
            // A new header drops whatever an unfinished page had collected.
            pageFill_ = 0;
            // From here on Write treats that many packets as data; a 256-byte page takes 4.
            dataPacketsExpected_ = PageSizeOfKind(pageKind_) / kPacketSize;
        }
        break;
    case 0x4C:
        if (packet[1] == 0x40) {
            // The page number travels in bytes 2 and 3, after the 0x40 of the instruction.
            const auto pageNumber = static_cast<std::uint16_t>((packet[2] << 8) | packet[3]);
            // The kind comes from the last header, so the commit has to follow the header and data
            // of its own page.
            const std::uint32_t base = PageAddress(pageKind_, pageNumber);
            const auto size = static_cast<std::uint32_t>(PageSizeOfKind(pageKind_));
            // An erased 0xFF can only lose bits, so 0xF0 written with 0x3C leaves 0x30. With any
            // other blank value bits are only gained and the same pair gives 0xFC.
            const bool erasedIsHigh = chip_.blankValue == 0xFF;
            for (std::uint32_t i = 0; i < size; ++i) {
                // An unset stuckFlashByte equals no address, so nothing is skipped. The comparison
                // uses the address before it wraps.
                if (chip_.stuckFlashByte == base + i) {
                    continue;
                }
                std::uint8_t& cell = chip_.flash[(base + i) % chip_.flash.size()];
                cell = erasedIsHigh ? (cell & pageBuffer_[i]) : (cell | pageBuffer_[i]);
            }
        }
        break;
    default:
        // AA AA, AA BB and anything unknown: acknowledged with a zero reply.
        break;
    }
}

}  // namespace liron
