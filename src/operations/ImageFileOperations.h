#pragma once

#include "chips/ChipCatalogue.h"
#include "image/ImageFiles.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace liron {

class HexArray;
class StatusLog;
struct MemoryImages;

// The image an open, a save or a write's re-read works on, for the chip chosen now.
struct ImageFileTarget {
    MemoryKind memory;
    HexArray& image;
    int size;
    QString fillText;  // the chip's blank cell text
    QStringList& fileProblems;  // MemoryImages::FileProblems of the memory
};
// The Flash image, or the EEPROM image (the 64-byte user array while it is selected on a
// 1882-series chip).
ImageFileTarget FileTargetFor(MemoryKind memory, ChipModel model, bool userArraySelected, MemoryImages& images);

// The standard error box, for a record type that is no number.
using ErrorBox = std::function<void(const QString& message)>;

// Opening a file, before it is chosen: the image takes the chip's size, labels and fill, so
// cancelling leaves it prepared blank (and no file's problems stay with it).
void PrepareForOpen(const ImageFileTarget& target);
enum class OpenResult {
    Loaded,   // the caller shows the name and the image and marks it filled
    Stopped,  // nothing more happens: the file could not be opened or is damaged (logged), or
              // the error box was shown
};
// Opening a file, once chosen: clears the log, reads the file by its kind and logs what was
// wrong with it (the image then shows what could be read, and keeps those lines as its file
// problems), then an ELF file's configuration and lock bytes, which are never written from here.
OpenResult ReadChosenFile(const ImageFileTarget& target, const QString& fileName, StatusLog& log,
                          const ErrorBox& errorBox);

// A write's re-read of the file named for the image. The image is prepared as an open
// prepares it, so nothing of an earlier chip, read or file survives. False when the write
// must stop: the file could not be opened, is damaged or holds data beyond the image (the
// lines stay in the log and with the image), or its record type is no number (error box).
bool RereadForWrite(const ImageFileTarget& target, const QString& fileName, StatusLog& log,
                    const ErrorBox& errorBox);

// A drop names exactly one file of this computer; anything else is refused with a line.
struct DroppedFile {
    QString fileName;     // empty when refused
    QString refusalLine;  // the one log line when refused
};
DroppedFile DroppedFileOf(const QList<QUrl>& urls);
// The memory a file dropped on the main window opens into: a ".eep" file always EEPROM,
// any other the memory of the current tab.
MemoryKind DropMemory(const QString& fileName, MemoryKind tabMemory);

inline const QString kSeveralFilesDroppedLine = QStringLiteral("Перетащено несколько файлов: открыть можно только один");
inline const QString kNotALocalFileDroppedLine =
    QStringLiteral("Перетащенный объект не является файлом на этом компьютере");

// Saving: writes the image as Intel HEX and logs the one line of the outcome.
bool SaveImageFile(const ImageFileTarget& target, const QString& fileName, StatusLog& log);

}  // namespace liron
