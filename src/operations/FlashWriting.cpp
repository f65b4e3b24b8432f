#include "operations/FlashPagePlan.h"
#include "operations/ImagePreparation.h"
#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

#include <algorithm>
#include <array>

namespace liron {

void MemoryOperations::FlashWrite()
{
    OutcomeReport outcome(host_, OperationKind::FlashWrite);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::FlashWrite);
    const TransferFailureWatch failures(link_);
    bool refused = false;
    const ChipModel model = host_.SelectedModel();
    const int flashSize = Chip(model).flashSize;

    if (!host_.FlashView().IsShown()) {
        const WriteSource source{FileTargetFor(MemoryKind::Flash, model, false, images_), images_.flashArrayEmpty,
                                 images_.eepromArrayEmpty};
        if (!RefreshFromFile(source, host_.FlashFileName(), log_, host_)) {
            return;
        }
    }
    if (!CellsHoldBytes(images_.flash, flashSize, log_)) {
        return;
    }
    log_.Clear();
    log_.Append(Message::programming);
    if (images_.flashArrayEmpty) {
        log_.Clear();
        log_.Append(Message::arrayEmpty);
        return;
    }

    if (host_.EraseBeforeWrite()) {
        host_.RunChipErase();
        // Pages written over contents that were not erased are not the image.
        if (lastEraseSkipped_) {
            log_.Append(QStringLiteral("Программирование отменено: микросхема не стерта"));
            return;
        }
    }
    if (!commands_.ProgrammingEnable()) {
        commands_.LeaveProgrammingMode();
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        refused = true;
    } else {
        const std::uint8_t highFuse = PlanNeedsHighFuse(model) ? commands_.ReadFuseHigh() : 0;
        const FlashPagePlan plan = FlashPagePlanFor(model, highFuse);
        for (const FlashPass& pass : plan.Passes()) {
            WritePass(pass, plan.skipBlankPages, plan.blankValue);
        }
        commands_.LeaveProgrammingMode();
        log_.Clear();
        log_.Append(Message::programmingDone);
        outcome.Set(OperationOutcome::Status::Done);
        host_.FlashProgress().SetPosition(0);
        failures.WarnIfFailed(log_);
    }

    if (host_.VerifyAfterWrite() && !refused) {
        host_.RunFlashVerify();
    }
}

void MemoryOperations::WritePass(const FlashPass& pass, bool skipBlankPages, std::uint8_t blankValue)
{
    ProgressIndicator& progress = host_.FlashProgress();
    progress.SetMinimum(0);
    progress.SetMaximum(pass.pageCount);
    progress.SetPosition(0);

    std::array<std::uint8_t, kApplicationPageSize> page{};
    const std::span<std::uint8_t> pageBytes(page.data(), static_cast<std::size_t>(pass.pageSize));
    std::uint32_t address = pass.startAddress;
    for (int number = 0; number < pass.pageCount; ++number) {
        for (std::uint8_t& byte : pageBytes) {
            byte = images_.flash.ByteAt(address++);
        }
        const bool blank = skipBlankPages
            && std::all_of(pageBytes.begin(), pageBytes.end(), [=](std::uint8_t byte) { return byte == blankValue; });
        if (!blank) {
            commands_.LoadFlashPage(pass.pageKind, pageBytes);
            commands_.WriteFlashPage(static_cast<std::uint16_t>(number));
        }
        progress.SetPosition(number);
    }
}

}  // namespace liron
