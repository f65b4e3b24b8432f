#pragma once

#include "programmers/liron/Packets.h"
#include "link/Programming.h"

#include <array>
#include <cstdint>
#include <span>

namespace liron {

class ProgrammerLink;
class StatusLog;

// The page size the programmer takes for each kind LoadFlashPage sends; any other kind
// carries 64 bytes.
constexpr int PageSizeOfKind(std::uint8_t kind)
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

// Every command of the programmer, built as a zeroed 64-byte packet and exchanged through
// the link. None checks the connection; failures are reported in the status log
// ("ERR\n" or the refusal report) and show only in the result values.
class DeviceCommands {
public:
    explicit DeviceCommands(ProgrammerLink& link);

    bool ProgrammingEnable();
    void LeaveProgrammingMode();

    void ResetTarget();
    void SetIspClock(std::uint8_t code);
    void SetTargetClock(std::uint8_t code);
    void SelectSeries1882Mode();
    void SelectAvrMode();
    std::uint8_t ReadFuseLow();
    std::uint8_t ReadFuseHigh();
    std::uint8_t ReadFuseExtended();
    std::uint8_t ReadLockBits();
    Signature ReadSignature();
    void WriteFuseLow(std::uint8_t value);
    void WriteFuseHigh(std::uint8_t value);
    void WriteFuseExtended(std::uint8_t value);
    void ChipErase(std::uint8_t chipCode);
    void WriteEepromByte(std::uint16_t address, std::uint8_t value);
    void WriteFlashPage(std::uint16_t pageNumber);
    // Header 48 40 kind 00, then the page in 64-byte data packets; each its own exchange.
    void LoadFlashPage(std::uint8_t kind, std::span<const std::uint8_t> pageBytes);

    // Block reads and writes, the extended erase and the lock byte; a read returns the reply
    // it waited for (zeros when a transfer failed).
    ReplyPacket ReadFlashBlock(std::uint16_t address, bool highByte);
    void ExtendedErase(std::uint8_t chipCode);
    ReplyPacket ReadEepromBlock(std::uint16_t address);
    void WriteEepromBlock(std::uint16_t address, std::span<const std::uint8_t, 32> bytes);
    ReplyPacket ReadUserArray();
    void WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes);
    void WriteLockBits(std::uint8_t value);

private:
    enum class FailureReport { TransferFailureLine, ProgrammingRefused };
    // One send and, when it succeeded, one receive with the same time-out.
    ReplyPacket Exchange(const CommandPacket& packet, int timeoutMs, FailureReport report);
    ReplyPacket ReadReply(int timeoutMs);
    bool Send(const CommandPacket& packet, int timeoutMs);
    void Report(FailureReport report);
    // Send-only: ReadFlashBlock and ReadEepromBlock read the reply themselves.
    // False when the request did not go out: there is then no reply to wait for.
    bool RequestFlashRead(std::uint16_t address, bool highByte);
    bool RequestEepromRead(std::uint16_t address);
    void ReportTransferFailure();

    ProgrammerLink& link_;
};

// Builds a zeroed packet with its first bytes set.
CommandPacket MakePacket(std::uint8_t b0, std::uint8_t b1 = 0, std::uint8_t b2 = 0, std::uint8_t b3 = 0);

}  // namespace liron
