#pragma once

#include "chips/ChipCatalogue.h"
#include "image/HexArray.h"

#include <QString>

namespace liron {

// A progress bar.
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void SetMinimum(int minimum) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
};

// A buffer window beside the main window.
class BufferWindow {
public:
    virtual ~BufferWindow() = default;
    virtual bool IsShown() const = 0;
    // Top at the main window's top, left at its left + 470, shown, focus back to the main window.
    virtual void ShowBesideMainWindow() = 0;
};

// The Flash and EEPROM images and their emptiness flags (1 at start-up).
struct MemoryImages {
    HexArray flash;
    HexArray eeprom;
    bool flashArrayEmpty = true;
    bool eepromArrayEmpty = true;
};

// The buttons that start memory operations; each is disabled while its operation runs.
enum class OperationButton { FlashWrite, FlashVerify, FlashRead, ChipErase, EepromWrite, EepromVerify, EepromRead };

// How a memory operation ended, for a host that acts on it (the window shows the log alone).
struct OperationOutcome {
    enum class Status {
        Done,
        NotConnected,
        Stopped,   // before any exchange: no file, an unreadable file or cell, an empty image
        Refused,   // ProgrammingEnable was refused
        Mismatch,  // a compare found a difference
    };
    Status status = Status::Stopped;
    // For a mismatch: the first address that differs, and the chip's and the image's byte there.
    std::uint32_t address = 0;
    std::uint8_t chipByte = 0;
    std::uint8_t imageByte = 0;
};

// What the memory operations need from the window (or from a command-line front end, or a test).
class MemoryOperationsHost {
public:
    virtual ~MemoryOperationsHost() = default;
    virtual ChipModel SelectedModel() const = 0;
    virtual bool EraseBeforeWrite() const = 0;   // "Стирание перед записью"
    virtual bool VerifyAfterWrite() const = 0;   // "Автоматический контроль после программирования"
    virtual bool UserArraySelected() const = 0;  // "Массив пользователя"
    virtual QString FlashFileName() const = 0;
    virtual QString EepromFileName() const = 0;
    virtual void SetEepromFileName(const QString& name) = 0;
    virtual void SetButtonEnabled(OperationButton button, bool enabled) = 0;
    virtual ProgressIndicator& FlashProgress() = 0;
    virtual ProgressIndicator& EepromProgress() = 0;
    virtual BufferWindow& FlashWindow() = 0;
    virtual BufferWindow& EepromWindow() = 0;
    // The standard modal error box (a HEX file whose record type is no number).
    virtual void ShowErrorBox(const QString& message) = 0;
    // Nested operations run exactly as if their button had been pressed.
    virtual void RunChipErase() = 0;
    virtual void RunFlashVerify() = 0;
    virtual void RunEepromVerify() = 0;
    // Told on every way out of an operation, a nested one too (before the one that runs it).
    virtual void OperationFinished(OperationButton /*operation*/, const OperationOutcome& /*outcome*/) {}
};

}  // namespace liron
