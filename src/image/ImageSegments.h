#pragma once

#include <QByteArray>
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

// Why a file was refused. A refused file loads nothing: its readers keep no segments.
struct FileDamage {
    // The status log lines, the first naming the format.
    QStringList lines;
    // The 1-based number of the first bad line of a text file; 0 for a binary file.
    int lineNumber = 0;
};

// The texts a damaged S-record or ELF file is reported with, kept together here.
inline const QString kSRecordReadErrorLine = QStringLiteral("Ошибка в читаемом S-record файле");
inline QString FileLineNumberLine(int lineNumber)
{
    return QStringLiteral("Строка %1").arg(lineNumber);
}
inline const QString kElfReadErrorLine = QStringLiteral("Ошибка в читаемом ELF-файле");
inline const QString kElfNotElfLine = QStringLiteral("Файл не в формате ELF");
inline const QString kElfNot32BitLine = QStringLiteral("ELF-файл не 32-разрядный");
inline QString ElfNotAvrLine(unsigned machine)
{
    return QStringLiteral("ELF-файл собран не для AVR (машина %1)").arg(machine);
}
inline const QString kElfTruncatedLine = QStringLiteral("ELF-файл обрезан");
inline const QString kElfNoLoadableLine = QStringLiteral("В ELF-файле нет загружаемых сегментов");
inline const QString kElfBeyondAddressesLine = QStringLiteral("Сегмент ELF-файла выходит за 32-разрядные адреса");

}  // namespace liron
