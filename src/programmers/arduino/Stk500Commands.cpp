/*
 * Builds each STK500v1 command as one run of bytes, sends it through the stream and turns the
 * answer into a Reply. The commands go through Exchange, except SignOn, whose answer can have two
 * lengths and so is read by its own steps. This side keeps nothing between calls but the stream.
 * The address lives in the board, so LoadAddress has to come before the ProgPage or ReadPage that
 * uses it.
 */
#include "programmers/arduino/Stk500Commands.h"

namespace liron::stk500 {

namespace {
constexpr int kBaseTimeoutMs = 1000;
// A byte at 9600 baud, ten bits, in milliseconds, rounded up: the slowest line a sketch is built for.
constexpr int kByteMsAtSlowestBaud = 2;
// The margin on the sketch's own EEPROM wait.
constexpr int kEepromByteTimeoutMs = kSketchEepromByteMs + 5;
}  // namespace

// Writing 32 EEPROM bytes takes a command of 37 bytes: 1000 + 37 * 2 + 32 * 50 = 2674 ms.
int Stk500Commands::ReplyTimeoutMs(std::size_t bytesMoved, std::size_t eepromBytesWritten)
{
    return kBaseTimeoutMs + static_cast<int>(bytesMoved) * kByteMsAtSlowestBaud
           + static_cast<int>(eepromBytesWritten) * kEepromByteTimeoutMs;
}

// The reply starts out as Failed with no data, so each early return below reports a failure
// without setting anything. The same time-out applies to the write and to each of the two reads
// separately, so a slow exchange can last longer than timeoutMs in all.
Reply Stk500Commands::Exchange(std::span<const std::uint8_t> command, std::size_t dataLength, int timeoutMs)
{
    Reply reply;
    if (stream_.write(command, timeoutMs) != static_cast<int>(command.size())) {
        return reply;
    }
    // The first byte is read alone because NOSYNC may come with nothing after it; a read for the
    // full reply would then wait out its time-out and hide the reason.
    std::array<std::uint8_t, 1> first{};
    if (stream_.read(first, timeoutMs) != 1) {
        return reply;
    }
    if (first[0] == kNoSync) {
        reply.outcome = ReplyOutcome::NoSync;
        return reply;
    }
    if (first[0] != kInSync) {
        return reply;
    }
    // One byte more than the data, for the closing OK, so a command without data still takes its
    // OK off the line.
    std::vector<std::uint8_t> rest(dataLength + 1);
    if (stream_.read(rest, timeoutMs) != static_cast<int>(rest.size()) || rest.back() != kOk) {
        return reply;
    }
    // Only the data goes to the caller, exactly dataLength bytes.
    rest.pop_back();
    reply.data = std::move(rest);
    reply.outcome = ReplyOutcome::Ok;
    return reply;
}

Reply Stk500Commands::GetSync(int timeoutMs)
{
    const std::array<std::uint8_t, 2> command = {kGetSync, kCrcEop};
    return Exchange(command, 0, timeoutMs);
}

std::optional<QByteArray> Stk500Commands::SignOn()
{
    const std::array<std::uint8_t, 2> command = {kGetSignOn, kCrcEop};
    const int timeoutMs = ReplyTimeoutMs(kSignOnLength + 2, 0);
    if (stream_.write(command, timeoutMs) != static_cast<int>(command.size())) {
        return std::nullopt;
    }
    // Two bytes are the shortest valid answer, and the second tells the cases apart: OK ends a
    // reply without text, anything else is the first letter of the sign-on.
    std::array<std::uint8_t, 2> start{};
    if (stream_.read(start, timeoutMs) != 2 || start[0] != kInSync) {
        return std::nullopt;
    }
    // A boot loader takes the command as one it does not know and answers INSYNC OK.
    if (start[1] == kOk) {
        return QByteArray();
    }
    // The first letter is already in start[1], so these seven bytes are the six letters left and
    // the closing OK.
    std::array<std::uint8_t, kSignOnLength> rest{};
    if (stream_.read(rest, timeoutMs) != kSignOnLength || rest.back() != kOk) {
        return std::nullopt;
    }
    QByteArray text(1, static_cast<char>(start[1]));
    text.append(reinterpret_cast<const char*>(rest.data()), kSignOnLength - 1);
    return text;
}

// Sizes go high byte first: a Flash page of 128 bytes is sent as 0x00 0x80, and 32768 bytes of
// Flash as 0x00 0x00 0x80 0x00.
Reply Stk500Commands::SetDevice(const DeviceParameters& p)
{
    // Both programming interfaces, polling, self-timed, one lock byte, blank reads as FF.
    const std::array<std::uint8_t, kDeviceParameterCount + 2> command = {
        kSetDevice,
        p.deviceCode,
        0x00,
        0x00,
        0x01,
        0x01,
        0x01,
        0x01,
        p.fuseBytes,
        0xFF,
        0xFF,
        0xFF,
        0xFF,
        static_cast<std::uint8_t>(p.flashPageSize >> 8),
        static_cast<std::uint8_t>(p.flashPageSize & 0xFF),
        static_cast<std::uint8_t>(p.eepromSize >> 8),
        static_cast<std::uint8_t>(p.eepromSize & 0xFF),
        static_cast<std::uint8_t>(p.flashSize >> 24),
        static_cast<std::uint8_t>((p.flashSize >> 16) & 0xFF),
        static_cast<std::uint8_t>((p.flashSize >> 8) & 0xFF),
        static_cast<std::uint8_t>(p.flashSize & 0xFF),
        kCrcEop,
    };
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), 0));
}

