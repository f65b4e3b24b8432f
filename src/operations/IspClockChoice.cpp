#include "operations/IspClockChoice.h"

#include "chips/ChipSelection.h"
#include "programmers/Programmer.h"

#include <algorithm>

namespace liron {

bool HasAutoIspClock(const Programmer& programmer) { return programmer.IspClockSettings().size() > 1; }

std::optional<double> IspClockWithin(const Programmer& programmer, const ChipFrequency& chip)
{
    if (chip.basis == ClockBasis::Unknown || chip.lowestHz <= 0) {
        return std::nullopt;
    }
    return programmer.IspClockFor(FastestIspClockFor(chip.lowestHz));
}

double IspClockAcrossFuseWrite(const Programmer& programmer, ChipModel model, double currentHz, std::uint8_t lowFuse,
                               std::uint8_t highFuse, std::optional<double> suppliedHz)
{
    const std::optional<double> within =
        IspClockWithin(programmer, ChipFrequencyOf(model, lowFuse, highFuse, suppliedHz));
    const double safe = programmer.IspClockFor(IspClockHz(ClocksOf(FamilyOf(model)).ispIndex))
                            .value_or(programmer.IspClockSettings().back());
    return std::min(currentHz, within.value_or(safe));
}

namespace {

// Leaves programming mode for good, whatever the run keeps between its operations.
void LetGo(Programmer& programmer)
{
    programmer.KeepProgrammingBetweenOperations(false);
    programmer.LeaveProgrammingMode();
}

// Enters at `hz` and tells whether the chip answers with `signature`.
bool AnswersAt(Programmer& programmer, double hz, const Signature& signature)
{
    programmer.SetIspClock(hz);
    return programmer.EnableProgramming() && programmer.ReadSignature() == signature;
}

}  // namespace

AutoIspClock ChooseIspClockByFuses(Programmer& programmer, ChipModel model, const AutoIspClockOptions& options)
{
    AutoIspClock result;
    if (options.reenter) {
        LetGo(programmer);
    }
    programmer.KeepProgrammingBetweenOperations(false);
    const double safeAsked = IspClockHz(ClocksOf(FamilyOf(model)).ispIndex);
    result.safeHz = programmer.SetIspClock(safeAsked);
    result.hz = result.safeHz;
    const auto finish = [&] {
        programmer.KeepProgrammingBetweenOperations(options.keepProgramming);
        if (!options.keepProgramming) {
            programmer.LeaveProgrammingMode();
        }
        return result;
    };
    // The catalogue cannot time a chip it has no clock rules for (the 1882 series): nothing is sent.
    if (Chip(model).clockSources.empty()) {
        result.status = AutoIspClock::Status::Unknown;
        return finish();
    }
    if (!programmer.EnableProgramming()) {
        return finish();
    }
    const Signature signature = programmer.ReadSignature();
    if (options.chipClockHz) {
        result.chip = {.basis = ClockBasis::GivenByUser, .kind = std::nullopt, .lowestHz = *options.chipClockHz,
                       .exact = true};
    } else {
        result.lowFuse = programmer.ReadFuse(FuseByte::Low);
        if (HasFuseByte(model, FuseByte::High)) {
            result.highFuse = programmer.ReadFuse(FuseByte::High);
        }
        result.chip = ChipFrequencyOf(model, *result.lowFuse, result.highFuse.value_or(0xFF), options.suppliedHz);
    }
    const std::optional<double> within = IspClockWithin(programmer, result.chip);
    if (!within) {
        result.status = AutoIspClock::Status::Unknown;
        return finish();
    }
    result.triedHz = *within;
    if (*within == result.safeHz) {
        result.status = AutoIspClock::Status::Kept;
        return finish();
    }
    LetGo(programmer);
    if (AnswersAt(programmer, *within, signature)) {
        result.status = AutoIspClock::Status::Changed;
        result.hz = *within;
        return finish();
    }
    LetGo(programmer);
    result.status = AutoIspClock::Status::FellBack;
    result.hz = programmer.SetIspClock(safeAsked);
    if (options.keepProgramming) {
        programmer.EnableProgramming();
    }
    return finish();
}

}  // namespace liron
