#pragma once

#include "chips/ChipCatalogue.h"
#include "link/ProgrammerClocks.h"

namespace liron {

class Programmer;

// Clocks each family runs with: the list entries and the codes chip selection sends.
struct FamilyClocks {
    int ispIndex;
    int targetIndex;
};
constexpr FamilyClocks ClocksOf(Family family)
{
    return family == Family::Series1882 ? FamilyClocks{kIsp62_5kHz, kTarget4MHz} : FamilyClocks{kIsp125kHz, kTarget1MHz};
}
// The lists show the AVR clocks from the start: those are the ones a connection sets.
static_assert(ClocksOf(Family::Avr).ispIndex == kConnectIspClock
              && ClocksOf(Family::Avr).targetIndex == kConnectTargetClock);

// The entry of the programmer's own ISP clock list (IspClockSettings) for the setting it makes
// when asked for `hz`: its fastest that is not faster, else its slowest.
int IspClockEntry(const Programmer& programmer, double hz);

// Whether the user chooses the chip's clock: the programmer gives one, and the family runs
// at a clock of the user's choice (the 1882 series has its own).
bool TargetClockChoosable(ChipModel model, const Programmer& programmer);

// What the programmer is told for a chip, by every front end: its family's clocks and the chip
// (a family mode where the programmer has one); when it is not connected, the red line. A
// programmer that does not program the 1882 series is sent nothing for one: it refuses it in
// the log.
void TellProgrammerTheChip(ChipModel model, Programmer& programmer);

}  // namespace liron
