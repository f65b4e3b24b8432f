#pragma once

#include "isp/SerialProgramming.h"

#include <cstddef>
#include <cstdint>

namespace liron {

// The bytes that name each command of the programmer: the link builds its packets from them
// and the emulator recognises the packets by them. Byte 0 is the opcode; where commands share
// one, byte 1 tells them apart (Subcode).
namespace Opcode {
// The AVR serial-programming instructions that enable and write: AC, then the instruction.
inline constexpr std::uint8_t kProgrammingInstruction = isp::SerialInstruction::kWrite;
// AA AA: LeaveProgrammingMode; AA BB: ResetTarget.
inline constexpr std::uint8_t kProgrammerControl = 0xAA;
// BB BB code: SetIspClock; BB CC code: SetTargetClock.
inline constexpr std::uint8_t kSetClock = 0xBB;
// EE EE: SelectSeries1882Mode; EE EE EE EE: SelectAvrMode.
inline constexpr std::uint8_t kSelectMode = 0xEE;
// 20 or 28, the address high byte first: 64 low or high bytes of Flash words (AVR), or 64
// Flash bytes (1882 series).
inline constexpr std::uint8_t kReadFlashLow = isp::SerialInstruction::kReadFlashLow;
inline constexpr std::uint8_t kReadFlashHigh = isp::SerialInstruction::kReadFlashHigh;
// A0 address: 64 EEPROM bytes.
inline constexpr std::uint8_t kReadEeprom = isp::SerialInstruction::kReadEeprom;
// 50: the low fuse byte (the configuration byte of the 1882 series); 50 08: the extended one.
inline constexpr std::uint8_t kReadFuseLowOrExtended = isp::SerialInstruction::kReadFuseLowOrExtended;
// 58 08: the high fuse byte; 58: the lock bits.
inline constexpr std::uint8_t kReadFuseHighOrLock = isp::SerialInstruction::kReadLockOrFuseHigh;
inline constexpr std::uint8_t kReadSignature = isp::SerialInstruction::kReadSignature;
// C0 address byte (AVR), or C0 address and a 32-byte block (1882 series).
inline constexpr std::uint8_t kWriteEeprom = isp::SerialInstruction::kWriteEeprom;
inline constexpr std::uint8_t kReadUserArray = 0x32;
inline constexpr std::uint8_t kWriteUserArrayHalf = 0x52;  // 52 half (1 or 2) and a 32-byte block
// 48 40 kind: the page follows in data packets.
inline constexpr std::uint8_t kLoadFlashPage = 0x48;
// 4C 40 page number, high byte first.
inline constexpr std::uint8_t kWriteFlashPage = 0x4C;
// CC CC CC chip code.
inline constexpr std::uint8_t kExtendedErase = 0xCC;
}  // namespace Opcode

// Where a packet carries an AVR serial-programming instruction (programming enable, the chip
// erase, fuse and lock reads and writes, the signature, an EEPROM byte written), its first bytes
// are that instruction, so those opcodes and subcodes are the instruction's bytes. The block
// reads start with the instruction that reads the block's first byte and are answered with 64
// bytes; the page load and write (48 40, 4C 40) are the programmer's own.
// Byte 1 of the commands that share an opcode.
namespace Subcode {
// After Opcode::kProgrammingInstruction.
inline constexpr std::uint8_t kProgrammingEnable = isp::SerialInstruction::kProgrammingEnable;
// The chip code in byte kChipCodeAt.
inline constexpr std::uint8_t kChipErase = isp::SerialInstruction::kChipErase;
inline constexpr std::uint8_t kWriteFuseLow = isp::SerialInstruction::kWriteFuseLow;
inline constexpr std::uint8_t kWriteFuseHigh = isp::SerialInstruction::kWriteFuseHigh;
inline constexpr std::uint8_t kWriteFuseExtended = isp::SerialInstruction::kWriteFuseExtended;
inline constexpr std::uint8_t kWriteLockBits = isp::SerialInstruction::kWriteLockBits;
// After Opcode::kProgrammerControl.
inline constexpr std::uint8_t kLeaveProgrammingMode = 0xAA;
inline constexpr std::uint8_t kResetTarget = 0xBB;
// After Opcode::kSetClock.
inline constexpr std::uint8_t kIspClock = 0xBB;
inline constexpr std::uint8_t kTargetClock = 0xCC;
// After Opcode::kSelectMode, and for the AVR mode in bytes 2 and 3 too.
inline constexpr std::uint8_t kMode = 0xEE;
// After the fuse reads: the extended (50) or the high (58) byte instead of the low byte or
// the lock bits.
inline constexpr std::uint8_t kOtherFuseByte = isp::SerialInstruction::kOtherByte;
// After Opcode::kLoadFlashPage and Opcode::kWriteFlashPage.
inline constexpr std::uint8_t kPage = 0x40;
// After Opcode::kExtendedErase, and in byte 2 too.
inline constexpr std::uint8_t kExtendedErase = 0xCC;
}  // namespace Subcode

// Reply byte 0 of a chip that takes ProgrammingEnable.
inline constexpr std::uint8_t kProgrammingEnabled = 0x53;
// Where ChipErase carries its chip code.
inline constexpr std::size_t kChipCodeAt = 4;
// The 32-byte blocks of the 1882 EEPROM and user array writes travel in the packet's second half.
inline constexpr std::size_t kBlockAt = 32;
inline constexpr std::size_t kBlockSize = 32;

}  // namespace liron
