#include "chips/ChipSelection.h"

#include "link/ProgrammerLink.h"
#include "programmers/Programmer.h"

#include <algorithm>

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
    programmer.Link().AppendNotConnected();
}

}  // namespace

int IspClockEntry(const Programmer& programmer, double hz)
{
    const std::vector<double> settings = programmer.IspClockSettings();
    const std::optional<double> setting = programmer.IspClockFor(hz);
    const auto found = setting ? std::find(settings.begin(), settings.end(), *setting) : settings.end();
    return found != settings.end() ? static_cast<int>(found - settings.begin()) : static_cast<int>(settings.size()) - 1;
}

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

}  // namespace liron
