#include "image/ImageFiles.h"

#include "image/CellText.h"
#include "image/HexArray.h"
#include "link/StatusLog.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <vector>

namespace liron {

namespace {

constexpr std::array<std::int8_t, 256> MakeHexDigits()
{
    std::array<std::int8_t, 256> digits{};
    for (auto& digit : digits) {
        digit = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        digits[c] = static_cast<std::int8_t>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        digits[c] = static_cast<std::int8_t>(c - 'a' + 10);
        digits[c - 'a' + 'A'] = static_cast<std::int8_t>(c - 'a' + 10);
    }
    return digits;
}

constexpr std::array<std::int8_t, 256> kHexDigits = MakeHexDigits();

int HexDigit(char c)
{
    return kHexDigits[static_cast<unsigned char>(c)];
}

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A field of `width` characters read as a C library base-16 conversion reads it: white space,
// a sign and a 0x prefix accepted, stopping at the first other character, 0 when nothing is read.
long HexField(const char* field, int width)
{
    if (width == 2) {
        const int high = HexDigit(field[0]);
        const int low = HexDigit(field[1]);
        if (high >= 0 && low >= 0) {
            return high * 16 + low;
        }
    }
    int at = 0;
    while (at < width && IsCSpace(field[at])) {
        ++at;
    }
    bool negative = false;
    if (at < width && (field[at] == '+' || field[at] == '-')) {
        negative = field[at] == '-';
        ++at;
    }
    if (at + 2 < width && field[at] == '0' && (field[at + 1] == 'x' || field[at + 1] == 'X') &&
        HexDigit(field[at + 2]) >= 0) {
        at += 2;
    }
    long value = 0;
    while (at < width && HexDigit(field[at]) >= 0) {
        value = value * 16 + HexDigit(field[at]);
        ++at;
    }
    return negative ? -value : value;
}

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

void ReportBadLine(StatusLog& log)
{
    // One line remains however many lines were bad.
    log.Clear();
    log.Append(kHexReadErrorLine);
}

constexpr int kHeaderLength = 9;  // ':', count, address, type

enum class LineResult { Placed, Bad, StopReading };

LineResult ReadRecord(const char* line, qsizetype length, std::uint32_t& base, HexArray& target,
                      std::vector<std::uint8_t>& bytes, ReadOutcome& outcome)
{
    if (length == 0 || line[0] != ':') {
        return LineResult::Bad;
    }
    if (length < kHeaderLength) {
        return LineResult::Bad;
    }
    const auto count = static_cast<std::uint16_t>(HexField(line + 1, 2));
    const auto address = static_cast<std::uint16_t>(HexField(line + 3, 4));
    const auto type = DecimalField(line + 7, 2);
    if (!type) {
        outcome.status = ReadOutcome::Status::BadTypeField;
        outcome.errorBoxText = QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(line + 7, 2));
        return LineResult::StopReading;
    }
    switch (*type) {
    case 0: {
        if (length < kHeaderLength + 2 * qsizetype{count}) {
            return LineResult::Bad;
        }
        bytes.resize(count);
        for (qsizetype j = 0; j < count; ++j) {
            bytes[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(HexField(line + kHeaderLength + 2 * j, 2));
        }
        target.PutBytes(base + address, bytes.data(), bytes.size());
        return LineResult::Placed;
    }
    case 2:
    case 4: {
        if (length < kHeaderLength + 4) {
            return LineResult::Bad;
        }
        const auto value = static_cast<std::uint16_t>(HexField(line + kHeaderLength, 4));
        // Extended segment address (paragraphs) or extended linear address (64 KiB pages).
        base = *type == 2 ? std::uint32_t{value} << 4 : std::uint32_t{value} << 16;
        return LineResult::Placed;
    }
    default:
        // End of file and start addresses say nothing about the image; reading goes on.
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
    return ImageFileKind::Unrecognised;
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
    return ImageFileKind::Unrecognised;
}

QString OpenFilter(MemoryKind memory)
{
    return memory == MemoryKind::Flash ? QStringLiteral("HEX Files|*.HEX|BIN files|*.BIN")
                                       : QStringLiteral("HEX Files|*.HEX|BIN files|*.BIN|EEP Files|*.EEP");
}

QString CannotOpenFileLine(const QString& fileName)
{
    return QStringLiteral("Невозможно открыть файл: \"%1\"").arg(fileName);
}

QString InvalidCellLine(std::uint32_t address)
{
    return QStringLiteral("Ошибка в HEX-массиве по адресу: ") + AddressText(address) + QStringLiteral("h");
}

ReadOutcome ReadHexText(QByteArrayView text, int imageSize, HexArray& target, StatusLog& log)
{
    target.SetRowCount(imageSize / 16 + 1);
    ReadOutcome outcome;
    std::uint32_t base = 0;
    std::vector<std::uint8_t> bytes;
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        const qsizetype next = end < size ? end + 1 : end;
        // CR LF and LF both end a line (and a CR before the end of the file).
        if (end > start && data[end - 1] == '\r') {
            --end;
        }
        const LineResult result = ReadRecord(data + start, end - start, base, target, bytes, outcome);
        if (result == LineResult::StopReading) {
            return outcome;
        }
        if (result == LineResult::Bad) {
            ReportBadLine(log);
        }
        start = next;
    }
    return outcome;
}

ReadOutcome ReadHexImage(const QString& fileName, int imageSize, HexArray& target, StatusLog& log)
{
    target.SetRowCount(imageSize / 16 + 1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {ReadOutcome::Status::CannotOpen, {}};
    }
    const QByteArray text = file.readAll();
    file.close();
    return ReadHexText(text, imageSize, target, log);
}

ReadOutcome ReadBinaryImage(const QString& fileName, int imageSize, HexArray& target)
{
    target.SetRowCount(imageSize / 16 + 1);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return {ReadOutcome::Status::CannotOpen, {}};
    }
    const QByteArray bytes = file.readAll();
    target.PutBytes(0, reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()));
    return {};
}

