#pragma once

#include "link/ProgrammerClocks.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace liron::usbasp {

// How a USBasp is found: its ids are shared with other devices built on the same USB stack,
// so its strings are checked too.
inline constexpr std::uint16_t kVendorId = 0x16C0;
inline constexpr std::uint16_t kProductId = 0x05DC;
inline constexpr const char* kManufacturerString = "www.fischl.de";
inline constexpr const char* kProductString = "USBasp";

// Every function is a vendor request to the device; its direction is the data's.
inline constexpr std::uint8_t kRequestIn = 0xC0;   // vendor, device, device to host
inline constexpr std::uint8_t kRequestOut = 0x40;  // vendor, device, host to device

// The firmware's functions, by request number.
namespace Request {
inline constexpr std::uint8_t kConnect = 1;     // drives the target's reset and the ISP lines
inline constexpr std::uint8_t kDisconnect = 2;  // releases them
// Four instruction bytes in value (low, high) and index (low, high); answers the four bytes
// the chip shifted out.
inline constexpr std::uint8_t kTransmit = 3;
inline constexpr std::uint8_t kReadFlash = 4;
inline constexpr std::uint8_t kEnableProgramming = 5;  // answers one byte: 0 when the chip took it
inline constexpr std::uint8_t kWriteFlash = 6;
inline constexpr std::uint8_t kReadEeprom = 7;
inline constexpr std::uint8_t kWriteEeprom = 8;
// The 32-bit address of the blocks that follow, in value (low half) and index (high half):
// the address in a block's own value has 16 bits only.
inline constexpr std::uint8_t kSetLongAddress = 9;
inline constexpr std::uint8_t kSetIspSck = 10;  // the setting code in value; answers 0 when taken
inline constexpr std::uint8_t kGetCapabilities = 127;  // answers four bytes, the low byte first
}  // namespace Request

// Bits of the capabilities the firmware reports.
inline constexpr std::uint32_t kCapabilityTpi = 0x01;
inline constexpr std::uint32_t kCapability3MHz = 0x01000000;

// A block write's index: the low byte of the page size, then the flags in the low nibble of
// the high byte and bits 11..8 of the page size in its high nibble (a 256-byte page needs them).
inline constexpr std::uint8_t kBlockFirst = 1;  // the page counter starts again
inline constexpr std::uint8_t kBlockLast = 2;   // a page left incomplete is written
inline constexpr int kLargestPageSize = 0xFFF;

// The firmware's transfers are limited below 255 bytes; at a slow SCK a block is cut to a
// tenth so that it ends within the time-out.
inline constexpr int kBlockSize = 200;
inline constexpr int kSlowClockBlockSize = 20;
inline constexpr double kSlowClockHz = 10000.0;
inline constexpr int kTimeoutMs = 5000;

// The SCK settings, fastest first. Code 0 leaves the choice to the firmware; 3 MHz is
// offered only by firmware that reports kCapability3MHz.
struct SckSetting {
    std::uint8_t code;
    double hz;
};
inline constexpr std::uint8_t kSckAutomatic = 0;
inline constexpr std::array<SckSetting, 13> kSckSettings = {{
    {13, 3000000.0}, {12, 1500000.0}, {11, 750000.0}, {10, 375000.0}, {9, 187500.0}, {8, 93750.0}, {7, 32000.0},
    {6, 16000.0}, {5, 8000.0}, {4, 4000.0}, {3, 2000.0}, {2, 1000.0}, {1, 500.0},
}};

// The settings a firmware offers: 3 MHz only where it reports kCapability3MHz.
constexpr std::span<const SckSetting> SckSettingsOffered(bool has3MHz)
{
    return std::span(kSckSettings).subspan(has3MHz ? 0 : 1);
}

// The fastest setting not faster than `hz`; none below the slowest.
constexpr std::optional<SckSetting> SckSettingFor(double hz, bool has3MHz)
{
    const SckSetting* setting = FastestNotFaster(SckSettingsOffered(has3MHz), hz);
    return setting != nullptr ? std::optional(*setting) : std::nullopt;
}

}  // namespace liron::usbasp
