#include "app/ChipLayout.h"

namespace liron {

void LayOutForChip(ChipModel model, const Programmer& programmer, ChipSelectionView& view)
{
    if (!IsValidModel(model)) {
        return;
    }
    const Family family = FamilyOf(model);
    const FamilyClocks clocks = ClocksOf(family);
    view.ShowUserArrayOption(family == Family::Series1882);
    if (family == Family::Series1882) {
        view.SetChipLabel(ChipLabel(model));
        view.LayoutProtectionTab(family);
        view.LayoutConfigurationTab(model);
        view.SetIspClockList(IspClockEntry(programmer, IspClockHz(clocks.ispIndex)), false);
        view.SetTargetClockList(clocks.targetIndex, false);
        return;
    }
    const bool resetLists = view.ClockListsLocked();
    view.SetIspClockList(resetLists ? IspClockEntry(programmer, IspClockHz(clocks.ispIndex)) : -1, true);
    view.SetTargetClockList(resetLists ? clocks.targetIndex : -1, TargetClockChoosable(model, programmer));
    view.LayoutProtectionTab(family);
    view.LayoutConfigurationTab(model);
    view.SetChipLabel(ChipLabel(model));
}

void SelectChip(ChipModel model, Programmer& programmer, ChipSelectionView& view)
{
    LayOutForChip(model, programmer, view);
    TellProgrammerTheChip(model, programmer);
}

}  // namespace liron
