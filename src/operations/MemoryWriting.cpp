#include "operations/FlashPagePlan.h"
#include "operations/ImagePreparation.h"
#include "operations/MemoryOperations.h"
#include "operations/MemoryTarget.h"
#include "operations/OperationFrame.h"

#include "image/HexArray.h"
#include "link/Messages.h"

#include <algorithm>
#include <array>
#include <vector>

namespace liron {

namespace {
constexpr int kWriteChunk = 32;

std::array<std::uint8_t, kWriteChunk> ChunkAt(const HexArray& image, std::uint32_t first)
{
    std::array<std::uint8_t, kWriteChunk> chunk{};
    for (std::uint8_t& byte : chunk) {
        byte = image.ByteAt(first++);
    }
    return chunk;
}
}  // namespace

void MemoryOperations::Write(const MemoryTarget& target)
{
    RunMemoryOperation(link_, host_, target.writeKind, [&](OutcomeReport& outcome, const TransferFailureWatch& failures) {
        if (!TakeWriteImage(target)) {
            return;
        }
        if (target.eraseFirst) {
            host_.RunChipErase();
            // Pages written over contents that were not erased are not the image. A failed
            // transfer (all were the erase's) may have lost the erase: its lines, a refusal
            // among them, then give way to the warning that says so.
            if (lastEraseSkipped_ || failures.Failures() > 0) {
                if (failures.Failures() > 0) {
                    log_.Clear();
                }
                log_.Append(QStringLiteral("Программирование отменено: микросхема не стерта"));
                failures.WarnIfFailed(log_);
                return;
            }
        }
        if (!EnterProgramming(commands_, outcome, RefusalOrder::LeaveThenReport)) {
            return;
        }
        WriteContents(target);
        if (!target.leaveAfterWriteResult) {
            commands_.LeaveProgrammingMode();
        }
        log_.Clear();
        log_.Append(Message::programmingDone);
        outcome.Set(OperationOutcome::Status::Done);
        target.progress.SetPosition(0);
        if (target.leaveAfterWriteResult) {
            commands_.LeaveProgrammingMode();
        }
        failures.WarnIfFailed(log_);

        if (host_.VerifyAfterWrite()) {
            const long long writeFailures = failures.Failures();
            (host_.*target.runVerify)();
            // The verify's result replaced the warning, yet the write's failed transfers are the
            // likely cause of a mismatch (a verify with failures of its own warns itself).
            if (failures.Failures() == writeFailures) {
                failures.WarnIfFailed(log_);
            }
        }
    });
}

bool MemoryOperations::TakeWriteImage(const MemoryTarget& target)
{
    // The user array comes from no file: it is written as the grid holds it.
    if (!target.userArray && !target.view.IsShown()) {
        const WriteSource source{FileTargetFor(target.memory, host_.SelectedModel(), false, images_),
                                 target.imageEmpty, target.otherImageEmpty};
        if (!RefreshFromFile(source, target.fileName, log_, host_)) {
            return false;
        }
    }
    // What a file with problems gave is not sent, whether or not its window is shown.
    if (const QStringList& problems = images_.FileProblems(target.memory); !problems.isEmpty()) {
        log_.Clear();
        for (const QString& line : problems) {
            log_.Append(line);
        }
        return false;
    }
    if (!CellsHoldBytes(target.image, target.imageSize, log_)) {
        return false;
    }
    log_.Clear();
    log_.Append(Message::programming);
    if (target.imageEmpty) {
        log_.Clear();
        log_.Append(Message::arrayEmpty);
        return false;
    }
    target.progress.SetMinimum(0);
    return true;
}

void MemoryOperations::WriteContents(const MemoryTarget& target)
{
    ProgressIndicator& progress = target.progress;
    const HexArray& image = target.image;
    const auto size = static_cast<std::uint32_t>(target.imageSize);
    switch (target.writeMethod) {
    case WriteMethod::FlashPages: {
        const ChipModel model = host_.SelectedModel();
        const std::uint8_t highFuse = PlanNeedsHighFuse(model) ? commands_.ReadFuseHigh() : 0;
        const FlashPagePlan plan = FlashPagePlanFor(model, highFuse);
        for (const FlashPass& pass : plan.Passes()) {
            WritePass(pass, plan.skipBlankPages, plan.blankValue);
        }
        break;
    }
    case WriteMethod::ChangedBytes: {
        progress.SetMaximum(target.imageSize);
        progress.SetPosition(0);
        std::vector<std::uint8_t> chipBytes(size);
        ReadBlocks(commands_, target.readPlan, [&](int, std::uint32_t first, std::span<const std::uint8_t> bytes) {
            std::copy(bytes.begin(), bytes.end(), chipBytes.begin() + first);
        });
        for (std::uint32_t address = 0; address < size; ++address) {
            // The raw text decides: "ab" over a chip byte 0xAB is written again.
            if (!image.CellTextIs(address, chipBytes[address])) {
                commands_.WriteEepromByte(static_cast<std::uint16_t>(address), image.ByteAt(address));
            }
            progress.SetPosition(static_cast<int>(address));
        }
        break;
    }
    case WriteMethod::Chunks:
        progress.SetMaximum(target.imageSize);
        progress.SetPosition(0);
        for (std::uint32_t address = 0; address < size; address += kWriteChunk) {
            commands_.WriteEepromBlock(static_cast<std::uint16_t>(address), ChunkAt(image, address));
            progress.SetPosition(static_cast<int>(address));
        }
        break;
    case WriteMethod::UserArrayHalves:
        progress.SetMaximum(1);
        progress.SetPosition(0);
        commands_.WriteUserArrayHalf(1, ChunkAt(image, 0));
        commands_.WriteUserArrayHalf(2, ChunkAt(image, kWriteChunk));
        progress.SetPosition(1);
        break;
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
