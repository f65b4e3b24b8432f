#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace liron {

// The AVR tool chain links EEPROM contents at this address; EEPROM files may keep it.
inline constexpr std::uint32_t kEepromSectionAddress = 0x810000;

// Bytes a file puts at consecutive addresses from `address`, before any check against a chip.
struct ImageSegment {
    std::uint32_t address = 0;
    QByteArray bytes;

    friend bool operator==(const ImageSegment&, const ImageSegment&) = default;
};

// Adds bytes at `address`: to the last segment where they continue it, else as a new one.
inline void AppendSegment(std::vector<ImageSegment>& segments, std::uint32_t address, const char* bytes,
                          std::size_t length)
{
    if (!segments.empty()
        && std::uint64_t{segments.back().address} + static_cast<std::uint64_t>(segments.back().bytes.size()) == address) {
        segments.back().bytes.append(bytes, static_cast<qsizetype>(length));
    } else {
        segments.push_back({address, QByteArray(bytes, static_cast<qsizetype>(length))});
    }
}

// The first bad record of a HEX or S-record file, in more detail than the window's lines give
// it: what the command line names. What `expected`, `found` and `text` hold goes by the kind.
struct RecordFault {
    enum class Kind {
        None,
        NotARecord,       // the line does not begin as a record of its format does
        BadDigit,         // `text`: the first character that is no hexadecimal digit
        BadLength,        // `found` characters where the record's byte count calls for `expected`
        BadChecksum,      // the checksum `found` in the line; `expected`: the one its bytes give
        BadCount,         // a byte count of `found`, which a record of type `text` cannot have
        UnknownType,      // `text`: the record type
        BadRecordCount,   // an S5/S6 record counting `found` data records where `expected` came before it
        BeyondAddresses,  // S3 data running past 0xFFFFFFFF
        AfterEnd,         // a record after the end record
        NoEndRecord,      // the file ends before its end record (`line`: the line after the last)
    };
    Kind kind = Kind::None;
    int line = 0;  // 1-based
    std::uint32_t expected = 0;
    std::uint32_t found = 0;
    QString text = {};

    friend bool operator==(const RecordFault&, const RecordFault&) = default;
};

// Why a file was refused. A refused file loads nothing: its readers keep no segments.
struct FileDamage {
    // The status log lines, the first naming the format.
    QStringList lines;
    // The 1-based number of the first bad line of a text file; 0 for a binary file.
    int lineNumber = 0;
    // The bad record of a text file in detail; Kind::None for a binary file.
    RecordFault record = {};
};

// The texts a damaged S-record or ELF file is reported with, kept together here. The window
// shows them as written; the command line gives them the user's language (context "Liron").
inline const QString kSRecordReadErrorLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка в читаемом S-record файле"));
inline QString FileLineNumberLine(int lineNumber)
{
    return QCoreApplication::translate("Liron", "Строка %1").arg(lineNumber);
}
inline const QString kElfReadErrorLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Ошибка в читаемом ELF-файле"));
inline const QString kElfNotElfLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Файл не в формате ELF"));
inline const QString kElfNot32BitLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "ELF-файл не 32-разрядный"));
inline const QString kElfBigEndianLine =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "ELF-файл с порядком байтов big-endian, не как у AVR"));
inline QString ElfNotAvrLine(unsigned machine)
{
    return QCoreApplication::translate("Liron", "ELF-файл собран не для AVR (машина %1)").arg(machine);
}
inline const QString kElfTruncatedLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "ELF-файл обрезан"));
inline const QString kElfDamagedLine = QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Заголовки ELF-файла повреждены"));
inline const QString kElfNoLoadableLine =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "В ELF-файле нет загружаемых сегментов"));
inline const QString kElfBeyondAddressesLine =
    QStringLiteral(QT_TRANSLATE_NOOP("Liron", "Сегмент ELF-файла выходит за 32-разрядные адреса"));

}  // namespace liron
