#include "operations/FlashPagePlan.h"
#include "operations/ImagePreparation.h"
#include "operations/MemoryOperations.h"
#include "operations/MemoryTarget.h"
#include "operations/OperationFrame.h"

#include "image/HexArray.h"
#include "link/Messages.h"
#include "link/TransferFailureWatch.h"

#include <algorithm>
#include <array>
#include <vector>

namespace liron {

namespace {
constexpr int kWriteChunk = 32;

// The image's byte at an address, or `kept` where a partial image names none.
std::uint8_t ByteToSend(const HexArray& image, std::uint32_t address, bool namedBytesOnly, std::uint8_t kept)
{
    return (namedBytesOnly && !image.IsCellSet(address)) ? kept : image.ByteAt(address);
}

// A chunk of the image; bytes a partial image does not name are the chip's own.
std::array<std::uint8_t, kWriteChunk> ChunkAt(const HexArray& image, std::uint32_t first, bool namedBytesOnly,
                                              std::span<const std::uint8_t> chipBytes)
{
    std::array<std::uint8_t, kWriteChunk> chunk{};
    for (std::uint8_t& byte : chunk) {
        byte = ByteToSend(image, first, namedBytesOnly, namedBytesOnly ? chipBytes[first] : 0);
        ++first;
    }
    return chunk;
}

bool ChunkNamed(const HexArray& image, std::uint32_t first, bool namedBytesOnly)
{
    return !namedBytesOnly || image.AnyCellSet(first, first + kWriteChunk);
}

// Composes the page at `first` into `page`; false when a partial image does not touch it, as
// such a page is not sent. Its other bytes go as the blank value, which programming leaves as
// the chip holds them.
bool ComposePage(const HexArray& image, std::uint32_t first, const FlashPagePlan& plan, bool namedBytesOnly,
                 std::span<std::uint8_t> page)
{
    const auto size = static_cast<std::uint32_t>(page.size());
    if (namedBytesOnly && !image.AnyCellSet(first, first + size)) {
        return false;
    }
    std::uint32_t address = first;
    for (std::uint8_t& byte : page) {
        byte = ByteToSend(image, address++, namedBytesOnly, plan.blankValue);
    }
    return true;
}

// A page of nothing but the blank value is not sent where the model allows it: programming it
// would leave the chip as it is.
bool SkippedAsBlank(const FlashPagePlan& plan, std::span<const std::uint8_t> page)
{
    return plan.skipBlankPages
        && std::all_of(page.begin(), page.end(), [&](std::uint8_t byte) { return byte == plan.blankValue; });
}

// Programming moves a bit away from the blank value only; moving one back takes an erase.
bool Programmable(std::uint8_t held, std::uint8_t wanted, std::uint8_t blankValue)
{
    return blankValue == 0xFF ? (held & wanted) == wanted : (held | wanted) == wanted;
}

// Calls `page(first, bytes)` for every page the chip must take, in the order the write sends
// pages: each page it sends, and each blank page a partial image names. The write skips such a
// page, yet its named bytes (0xFF over a programmed byte, say) are the chip's to hold, so it
// is checked all the same. A whole image's blank pages are left as the chip holds them.
template <typename PageVisit>
void ForEachTakenPage(const HexArray& image, const FlashPagePlan& plan, bool namedBytesOnly, PageVisit&& page)
{
    std::array<std::uint8_t, kApplicationPageSize> buffer{};
    for (const FlashPass& pass : plan.Passes()) {
        const std::span<std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(pass.pageSize));
        for (int number = 0; number < pass.pageCount; ++number) {
            const auto first = pass.startAddress + static_cast<std::uint32_t>(number * pass.pageSize);
            if (ComposePage(image, first, plan, namedBytesOnly, bytes)
                && (namedBytesOnly || !SkippedAsBlank(plan, bytes))) {
                page(first, std::span<const std::uint8_t>(bytes));
            }
        }
    }
}
}  // namespace

