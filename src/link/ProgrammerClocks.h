#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace liron {

// ISP clock list and target clock list: item text and the code that choosing it sends.
struct ClockEntry {
    const char* text;
    std::uint8_t code;
};
inline constexpr std::array<ClockEntry, 7> kIspClocks = {{
    {"2МГц", 0xA1}, {"1МГц", 0xA2}, {"500кГц", 0xA3}, {"250кГц", 0xA4},
    {"125кГц", 0xA5}, {"62,5кГц", 0xA6}, {"5кГц", 0xA7},
}};
inline constexpr std::array<ClockEntry, 6> kTargetClocks = {{
    {"4МГц", 0xB0}, {"2МГц", 0xB4}, {"1МГц", 0xB1}, {"500кГц", 0xB2}, {"250кГц", 0xB3}, {"32кГц", 0xB5},
}};

// Positions in those lists of the clocks chosen without the user.
inline constexpr int kIsp125kHz = 4;
inline constexpr int kIsp62_5kHz = 5;
inline constexpr int kTarget4MHz = 0;
inline constexpr int kTarget1MHz = 2;
static_assert(std::string_view(kIspClocks[kIsp125kHz].text) == "125кГц");
static_assert(std::string_view(kIspClocks[kIsp62_5kHz].text) == "62,5кГц");
static_assert(std::string_view(kTargetClocks[kTarget4MHz].text) == "4МГц");
static_assert(std::string_view(kTargetClocks[kTarget1MHz].text) == "1МГц");

// The clocks a new connection sets; the lists show them before any chip is chosen.
inline constexpr int kConnectIspClock = kIsp125kHz;
inline constexpr int kConnectTargetClock = kTarget1MHz;

constexpr std::uint8_t IspClockCode(int index) { return kIspClocks[static_cast<std::size_t>(index)].code; }
constexpr std::uint8_t TargetClockCode(int index) { return kTargetClocks[static_cast<std::size_t>(index)].code; }

// The position in a list of the entry with `code`; -1 when none has it.
template <std::size_t N>
constexpr int ClockIndexOf(const std::array<ClockEntry, N>& clocks, std::uint8_t code)
{
    for (std::size_t index = 0; index < N; ++index) {
        if (clocks[index].code == code) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace liron
