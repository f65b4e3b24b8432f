#include "operations/ChipReading.h"
#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

#include <algorithm>
#include <vector>

namespace liron {

void MemoryOperations::FlashVerify()
{
    OutcomeReport outcome(host_, OperationKind::FlashVerify);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::FlashVerify);
    const TransferFailureWatch failures(link_);
    const ChipModel model = host_.SelectedModel();
    ProgressIndicator& progress = host_.FlashProgress();
    log_.Clear();
    // The grid takes the chip's shape before anything else, also when the verify stops early.
    images_.flash.SetRowCount(DataRows(Chip(model).flashSize) + 1);
    progress.SetMinimum(0);
    if (images_.flashArrayEmpty) {
        log_.Clear();
        log_.Append(Message::arrayEmpty);
        return;
    }
    if (!commands_.ProgrammingEnable()) {
        commands_.LeaveProgrammingMode();
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        return;
    }

    const BlockReadPlan plan = FlashReadPlan(model);
    log_.Clear();
    log_.Append(Message::flashComparing);
    progress.SetPosition(0);
    progress.SetMaximum(plan.blockCount);
    std::vector<std::uint8_t> chipBytes(static_cast<std::size_t>(Chip(model).flashSize));
    ReadBlocks(commands_, plan, [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), chipBytes.begin() + first);
        progress.SetPosition(index);
    });
    const std::optional<std::uint32_t> difference = FirstDifference(chipBytes, images_.flash);

    commands_.LeaveProgrammingMode();
    ReportComparison(log_, difference);
    if (difference) {
        outcome.SetMismatch(*difference, chipBytes[*difference], images_.flash.ByteAt(*difference));
    } else {
        outcome.Set(OperationOutcome::Status::Done);
    }
    failures.WarnIfFailed(log_);
    progress.SetPosition(0);
}

void MemoryOperations::FlashRead()
{
    OutcomeReport outcome(host_, OperationKind::FlashRead);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::FlashRead);
    const TransferFailureWatch failures(link_);
    const ChipModel model = host_.SelectedModel();
    const int dataRows = DataRows(Chip(model).flashSize);
    ProgressIndicator& progress = host_.FlashProgress();
    log_.Clear();
    log_.Append(Message::reading);
    images_.flash.SetRowCount(dataRows + 1);
    images_.flash.LabelRows(dataRows);
    progress.SetMinimum(0);
    if (!commands_.ProgrammingEnable()) {
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        commands_.LeaveProgrammingMode();
        return;
    }

    images_.flash.FillRows(dataRows, kReadFill);
    const BlockReadPlan plan = FlashReadPlan(model);
    progress.SetMaximum(plan.blockCount);
    ReadBlocks(commands_, plan, [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
        images_.flash.PutBytes(first, bytes.data(), bytes.size());
        progress.SetPosition(index);
    });

    commands_.LeaveProgrammingMode();
    progress.SetPosition(0);
    log_.Clear();
    log_.Append(Message::readingDone);
    outcome.Set(OperationOutcome::Status::Done);
    failures.WarnIfFailed(log_);
    images_.flashArrayEmpty = false;
    host_.FlashView().ShowImage();
}

}  // namespace liron
