#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Which reader a file goes to: by its name as the window decides, by name and content as the
// command line guesses.
namespace liron {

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

// The kind a name tells the command line, in any case: ".hex", ".eep", ".ihx" Intel HEX; the
// S-record endings and ".s"; ".elf"; ".bin", ".raw" raw binary. Nothing for any other name.
std::optional<ImageFileKind> FileKindByName(const QString& fileName);

// What told an input's kind.
enum class KindEvidence { ElfMagic, FirstRecord, Name };
struct GuessedKind {
    ImageFileKind kind;
    KindEvidence evidence;
};

// The kind of an input whose format the user did not name: ELF by its magic; then a text
// whose first record begins with ':' (Intel HEX) or with S and a digit (S-records), whatever
// the name says; only then the name (in any case), the one way to raw binary. Text is never
// taken for raw bytes; nothing when the kind cannot be told.
std::optional<GuessedKind> GuessFileKind(const QString& fileName, QByteArrayView bytes);

// Removes what text tools leave around the records: a UTF-8 byte order mark before the first,
// an end-of-file character (0x1A) and NUL padding after the last.
void TrimTextPadding(QByteArray& text);

}  // namespace liron
