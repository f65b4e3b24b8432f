#pragma once

#include "chips/ChipCatalogue.h"
#include "programmers/liron/DeviceCommands.h"
#include "link/ProgrammerClocks.h"

#include <array>
#include <cstdint>

namespace liron {

// This programmer's codes for each chip: the page kind LoadFlashPage sends, which fixes the
// page size it takes, and the chip code ChipErase and ExtendedErase carry.
struct LironChipCodes {
    std::uint8_t pageKind;
    std::uint8_t eraseCode;
};

// A row per model, in the catalogue's order.
inline constexpr std::array<LironChipCodes, kChipModelCount> kLironChipCodes = {{
    {.pageKind = 0, .eraseCode = 0},  // 1887ВЕ4У
    {.pageKind = 1, .eraseCode = 1},  // ATmega16
    {.pageKind = 2, .eraseCode = 2},  // ATmega8535
    {.pageKind = 3, .eraseCode = 3},  // ATmega128
    {.pageKind = 7, .eraseCode = 4},  // 1887ВЕ7Т, its application section
    {.pageKind = 5, .eraseCode = 5},  // 1882ВЕ53У
    {.pageKind = 5, .eraseCode = 5},  // 1882ВМ1Т
}};
// The clock codes this programmer takes, fastest first: those of the ISP clock it drives and
// of the clock it gives the chip.
struct LironClockCode {
    double hz;
    std::uint8_t code;
};
inline constexpr std::array<LironClockCode, 7> kLironIspClockCodes = {{
    {2e6, 0xA1}, {1e6, 0xA2}, {500e3, 0xA3}, {250e3, 0xA4}, {125e3, 0xA5}, {62.5e3, 0xA6}, {5e3, 0xA7},
}};
inline constexpr std::array<LironClockCode, 6> kLironTargetClockCodes = {{
    {4e6, 0xB0}, {2e6, 0xB4}, {1e6, 0xB1}, {500e3, 0xB2}, {250e3, 0xB3}, {32e3, 0xB5},
}};

// The fastest code not faster than `hz`; none when even the slowest is.
template <std::size_t N>
constexpr const LironClockCode* LironClockFor(const std::array<LironClockCode, N>& codes, double hz)
{
    return FastestNotFaster(codes, hz);
}

// The 1887ВЕ7Т's boot loader pages.
inline constexpr std::uint8_t kBootPageKind = 8;

constexpr const LironChipCodes& LironCodesOf(ChipModel model)
{
    return kLironChipCodes[static_cast<std::size_t>(ListIndex(model))];
}

constexpr bool PageKindsFitTheCatalogue()
{
    for (const ChipModel model : kChipModels) {
        if (PageSizeOfKind(LironCodesOf(model).pageKind) != Chip(model).PageSize()) {
            return false;
        }
    }
    return PageSizeOfKind(kBootPageKind) == kBootPageSize;
}
static_assert(PageKindsFitTheCatalogue(), "each page kind must carry the page size the catalogue gives");

}  // namespace liron
