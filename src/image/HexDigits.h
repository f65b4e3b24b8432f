#pragma once

#include <array>
#include <cstdint>

namespace liron {

// The value of a hexadecimal digit of either case; -1 for any other character. A table, since
// the file readers ask it for every character they read.
inline constexpr std::array<std::int8_t, 256> kHexDigits = [] {
    std::array<std::int8_t, 256> digits{};
    for (auto& digit : digits) {
        digit = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        digits[c] = static_cast<std::int8_t>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        digits[c] = static_cast<std::int8_t>(c - 'a' + 10);
        digits[c - 'a' + 'A'] = static_cast<std::int8_t>(c - 'a' + 10);
    }
    return digits;
}();

inline int HexDigit(char c)
{
    return kHexDigits[static_cast<unsigned char>(c)];
}

// Two hex digits at `at`, or -1.
inline int HexByte(const char* at)
{
    const int high = HexDigit(at[0]);
    const int low = HexDigit(at[1]);
    return high >= 0 && low >= 0 ? high * 16 + low : -1;
}

}  // namespace liron
