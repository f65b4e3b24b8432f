#pragma once

#include "link/UsbBackend.h"

#include <array>
#include <cstdint>

namespace liron {

inline constexpr int kPacketSize = 64;

// 64-byte bulk packets; every byte a command does not set is zero.
using CommandPacket = std::array<std::uint8_t, kPacketSize>;
using ReplyPacket = std::array<std::uint8_t, kPacketSize>;

// Fixed USB parameters of the programmer.
namespace Usb {
inline constexpr std::uint16_t kVendorId = 0x03EB;
inline constexpr std::uint16_t kProductId = 0x2050;
inline constexpr int kConfiguration = 1;
inline constexpr int kInterface = 0;
inline constexpr int kEndpointOut = 2;
inline constexpr int kEndpointIn = 0x81;
inline constexpr int kDebugLevel = kUsbDebugLevel;
}  // namespace Usb

// Time-outs of the exchanges, in milliseconds.
namespace Timeout {
inline constexpr int kShort = 1000;
inline constexpr int kNormal = 5000;
inline constexpr int kPageWrite = 30000;
inline constexpr int kExtendedErase = 300000;
}  // namespace Timeout

}  // namespace liron
