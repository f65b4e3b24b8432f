#include "image/ImageFiles.h"

#include "image/CellText.h"
#include "image/ElfImage.h"
#include "image/FileBytes.h"
#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/Placement.h"
#include "image/SRecordFile.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace liron {

namespace {

// The segments of an S-record or ELF file, or nothing of a damaged one.
ReadOutcome PlaceSegments(const std::optional<FileDamage>& damage, const std::vector<ImageSegment>& segments,
                          int imageSize, MemoryKind memory, HexArray& target)
{
    ReadOutcome outcome;
    if (damage) {
        outcome.damageLines = damage->lines;
        outcome.firstFault = damage->record;
        return outcome;
    }
    Placement placement(target, imageSize, memory, outcome);
    for (const ImageSegment& segment : segments) {
        placement.Put(segment.address, reinterpret_cast<const std::uint8_t*>(segment.bytes.constData()),
                      static_cast<std::size_t>(segment.bytes.size()));
    }
    return outcome;
}

QString ConfigurationByteText(std::uint8_t value)
{
    return QStringLiteral("0x") + ByteToCellText(value);
}

}  // namespace

QString CannotOpenFileLine(const QString& fileName)
{
    return QCoreApplication::translate("Liron", "Невозможно открыть файл: \"%1\"").arg(fileName);
}

QString InvalidCellLine(std::uint32_t address)
{
    return QCoreApplication::translate("Liron", "Ошибка в HEX-массиве по адресу: %1h").arg(AddressText(address));
}

QStringList ReadProblemLines(const ReadOutcome& outcome)
{
    QStringList lines = outcome.damageLines;
    if (outcome.firstBadLine > 0 || outcome.endRecordMissing) {
        lines << kHexReadErrorLine;
    }
    // No record to begin with and none to end: a file of another kind under a HEX name, most
    // often a binary one, not an Intel HEX file cut off.
    if (outcome.firstBadLine == 1 && outcome.endRecordMissing) {
        lines << QCoreApplication::translate("Liron", "Файл не в формате Intel HEX: первая строка не начинается с \":\"");
    } else {
        if (outcome.firstBadLine > 0) {
            lines << QCoreApplication::translate("Liron", "Первая ошибочная строка файла: %1").arg(outcome.firstBadLine);
        }
        if (outcome.endRecordMissing) {
            lines << QCoreApplication::translate("Liron", "Нет записи конца файла: файл оборван");
        }
    }
    if (outcome.bytesOutside > 0) {
        // The count chooses the form of a translation (the command line's English); the window's
        // line is the same for every count.
        const auto count = static_cast<int>(std::min<std::uint64_t>(outcome.bytesOutside, std::numeric_limits<int>::max()));
        lines << QCoreApplication::translate("Liron", "Данные за пределами памяти микросхемы: %1 байт, первый адрес: %2h",
                                             nullptr, count)
                     .arg(outcome.bytesOutside)
                     .arg(outcome.firstOutside, 0, 16);
    }
    return lines;
}

QString ElfConfigurationLine(const ReadOutcome& outcome)
{
    static constexpr std::array<const char*, 3> kFuseNames = {
        QT_TRANSLATE_NOOP("Liron", "младший %1"), QT_TRANSLATE_NOOP("Liron", "старший %1"),
        QT_TRANSLATE_NOOP("Liron", "расширенный %1")};
    QStringList parts;
    for (std::size_t k = 0; k < outcome.fuses.size(); ++k) {
        if (outcome.fuses[k]) {
            parts << QCoreApplication::translate("Liron", kFuseNames[k]).arg(ConfigurationByteText(*outcome.fuses[k]));
        }
    }
    if (outcome.lock) {
        parts << QCoreApplication::translate("Liron", "защита %1").arg(ConfigurationByteText(*outcome.lock));
    }
    return parts.isEmpty() ? QString()
                           : QCoreApplication::translate("Liron", "Конфигурация в ELF-файле: %1")
                                 .arg(parts.join(QStringLiteral(", ")));
}

namespace {

ReadOutcome PlaceSRecordText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target)
{
    const SRecordRead read = ReadSRecordText(text);
    return PlaceSegments(read.damage, read.segments, imageSize, memory, target);
}

ReadOutcome PlaceElfFile(const QByteArray& bytes, int imageSize, MemoryKind memory, HexArray& target)
{
    const ElfRead read = ReadElfImage(bytes);
    // Flash and EEPROM addresses already count from the start of their memory.
    ReadOutcome outcome = PlaceSegments(read.damage, memory == MemoryKind::Flash ? read.flash : read.eeprom,
                                        imageSize, MemoryKind::Flash, target);
    if (!outcome.Damaged()) {
        outcome.fuses = read.fuses;
        outcome.lock = read.lock;
    }
    return outcome;
}

ReadOutcome PlaceRawBytes(const QByteArray& bytes, int imageSize, HexArray& target, qint64 inputLength)
{
    ReadOutcome outcome;
    Placement(target, imageSize, MemoryKind::Flash, outcome)
        .Put(0, reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    // The rest of an input read no further than the image is outside all the same.
    if (inputLength > bytes.size()) {
        if (outcome.bytesOutside == 0) {
            outcome.firstOutside = static_cast<std::uint64_t>(bytes.size());
        }
        outcome.bytesOutside += static_cast<std::uint64_t>(inputLength - bytes.size());
    }
    return outcome;
}

}  // namespace

ReadOutcome ReadImageBytes(ImageFileKind kind, const QByteArray& bytes, int imageSize, MemoryKind memory, HexArray& target,
                           qint64 inputLength)
{
    target.SetRowCount(imageSize / 16 + 1);
    switch (kind) {
    case ImageFileKind::IntelHex:
        return ReadHexText(bytes, imageSize, memory, target);
    case ImageFileKind::SRecord:
        return PlaceSRecordText(bytes, imageSize, memory, target);
    case ImageFileKind::Elf:
        return PlaceElfFile(bytes, imageSize, memory, target);
    case ImageFileKind::RawBinary:
        return PlaceRawBytes(bytes, imageSize, target, inputLength);
    case ImageFileKind::Unrecognised:
        break;
    }
    return {};
}

ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, MemoryKind memory,
                          HexArray& target)
{
    // A name of no kind is not read: the image stays as it was.
    if (kind == ImageFileKind::Unrecognised) {
        return {};
    }
    // A huge file picked by mistake as raw binary is never read whole.
    const qint64 limit = kind == ImageFileKind::RawBinary ? std::max(imageSize, 0) : kAnyLength;
    FileBytes input = ReadFileBytes(fileName, limit);
    if (input.error != 0) {
        target.SetRowCount(imageSize / 16 + 1);
        return {ReadOutcome::Status::CannotOpen, {}};
    }
    return ReadImageBytes(kind, input.bytes, imageSize, memory, target, input.length);
}

void PrepareImage(HexArray& image, int imageSize, const QString& fillText)
{
    image.LabelRows(imageSize / 16);
    image.FillRows(imageSize / 16, fillText);
}

}  // namespace liron
