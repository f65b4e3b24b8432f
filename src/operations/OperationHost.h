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
};

}  // namespace liron
