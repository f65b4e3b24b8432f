#include "operations/ChipReading.h"
#include "operations/ImagePreparation.h"
#include "operations/MemoryOperations.h"
#include "operations/OperationFrame.h"

#include "image/HexArray.h"
#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "link/TransferFailureWatch.h"

#include <algorithm>
#include <array>
#include <vector>

namespace liron {

namespace {
constexpr int kWriteChunk = 32;

enum class EepromWriteMethod {
    ChangedBytes,     // AVR: read the chip, send only the bytes whose text differs
    Chunks,           // 1882 series: every 32-byte chunk
    UserArrayHalves,  // the user array: two 32-byte halves
};
}  // namespace

// The EEPROM buttons work on the chip's EEPROM, or on the 64-byte user array while it is
// selected, whatever the model; the differences between the two are this data.
struct EepromTarget {
    bool userArray;
    int imageSize;
    int shownDataRows;  // rows the verify and the read show
    BlockReadPlan readPlan;
    EepromWriteMethod writeMethod;
    int barPositionAfterBlock;  // added to the block index (the user array bar runs 0..1)
    bool readMovesBarPerBlock;
};

namespace {
EepromTarget EepromTargetFor(ChipModel model, bool userArraySelected)
{
    // The box keeps its state while hidden; its commands exist on the 1882 series alone.
    if (userArraySelected && Is1882(model)) {
        return {true, kUserArraySize, DataRows(kUserArraySize), EepromReadPlan(model, true),
                EepromWriteMethod::UserArrayHalves, 1, false};
    }
    const int size = Chip(model).eepromSize;
    return {false, size, DataRows(size), EepromReadPlan(model, false),
            Is1882(model) ? EepromWriteMethod::Chunks : EepromWriteMethod::ChangedBytes, 0, true};
}

std::array<std::uint8_t, kWriteChunk> ChunkAt(const HexArray& image, std::uint32_t first)
{
    std::array<std::uint8_t, kWriteChunk> chunk{};
    for (std::uint8_t& byte : chunk) {
        byte = image.ByteAt(first++);
    }
    return chunk;
}
}  // namespace

void MemoryOperations::EepromWrite()
{
    OutcomeReport outcome(host_, OperationKind::EepromWrite);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::EepromWrite);
    const TransferFailureWatch failures(link_);
    bool refused = false;
    const EepromTarget target = EepromTargetFor(host_.SelectedModel(), host_.UserArraySelected());

    if (!target.userArray && !host_.EepromView().IsShown()) {
        const WriteSource source{FileTargetFor(MemoryKind::Eeprom, host_.SelectedModel(), false, images_),
                                 images_.eepromArrayEmpty, images_.flashArrayEmpty};
        if (!RefreshFromFile(source, host_.EepromFileName(), log_, host_)) {
            return;
        }
    }
    if (!CellsHoldBytes(images_.eeprom, target.imageSize, log_)) {
        return;
    }
    if (images_.eepromArrayEmpty) {
        log_.Clear();
        log_.Append(Message::arrayEmpty);
        return;
    }

    ProgressIndicator& progress = host_.EepromProgress();
    progress.SetMinimum(0);
    log_.Clear();
    log_.Append(Message::programming);
    if (!commands_.ProgrammingEnable()) {
        commands_.LeaveProgrammingMode();
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        refused = true;
    } else {
        WriteEepromContents(target);
        log_.Clear();
        log_.Append(Message::programmingDone);
        outcome.Set(OperationOutcome::Status::Done);
        progress.SetPosition(0);
        commands_.LeaveProgrammingMode();
        failures.WarnIfFailed(log_);
    }

    if (host_.VerifyAfterWrite() && !refused) {
        host_.RunEepromVerify();
    }
}

