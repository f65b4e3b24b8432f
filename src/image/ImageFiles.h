#pragma once

#include "image/FileKinds.h"
#include "image/ImageSegments.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace liron {

class HexArray;

inline const QString kHexReadErrorLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка в читаемом HEX-файле"));
inline const QString kNoFileChosenLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Файл не выбран"));
// Log line for a file that could not be opened for reading or writing.
QString CannotOpenFileLine(const QString& fileName);
// "Ошибка в HEX-массиве по адресу: " + address + "h".
QString InvalidCellLine(std::uint32_t address);

struct ReadOutcome {
    enum class Status {
        Ok,            // read to the end; see the damage fields below
        CannotOpen,    // nothing was read
        BadTypeField,  // reading stopped at a record type that is no decimal number
    };
    Status status = Status::Ok;
    // For BadTypeField: the text of the message box naming the two characters.
    QString errorBoxText;
    // Damage found while reading: the records around a bad line were still placed.
    int firstBadLine = 0;           // 1-based; 0 when every line was a good record
    // The first bad record of a HEX or S-record file in detail (the bad type field of a HEX
    // file included); Kind::None when there was none.
    RecordFault firstFault = {};
    bool endRecordMissing = false;  // a HEX file cut off before its end-of-file record
    // Data the file holds beyond the image: counted, never stored.
    std::uint64_t bytesOutside = 0;
    std::uint64_t firstOutside = 0;
    // A damaged S-record or ELF file: the lines that say why. Nothing of it was placed.
    QStringList damageLines = {};
    // The configuration bytes an ELF file holds (low, high, extended) and its lock byte:
    // shown to the user, never placed in an image.
    std::array<std::optional<std::uint8_t>, 3> fuses = {};
    std::optional<std::uint8_t> lock = std::nullopt;

    bool ok() const { return status == Status::Ok; }
    bool Damaged() const { return !damageLines.isEmpty(); }
    // True when the image holds exactly what the file holds: the only state a write may send.
    bool Whole() const
    {
        return ok() && !Damaged() && firstBadLine == 0 && !endRecordMissing && bytesOutside == 0;
    }
};

// The status-log lines that tell the user what was wrong with a file read to its end, a
// damaged file's lines first; empty for a whole file.
QStringList ReadProblemLines(const ReadOutcome& outcome);
// The one line listing an ELF file's configuration and lock bytes ("0x" and two upper-case
// digits each); empty when it holds none.
QString ElfConfigurationLine(const ReadOutcome& outcome);

// Every reader first sets the target's row count to size/16 + 1; none labels or fills, and
// none stores anything at or beyond the image size. For EEPROM, HEX and S-record data at
// kEepromSectionAddress and above are placed at their address minus it; ELF files give each
// memory its own addresses. A damaged S-record or ELF file places nothing.

// The reader of the kind on the whole contents of an input already read: raw binary places
// at most the image size and counts the rest as outside, up to `inputLength` when the whole
// input's length is known (-1: only the bytes given). Unrecognised reads nothing and is Ok.
ReadOutcome ReadImageBytes(ImageFileKind kind, const QByteArray& bytes, int imageSize, MemoryKind memory, HexArray& target,
                           qint64 inputLength = -1);
// ReadImageBytes on a named file, read once: a raw binary file no further than the image.
ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, MemoryKind memory,
                          HexArray& target);

// Prepares an image for a file as an open does: row labels and the blank fill of its size.
void PrepareImage(HexArray& image, int imageSize, const QString& fillText);

}  // namespace liron
