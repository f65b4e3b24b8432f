#include "chips/ChipSelection.h"

#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "programmers/Programmer.h"

namespace liron {

namespace {

void SendModeOrReportMissing(Programmer& programmer, ChipModel model)
{
    if (programmer.Link().connected()) {
        programmer.ChipChosen(model);
        return;
    }
    StatusLog& log = programmer.Link().Log();
    log.Clear();
    log.SetColour(LogColour::Red);
    log.Append(Message::notConnected);
}

}  // namespace

bool TargetClockChoosable(ChipModel model, const Programmer& programmer)
{
    // A programmer that gives the chip no clock keeps that list disabled.
    return programmer.Abilities().targetClock && FamilyOf(model) != Family::Series1882;
}

void TellProgrammerTheChip(ChipModel model, Programmer& programmer)
{
    if (!IsValidModel(model)) {
        return;
    }
    const FamilyClocks clocks = ClocksOf(FamilyOf(model));
    // A programmer without the 1882 series is sent no clock for one: its refusal is all it is told.
    if (FamilyOf(model) != Family::Series1882 || programmer.Abilities().series1882) {
        programmer.SetIspClock(IspClockHz(clocks.ispIndex));
        programmer.SetTargetClock(TargetClockHz(clocks.targetIndex));
    }
    SendModeOrReportMissing(programmer, model);
}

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
        view.SetIspClockList(clocks.ispIndex, false);
        view.SetTargetClockList(clocks.targetIndex, false);
        return;
    }
    const bool resetLists = view.ClockListsLocked();
    view.SetIspClockList(resetLists ? clocks.ispIndex : -1, true);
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
