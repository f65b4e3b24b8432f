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

QString NotErasedLine(const Signature& signature, std::uint8_t lowFuse)
{
    const auto hex = [](std::uint8_t value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    return QStringLiteral("Микросхема не стерта: сигнатура %1 %2 %3 (не 1E 93 08), источник тактирования "
                          "CKSEL=%4 (не калиброванный RC-генератор 1..4)")
        .arg(hex(signature[0]), hex(signature[1]), hex(signature[2]))
        .arg(lowFuse & 0x0F);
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
    lastEraseSkipped_ = false;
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
    QString notErasedLine;
    if (model != kSignatureModel) {
        progress.SetPosition(0);
        commands_.ChipErase(chipCode);
        progress.SetPosition(kEraseBarMaximum);
    } else if (const Signature signature = commands_.ReadSignature(); signature == kAtmega8535Signature) {
        commands_.ChipErase(chipCode);
    } else if (const std::uint8_t lowFuse = commands_.ReadFuseLow(); RunsOnInternalOscillator(lowFuse)) {
        commands_.ChipErase(chipCode);
        commands_.ExtendedErase(chipCode);
    } else {
        notErasedLine = NotErasedLine(signature, lowFuse);
    }
    lastEraseSkipped_ = !notErasedLine.isEmpty();

    progress.SetPosition(0);
    commands_.LeaveProgrammingMode();
    log_.Clear();
    log_.Append(OperationText::erasingDone);
    // The result line stays as it always read; the next line says that nothing was erased.
    if (!notErasedLine.isEmpty()) {
        log_.Append(notErasedLine);
    }
    outcome.Set(OperationOutcome::Status::Done);
    failures.WarnIfFailed(log_);
}

}  // namespace liron
