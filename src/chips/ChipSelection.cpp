#include "chips/ChipSelection.h"

#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"

namespace liron {

namespace {

void SendModeOrReportMissing(ProgrammerLink& link, Family family)
{
    if (link.connected()) {
        DeviceCommands commands(link);
        if (family == Family::Series1882) {
            commands.SelectSeries1882Mode();
        } else {
            commands.SelectAvrMode();
        }
        return;
    }
    StatusLog& log = link.Log();
    log.Clear();
    log.SetColour(LogColour::Red);
    log.Append(Message::notConnected);
}

}  // namespace

void SelectChip(ChipModel model, ProgrammerLink& link, ChipSelectionView& view)
{
    if (!IsValidModel(model)) {
        return;
    }
    DeviceCommands commands(link);
    const Family family = FamilyOf(model);
    const FamilyClocks clocks = ClocksOf(family);
    const std::uint8_t ispCode = IspClockCode(clocks.ispIndex);
    const std::uint8_t targetCode = TargetClockCode(clocks.targetIndex);
    if (family == Family::Series1882) {
        view.ShowUserArrayOption(true);
        view.SetChipLabel(ChipLabel(model));
        view.LayoutProtectionTab(family);
        view.LayoutConfigurationTab(model);
        view.SetIspClockList(clocks.ispIndex, false);
        commands.SetIspClock(ispCode);
        view.SetTargetClockList(clocks.targetIndex, false);
        commands.SetTargetClock(targetCode);
        SendModeOrReportMissing(link, family);
        return;
    }
    view.ShowUserArrayOption(false);
    const bool resetLists = view.ClockListsLocked();
    view.SetIspClockList(resetLists ? clocks.ispIndex : -1, true);
    commands.SetIspClock(ispCode);
    view.SetTargetClockList(resetLists ? clocks.targetIndex : -1, true);
    commands.SetTargetClock(targetCode);
    view.LayoutProtectionTab(family);
    view.LayoutConfigurationTab(model);
    SendModeOrReportMissing(link, family);
    view.SetChipLabel(ChipLabel(model));
}

}  // namespace liron
