#pragma once

#include "chips/ChipSelection.h"

#include <QString>

namespace liron {

// The control changes of a chip selection, made by the main window.
class ChipSelectionView {
public:
    virtual ~ChipSelectionView() = default;
    virtual void ShowUserArrayOption(bool shown) = 0;
    virtual void SetChipLabel(const QString& label) = 0;
    virtual void LayoutProtectionTab(Family family) = 0;
    virtual void LayoutConfigurationTab(ChipModel model) = 0;
    // Selects an entry of the ISP clock list, the programmer's own settings (when index >= 0),
    // and enables or disables it.
    virtual void SetIspClockList(int index, bool enabled) = 0;
    virtual void SetTargetClockList(int index, bool enabled) = 0;
    // True while the clock lists are held by a 1882-series selection (disabled).
    virtual bool ClockListsLocked() const = 0;
};

// What the window lays out for a chip: the user array option, the tabs, the label and the clock
// lists. An AVR selection that follows a 1882-series one also selects the clock entries that
// match the clocks it sets; otherwise it leaves the user's clock choices as they are.
void LayOutForChip(ChipModel model, const Programmer& programmer, ChipSelectionView& view);

// The window's chip selection: the layout, then the programmer told.
void SelectChip(ChipModel model, Programmer& programmer, ChipSelectionView& view);

}  // namespace liron
