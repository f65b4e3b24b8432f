#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

namespace liron {

namespace {
constexpr int kEraseBarMaximum = 128;

// Bits 3..0 of the low fuse byte: the values 1 to 4 select the calibrated internal RC
// oscillator, the only clock with which the 1887ВЕ4У takes the extended erase.
bool RunsOnInternalOscillator(std::uint8_t lowFuse)
{
    const int clockSource = lowFuse & 0x0F;
    return clockSource >= 1 && clockSource <= 4;
}
}  // namespace

void MemoryOperations::ChipErase()
{
    OutcomeReport outcome(host_, OperationButton::ChipErase);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    ButtonDisabledWhileRunning running(host_, OperationButton::ChipErase);
    const TransferFailureWatch failures(link_);
    const ChipModel model = host_.SelectedModel();
    const std::uint8_t chipCode = Chip(model).eraseCode;
    ProgressIndicator& progress = host_.FlashProgress();
    log_.Clear();
    log_.Append(OperationText::erasing);
    if (!commands_.ProgrammingEnable()) {
        commands_.LeaveProgrammingMode();
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        return;
    }

    progress.SetMinimum(0);
    progress.SetMaximum(kEraseBarMaximum);
    if (model != kSignatureModel) {
        progress.SetPosition(0);
        commands_.ChipErase(chipCode);
        progress.SetPosition(kEraseBarMaximum);
    } else if (commands_.ReadSignature() == kAtmega8535Signature) {
        commands_.ChipErase(chipCode);
    } else if (RunsOnInternalOscillator(commands_.ReadFuseLow())) {
        commands_.ChipErase(chipCode);
        commands_.ExtendedErase(chipCode);
    }

    progress.SetPosition(0);
    commands_.LeaveProgrammingMode();
    log_.Clear();
    log_.Append(OperationText::erasingDone);
    outcome.Set(OperationOutcome::Status::Done);
    failures.WarnIfFailed(log_);
}

}  // namespace liron
