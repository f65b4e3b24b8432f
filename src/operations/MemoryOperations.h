#pragma once

#include "operations/OperationHost.h"
#include "operations/UpdateSequence.h"

#include <cstdint>
#include <vector>

namespace liron {

class OutcomeReport;
class Programmer;
class ProgrammerLink;
class StatusLog;
class TransferFailureWatch;
struct FlashPass;
struct FlashPagePlan;
struct MemoryTarget;
enum class MemoryKind;

// Which memory the EEPROM tab's operations work on.
enum class EepromArea { Eeprom, UserArray };

// The memory operations of the Flash and EEPROM tabs and the signature read. Each runs to
// its end: the guard, the exchanges, the log lines, the flags and progress bars.
class MemoryOperations {
public:
    // `window`: the window's part, none for a front end without one.
    MemoryOperations(Programmer& programmer, MemoryImages& images, MemoryOperationsHost& host,
                     WindowImageHost* window = nullptr);

    void FlashWrite();    // "Запись", Flash tab
    void FlashVerify();   // "Сравнение", Flash tab
    void FlashRead();     // "Чтение", Flash tab
    void ChipErase();     // "Стирание"
    // "Запись", "Сравнение", "Чтение" of the EEPROM tab: on the EEPROM, or on the user array of
    // a 1882-series chip ("Массив пользователя"; on another chip the EEPROM still).
    void EepromWrite(EepromArea area);
    void EepromVerify(EepromArea area);
    void EepromRead(EepromArea area);
    void SignatureRead(); // double click on "Микросхема:"

    // How the last ChipErase ended.
    EraseResult LastErase() const { return lastErase_; }

private:
    // The Flash, or the EEPROM (the user array while it is selected on a 1882-series chip).
    MemoryTarget TargetFor(MemoryKind memory, EepromArea area);
    MemoryTarget FlashTarget(ChipModel model);
    MemoryTarget EepromTarget(ChipModel model, EepromArea area);
    void Write(const MemoryTarget& target);
    void Verify(const MemoryTarget& target);
    void Read(const MemoryTarget& target);
    // False when the write must stop before anything is sent (the reason is in the log).
    bool TakeWriteImage(const MemoryTarget& target);
    // False when the write was refused before any page was sent (the reason is in the log).
    bool WriteContents(const MemoryTarget& target, OutcomeReport& outcome, const TransferFailureWatch& failures);
    // WriteContents by the target's write method.
    bool WriteFlashPages(const MemoryTarget& target, OutcomeReport& outcome, const TransferFailureWatch& failures);
    void WriteChangedBytes(const MemoryTarget& target);
    void WriteChunks(const MemoryTarget& target);
    void WriteUserArrayHalves(const MemoryTarget& target);
    // The chip's bytes at the image's addresses, where a partial image needs them: to compare,
    // or to keep beside its own (only the blocks the image names with `namedBlocksOnly`).
    std::vector<std::uint8_t> ReadChipBytes(const MemoryTarget& target, bool namedBlocksOnly);
    // Reads the chip where the Flash pages go: Done when it can take every byte of them.
    OperationOutcome::Status CheckChipTakesPages(const FlashPagePlan& plan, bool namedBytesOnly,
                                                 const TransferFailureWatch& failures);
    void WritePass(const FlashPass& pass, const FlashPagePlan& plan, bool namedBytesOnly);

    ProgrammerLink& link_;
    StatusLog& log_;
    MemoryImages& images_;
    MemoryOperationsHost& host_;
    WindowImageHost* window_;
    Programmer& programmer_;
    EraseResult lastErase_ = EraseResult::Failed;
};

}  // namespace liron
