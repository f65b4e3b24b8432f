#pragma once

#include "chips/ChipCatalogue.h"
#include "chips/ChipClock.h"

#include <cstdint>
#include <optional>

namespace liron {

class Programmer;

// Whether a programmer can take its ISP clock from the chip's fuses: it has more than one
// setting to choose from.
bool HasAutoIspClock(const Programmer& programmer);

// The programmer's fastest ISP clock setting within serial programming's rule for a chip
// running at `chip`'s lowest frequency; none when that frequency is unknown or even the
// slowest setting is too fast.
std::optional<double> IspClockWithin(const Programmer& programmer, const ChipFrequency& chip);

// The ISP clock for a write of the clock fuses: the chip runs on its old clock until it leaves
// programming mode and on the new one after, so the slower of `currentHz` and the setting the
// new fuses allow (the safe clock where they say nothing sure).
double IspClockAcrossFuseWrite(const Programmer& programmer, ChipModel model, double currentHz, std::uint8_t lowFuse,
                               std::uint8_t highFuse, std::optional<double> suppliedHz);

struct AutoIspClockOptions {
    std::optional<double> chipClockHz;  // the user's word for the chip's clock, over its fuses
    std::optional<double> suppliedHz;   // the clock the programmer gives the chip, if it gives one
    // The chip is in programming mode now, with fuses that may have changed since it entered:
    // it is let go first, so that it restarts on its new clock.
    bool reenter = false;
    // The run stays in programming mode afterwards (KeepProgrammingBetweenOperations).
    bool keepProgramming = false;
};

struct AutoIspClock {
    enum class Status {
        NoAnswer,  // the chip did not enter programming mode at the safe clock: it stays
        Unknown,   // the fuses say nothing sure: the safe clock stays
        Kept,      // the rule's setting is the safe one
        Changed,   // the rule's setting was taken, and the chip answers the same at it
        FellBack,  // the chip did not answer the same at the rule's setting: the safe clock again
    };
    Status status = Status::NoAnswer;
    ChipFrequency chip;
    std::optional<std::uint8_t> lowFuse;   // as read at the safe clock
    std::optional<std::uint8_t> highFuse;
    double safeHz = 0;   // the setting the chip was first asked at
    double triedHz = 0;  // the rule's setting (Changed, FellBack, Kept)
    double hz = 0;       // the setting in use at the end
};

// The ISP clock taken from the chip's clock fuses: enters programming mode at the family's
// safe clock (the programmer's nearest setting not faster), reads the clock fuses and the
// signature, sets the programmer's fastest setting within the rule, enters again at it and
// reads the signature again; where the chip does not answer the same, the safe clock again.
// A clock slower than the safe one is taken as well: the chip is never driven faster than its
// fuses allow.
AutoIspClock ChooseIspClockByFuses(Programmer& programmer, ChipModel model, const AutoIspClockOptions& options);

}  // namespace liron