void MemoryOperations::Write(const MemoryTarget& target)
{
    RunMemoryOperation(link_, host_, window_, target.writeKind, [&](OutcomeReport& outcome, const TransferFailureWatch& failures) {
        if (!TakeWriteImage(target)) {
            return;
        }
        if (target.eraseFirst) {
            host_.RunChipErase();
            // Pages written over contents that were not erased are not the image. A failed
            // transfer (all were the erase's) may have lost the erase: its lines, a refusal
            // among them, then give way to the warning that says so.
            if (!EraseAllowsWriting(lastErase_)) {
                if (failures.Failures() > 0) {
                    log_.Clear();
                }
                log_.Append(Message::notErasedCancel);
                failures.WarnIfFailed(log_);
                return;
            }
        }
        if (!EnterProgramming(programmer_, outcome, RefusalOrder::LeaveThenReport)) {
            return;
        }
        if (!WriteContents(target, outcome, failures)) {
            return;
        }
        if (!target.leaveAfterWriteResult) {
            programmer_.LeaveProgrammingMode();
        }
        log_.Clear();
        log_.Append(Message::programmingDone);
        outcome.Set(OperationOutcome::Status::Done);
        target.progress.SetPosition(0);
        if (target.leaveAfterWriteResult) {
            programmer_.LeaveProgrammingMode();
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
    if (window_ != nullptr && !target.userArray && !target.view->IsShown()) {
        const WriteSource source{FileTargetFor(target.memory, host_.SelectedModel(), false, images_),
                                 target.imageEmpty, target.otherImageEmpty};
        if (!RefreshFromFile(source, target.fileName, log_, *window_)) {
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

bool MemoryOperations::WriteContents(const MemoryTarget& target, OutcomeReport& outcome,
                                     const TransferFailureWatch& failures)
{
    switch (target.writeMethod) {
    case WriteMethod::FlashPages:
        return WriteFlashPages(target, outcome, failures);
    case WriteMethod::ChangedBytes:
        WriteChangedBytes(target);
        break;
    case WriteMethod::Chunks:
        WriteChunks(target);
        break;
    case WriteMethod::UserArrayHalves:
        WriteUserArrayHalves(target);
        break;
    }
    return true;
}

std::vector<std::uint8_t> MemoryOperations::ReadChipBytes(const MemoryTarget& target, bool namedBlocksOnly)
{
    std::vector<std::uint8_t> chipBytes(static_cast<std::size_t>(target.imageSize), 0);
    ReadImageBlocks(programmer_, target.readPlan, target.image, namedBlocksOnly,
                    [&](int, std::uint32_t first, std::span<const std::uint8_t> bytes) {
                        std::copy(bytes.begin(), bytes.end(), chipBytes.begin() + first);
                    });
    return chipBytes;
}

bool MemoryOperations::WriteFlashPages(const MemoryTarget& target, OutcomeReport& outcome,
                                       const TransferFailureWatch& failures)
{
    const ChipModel model = host_.SelectedModel();
    const std::uint8_t highFuse = PlanNeedsHighFuse(model) ? programmer_.ReadFuse(FuseByte::High) : 0;
    const FlashPagePlan plan = FlashPagePlanFor(model, highFuse);
    // A chip that was not erased for this write ANDs (ORs, over a blank 0x00) the image
    // into what it holds, and a verify would blame the clock: the pages go only when every
    // byte of them can be programmed. The 1882 series programs bytes over its contents.
    if (!Is1882(model) && !target.eraseFirst && !host_.FlashErasedSinceLastWrite()) {
        const OperationOutcome::Status check = CheckChipTakesPages(plan, target.namedBytesOnly, failures);
        if (check != OperationOutcome::Status::Done) {
            programmer_.LeaveProgrammingMode();
            if (check == OperationOutcome::Status::ContentsUnread) {
                log_.Clear();
                log_.Append(Message::contentsUnread);
                failures.WarnIfFailed(log_);
            } else {
                log_.Append(Message::notErasedWrite);
            }
            outcome.Set(check);
            return false;
        }
    }
    for (const FlashPass& pass : plan.Passes()) {
        WritePass(pass, plan, target.namedBytesOnly);
    }
    return true;
}

void MemoryOperations::WriteChangedBytes(const MemoryTarget& target)
{
    const HexArray& image = target.image;
    const bool namedOnly = target.namedBytesOnly;
    target.progress.SetMaximum(target.imageSize);
    target.progress.SetPosition(0);
    const std::vector<std::uint8_t> chipBytes = ReadChipBytes(target, namedOnly);
    const auto size = static_cast<std::uint32_t>(target.imageSize);
    for (std::uint32_t address = 0; address < size; ++address) {
        // The raw text decides: "ab" over a chip byte 0xAB is written again.
        if ((!namedOnly || image.IsCellSet(address)) && !image.CellTextIs(address, chipBytes[address])) {
            programmer_.WriteEepromByte(address, image.ByteAt(address));
        }
        target.progress.SetPosition(static_cast<int>(address));
    }
}

void MemoryOperations::WriteChunks(const MemoryTarget& target)
{
    const bool namedOnly = target.namedBytesOnly;
    target.progress.SetMaximum(target.imageSize);
    target.progress.SetPosition(0);
    const std::vector<std::uint8_t> chipBytes = namedOnly ? ReadChipBytes(target, true) : std::vector<std::uint8_t>{};
    const auto size = static_cast<std::uint32_t>(target.imageSize);
    for (std::uint32_t address = 0; address < size; address += kWriteChunk) {
        if (ChunkNamed(target.image, address, namedOnly)) {
            programmer_.WriteEepromChunk(address, ChunkAt(target.image, address, namedOnly, chipBytes));
        }
        target.progress.SetPosition(static_cast<int>(address));
    }
}

void MemoryOperations::WriteUserArrayHalves(const MemoryTarget& target)
{
    const bool namedOnly = target.namedBytesOnly;
    target.progress.SetMaximum(1);
    target.progress.SetPosition(0);
    const std::vector<std::uint8_t> chipBytes = namedOnly ? ReadChipBytes(target, true) : std::vector<std::uint8_t>{};
    for (std::uint8_t half = 1; half <= 2; ++half) {
        const auto first = static_cast<std::uint32_t>((half - 1) * kWriteChunk);
        if (ChunkNamed(target.image, first, namedOnly)) {
            programmer_.WriteUserArrayHalf(half, ChunkAt(target.image, first, namedOnly, chipBytes));
        }
    }
    target.progress.SetPosition(1);
}

OperationOutcome::Status MemoryOperations::CheckChipTakesPages(const FlashPagePlan& plan, bool namedBytesOnly,
                                                               const TransferFailureWatch& failures)
{
    const HexArray& image = images_.flash;
    const BlockReadPlan readPlan = FlashReadPlan(host_.SelectedModel());
    const auto blockBytes = static_cast<std::uint32_t>(readPlan.blockBytes);
    // The blocks that hold a page the chip must take, each read once, in address order.
    std::vector<bool> needed(static_cast<std::size_t>(readPlan.blockCount), false);
    ForEachTakenPage(image, plan, namedBytesOnly, [&](std::uint32_t first, std::span<const std::uint8_t> page) {
        const auto last = first + static_cast<std::uint32_t>(page.size()) - 1;
        std::fill(needed.begin() + first / blockBytes, needed.begin() + last / blockBytes + 1, true);
    });
    std::vector<std::uint8_t> chip(needed.size() * blockBytes);
    const long long failuresBefore = failures.Failures();
    BlockBuffer buffer{};
    for (std::size_t index = 0; index < needed.size(); ++index) {
        if (needed[index]) {
            const auto bytes = ReadBlock(programmer_, readPlan, static_cast<int>(index), buffer);
            std::copy(bytes.begin(), bytes.end(), chip.begin() + static_cast<std::ptrdiff_t>(index * blockBytes));
        }
    }
    // A failed read says nothing of the chip: the write neither goes on nor blames the erase.
    if (failures.Failures() > failuresBefore) {
        return OperationOutcome::Status::ContentsUnread;
    }
    // A byte a partial image does not name goes as the blank value and stays as the chip holds it.
    bool takes = true;
    ForEachTakenPage(image, plan, namedBytesOnly, [&](std::uint32_t first, std::span<const std::uint8_t> page) {
        for (std::uint32_t offset = 0; takes && offset < page.size(); ++offset) {
            const std::uint32_t address = first + offset;
            takes = (namedBytesOnly && !image.IsCellSet(address))
                || Programmable(chip[address], page[offset], plan.blankValue);
        }
    });
    return takes ? OperationOutcome::Status::Done : OperationOutcome::Status::NotErased;
}

void MemoryOperations::WritePass(const FlashPass& pass, const FlashPagePlan& plan, bool namedBytesOnly)
{
    ProgressIndicator& progress = host_.FlashProgress();
    progress.SetMinimum(0);
    progress.SetMaximum(pass.pageCount);
    progress.SetPosition(0);

    const HexArray& image = images_.flash;
    const auto pageSize = static_cast<std::uint32_t>(pass.pageSize);
    std::array<std::uint8_t, kApplicationPageSize> page{};
    const std::span<std::uint8_t> pageBytes(page.data(), pageSize);
    std::uint32_t address = pass.startAddress;
    for (int number = 0; number < pass.pageCount; ++number, address += pageSize) {
        if (ComposePage(image, address, plan, namedBytesOnly, pageBytes) && !SkippedAsBlank(plan, pageBytes)) {
            programmer_.WriteFlashPage(host_.SelectedModel(), pass.startAddress, address, pageBytes);
        }
        progress.SetPosition(number);
    }
}

}  // namespace liron
