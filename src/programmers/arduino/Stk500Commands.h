#pragma once

#include "isp/SerialProgramming.h"
#include "programmers/arduino/Stk500Codes.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace liron::stk500 {

// How one exchange ended: its reply in full, NOSYNC first (the sketch lost the command's
// framing), or anything else (no reply, a short or a wrong one).
enum class ReplyOutcome { Ok, NoSync, Failed };

struct Reply {
    ReplyOutcome outcome = ReplyOutcome::Failed;
    std::vector<std::uint8_t> data;  // between INSYNC and OK
    bool ok() const { return outcome == ReplyOutcome::Ok; }
};

// The two halves of a stream exchange, as the link runs them: a write of the whole command,
// and a read that fills its buffer within the time-out (each returns the bytes moved, or
// negative).
struct SketchStream {
    std::function<int(std::span<const std::uint8_t>, int timeoutMs)> write;
    std::function<int(std::span<std::uint8_t>, int timeoutMs)> read;
};

// What SET_DEVICE and SET_DEVICE_EXT tell the sketch of a part: the page size above all,
// which it programs Flash by.
struct DeviceParameters {
    std::uint8_t deviceCode;
    std::uint8_t fuseBytes;
    std::uint16_t flashPageSize;
    std::uint16_t eepromSize;
    std::uint32_t flashSize;
    std::uint8_t eepromPageSize;
};

// The STK500v1 host's commands, each one exchange: the bytes it sends and the reply it waits
// for, within a time-out that grows with the work the command asks for.
class Stk500Commands {
public:
    explicit Stk500Commands(SketchStream stream) : stream_(std::move(stream)) {}

    Reply GetSync(int timeoutMs);
    // The sign-on's text; empty when the reply is INSYNC OK with none (a boot loader's).
    std::optional<QByteArray> SignOn();
    Reply SetDevice(const DeviceParameters& parameters);
    Reply SetDeviceExt(const DeviceParameters& parameters);
    Reply EnterProgmode();
    Reply LeaveProgmode();
    // A word address: Flash words, and for EEPROM the byte address halved, as the sketch
    // doubles it back.
    Reply LoadAddress(std::uint16_t wordAddress);
    // One AVR serial-programming instruction; its reply holds the chip's last byte.
    Reply Universal(const isp::Instruction& instruction);
    Reply ProgPage(std::uint8_t memory, std::span<const std::uint8_t> bytes);
    Reply ReadPage(std::uint8_t memory, std::uint16_t length);

    // The time-outs: every reply within a second of its command's last byte, plus the bytes
    // moved at the slowest baud, plus 45 ms an EEPROM byte.
    static int ReplyTimeoutMs(std::size_t bytesMoved, std::size_t eepromBytesWritten);

private:
    // Sends `command` and reads INSYNC, `dataLength` bytes and OK.
    Reply Exchange(std::span<const std::uint8_t> command, std::size_t dataLength, int timeoutMs);

    SketchStream stream_;
};

}  // namespace liron::stk500
