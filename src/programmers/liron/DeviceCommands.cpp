/*
 * Turns each programmer operation into a 64-byte command packet, sends it over the link and takes
 * the one reply that belongs to it. Most operations go through a single send-and-receive helper;
 * block reads and the extended erase send first and then read the reply separately. Failures go to
 * the status log while the caller gets a reply that began as zeros, so a zero result alone does
 * not prove that the device answered. Order matters for Flash: a page is loaded into the
 * programmer's buffer before the command that writes it to the chip.
 */
#include "programmers/liron/DeviceCommands.h"

#include "link/Messages.h"
#include "programmers/liron/ProtocolCommands.h"
#include "link/ProgrammerLink.h"
#include "link/StatusLog.h"

#include <algorithm>

namespace liron {

CommandPacket MakePacket(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    CommandPacket packet{};
    packet[0] = b0;
    packet[1] = b1;
    packet[2] = b2;
    packet[3] = b3;
    return packet;
}

namespace {
std::uint8_t High(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
std::uint8_t Low(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
}  // namespace

DeviceCommands::DeviceCommands(ProgrammerLink& link) : link_(link) {}

// Chooses only the wording of the log entry; neither choice stops the caller or changes the
// returned reply.
void DeviceCommands::Report(FailureReport report)
{
    if (report == FailureReport::ProgrammingRefused) {
        ReportProgrammingRefused(link_.Log());
    } else {
        ReportTransferFailure();
    }
}

void DeviceCommands::ReportTransferFailure() { link_.ReportTransferFailure(); }

bool DeviceCommands::Send(const CommandPacket& packet, int timeoutMs)
{
    if (link_.SendPacket(packet, timeoutMs) < 0) {
        ReportTransferFailure();
        return false;
    }
    return true;
}

ReplyPacket DeviceCommands::ReadReply(int timeoutMs)
{
    ReplyPacket reply{};
    if (link_.ReceivePacket(reply, timeoutMs) < 0) {
        ReportTransferFailure();
    }
    return reply;
}

// After a failed send no receive is tried, since no reply is due and waiting would only use up the
// time-out.
ReplyPacket DeviceCommands::Exchange(const CommandPacket& packet, int timeoutMs, FailureReport report)
{
    ReplyPacket reply{};
    if (link_.SendPacket(packet, timeoutMs) < 0) {
        Report(report);
        return reply;
    }
    if (link_.ReceivePacket(reply, timeoutMs) < 0) {
        Report(report);
    }
    return reply;
}

// False has two meanings: a failed transfer, which is logged, and a reply whose first byte is not
// the expected mark, which is not logged here. The emulator withholds the mark when the chip
// cannot follow the ISP clock, so the clock has to be set before this call.
bool DeviceCommands::ProgrammingEnable()
{
    const CommandPacket enable = MakePacket(Opcode::kProgrammingInstruction, Subcode::kProgrammingEnable);
    if (link_.SendPacket(enable, Timeout::kNormal) < 0) {
        Report(FailureReport::TransferFailureLine);
        return false;
    }
    ReplyPacket reply{};
    if (link_.ReceivePacket(reply, Timeout::kNormal) < 0) {
        Report(FailureReport::TransferFailureLine);
        return false;
    }
    return reply[0] == kProgrammingEnabled;
}

void DeviceCommands::LeaveProgrammingMode()
{
    // A chip stopped by the user is still let out of programming mode.
    link_.AllowClosingExchange(true);
    Exchange(MakePacket(Opcode::kProgrammerControl, Subcode::kLeaveProgrammingMode),
             Timeout::kNormal, FailureReport::TransferFailureLine);
    // Withdrawn again at once, so that the permission covers this one exchange and no later
    // command.
    link_.AllowClosingExchange(false);
}

void DeviceCommands::ResetTarget()
{
    Exchange(MakePacket(Opcode::kProgrammerControl, Subcode::kResetTarget),
             Timeout::kNormal, FailureReport::TransferFailureLine);
}

// Shares its opcode with SetTargetClock; byte 1 tells which clock the code in byte 2 is for. A
// transfer that fails here is logged as a programming refusal, not as a plain transfer failure.
void DeviceCommands::SetIspClock(std::uint8_t code)
{
    Exchange(MakePacket(Opcode::kSetClock, Subcode::kIspClock, code),
             Timeout::kNormal, FailureReport::ProgrammingRefused);
}

void DeviceCommands::SetTargetClock(std::uint8_t code)
{
    Exchange(MakePacket(Opcode::kSetClock, Subcode::kTargetClock, code),
             Timeout::kNormal, FailureReport::ProgrammingRefused);
}

// Bytes 2 and 3 stay zero, and that alone sets this packet apart from the one SelectAvrMode sends.
// The mode changes how later commands are understood: in the emulator, Flash addresses count bytes
// here and words in AVR mode.
void DeviceCommands::SelectSeries1882Mode()
{
    Exchange(MakePacket(Opcode::kSelectMode, Subcode::kMode), Timeout::kShort, FailureReport::ProgrammingRefused);
}

void DeviceCommands::SelectAvrMode()
{
    Exchange(MakePacket(Opcode::kSelectMode, Subcode::kMode, Subcode::kMode, Subcode::kMode),
             Timeout::kShort, FailureReport::ProgrammingRefused);
}

// The opcode picks which half of each word comes back, and the address goes high byte first:
// 0x1234 travels as 0x12, 0x34.
bool DeviceCommands::RequestFlashRead(std::uint16_t address, bool highByte)
{
    return Send(MakePacket(highByte ? Opcode::kReadFlashHigh : Opcode::kReadFlashLow, High(address), Low(address)),
                Timeout::kNormal);
}

bool DeviceCommands::RequestEepromRead(std::uint16_t address)
{
    return Send(MakePacket(Opcode::kReadEeprom, High(address), Low(address)), Timeout::kNormal);
}

// Low and extended fuse bytes share one opcode, with byte 1 left zero for the low one. The high
// fuse byte and the lock bits are paired the same way, but there the zero byte selects the lock
// bits.
std::uint8_t DeviceCommands::ReadFuseLow()
{
    return Exchange(MakePacket(Opcode::kReadFuseLowOrExtended),
                    Timeout::kShort, FailureReport::TransferFailureLine)[0];
}

std::uint8_t DeviceCommands::ReadFuseHigh()
{
    return Exchange(MakePacket(Opcode::kReadFuseHighOrLock, Subcode::kOtherFuseByte),
                    Timeout::kShort, FailureReport::TransferFailureLine)[0];
}

std::uint8_t DeviceCommands::ReadFuseExtended()
{
    return Exchange(MakePacket(Opcode::kReadFuseLowOrExtended, Subcode::kOtherFuseByte),
                    Timeout::kShort, FailureReport::TransferFailureLine)[0];
}

std::uint8_t DeviceCommands::ReadLockBits()
{
    return Exchange(MakePacket(Opcode::kReadFuseHighOrLock), Timeout::kShort, FailureReport::TransferFailureLine)[0];
}

Signature DeviceCommands::ReadSignature()
{
    const ReplyPacket reply = Exchange(MakePacket(Opcode::kReadSignature),
                                       Timeout::kShort, FailureReport::TransferFailureLine);
    return {reply[0], reply[1], reply[2]};
}

// The value belongs in byte 3; byte 2 is a zero filler in all the fuse and lock writes.
void DeviceCommands::WriteFuseLow(std::uint8_t value)
{
    Exchange(MakePacket(Opcode::kProgrammingInstruction, Subcode::kWriteFuseLow, 0x00, value),
             Timeout::kShort, FailureReport::TransferFailureLine);
}

void DeviceCommands::WriteFuseHigh(std::uint8_t value)
{
    Exchange(MakePacket(Opcode::kProgrammingInstruction, Subcode::kWriteFuseHigh, 0x00, value),
             Timeout::kShort, FailureReport::TransferFailureLine);
}

void DeviceCommands::WriteFuseExtended(std::uint8_t value)
{
    Exchange(MakePacket(Opcode::kProgrammingInstruction, Subcode::kWriteFuseExtended, 0x00, value),
             Timeout::kShort, FailureReport::TransferFailureLine);
}

// The chip code tells the programmer which kind of chip it erases; the emulator derives the blank
// Flash value from it, 0x00 for codes 0 and 4 and 0xFF for the others.
void DeviceCommands::ChipErase(std::uint8_t chipCode)
{
    CommandPacket packet = MakePacket(Opcode::kProgrammingInstruction, Subcode::kChipErase);
    packet[kChipCodeAt] = chipCode;
    Exchange(packet, Timeout::kNormal, FailureReport::TransferFailureLine);
}

void DeviceCommands::WriteEepromByte(std::uint16_t address, std::uint8_t value)
{
    Exchange(MakePacket(Opcode::kWriteEeprom, High(address), Low(address), value), Timeout::kShort,
             FailureReport::TransferFailureLine);
}

// Takes a page number, not a byte address, and relies on the kind given in the last LoadFlashPage:
// for kind 1, page 5 starts at 5 * 128 = 640.
void DeviceCommands::WriteFlashPage(std::uint16_t pageNumber)
{
    Exchange(MakePacket(Opcode::kWriteFlashPage, Subcode::kPage, High(pageNumber), Low(pageNumber)),
             Timeout::kPageWrite,
             FailureReport::TransferFailureLine);
}

void DeviceCommands::LoadFlashPage(std::uint8_t kind, std::span<const std::uint8_t> pageBytes)
{
    // The programmer takes the packets after the header as page data: a stop waits for all.
    link_.KeepCommandWhole(true);
    Exchange(MakePacket(Opcode::kLoadFlashPage, Subcode::kPage, kind),
             Timeout::kShort, FailureReport::TransferFailureLine);
    const int size = PageSizeOfKind(kind);
    // The kind, not the length of the data, sets how many packets go out, because the programmer
    // counts them: kind 1 takes 128 / 64 = 2. A failed exchange is logged and the loop goes on.
    for (int offset = 0; offset < size; offset += kPacketSize) {
        CommandPacket data{};
        const auto available = static_cast<int>(pageBytes.size()) - offset;
        // A partly filled packet keeps zeros at its end: with 100 bytes for kind 1, the second
        // packet holds 36 bytes and 28 zeros.
        const int count = std::clamp(available, 0, kPacketSize);
        std::copy_n(pageBytes.begin() + offset, count, data.begin());
        Exchange(data, Timeout::kShort, FailureReport::TransferFailureLine);
    }
    // Must follow the last data packet; released earlier, a stop could cut the page short and the
    // next command would be taken as page data.
    link_.KeepCommandWhole(false);
}

ReplyPacket DeviceCommands::ReadFlashBlock(std::uint16_t address, bool highByte)
{
    if (!RequestFlashRead(address, highByte)) {
        return {};
    }
    return ReadReply(Timeout::kNormal);
}

// Sent and read in two steps because the reply has its own time-out, while Exchange uses one for
// both. The subcode is repeated in bytes 1 and 2, and the emulator ignores the command unless both
// match.
void DeviceCommands::ExtendedErase(std::uint8_t chipCode)
{
    if (Send(MakePacket(Opcode::kExtendedErase, Subcode::kExtendedErase, Subcode::kExtendedErase, chipCode),
        Timeout::kNormal)) {
        ReadReply(Timeout::kExtendedErase);
    }
}

ReplyPacket DeviceCommands::ReadEepromBlock(std::uint16_t address)
{
    if (!RequestEepromRead(address)) {
        return {};
    }
    return ReadReply(Timeout::kNormal);
}

// Uses the opcode of WriteEepromByte, with 32 bytes from kBlockAt in place of one in byte 3. The
// emulator tells the two apart by the selected mode, so this form needs the 1882 mode.
void DeviceCommands::WriteEepromBlock(std::uint16_t address, std::span<const std::uint8_t, 32> bytes)
{
    CommandPacket packet = MakePacket(Opcode::kWriteEeprom, High(address), Low(address));
    std::copy(bytes.begin(), bytes.end(), packet.begin() + kBlockAt);
    Exchange(packet, Timeout::kShort, FailureReport::TransferFailureLine);
}

ReplyPacket DeviceCommands::ReadUserArray()
{
    return Exchange(MakePacket(Opcode::kReadUserArray), Timeout::kNormal, FailureReport::TransferFailureLine);
}

// The emulator accepts 1 for the first 32 bytes and 2 for the second; any other half is answered
// but writes nothing.
void DeviceCommands::WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes)
{
    CommandPacket packet = MakePacket(Opcode::kWriteUserArrayHalf, half);
    std::copy(bytes.begin(), bytes.end(), packet.begin() + kBlockAt);
    Exchange(packet, Timeout::kShort, FailureReport::TransferFailureLine);
}

// In the emulator a write can only clear lock bits, as the value is ANDed with what is there: 0xFC
// over 0xFF gives 0xFC, and a later 0xFF leaves it so. An erase sets them again.
void DeviceCommands::WriteLockBits(std::uint8_t value)
{
    Exchange(MakePacket(Opcode::kProgrammingInstruction, Subcode::kWriteLockBits, 0x00, value),
             Timeout::kShort, FailureReport::TransferFailureLine);
}

}  // namespace liron
