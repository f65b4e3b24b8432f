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

// The control changes of a chip selection, made by the main window.
class ChipSelectionView {
public:
    virtual ~ChipSelectionView() = default;
    virtual void ShowUserArrayOption(bool shown) = 0;
    virtual void SetChipLabel(const QString& label) = 0;
    virtual void LayoutProtectionTab(Family family) = 0;
    virtual void LayoutConfigurationTab(ChipModel model) = 0;
    // Selects an entry of the ISP clock list (when index >= 0) and enables or disables it.
    virtual void SetIspClockList(int index, bool enabled) = 0;
    virtual void SetTargetClockList(int index, bool enabled) = 0;
    // True while the clock lists are held by a 1882-series selection (disabled).
    virtual bool ClockListsLocked() const = 0;
};

// Whether the user chooses the chip's clock: the programmer gives one, and the family runs
// at a clock of the user's choice (the 1882 series has its own).
bool TargetClockChoosable(ChipModel model, const Programmer& programmer);

// What the programmer is told for a chip, by every front end: its family's clocks and the chip
// (a family mode where the programmer has one); when it is not connected, the red line. A
// programmer that does not program the 1882 series is sent nothing for one: it refuses it in
// the log.
void TellProgrammerTheChip(ChipModel model, Programmer& programmer);

// What the window lays out for a chip: the user array option, the tabs, the label and the clock
// lists. An AVR selection that follows a 1882-series one also selects the clock entries that
// match the clocks it sets; otherwise it leaves the user's clock choices as they are.
void LayOutForChip(ChipModel model, const Programmer& programmer, ChipSelectionView& view);

// The window's chip selection: the layout, then the programmer told.
void SelectChip(ChipModel model, Programmer& programmer, ChipSelectionView& view);

}  // namespace liron
