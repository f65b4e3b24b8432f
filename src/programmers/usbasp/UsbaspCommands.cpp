/*
 * Turns the USBasp's functions into control transfers and reports their outcome as a bool or an
 * optional. Single instructions travel inside the setup packet of a transmit request, while memory
 * is moved in blocks, each preceded by its long address. All of it passes through one runner,
 * which accepts a transfer only at its exact length. The SCK rate last accepted is the only state
 * kept besides the transfer function, and it decides the block size. Nothing is retried: a failed
 * block ends the call, with the earlier blocks already moved.
 */
#include "programmers/usbasp/UsbaspCommands.h"

#include <algorithm>

namespace liron::usbasp {

namespace {

namespace SerialInstruction = isp::SerialInstruction;
using isp::kAnswerDataAt;
using isp::ReadInstruction;
using isp::WriteInstruction;

constexpr std::uint16_t LowHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word & 0xFFFF); }
constexpr std::uint16_t HighHalf(std::uint32_t word) { return static_cast<std::uint16_t>(word >> 16); }
// The first byte of a pair takes the low half, the order in which the firmware shifts them out:
// Pair(0xAC, 0x53) is 0x53AC.
constexpr std::uint16_t Pair(std::uint8_t low, std::uint8_t high) { return static_cast<std::uint16_t>((high << 8) | low); }

}  // namespace

// The function is called without a check, so it must not be empty.
UsbaspCommands::UsbaspCommands(ControlTransferFunction transfer) : transfer_(std::move(transfer)) {}

bool UsbaspCommands::Run(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                         std::span<std::uint8_t> data)
{
    // Must fit the setup's 16 bits. The callers here stay far below: answers have at most 4 bytes
    // and blocks at most 200.
    const auto length = static_cast<int>(data.size());
    const ControlSetup setup{requestType, request, value, index, static_cast<std::uint16_t>(length)};
    // An error and a short transfer both differ from the length, so both fail. A request without
    // data succeeds on 0.
    return transfer_(setup, data.data()) == length;
}

std::optional<std::uint32_t> UsbaspCommands::Capabilities()
{
    std::array<std::uint8_t, 4> answer{};
    if (!Run(kRequestIn, Request::kGetCapabilities, 0, 0, answer)) {
        return std::nullopt;
    }
    // The low byte comes first: 01 00 00 01 gives 0x01000001, both TPI and 3 MHz. Each byte is
    // widened before its shift, as the top one would otherwise reach the sign bit of an int.
    return static_cast<std::uint32_t>(answer[0]) | (static_cast<std::uint32_t>(answer[1]) << 8)
           | (static_cast<std::uint32_t>(answer[2]) << 16) | (static_cast<std::uint32_t>(answer[3]) << 24);
}

bool UsbaspCommands::SetIspSck(const SckSetting& setting)
{
    // Starts at a value that means failure, so only a 0 really delivered counts as taken.
    std::array<std::uint8_t, 1> answer{0xFF};
    if (!Run(kRequestIn, Request::kSetIspSck, setting.code, 0, answer) || answer[0] != 0) {
        return false;
    }
    // Updated only after the firmware accepted the code; a failed call leaves the block size as it
    // was. The automatic setting is kept as 0, a rate not known here.
    sckHz_ = setting.code == kSckAutomatic ? 0.0 : setting.hz;
    return true;
}

bool UsbaspCommands::Connect() { return Run(kRequestIn, Request::kConnect, 0, 0, {}); }

bool UsbaspCommands::Disconnect() { return Run(kRequestIn, Request::kDisconnect, 0, 0, {}); }

// False covers both a failed transfer and a chip that did not answer; the two are not told apart.
bool UsbaspCommands::EnableProgramming()
{
    std::array<std::uint8_t, 1> answer{0xFF};
    return Run(kRequestIn, Request::kEnableProgramming, 0, 0, answer) && answer[0] == 0;
}

std::optional<InstructionAnswer> UsbaspCommands::Transmit(const Instruction& instruction)
{
    InstructionAnswer answer{};
    if (!Run(kRequestIn, Request::kTransmit, Pair(instruction[0], instruction[1]), Pair(instruction[2], instruction[3]),
             answer)) {
        return std::nullopt;
    }
    return answer;
}

std::optional<std::array<std::uint8_t, 3>> UsbaspCommands::ReadSignature()
{
    std::array<std::uint8_t, 3> signature{};
    // One instruction per byte, with the index in the third position. A failure at any of them
    // discards those already read.
    for (std::size_t index = 0; index < signature.size(); ++index) {
        const auto answer = Transmit({SerialInstruction::kReadSignature, 0x00, static_cast<std::uint8_t>(index), 0x00});
        if (!answer) {
            return std::nullopt;
        }
        signature[index] = (*answer)[kAnswerDataAt];
    }
    return signature;
}

std::optional<std::uint8_t> UsbaspCommands::ReadCalibration(std::uint8_t index)
{
    const auto answer = Transmit({SerialInstruction::kReadCalibration, 0x00, index, 0x00});
    return answer ? std::optional((*answer)[kAnswerDataAt]) : std::nullopt;
}

