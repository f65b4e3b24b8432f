#include "image/ImageFiles.h"

#include "image/HexDigits.h"

#include "image/CellText.h"
#include "image/ElfImage.h"
#include "image/HexArray.h"
#include "image/SRecordFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>
#include <vector>

namespace liron {

namespace {

// The record type is a decimal integer in the file's own eyes; anything else is refused.
std::optional<long> DecimalField(const char* field, int width)
{
    int at = 0;
    while (at < width && (field[at] == ' ' || field[at] == '\t')) {
        ++at;
    }
    bool negative = false;
    if (at < width && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    if (at == width) {
        return std::nullopt;
    }
    long value = 0;
    for (; at < width; ++at) {
        if (field[at] < '0' || field[at] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (field[at] - '0');
    }
    return negative ? -value : value;
}

constexpr int kHeaderLength = 9;  // ':', count, address, type

// Places bytes that fall inside the image and counts those that do not. For EEPROM, bytes at
// kEepromSectionAddress and above are placed at their address minus it.
class Placement {
public:
    Placement(HexArray& target, int imageSize, MemoryKind memory, ReadOutcome& outcome)
        : target_(target),
          size_(imageSize > 0 ? static_cast<std::uint64_t>(imageSize) : 0),
          sectionBase_(memory == MemoryKind::Eeprom ? kEepromSectionAddress : std::numeric_limits<std::uint64_t>::max()),
          outcome_(outcome)
    {
    }

    void Put(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
    {
        if (address < sectionBase_ && address + count > sectionBase_) {
            const auto below = static_cast<std::size_t>(sectionBase_ - address);
            PutAt(address, bytes, below);
            address = sectionBase_;
            bytes += below;
            count -= below;
        }
        PutAt(address >= sectionBase_ ? address - sectionBase_ : address, bytes, count);
    }

private:
    void PutAt(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
    {
        const std::uint64_t inside = address < size_ ? std::min<std::uint64_t>(count, size_ - address) : 0;
        if (inside > 0) {
            target_.PutBytes(static_cast<std::uint32_t>(address), bytes, static_cast<std::size_t>(inside));
        }
        if (inside < count) {
            if (outcome_.bytesOutside == 0) {
                outcome_.firstOutside = address + inside;
            }
            outcome_.bytesOutside += count - inside;
        }
    }

    HexArray& target_;
    std::uint64_t size_;
    std::uint64_t sectionBase_;
    ReadOutcome& outcome_;
};

// Every reader of a named file: the row count first, then the file's bytes to `read`.
template <typename Read>
ReadOutcome ReadNamedFile(const QString& fileName, int imageSize, HexArray& target, Read read)
{
    target.SetRowCount(imageSize / 16 + 1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {ReadOutcome::Status::CannotOpen, {}};
    }
    return read(file);
}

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

// The S-record and ELF kinds go by the extension, in lower or upper case.
ImageFileKind KindByExtension(const QString& fileName)
{
    static constexpr struct {
        const char* extension;
        ImageFileKind kind;
    } kExtensions[] = {
        {".srec", ImageFileKind::SRecord}, {".s19", ImageFileKind::SRecord}, {".s28", ImageFileKind::SRecord},
        {".s37", ImageFileKind::SRecord},  {".mot", ImageFileKind::SRecord}, {".elf", ImageFileKind::Elf},
    };
    for (const auto& entry : kExtensions) {
        const QString extension = QLatin1String(entry.extension);
        if (fileName.endsWith(extension) || fileName.endsWith(extension.toUpper())) {
            return entry.kind;
        }
    }
    return ImageFileKind::Unrecognised;
}

QString ConfigurationByteText(std::uint8_t value)
{
    return QStringLiteral("0x") + ByteToCellText(value);
}

enum class LineResult { Placed, Bad, End, StopReading };

// The first character of a field that is no hexadecimal digit.
QString FirstNonDigit(const char* field, qsizetype length)
{
    for (qsizetype at = 0; at < length; ++at) {
        if (HexDigit(field[at]) < 0) {
            return QString::fromLatin1(field + at, 1);
        }
    }
    return {};
}

// A record is read only whole: every field in hex digits and its checksum right, so a
// damaged or cut-off line is never taken for data. A bad line says why in `fault`.
LineResult ReadRecord(const char* line, qsizetype length, std::uint64_t& base, Placement& placement,
                      std::vector<std::uint8_t>& bytes, ReadOutcome& outcome, RecordFault& fault)
{
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) {
        --length;
    }
    const auto bad = [&fault](RecordFault::Kind kind, std::uint32_t expected = 0, std::uint32_t found = 0,
                              QString text = {}) {
        fault = {kind, 0, expected, found, std::move(text)};
        return LineResult::Bad;
    };
    // Header bytes, data, checksum: all of them and nothing after.
    const auto wanted = [](int count) { return static_cast<std::uint32_t>(kHeaderLength + 2 * count + 2); };
    if (length == 0 || line[0] != ':') {
        return bad(RecordFault::Kind::NotARecord);
    }
    if (length < kHeaderLength) {
        const int count = length >= 3 ? HexByte(line + 1) : -1;
        return bad(RecordFault::Kind::BadLength, wanted(std::max(count, 0)), static_cast<std::uint32_t>(length));
    }
    const auto type = DecimalField(line + 7, 2);
    if (!type) {
        outcome.status = ReadOutcome::Status::BadTypeField;
        outcome.errorBoxText = QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(line + 7, 2));
        fault = {RecordFault::Kind::UnknownType, 0, 0, 0, QString::fromLatin1(line + 7, 2)};
        return LineResult::StopReading;
    }
    const int count = HexByte(line + 1);
    if (count < 0) {
        return bad(RecordFault::Kind::BadDigit, 0, 0, FirstNonDigit(line + 1, 2));
    }
    if (length != wanted(count)) {
        return bad(RecordFault::Kind::BadLength, wanted(count), static_cast<std::uint32_t>(length));
    }
    bytes.resize(static_cast<std::size_t>(count) + 4);
    unsigned sum = 0;
    int value = 0;
    for (qsizetype at = 1, index = 0; at < length; at += 2, ++index) {
        value = HexByte(line + at);
        if (value < 0) {
            return bad(RecordFault::Kind::BadDigit, 0, 0, FirstNonDigit(line + at, 2));
        }
        sum += static_cast<unsigned>(value);
        if (index < static_cast<qsizetype>(bytes.size())) {
            bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
        }
    }
    if ((sum & 0xFF) != 0) {
        // `value` is the checksum, the line's last byte.
        const auto read = static_cast<unsigned>(value);
        return bad(RecordFault::Kind::BadChecksum, (0x100 - ((sum - read) & 0xFF)) & 0xFF, read);
    }
    const std::uint64_t address = (std::uint64_t{bytes[1]} << 8) | bytes[2];
    const std::uint8_t* data = bytes.data() + 4;
    switch (*type) {
    case 0:
        // Placed whole at any length: srec_cat and others write 32 and more data bytes a record.
        placement.Put(base + address, data, static_cast<std::size_t>(count));
        return LineResult::Placed;
    case 2:
    case 4: {
        if (count != 2) {
            return bad(RecordFault::Kind::BadCount, 0, static_cast<std::uint32_t>(count),
                       QString::fromLatin1(line + 7, 2));
        }
        const std::uint64_t value = (std::uint64_t{data[0]} << 8) | data[1];
        // Honoured for both kinds: without the linear base, the upper half of a 128 KiB image
        // written by the AVR tool chain would land on its lower half.
        base = *type == 2 ? value << 4 : value << 16;
        return LineResult::Placed;
    }
    case 1:
        return LineResult::End;
    default:
        // Start addresses say nothing about the image.
        return LineResult::Placed;
    }
}

}  // namespace

ImageFileKind FileKindForOpen(const QString& fileName, MemoryKind memory)
{
    const QString ending = fileName.right(3);
    if (ending == u"hex" || ending == u"HEX") {
        return ImageFileKind::IntelHex;
    }
    if (memory == MemoryKind::Eeprom && (ending == u"eep" || ending == u"EEP")) {
        return ImageFileKind::IntelHex;
    }
    if (ending == u"bin" || ending == u"BIN") {
        return ImageFileKind::RawBinary;
    }
    return KindByExtension(fileName);
}

ImageFileKind FileKindForRefresh(const QString& fileName, MemoryKind memory)
{
    const QString ending = fileName.right(3);
    if (ending == u"hex" || (memory == MemoryKind::Eeprom && ending == u"eep")) {
        return ImageFileKind::IntelHex;
    }
    if (ending == u"bin") {
        return ImageFileKind::RawBinary;
    }
    return KindByExtension(fileName);
}

QString OpenFilter(MemoryKind memory)
{
    const QString own = memory == MemoryKind::Flash ? QStringLiteral("HEX Files|*.HEX|BIN files|*.BIN")
                                                    : QStringLiteral("HEX Files|*.HEX|BIN files|*.BIN|EEP Files|*.EEP");
    const QString choices = own + QStringLiteral("|ELF files|*.ELF|S-record files|*.SREC;*.S19;*.S28;*.S37;*.MOT");
    // Then every pattern above in one choice, and any file at all (its name decides its kind).
    const QStringList parts = choices.split(QLatin1Char('|'));
    QStringList patterns;
    for (qsizetype k = 1; k < parts.size(); k += 2) {
        patterns << parts[k];
    }
    return choices + QStringLiteral("|Все поддерживаемые файлы|") + patterns.join(QLatin1Char(';'))
        + QStringLiteral("|Все файлы|*");
}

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
    if (outcome.firstBadLine > 0) {
        lines << QCoreApplication::translate("Liron", "Первая ошибочная строка файла: %1").arg(outcome.firstBadLine);
    }
    if (outcome.endRecordMissing) {
        lines << QCoreApplication::translate("Liron", "Нет записи конца файла: файл оборван");
    }
    if (outcome.bytesOutside > 0) {
        lines << QCoreApplication::translate("Liron", "Данные за пределами памяти микросхемы: %1 байт, первый адрес: %2h")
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
ReadOutcome PlaceHexText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target)
{
    ReadOutcome outcome;
    Placement placement(target, imageSize, memory, outcome);
    std::uint64_t base = 0;
    bool endSeen = false;
    std::vector<std::uint8_t> bytes;
    RecordFault fault;
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    int lineNumber = 0;
    while (start < size) {
        ++lineNumber;
        // CR alone, LF and CR LF each end a line.
        qsizetype end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        qsizetype next = end;
        if (next < size) {
            next += data[next] == '\r' && next + 1 < size && data[next + 1] == '\n' ? 2 : 1;
        }
        switch (ReadRecord(data + start, end - start, base, placement, bytes, outcome, fault)) {
        case LineResult::StopReading:
            outcome.firstFault = fault;
            outcome.firstFault.line = lineNumber;
            return outcome;
        case LineResult::Bad:
            if (outcome.firstBadLine == 0) {
                outcome.firstBadLine = lineNumber;
                outcome.firstFault = fault;
                outcome.firstFault.line = lineNumber;
            }
            break;
        case LineResult::End:
            endSeen = true;
            break;
        case LineResult::Placed:
            break;
        }
        start = next;
    }
    outcome.endRecordMissing = !endSeen;
    return outcome;
}

}  // namespace

ReadOutcome ReadHexText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target)
{
    target.SetRowCount(imageSize / 16 + 1);
    return PlaceHexText(text, imageSize, memory, target);
}

ReadOutcome ReadHexImage(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target)
{
    return ReadNamedFile(fileName, imageSize, target,
                         [&](QFile& file) { return PlaceHexText(file.readAll(), imageSize, memory, target); });
}

namespace {
ReadOutcome PlaceSRecordText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target)
{
    const SRecordRead read = ReadSRecordText(text);
    return PlaceSegments(read.damage, read.segments, imageSize, memory, target);
}

ReadOutcome PlaceElfFile(QByteArray bytes, int imageSize, MemoryKind memory, HexArray& target)
{
    const ElfRead read = ReadElfImage(std::move(bytes));
    // Flash and EEPROM addresses already count from the start of their memory.
    ReadOutcome outcome = PlaceSegments(read.damage, memory == MemoryKind::Flash ? read.flash : read.eeprom,
                                        imageSize, MemoryKind::Flash, target);
    if (!outcome.Damaged()) {
        outcome.fuses = read.fuses;
        outcome.lock = read.lock;
    }
    return outcome;
}
}  // namespace

