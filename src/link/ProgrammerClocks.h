#pragma once

#include <array>
#include <iterator>
#include <string_view>

namespace liron {

// The ISP clock list and the target clock list the front ends offer: each entry's caption and
// the frequency it asks for. Each programmer maps a frequency to a setting of its own.
struct ClockEntry {
    const char* text;
    double hz;
};
inline constexpr std::array<ClockEntry, 7> kIspClocks = {{
    {"2МГц", 2e6}, {"1МГц", 1e6}, {"500кГц", 500e3}, {"250кГц", 250e3},
    {"125кГц", 125e3}, {"62,5кГц", 62.5e3}, {"5кГц", 5e3},
}};
inline constexpr std::array<ClockEntry, 6> kTargetClocks = {{
    {"4МГц", 4e6}, {"2МГц", 2e6}, {"1МГц", 1e6}, {"500кГц", 500e3}, {"250кГц", 250e3}, {"32кГц", 32e3},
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

// Whether a programmer's setting of `settingHz` is not faster than the `askedHz` a user asked
// for. A frequency given as a period in whole microseconds comes a little off the setting's,
// so one in a million counts as equal.
constexpr bool NotFasterThan(double settingHz, double askedHz) { return settingHz <= askedHz * (1.0 + 1e-6); }

// The clock rule of every programmer: of its settings, fastest first, each with its `hz`, the
// fastest that is not faster than asked; null when even the slowest is.
template <typename Settings>
constexpr auto FastestNotFaster(const Settings& settings, double hz) -> decltype(&*std::begin(settings))
{
    for (const auto& setting : settings) {
        if (NotFasterThan(setting.hz, hz)) {
            return &setting;
        }
    }
    return nullptr;
}

constexpr double IspClockHz(int index) { return kIspClocks[static_cast<std::size_t>(index)].hz; }
constexpr double TargetClockHz(int index) { return kTargetClocks[static_cast<std::size_t>(index)].hz; }

// The position in a list of the entry asking for `hz`; -1 when none does.
template <std::size_t N>
constexpr int ClockIndexOf(const std::array<ClockEntry, N>& clocks, double hz)
{
    for (std::size_t index = 0; index < N; ++index) {
        if (clocks[index].hz == hz) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

}  // namespace liron
