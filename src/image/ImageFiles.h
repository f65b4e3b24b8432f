#pragma once

#include "image/ImageSegments.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace liron {

class HexArray;

enum class MemoryKind { Flash, Eeprom };
enum class ImageFileKind { IntelHex, RawBinary, SRecord, Elf, Unrecognised };

// File kind by the last three characters of the name, case-sensitive.
// Opening: "hex"/"HEX" (and "eep"/"EEP" for EEPROM) are Intel HEX, "bin"/"BIN" raw binary.
// Failing those, the extensions ".srec", ".s19", ".s28", ".s37", ".mot" (S-records) and ".elf",
// in lower or upper case.
ImageFileKind FileKindForOpen(const QString& fileName, MemoryKind memory);
// Re-reading before a write: only the lower-case "hex" (and "eep" for EEPROM) and "bin"; then
// the S-record and ELF extensions as for opening.
ImageFileKind FileKindForRefresh(const QString& fileName, MemoryKind memory);

// Open dialog filters: the HEX, binary (and EEP) choices, then ELF and S-record files, then
// all of these together and all files.
QString OpenFilter(MemoryKind memory);
inline const QString kSaveFilter = QStringLiteral("HEX Files|*.hex");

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

// Both readers first set the target's row count to size/16 + 1; they neither label nor fill,
// and store nothing at or beyond the image size. For EEPROM, HEX records at
// kEepromSectionAddress and above are placed at their address minus it.
ReadOutcome ReadHexImage(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target);
// ReadHexImage on the whole text of a file already in memory.
ReadOutcome ReadHexText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target);
// Reads at most the image size; a longer file counts its remaining bytes as outside.
ReadOutcome ReadBinaryImage(const QString& fileName, int imageSize, HexArray& target);
// S-record data placed as HEX data is, kEepromSectionAddress included; a damaged file
// places nothing.
ReadOutcome ReadSRecordImage(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target);
// The ELF file's contents of the memory (Flash or EEPROM), its configuration and lock bytes
// noted; a damaged file places nothing.
ReadOutcome ReadElfImageFile(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target);
// Dispatches by kind; Unrecognised reads nothing and is Ok.
ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, MemoryKind memory,
                          HexArray& target);
// The readers above on the whole contents of a file already in memory (standard input, a
// pipe). Raw binary places at most the image size and counts the rest as outside.
ReadOutcome ReadImageBytes(ImageFileKind kind, QByteArray bytes, int imageSize, MemoryKind memory, HexArray& target);

// Prepares an image for a file as an open does: row labels and the blank fill of its size.
void PrepareImage(HexArray& image, int imageSize, const QString& fillText);

struct WriteOutcome {
    bool ok = true;
    // When not ok: the one line for the status log.
    QString errorLine;
};
struct HexImage {
    // Empty when refused.
    QByteArray text;
    // When not empty: the refusal line for the status log.
    QString errorLine;
    bool ok() const { return errorLine.isEmpty(); }
};
// How HEX text is written: as the window has always saved it (lower-case digits, an extended
// segment address record of 0 first), or as avr-objcopy writes a binary's bytes (upper-case
// digits, no record before the data). Both: 16 bytes a record, a segment record at 64 KiB,
// CR LF line ends.
enum class HexStyle { Window, Objcopy };
// The whole image of `imageSize` bytes as Intel HEX text (the last record shorter when the
// size is no multiple of 16), or the refusal when a cell has no byte value.
HexImage HexImageText(int imageSize, const HexArray& source, HexStyle style = HexStyle::Window);
// Writes HexImageText to the file, nothing when it is refused; replaces the target only when
// the file is complete.
WriteOutcome WriteHexImage(const QString& fileName, int imageSize, const HexArray& source);

}  // namespace liron