ReadOutcome ReadImageFile(ImageFileKind kind, const QString& fileName, int imageSize, HexArray& target,
                          StatusLog& log)
{
    switch (kind) {
    case ImageFileKind::IntelHex:
        return ReadHexImage(fileName, imageSize, target, log);
    case ImageFileKind::RawBinary:
        return ReadBinaryImage(fileName, imageSize, target);
    case ImageFileKind::Unrecognised:
        break;
    }
    return {};
}

WriteOutcome WriteHexImage(const QString& fileName, int imageSize, const HexArray& source)
{
    const std::uint32_t size = imageSize > 0 ? static_cast<std::uint32_t>(imageSize) : 0;
    if (const auto invalid = source.FirstInvalidCell(0, size)) {
        return {false, InvalidCellLine(*invalid)};
    }

    static constexpr char digits[] = "0123456789abcdef";
    QByteArray text;
    text.reserve(static_cast<qsizetype>(size / 16) * 45 + 64);
    text.append(":020000020000FC\r\n");
    std::array<std::uint8_t, 16> bytes{};
    std::array<char, 45> line{};
    for (std::uint64_t address = 0; address < size; address += 16) {
        if (address == 0x10000) {
            text.append(":020000021000EC\r\n");
        }
        source.ReadBytes(static_cast<std::uint32_t>(address), bytes.data(), bytes.size());
        const auto high = static_cast<std::uint8_t>(address >> 8);
        const auto low = static_cast<std::uint8_t>(address);
        unsigned sum = 0x10 + high + low;
        char* out = line.data();
        auto put = [&out](std::uint8_t value) {
            *out++ = digits[value >> 4];
            *out++ = digits[value & 0x0F];
        };
        *out++ = ':';
        put(0x10);
        put(high);
        put(low);
        put(0x00);
        for (const std::uint8_t value : bytes) {
            put(value);
            sum += value;
        }
        put(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
        *out++ = '\r';
        *out++ = '\n';
        text.append(line.data(), out - line.data());
    }
    text.append(":00000001FF\r\n");

    // The old file stays whole unless the new one is written completely.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        return {false, CannotOpenFileLine(fileName)};
    }
    return {};
}

}  // namespace liron