void MemoryOperations::WriteEepromContents(const EepromTarget& target)
{
    ProgressIndicator& progress = host_.EepromProgress();
    const HexArray& image = images_.eeprom;
    const auto size = static_cast<std::uint32_t>(target.imageSize);
    switch (target.writeMethod) {
    case EepromWriteMethod::ChangedBytes: {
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
    case EepromWriteMethod::Chunks:
        progress.SetMaximum(target.imageSize);
        progress.SetPosition(0);
        for (std::uint32_t address = 0; address < size; address += kWriteChunk) {
            commands_.WriteEepromBlock(static_cast<std::uint16_t>(address), ChunkAt(image, address));
            progress.SetPosition(static_cast<int>(address));
        }
        break;
    case EepromWriteMethod::UserArrayHalves:
        progress.SetMaximum(1);
        progress.SetPosition(0);
        commands_.WriteUserArrayHalf(1, ChunkAt(image, 0));
        commands_.WriteUserArrayHalf(2, ChunkAt(image, kWriteChunk));
        progress.SetPosition(1);
        break;
    }
}

void MemoryOperations::EepromVerify()
{
    OutcomeReport outcome(host_, OperationKind::EepromVerify);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::EepromVerify);
    const TransferFailureWatch failures(link_);
    const EepromTarget target = EepromTargetFor(host_.SelectedModel(), host_.UserArraySelected());
    ProgressIndicator& progress = host_.EepromProgress();
    images_.eeprom.SetRowCount(target.shownDataRows + 1);
    images_.eeprom.LabelRows(target.shownDataRows);
    progress.SetMinimum(0);
    progress.SetMaximum(target.readPlan.blockCount);
    log_.Clear();
    log_.Append(Message::comparing);
    if (images_.eepromArrayEmpty) {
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

    progress.SetPosition(0);
    std::vector<std::uint8_t> chipBytes(static_cast<std::size_t>(target.imageSize));
    ReadBlocks(commands_, target.readPlan, [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), chipBytes.begin() + first);
        progress.SetPosition(index + target.barPositionAfterBlock);
    });
    commands_.LeaveProgrammingMode();
    progress.SetPosition(0);

    const std::optional<std::uint32_t> difference = FirstDifference(chipBytes, images_.eeprom);
    ReportComparison(log_, difference);
    if (difference) {
        outcome.SetMismatch(*difference, chipBytes[*difference], images_.eeprom.ByteAt(*difference));
    } else {
        outcome.Set(OperationOutcome::Status::Done);
    }
    failures.WarnIfFailed(log_);
    if (!difference) {
        progress.SetPosition(0);
    }
}

void MemoryOperations::EepromRead()
{
    OutcomeReport outcome(host_, OperationKind::EepromRead);
    if (!link_.RequireConnected()) {
        outcome.Set(OperationOutcome::Status::NotConnected);
        return;
    }
    UnavailableWhileRunning running(host_, OperationKind::EepromRead);
    const TransferFailureWatch failures(link_);
    const EepromTarget target = EepromTargetFor(host_.SelectedModel(), host_.UserArraySelected());
    ProgressIndicator& progress = host_.EepromProgress();
    // The user array comes from no file, so no file name may stay beside it.
    if (target.userArray) {
        host_.SetEepromFileName(QString());
    }
    progress.SetMinimum(0);
    progress.SetMaximum(target.readPlan.blockCount);
    log_.Clear();
    log_.Append(Message::reading);
    images_.eeprom.SetRowCount(target.shownDataRows + 1);
    images_.eeprom.LabelRows(target.shownDataRows);
    if (!commands_.ProgrammingEnable()) {
        ReportProgrammingRefused(log_);
        outcome.Set(OperationOutcome::Status::Refused);
        commands_.LeaveProgrammingMode();
        return;
    }

    ReadBlocks(commands_, target.readPlan, [&](int index, std::uint32_t first, std::span<const std::uint8_t> bytes) {
        images_.eeprom.PutBytes(first, bytes.data(), bytes.size());
        if (target.readMovesBarPerBlock) {
            progress.SetPosition(index);
        }
    });
    commands_.LeaveProgrammingMode();
    progress.SetPosition(0);
    log_.Clear();
    log_.Append(Message::readingDone);
    outcome.Set(OperationOutcome::Status::Done);
    failures.WarnIfFailed(log_);
    images_.eepromArrayEmpty = false;
    host_.EepromView().ShowImage();
    if (target.userArray) {
        host_.SetEepromFileName(QString());
    }
}

}  // namespace liron