std::optional<std::uint8_t> UsbaspCommands::ReadConfiguration(ConfigurationByte which)
{
    const auto answer = Transmit(ReadInstruction(which));
    return answer ? std::optional((*answer)[kAnswerDataAt]) : std::nullopt;
}

// True means the instruction was carried, not that the chip holds the value: nothing is read back.
// The same goes for ChipErase and WriteEepromByte.
bool UsbaspCommands::WriteConfiguration(ConfigurationByte which, std::uint8_t value)
{
    return Transmit(WriteInstruction(which, value)).has_value();
}

bool UsbaspCommands::ChipErase()
{
    return Transmit({SerialInstruction::kWrite, SerialInstruction::kChipErase, 0x00, 0x00}).has_value();
}

std::optional<std::uint8_t> UsbaspCommands::ReadEepromByte(std::uint16_t address)
{
    const auto answer = Transmit({SerialInstruction::kReadEeprom, static_cast<std::uint8_t>(address >> 8),
                                  static_cast<std::uint8_t>(address & 0xFF), 0x00});
    return answer ? std::optional((*answer)[kAnswerDataAt]) : std::nullopt;
}

bool UsbaspCommands::WriteEepromByte(std::uint16_t address, std::uint8_t value)
{
    return Transmit({SerialInstruction::kWriteEeprom, static_cast<std::uint8_t>(address >> 8),
                     static_cast<std::uint8_t>(address & 0xFF), value})
        .has_value();
}

bool UsbaspCommands::SetLongAddress(std::uint32_t address)
{
    // Carries no data, so a firmware that answers an unknown request with no data passes here too,
    // and then takes the address from the block's value.
    return Run(kRequestIn, Request::kSetLongAddress, LowHalf(address), HighHalf(address), {});
}

std::size_t UsbaspCommands::BlockSize() const
{
    // 8000 Hz gives blocks of 20 bytes, 16000 Hz blocks of 200. The test above 0 keeps the
    // automatic setting at 200.
    const bool slow = sckHz_ > 0.0 && sckHz_ < kSlowClockHz;
    return static_cast<std::size_t>(slow ? kSlowClockBlockSize : kBlockSize);
}

bool UsbaspCommands::ReadBlocks(std::uint8_t request, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    // Reading 450 bytes from 0x1FF00 takes blocks of 200, 200 and 50 at 0x1FF00, 0x1FFC8 and
    // 0x20090. An empty span sends nothing and succeeds.
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t size = std::min(BlockSize(), bytes.size() - done);
        const auto blockAddress = static_cast<std::uint32_t>(address + done);
        // The block's own value carries the address as older firmware takes it.
        if (!SetLongAddress(blockAddress)
            || !Run(kRequestIn, request, LowHalf(blockAddress), 0, bytes.subspan(done, size))) {
            return false;
        }
        done += size;
    }
    return true;
}

bool UsbaspCommands::WriteBlocks(std::uint8_t request, std::uint32_t address, std::span<const std::uint8_t> bytes,
                                 int pageSize)
{
    // The index has 12 bits for the page size; a larger one would spill into other fields. 0 means
    // no page.
    const auto pageField = static_cast<std::uint16_t>(std::clamp(pageSize, 0, kLargestPageSize));
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t size = std::min(BlockSize(), bytes.size() - done);
        const auto blockAddress = static_cast<std::uint32_t>(address + done);
        // The firmware counts page bytes across blocks, so only the first may restart the count
        // and only the last may close a short page. 300 bytes go as a first block of 200 and a
        // last of 100; up to 200 bytes at normal speed, one block carries both flags.
        std::uint8_t flags = done == 0 ? kBlockFirst : 0;
        flags |= done + size == bytes.size() ? kBlockLast : 0;
        // The flags sit between the two parts of the page size: 256 (0x100) with kBlockFirst gives
        // 0x1000 | 0x0100, or 0x1100; a 128-byte page gives 0x0180.
        const auto index = static_cast<std::uint16_t>((pageField & 0x00FF) | ((pageField & 0x0F00) << 4) | (flags << 8));
        // libusb-0.1 takes a writable buffer for either direction but only reads it for a write.
        const std::span<std::uint8_t> block(const_cast<std::uint8_t*>(bytes.data()) + done, size);
        if (!SetLongAddress(blockAddress) || !Run(kRequestOut, request, LowHalf(blockAddress), index, block)) {
            return false;
        }
        done += size;
    }
    return true;
}

bool UsbaspCommands::ReadFlash(std::uint32_t address, std::span<std::uint8_t> bytes)
{
    return ReadBlocks(Request::kReadFlash, address, bytes);
}

bool UsbaspCommands::ReadEeprom(std::uint32_t address, std::span<std::uint8_t> bytes)
{
    return ReadBlocks(Request::kReadEeprom, address, bytes);
}

bool UsbaspCommands::WriteFlash(std::uint32_t address, std::span<const std::uint8_t> bytes, int pageSize)
{
    return WriteBlocks(Request::kWriteFlash, address, bytes, pageSize);
}

bool UsbaspCommands::WriteEeprom(std::uint32_t address, std::span<const std::uint8_t> bytes)
{
    // EEPROM is written byte by byte by the firmware: no page.
    return WriteBlocks(Request::kWriteEeprom, address, bytes, 0);
}

}  // namespace liron::usbasp
