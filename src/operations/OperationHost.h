#pragma once

#include "chips/ChipCatalogue.h"
#include "image/HexArray.h"
#include "image/ImageFiles.h"

#include <QString>
#include <QStringList>

namespace liron {

// A progress bar.
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void SetMinimum(int minimum) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
};

// Where the user sees an image. While it is shown, a write takes the image as it stands;
// while it is not, the write reads its file again.
class ImageView {
public:
    virtual ~ImageView() = default;
    virtual bool IsShown() const = 0;
    // After a read: the image is shown to the user.
    virtual void ShowImage() = 0;
};

// The Flash and EEPROM images and their emptiness flags (1 at start-up).
struct MemoryImages {
    HexArray flash;
    HexArray eeprom;
    bool flashArrayEmpty = true;
    bool eepromArrayEmpty = true;
    // While an image holds what a file with problems gave (damaged records, data beyond the
    // chip), the lines that say so: a write of that memory refuses with them, whether or not
    // its window is shown. Opening a good file or reading the chip ends that.
    QStringList flashFileProblems;
    QStringList eepromFileProblems;

    QStringList& FileProblems(MemoryKind memory)
    {
        return memory == MemoryKind::Flash ? flashFileProblems : eepromFileProblems;
    }
};

// The memory operations; each is unavailable to the user while it runs.
enum class OperationKind { FlashWrite, FlashVerify, FlashRead, ChipErase, EepromWrite, EepromVerify, EepromRead };

// How a memory operation ended, for a host that acts on it (the window shows the log alone).
struct OperationOutcome {
    enum class Status {
        Done,
        NotConnected,
        Stopped,   // before any exchange: no file, an unreadable file or cell, an empty image
        Refused,   // ProgrammingEnable was refused
        Mismatch,  // a compare found a difference
        // A Flash write without an erase refused before any page: the chip holds bits that
        // programming cannot take back where the image goes, or its contents could not be read.
        NotErased,
        ContentsUnread,
    };
    Status status = Status::Stopped;
    // For a mismatch: the first address that differs, and the chip's and the image's byte there.
    std::uint32_t address = 0;
    std::uint8_t chipByte = 0;
    std::uint8_t imageByte = 0;
};

// Which bytes of the chip an image stands for. The window's images always stand for the
// whole memory (an open fills the rest with the blank value); a command line's image names
// only the bytes its file or list names, and every other byte of the chip is kept.
enum class ImageCoverage { WholeMemory, NamedBytes };

// A verify or a read as it brings the chip's blocks in, for the front end that shows it.
struct BlockTransfer {
    OperationKind operation;  // FlashVerify, FlashRead, EepromVerify or EepromRead
    bool userArray;           // the 1882 series' user array, in place of the EEPROM
    HexArray& image;          // already shaped to the chip's memory
    int rows;                 // its data rows
    ProgressIndicator& progress;  // set to run over the operation's blocks
};

// What the memory operations need from every front end (the window, the command line, a
// test): the chip and the options, the progress bars, the nested runs and the outcomes.
class MemoryOperationsHost {
public:
    virtual ~MemoryOperationsHost() = default;
    virtual ChipModel SelectedModel() const = 0;
    virtual bool EraseBeforeWrite() const = 0;   // "Стирание перед записью"
    virtual bool VerifyAfterWrite() const = 0;   // "Автоматический контроль после программирования"
    virtual ImageCoverage Coverage() const { return ImageCoverage::WholeMemory; }
    // Whether an erase of this run erased the chip and no Flash write came after it (a command
    // line erases as a step of its own): a Flash write then needs no check that the chip can
    // take its bytes.
    virtual bool FlashErasedSinceLastWrite() const { return false; }
    virtual ProgressIndicator& FlashProgress() = 0;
    virtual ProgressIndicator& EepromProgress() = 0;
    // How a verify or a read is shown as the chip's blocks come in. By default the bar takes
    // each block's index and nothing else is shown; a front end with rules of its own for its
    // bars and grid rows overrides them.
    // The image has the chip's shape; nothing has been sent yet.
    virtual void BlocksExpected(const BlockTransfer& /*transfer*/) {}
    // The chip answered programming enable: its bytes are about to arrive.
    virtual void BlocksArriving(const BlockTransfer& /*transfer*/) {}
    virtual void BlockArrived(const BlockTransfer& transfer, int index) { transfer.progress.SetPosition(index); }
    // Nested operations run exactly as if their button had been pressed.
    virtual void RunChipErase() = 0;
    virtual void RunFlashVerify() = 0;
    virtual void RunEepromVerify() = 0;
    // Told on every way out of an operation, a nested one too (before the one that runs it).
    virtual void OperationFinished(OperationKind /*operation*/, const OperationOutcome& /*outcome*/) {}
};

// What only the window has besides: the file-name fields, the buttons, the buffer windows and
// the modal error box. Without it (a command line) a write takes the image as it stands and
// never reads a file again, and a read shows its image nowhere.
class WindowImageHost {
public:
    virtual ~WindowImageHost() = default;
    virtual QString FlashFileName() const = 0;
    virtual QString EepromFileName() const = 0;
    virtual void SetEepromFileName(const QString& name) = 0;
    // The window disables the button that starts it while an operation is unavailable.
    virtual void SetOperationAvailable(OperationKind operation, bool available) = 0;
    virtual ImageView& FlashView() = 0;
    virtual ImageView& EepromView() = 0;
    // The standard modal error box (a HEX file whose record type is no number).
    virtual void ShowErrorBox(const QString& message) = 0;
};

}  // namespace liron
