#include "operations/MemoryOperations.h"
#include "operations/MemoryTarget.h"

#include "link/Messages.h"
#include "link/ProgrammerLink.h"
#include "programmers/Programmer.h"

namespace liron {

MemoryOperations::MemoryOperations(Programmer& programmer, MemoryImages& images, MemoryOperationsHost& host,
                                   WindowImageHost* window)
    : link_(programmer.Link()), log_(link_.Log()), images_(images), host_(host), window_(window),
      programmer_(programmer)
{
}

MemoryTarget MemoryOperations::TargetFor(MemoryKind memory, EepromArea area)
{
    const ChipModel model = host_.SelectedModel();
    if (memory == MemoryKind::Flash) {
        return FlashTarget(model);
    }
    return EepromTarget(model, area);
}

MemoryTarget MemoryOperations::FlashTarget(ChipModel model)
{
    return {.memory = MemoryKind::Flash,
            .userArray = false,
            .image = images_.flash,
            .imageEmpty = images_.flashArrayEmpty,
            .otherImageEmpty = images_.eepromArrayEmpty,
            .progress = host_.FlashProgress(),
            .view = window_ != nullptr ? &window_->FlashView() : nullptr,
            .fileName = window_ != nullptr ? window_->FlashFileName() : QString(),
            .imageSize = Chip(model).flashSize,
            .namedBytesOnly = host_.Coverage() == ImageCoverage::NamedBytes,
            .readPlan = FlashReadPlan(model),
            .writeMethod = WriteMethod::FlashPages,
            .writeKind = OperationKind::FlashWrite,
            .verifyKind = OperationKind::FlashVerify,
            .readKind = OperationKind::FlashRead,
            .eraseFirst = host_.EraseBeforeWrite(),
            .leaveAfterWriteResult = false,
            .runVerify = &MemoryOperationsHost::RunFlashVerify,
            .compareLine = Message::flashComparing,
            .compareLineOnceEnabled = true};
}

MemoryTarget MemoryOperations::EepromTarget(ChipModel model, EepromArea area)
{
    // The window's box keeps its state while hidden; the user array exists on the 1882 series alone.
    const bool userArray = area == EepromArea::UserArray && Is1882(model);
    const int size = EepromImageSize(model, userArray);
    WriteMethod method = WriteMethod::ChangedBytes;
    if (userArray) {
        method = WriteMethod::UserArrayHalves;
    } else if (Is1882(model)) {
        method = WriteMethod::Chunks;
    }
    return {.memory = MemoryKind::Eeprom,
            .userArray = userArray,
            .image = images_.eeprom,
            .imageEmpty = images_.eepromArrayEmpty,
            .otherImageEmpty = images_.flashArrayEmpty,
            .progress = host_.EepromProgress(),
            .view = window_ != nullptr ? &window_->EepromView() : nullptr,
            .fileName = window_ != nullptr ? window_->EepromFileName() : QString(),
            .imageSize = size,
            .namedBytesOnly = host_.Coverage() == ImageCoverage::NamedBytes,
            .readPlan = EepromReadPlan(model, userArray),
            .writeMethod = method,
            .writeKind = OperationKind::EepromWrite,
            .verifyKind = OperationKind::EepromVerify,
            .readKind = OperationKind::EepromRead,
            .eraseFirst = false,
            .leaveAfterWriteResult = true,
            .runVerify = &MemoryOperationsHost::RunEepromVerify,
            .compareLine = Message::comparing,
            .compareLineOnceEnabled = false};
}

void MemoryOperations::FlashWrite() { Write(TargetFor(MemoryKind::Flash, EepromArea::Eeprom)); }
void MemoryOperations::FlashVerify() { Verify(TargetFor(MemoryKind::Flash, EepromArea::Eeprom)); }
void MemoryOperations::FlashRead() { Read(TargetFor(MemoryKind::Flash, EepromArea::Eeprom)); }
void MemoryOperations::EepromWrite(EepromArea area) { Write(TargetFor(MemoryKind::Eeprom, area)); }
void MemoryOperations::EepromVerify(EepromArea area) { Verify(TargetFor(MemoryKind::Eeprom, area)); }
void MemoryOperations::EepromRead(EepromArea area) { Read(TargetFor(MemoryKind::Eeprom, area)); }

}  // namespace liron
