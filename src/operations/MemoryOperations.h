#pragma once

#include "link/DeviceCommands.h"
#include "operations/OperationHost.h"

namespace liron {

class ProgrammerLink;
class StatusLog;
struct FlashPass;
struct MemoryTarget;
enum class MemoryKind;

// The memory operations of the Flash and EEPROM tabs and the signature read. Each runs to
// its end: the guard, the exchanges, the log lines, the flags and progress bars.
class MemoryOperations {
public:
    MemoryOperations(ProgrammerLink& link, MemoryImages& images, MemoryOperationsHost& host);

    void FlashWrite();    // "Запись", Flash tab
    void FlashVerify();   // "Сравнение", Flash tab
    void FlashRead();     // "Чтение", Flash tab
    void ChipErase();     // "Стирание"
    void EepromWrite();   // "Запись", EEPROM tab (user array when selected)
    void EepromVerify();  // "Сравнение", EEPROM tab
    void EepromRead();    // "Чтение", EEPROM tab
    void SignatureRead(); // double click on "Микросхема:"

private:
    // The Flash, or the EEPROM (the user array while it is selected on a 1882-series chip).
    MemoryTarget TargetFor(MemoryKind memory);
    void Write(const MemoryTarget& target);
    void Verify(const MemoryTarget& target);
    void Read(const MemoryTarget& target);
    // False when the write must stop before anything is sent (the reason is in the log).
    bool TakeWriteImage(const MemoryTarget& target);
    void WriteContents(const MemoryTarget& target);
    void WritePass(const FlashPass& pass, bool skipBlankPages, std::uint8_t blankValue);

    ProgrammerLink& link_;
    StatusLog& log_;
    MemoryImages& images_;
    MemoryOperationsHost& host_;
    DeviceCommands commands_;
    // The last erase sent no erase command (refused, or a 1887ВЕ4У it cannot erase).
    bool lastEraseSkipped_ = false;
};

}  // namespace liron
