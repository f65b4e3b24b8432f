#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace liron {

class HexArray;
class StatusLog;

enum class MemoryKind { Flash, Eeprom };
enum class ImageFileKind { IntelHex, RawBinary, Unrecognised };

// File kind by the last three characters of the name, case-sensitive.
// Opening: "hex"/"HEX" (and "eep"/"EEP" for EEPROM) are Intel HEX, "bin"/"BIN" raw binary.
ImageFileKind FileKindForOpen(const QString& fileName, MemoryKind memory);
// Re-reading before a write: only the lower-case "hex" (and "eep" for EEPROM) and "bin".
ImageFileKind FileKindForRefresh(const QString& fileName, MemoryKind memory);

// Open dialog filters.
QString OpenFilter(MemoryKind memory);
inline const QString kSaveFilter = QStringLiteral("HEX Files|*.hex");

inline const QString kHexReadErrorLine = QStringLiteral("Ошибка в читаемом HEX-файле");
inline const QString kNoFileChosenLine = QStringLiteral("Файл не выбран");
// Log line for a file that could not be opened for reading or writing.
QString CannotOpenFileLine(const QString& fileName);
// "Ошибка в HEX-массиве по адресу: " + address + "h".
QString InvalidCellLine(std::uint32_t address);

struct ReadOutcome {
    enum class Status {
        Ok,
        CannotOpen,    // nothing was read
        BadTypeField,  // reading stopped at a record type that is no decimal number
    };
    Status status = Status::Ok;
    // For BadTypeField: the text of the message box naming the two characters.
    QString errorBoxText;
    bool ok() const { return status == Status::Ok; }
};

// Both readers first set the target's row count to size/16 + 1; they neither label nor fill.
// A malformed line clears the log and appends kHexReadErrorLine; reading goes on.
ReadOutcome ReadHexImage(const QString& fileName, int imageSize, HexArray& target, StatusLog& log);
// ReadHexImage on the whole text of a file already in memory.
ReadOutcome ReadHexText(QByteArrayView text, int imageSize, HexArray& target, StatusLog& log);
ReadOutcome ReadBinaryImage(const QString& fileName, int imageSize, HexArray& target);
// Dispatches by kind; Unrecognised reads nothing and is Ok.
ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, HexArray& target,
                          StatusLog& log);

struct WriteOutcome {
    bool ok = true;
    // When not ok: the one line for the status log.
    QString errorLine;
};
// Writes the whole image of `imageSize` bytes as Intel HEX (CR LF, lower case). Refuses
// before writing anything when a cell has no byte value; replaces the target only when the
// file is complete.
WriteOutcome WriteHexImage(const QString& fileName, int imageSize, const HexArray& source);

}  // namespace liron
