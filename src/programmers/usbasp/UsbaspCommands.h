#pragma once

#include "isp/SerialProgramming.h"
#include "link/ProgrammerLink.h"
#include "programmers/usbasp/UsbaspCodes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace liron::usbasp {

using liron::ControlSetup;
using liron::kShortTransfer;
// The instructions it carries, one a transfer.
using isp::ConfigurationByte;
using isp::Instruction;
using isp::InstructionAnswer;

// Carries one control transfer into or out of `data` (setup.length bytes) and returns its
// result: the bytes moved, negative when it failed, kShortTransfer when it moved fewer.
using ControlTransferFunction = std::function<int(const ControlSetup& setup, std::uint8_t* data)>;

// The firmware's functions as a host uses them, over an open USBasp. Every transfer goes
// through the runner; none throws, and a failed or short transfer makes the function report
// failure (false or none).
class UsbaspCommands {
public:
    // Each transfer through `transfer` (a programmer link's, which counts and traces them).
    explicit UsbaspCommands(ControlTransferFunction transfer);

    // The capabilities bits (kCapability...).
    std::optional<std::uint32_t> Capabilities();
    // Sends the setting's code; blocks are cut shorter at a slow setting from then on.
    bool SetIspSck(const SckSetting& setting);
    bool Connect();
    bool Disconnect();
    // True when the chip took the programming-enable instruction.
    bool EnableProgramming();
    std::optional<InstructionAnswer> Transmit(const Instruction& instruction);

    // Serial-programming instructions through Transmit. The chip erase returns as soon as the
    // instruction is taken: the erase time is the caller's to wait, and programming mode is
    // entered again after it.
    std::optional<std::array<std::uint8_t, 3>> ReadSignature();
    std::optional<std::uint8_t> ReadCalibration(std::uint8_t index);
    std::optional<std::uint8_t> ReadConfiguration(ConfigurationByte which);
    bool WriteConfiguration(ConfigurationByte which, std::uint8_t value);
    bool ChipErase();
    std::optional<std::uint8_t> ReadEepromByte(std::uint16_t address);
    bool WriteEepromByte(std::uint16_t address, std::uint8_t value);

    // Paged reads and writes in blocks, each after the block's address in full (the ATmega128's
    // Flash above 64 KiB). A Flash write starts at a page boundary and may span several pages;
    // a last page left short is still written.
    bool ReadFlash(std::uint32_t address, std::span<std::uint8_t> bytes);
    bool ReadEeprom(std::uint32_t address, std::span<std::uint8_t> bytes);
    bool WriteFlash(std::uint32_t address, std::span<const std::uint8_t> bytes, int pageSize);
    bool WriteEeprom(std::uint32_t address, std::span<const std::uint8_t> bytes);

private:
    // One transfer; true when it delivered every byte asked.
    bool Run(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
             std::span<std::uint8_t> data);
    bool SetLongAddress(std::uint32_t address);
    bool ReadBlocks(std::uint8_t request, std::uint32_t address, std::span<std::uint8_t> bytes);
    bool WriteBlocks(std::uint8_t request, std::uint32_t address, std::span<const std::uint8_t> bytes, int pageSize);
    std::size_t BlockSize() const;

    ControlTransferFunction transfer_;
    double sckHz_ = 0.0;  // 0: the firmware's own choice
};

}  // namespace liron::usbasp