ReadOutcome ReadSRecordImage(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target)
{
    return ReadNamedFile(fileName, imageSize, target,
                         [&](QFile& file) { return PlaceSRecordText(file.readAll(), imageSize, memory, target); });
}

ReadOutcome ReadElfImageFile(const QString& fileName, int imageSize, MemoryKind memory, HexArray& target)
{
    return ReadNamedFile(fileName, imageSize, target,
                         [&](QFile& file) { return PlaceElfFile(file.readAll(), imageSize, memory, target); });
}

ReadOutcome ReadBinaryImage(const QString& fileName, int imageSize, HexArray& target)
{
    return ReadNamedFile(fileName, imageSize, target, [&](QFile& file) {
        ReadOutcome outcome;
        const auto limit = static_cast<qint64>(std::max(imageSize, 0));
        // A huge file picked by mistake is never read whole.
        const QByteArray bytes = file.read(limit);
        target.PutBytes(0, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size()));
        const qint64 fileSize = file.size();
        if (fileSize > limit) {
            outcome.firstOutside = static_cast<std::uint64_t>(limit);
            outcome.bytesOutside = static_cast<std::uint64_t>(fileSize - limit);
        }
        return outcome;
    });
}

ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, MemoryKind memory,
                          HexArray& target)
{
    switch (kind) {
    case ImageFileKind::IntelHex:
        return ReadHexImage(fileName, imageSize, memory, target);
    case ImageFileKind::RawBinary:
        return ReadBinaryImage(fileName, imageSize, target);
    case ImageFileKind::SRecord:
        return ReadSRecordImage(fileName, imageSize, memory, target);
    case ImageFileKind::Elf:
        return ReadElfImageFile(fileName, imageSize, memory, target);
    case ImageFileKind::Unrecognised:
        break;
    }
    return {};
}

