#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace liron {

enum class ChipModel;

// What clocks a chip, as its clock fuses select it.
enum class ClockKind { CalibratedRc, ExternalRc, LowFrequencyCrystal, Crystal, ExternalClock };

// One clock-source row of an AVR data sheet: the CKSEL values (low fuse bits 3..0) it covers,
// whether CKOPT (high fuse bit 4) must be programmed for it (none: either), and the lowest
// frequency the chip can then be running at. `lowestHz` 0: the range has no lower bound (or,
// for the external clock, the clock comes from outside the chip and only its source knows it).
struct ClockSourceRule {
    std::uint8_t firstCksel;
    std::uint8_t lastCksel;
    std::optional<bool> ckoptProgrammed;
    ClockKind kind;
    double lowestHz;
    bool exact;  // the chip runs at lowestHz itself (its calibrated RC oscillator, a watch crystal)
};

inline constexpr std::uint8_t kCkselMask = 0x0F;
inline constexpr std::uint8_t kCkoptBit = 0x10;  // in the high fuse byte, programmed when 0

// The ATmega16, ATmega8535 and ATmega128 data sheets' tables, which the 1887ВЕ4У and the
// 1887ВЕ7Т follow: the crystal ranges hold with CKOPT unprogrammed; with it programmed the
// oscillator runs a crystal of 1 MHz or more, whatever its range.
inline constexpr std::array<ClockSourceRule, 15> kAvrClockSources = {{
    {0x0, 0x0, std::nullopt, ClockKind::ExternalClock, 0.0, false},
    {0x1, 0x1, std::nullopt, ClockKind::CalibratedRc, 1e6, true},
    {0x2, 0x2, std::nullopt, ClockKind::CalibratedRc, 2e6, true},
    {0x3, 0x3, std::nullopt, ClockKind::CalibratedRc, 4e6, true},
    {0x4, 0x4, std::nullopt, ClockKind::CalibratedRc, 8e6, true},
    {0x5, 0x5, std::nullopt, ClockKind::ExternalRc, 0.0, false},
    {0x6, 0x6, std::nullopt, ClockKind::ExternalRc, 0.9e6, false},
    {0x7, 0x7, std::nullopt, ClockKind::ExternalRc, 3e6, false},
    {0x8, 0x8, std::nullopt, ClockKind::ExternalRc, 8e6, false},
    {0x9, 0x9, std::nullopt, ClockKind::LowFrequencyCrystal, 32768.0, true},
    {0xA, 0xB, false, ClockKind::Crystal, 0.4e6, false},
    {0xC, 0xD, false, ClockKind::Crystal, 0.9e6, false},
    {0xE, 0xF, false, ClockKind::Crystal, 3e6, false},
    {0xA, 0xF, true, ClockKind::Crystal, 1e6, false},
}};

// How sure the run is of the chip's frequency.
enum class ClockBasis {
    Fuses,           // the fuses select a clock of this frequency, or a range starting at it
    SuppliedClock,   // the fuses select an external clock, and the programmer gives it
    GivenByUser,     // --chip-clock
    Unknown,         // the fuses say nothing sure (or the catalogue cannot read them)
};

struct ChipFrequency {
    ClockBasis basis = ClockBasis::Unknown;
    std::optional<ClockKind> kind;  // none where the catalogue has no rule for the fuses
    double lowestHz = 0;            // 0 when unknown
    bool exact = false;             // the chip runs at lowestHz, not "at least"
};

// The lowest frequency the chip can be running at by its clock fuses. `suppliedHz` is the clock
// the programmer gives the chip, if it gives one; it counts where the fuses select an external
// clock. `highFuse` matters only where the model has CKOPT.
ChipFrequency ChipFrequencyOf(ChipModel model, std::uint8_t lowFuse, std::uint8_t highFuse,
                              std::optional<double> suppliedHz);

// Serial programming's rule: SCK at most a quarter of the chip's clock, a sixth from 12 MHz up.
constexpr double FastestIspClockFor(double chipHz) { return chipHz >= 12e6 ? chipHz / 6 : chipHz / 4; }
static_assert(FastestIspClockFor(8e6) == 2e6 && FastestIspClockFor(12e6) == 2e6);

}  // namespace liron
