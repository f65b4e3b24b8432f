#include "operations/MemoryOperations.h"
#include "operations/MemoryTarget.h"
#include "operations/OperationFrame.h"

#include "image/HexArray.h"
#include "link/Messages.h"

#include <algorithm>
#include <vector>

namespace liron {

void MemoryOperations::Verify(const MemoryTarget& target)
{
    RunMemoryOperation(link_, host_, window_, target.verifyKind, [&](OutcomeReport& outcome, const TransferFailureWatch& failures) {
        ProgressIndicator& progress = target.progress;
        const int rows = DataRows(target.imageSize);
        // The grid takes the chip's shape before anything else, also when the verify stops early.
        target.image.SetRowCount(rows + 1);
        const BlockTransfer shown{target.verifyKind, target.userArray, target.image, rows, progress};
        host_.BlocksExpected(shown);
        progress.SetMinimum(0);
        progress.SetMaximum(target.readPlan.blockCount);
        log_.Clear();
        if (!target.compareLineOnceEnabled) {
            log_.Append(target.compareLine);
        }
        if (target.imageEmpty) {
            log_.Clear();
            log_.Append(Message::arrayEmpty);
            return;
        }
        if (!EnterProgramming(programmer_, outcome, RefusalOrder::LeaveThenReport)) {
            return;
        }
        if (target.compareLineOnceEnabled) {
            log_.Clear();
            log_.Append(target.compareLine);
        }

        progress.SetPosition(0);
        host_.BlocksArriving(shown);
        std::vector<std::uint8_t> chipBytes(static_cast<std::size_t>(target.imageSize));
        ReadImageBlocks(programmer_, target.readPlan, target.image, target.namedBytesOnly,
                        [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
                            std::copy(bytes.begin(), bytes.end(), chipBytes.begin() + first);
                            host_.BlockArrived(shown, index);
                        });
        programmer_.LeaveProgrammingMode();
        progress.SetPosition(0);

        const std::optional<std::uint32_t> difference =
            FirstDifference(chipBytes, target.image, target.namedBytesOnly);
        ReportComparison(log_, difference);
        if (difference) {
            outcome.SetMismatch(*difference, chipBytes[*difference], target.image.ByteAt(*difference));
        } else {
            outcome.Set(OperationOutcome::Status::Done);
        }
        failures.WarnIfFailed(log_);
    });
}

void MemoryOperations::Read(const MemoryTarget& target)
{
    RunMemoryOperation(link_, host_, window_, target.readKind, [&](OutcomeReport& outcome, const TransferFailureWatch& failures) {
        ProgressIndicator& progress = target.progress;
        const int rows = DataRows(target.imageSize);
        // The user array comes from no file, so no file name may stay beside it.
        if (target.userArray && window_ != nullptr) {
            window_->SetEepromFileName(QString());
        }
        progress.SetMinimum(0);
        progress.SetMaximum(target.readPlan.blockCount);
        log_.Clear();
        log_.Append(Message::reading);
        target.image.SetRowCount(rows + 1);
        target.image.LabelRows(rows);
        const BlockTransfer shown{target.readKind, target.userArray, target.image, rows, progress};
        host_.BlocksExpected(shown);
        if (!EnterProgramming(programmer_, outcome, RefusalOrder::ReportThenLeave)) {
            return;
        }

        host_.BlocksArriving(shown);
        ReadBlocks(programmer_, target.readPlan, [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
            target.image.PutBytes(first, bytes.data(), bytes.size());
            host_.BlockArrived(shown, index);
        });
        programmer_.LeaveProgrammingMode();
        progress.SetPosition(0);
        log_.Clear();
        log_.Append(Message::readingDone);
        outcome.Set(OperationOutcome::Status::Done);
        failures.WarnIfFailed(log_);
        target.imageEmpty = false;
        images_.FileProblems(target.memory).clear();
        if (window_ != nullptr) {
            target.view->ShowImage();
            if (target.userArray) {
                window_->SetEepromFileName(QString());
            }
        }
    });
}

}  // namespace liron