Reply Stk500Commands::SetDeviceExt(const DeviceParameters& p)
{
    // The command's size, the EEPROM page, PAGEL and BS2 (unused over SPI), a dedicated reset.
    const std::array<std::uint8_t, kDeviceExtParameterCount + 2> command = {
        kSetDeviceExt, kDeviceExtParameterCount, p.eepromPageSize, 0xD7, 0xA0, 0x00, kCrcEop,
    };
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), 0));
}

Reply Stk500Commands::EnterProgmode()
{
    const std::array<std::uint8_t, 2> command = {kEnterProgmode, kCrcEop};
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), 0));
}

Reply Stk500Commands::LeaveProgmode()
{
    const std::array<std::uint8_t, 2> command = {kLeaveProgmode, kCrcEop};
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), 0));
}

// The low byte goes first, unlike the sizes and lengths in the other commands: 0x0123 is sent as
// 0x23 0x01.
Reply Stk500Commands::LoadAddress(std::uint16_t wordAddress)
{
    const std::array<std::uint8_t, 4> command = {kLoadAddress, static_cast<std::uint8_t>(wordAddress & 0xFF),
                                                 static_cast<std::uint8_t>(wordAddress >> 8), kCrcEop};
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), 0));
}

Reply Stk500Commands::Universal(const isp::Instruction& instruction)
{
    const std::array<std::uint8_t, 6> command = {kUniversal,     instruction[0], instruction[1],
                                                 instruction[2], instruction[3], kCrcEop};
    return Exchange(command, 1, ReplyTimeoutMs(command.size(), 0));
}

// The length field has 16 bits, so `bytes` may hold at most 65535. The whole command goes out in
// one write, and only EEPROM adds a wait for each byte written.
Reply Stk500Commands::ProgPage(std::uint8_t memory, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> command = {kProgPage, static_cast<std::uint8_t>(bytes.size() >> 8),
                                         static_cast<std::uint8_t>(bytes.size() & 0xFF), memory};
    command.insert(command.end(), bytes.begin(), bytes.end());
    command.push_back(kCrcEop);
    return Exchange(command, 0, ReplyTimeoutMs(command.size(), memory == kEepromMemory ? bytes.size() : 0));
}

// The time-out counts both directions: for 128 bytes, 5 sent and 128 received give 1000 + 133 * 2
// = 1266 ms.
Reply Stk500Commands::ReadPage(std::uint8_t memory, std::uint16_t length)
{
    const std::array<std::uint8_t, 5> command = {kReadPage, static_cast<std::uint8_t>(length >> 8),
                                                 static_cast<std::uint8_t>(length & 0xFF), memory, kCrcEop};
    return Exchange(command, length, ReplyTimeoutMs(command.size() + length, 0));
}

}  // namespace liron::stk500
