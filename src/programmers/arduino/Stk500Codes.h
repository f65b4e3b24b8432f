#pragma once

#include <cstdint>

namespace liron::stk500 {

// STK500 protocol version 1 as the ArduinoISP sketch speaks it: each command ends with
// kCrcEop, each reply starts with kInSync and ends with kOk.
inline constexpr std::uint8_t kOk = 0x10;
inline constexpr std::uint8_t kFailed = 0x11;
inline constexpr std::uint8_t kUnknown = 0x12;
inline constexpr std::uint8_t kInSync = 0x14;
inline constexpr std::uint8_t kNoSync = 0x15;
inline constexpr std::uint8_t kCrcEop = 0x20;

inline constexpr std::uint8_t kGetSync = 0x30;
inline constexpr std::uint8_t kGetSignOn = 0x31;
inline constexpr std::uint8_t kGetParameter = 0x41;
inline constexpr std::uint8_t kSetDevice = 0x42;
inline constexpr std::uint8_t kSetDeviceExt = 0x45;
inline constexpr std::uint8_t kEnterProgmode = 0x50;
inline constexpr std::uint8_t kLeaveProgmode = 0x51;
inline constexpr std::uint8_t kLoadAddress = 0x55;
inline constexpr std::uint8_t kUniversal = 0x56;
inline constexpr std::uint8_t kProgPage = 0x64;
inline constexpr std::uint8_t kReadPage = 0x74;
inline constexpr std::uint8_t kReadSign = 0x75;

// PROG_PAGE's and READ_PAGE's memory.
inline constexpr std::uint8_t kFlashMemory = 'F';
inline constexpr std::uint8_t kEepromMemory = 'E';

// The sketch's sign-on: a boot loader that speaks STK500v1 gives none.
inline constexpr char kSketchSignOn[] = "AVR ISP";
inline constexpr int kSignOnLength = 7;

// SET_DEVICE's parameters after the command byte, and SET_DEVICE_EXT's.
inline constexpr int kDeviceParameterCount = 20;
inline constexpr int kDeviceExtParameterCount = 5;

// The sketch's own limits: a page or block of at most 256 bytes in its buffer, and EEPROM
// taken 32 bytes at a time; what arrives while it writes them (45 ms a byte) lands in the
// board's 64-byte receive buffer, so that one command carries no more than one such chunk.
inline constexpr int kSketchBufferSize = 256;
inline constexpr int kSketchEepromChunk = 32;
inline constexpr int kSketchEepromByteMs = 45;
// The ArduinoISP sketch's SPI clock, 1 MHz / 6, fixed in its source.
inline constexpr double kSketchSpiClockHz = 1000000.0 / 6;
inline constexpr int kDefaultBaud = 19200;

}  // namespace liron::stk500
