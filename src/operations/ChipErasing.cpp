#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "link/Messages.h"

#include <QCoreApplication>
#include <QStringList>

namespace liron {

namespace {
constexpr int kEraseBarMaximum = 128;

QString NotErasedLine(const Signature& signature, const Signature& laterBatch, std::uint8_t lowFuse)
{
    const auto hex = [](std::uint8_t value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); };
    const auto bytes = [&](const Signature& s) { return QStringList{hex(s[0]), hex(s[1]), hex(s[2])}.join(QLatin1Char(' ')); };
    return QCoreApplication::translate("Liron", "Микросхема не стерта: сигнатура %1 (не %2), источник тактирования "
                                                "CKSEL=%3 (не калиброванный RC-генератор 1..4)")
        .arg(bytes(signature), bytes(laterBatch))
        .arg(lowFuse & kClockSourceMask);
}
}  // namespace

void MemoryOperations::ChipErase()
{
    lastErase_ = EraseResult::Failed;
    RunMemoryOperation(link_, host_, window_, OperationKind::ChipErase, [&](OutcomeReport& outcome, const TransferFailureWatch& failures) {
        const ChipInfo& chip = Chip(host_.SelectedModel());
        const ChipModel model = host_.SelectedModel();
        ProgressIndicator& progress = host_.FlashProgress();
        log_.Clear();
        log_.Append(Message::erasing);
        if (!EnterProgramming(programmer_, outcome, RefusalOrder::LeaveThenReport)) {
            return;
        }

        progress.SetMinimum(0);
        progress.SetMaximum(kEraseBarMaximum);
        QString notErasedLine;
        if (!chip.laterBatchSignature) {
            progress.SetPosition(0);
            programmer_.ChipErase(model);
            progress.SetPosition(kEraseBarMaximum);
        } else if (const Signature signature = programmer_.ReadSignature(); signature == *chip.laterBatchSignature) {
            programmer_.ChipErase(model);
        } else if (!programmer_.Abilities().extendedErase) {
            // An early batch is erased only with the extended erase: nothing is erased here.
            notErasedLine = programmer_.Refusals().noExtendedErase;
        } else if (const std::uint8_t lowFuse = programmer_.ReadFuse(FuseByte::Low); RunsOnCalibratedRc(lowFuse)) {
            programmer_.ChipErase(model);
            programmer_.ExtendedErase(model);
        } else {
            notErasedLine = NotErasedLine(signature, *chip.laterBatchSignature, lowFuse);
        }

        progress.SetPosition(0);
        programmer_.LeaveProgrammingMode();
        log_.Clear();
        log_.Append(Message::erasingDone);
        // The result line stays as it always read; the next line says that nothing was erased.
        if (!notErasedLine.isEmpty()) {
            log_.Append(notErasedLine);
        }
        outcome.Set(OperationOutcome::Status::Done);
        failures.WarnIfFailed(log_);
        if (!notErasedLine.isEmpty()) {
            lastErase_ = EraseResult::NotErased;
        } else if (failures.Failures() == 0) {
            lastErase_ = EraseResult::Erased;
        }
    });
}

}  // namespace liron
