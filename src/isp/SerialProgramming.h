#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace liron::isp {

// The AVR serial-programming instructions, as the data sheets give them: every programmer that
// carries them to the chip (one by one, or inside packets of its own) and their emulators take
// them from here, so that they are written once. Four bytes each; the chip
// answers four bytes, the one it reads out last.
using Instruction = std::array<std::uint8_t, 4>;
using InstructionAnswer = std::array<std::uint8_t, 4>;
inline constexpr std::size_t kAnswerDataAt = 3;

namespace SerialInstruction {
inline constexpr std::uint8_t kWrite = 0xAC;  // AC, then what is written
inline constexpr std::uint8_t kProgrammingEnable = 0x53;
inline constexpr std::uint8_t kChipErase = 0x80;
inline constexpr std::uint8_t kWriteFuseLow = 0xA0;
inline constexpr std::uint8_t kWriteFuseHigh = 0xA8;
inline constexpr std::uint8_t kWriteFuseExtended = 0xA4;
inline constexpr std::uint8_t kWriteLockBits = 0xE0;
inline constexpr std::uint8_t kReadSignature = 0x30;      // 30 00 index 00
inline constexpr std::uint8_t kReadCalibration = 0x38;    // 38 00 index 00: the RC oscillator's
inline constexpr std::uint8_t kReadFuseLowOrExtended = 0x50;  // 50 00: low; 50 08: extended
inline constexpr std::uint8_t kReadLockOrFuseHigh = 0x58;     // 58 00: lock bits; 58 08: high
inline constexpr std::uint8_t kOtherByte = 0x08;
inline constexpr std::uint8_t kReadEeprom = 0xA0;   // A0 address high, low, 00
inline constexpr std::uint8_t kWriteEeprom = 0xC0;  // C0 address high, low, byte
inline constexpr std::uint8_t kReadFlashLow = 0x20;
inline constexpr std::uint8_t kReadFlashHigh = 0x28;
inline constexpr std::uint8_t kLoadPageLow = 0x40;
inline constexpr std::uint8_t kLoadPageHigh = 0x48;
inline constexpr std::uint8_t kWritePage = 0x4C;
}  // namespace SerialInstruction

// The bytes a fuse or lock instruction names, in the order of the chip's configuration.
enum class ConfigurationByte { FuseLow, FuseHigh, FuseExtended, LockBits };

constexpr Instruction ReadInstruction(ConfigurationByte which)
{
    using namespace SerialInstruction;
    switch (which) {
    case ConfigurationByte::FuseLow:
        return {kReadFuseLowOrExtended, 0x00, 0x00, 0x00};
    case ConfigurationByte::FuseHigh:
        return {kReadLockOrFuseHigh, kOtherByte, 0x00, 0x00};
    case ConfigurationByte::FuseExtended:
        return {kReadFuseLowOrExtended, kOtherByte, 0x00, 0x00};
    case ConfigurationByte::LockBits:
        break;
    }
    return {kReadLockOrFuseHigh, 0x00, 0x00, 0x00};
}

constexpr Instruction WriteInstruction(ConfigurationByte which, std::uint8_t value)
{
    using namespace SerialInstruction;
    switch (which) {
    case ConfigurationByte::FuseLow:
        return {kWrite, kWriteFuseLow, 0x00, value};
    case ConfigurationByte::FuseHigh:
        return {kWrite, kWriteFuseHigh, 0x00, value};
    case ConfigurationByte::FuseExtended:
        return {kWrite, kWriteFuseExtended, 0x00, value};
    case ConfigurationByte::LockBits:
        break;
    }
    return {kWrite, kWriteLockBits, 0x00, value};
}

}  // namespace liron::isp