ReadOutcome ReadImageBytes(ImageFileKind kind, QByteArray bytes, int imageSize, MemoryKind memory, HexArray& target)
{
    target.SetRowCount(imageSize / 16 + 1);
    switch (kind) {
    case ImageFileKind::IntelHex:
        return PlaceHexText(bytes, imageSize, memory, target);
    case ImageFileKind::SRecord:
        return PlaceSRecordText(bytes, imageSize, memory, target);
    case ImageFileKind::Elf:
        return PlaceElfFile(std::move(bytes), imageSize, memory, target);
    case ImageFileKind::RawBinary: {
        ReadOutcome outcome;
        Placement(target, imageSize, MemoryKind::Flash, outcome)
            .Put(0, reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
        return outcome;
    }
    case ImageFileKind::Unrecognised:
        break;
    }
    return {};
}

void PrepareImage(HexArray& image, int imageSize, const QString& fillText)
{
    image.LabelRows(imageSize / 16);
    image.FillRows(imageSize / 16, fillText);
}

HexImage HexImageText(int imageSize, const HexArray& source, HexStyle style)
{
    const std::uint32_t size = imageSize > 0 ? static_cast<std::uint32_t>(imageSize) : 0;
    if (const auto invalid = source.FirstInvalidCell(0, size)) {
        return {{}, InvalidCellLine(*invalid)};
    }

    const char* const digits = style == HexStyle::Window ? "0123456789abcdef" : "0123456789ABCDEF";
    QByteArray text;
    text.reserve(static_cast<qsizetype>(size / 16) * 45 + 64);
    if (style == HexStyle::Window) {
        text.append(":020000020000FC\r\n");
    }
    std::array<std::uint8_t, 16> bytes{};
    std::array<char, 45> line{};
    for (std::uint64_t address = 0; address < size; address += 16) {
        if (address == 0x10000) {
            text.append(":020000021000EC\r\n");
        }
        const auto count = static_cast<std::uint8_t>(std::min<std::uint64_t>(bytes.size(), size - address));
        source.ReadBytes(static_cast<std::uint32_t>(address), bytes.data(), count);
        const auto high = static_cast<std::uint8_t>(address >> 8);
        const auto low = static_cast<std::uint8_t>(address);
        unsigned sum = count + high + low;
        char* out = line.data();
        auto put = [&out, digits](std::uint8_t value) {
            *out++ = digits[value >> 4];
            *out++ = digits[value & 0x0F];
        };
        *out++ = ':';
        put(count);
        put(high);
        put(low);
        put(0x00);
        for (const std::uint8_t value : std::span(bytes.data(), count)) {
            put(value);
            sum += value;
        }
        put(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
        *out++ = '\r';
        *out++ = '\n';
        text.append(line.data(), out - line.data());
    }
    text.append(":00000001FF\r\n");
    return {text, {}};
}

WriteOutcome WriteHexImage(const QString& fileName, int imageSize, const HexArray& source)
{
    const HexImage hex = HexImageText(imageSize, source);
    if (!hex.ok()) {
        return {false, hex.errorLine};
    }
    // The old file stays whole unless the new one is written completely.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(hex.text) != hex.text.size() || !file.commit()) {
        return {false, CannotOpenFileLine(fileName)};
    }
    return {};
}

}  // namespace liron
