#include "image/HexFile.h"

#include "image/FileBytes.h"
#include "image/HexArray.h"
#include "image/HexDigits.h"
#include "image/Placement.h"
#include "image/TextLines.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <optional>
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

LineResult Bad(RecordFault& fault, RecordFault::Kind kind, std::uint32_t expected = 0, std::uint32_t found = 0,
               QString text = {})
{
    fault = {kind, 0, expected, found, std::move(text)};
    return LineResult::Bad;
}

// Header bytes, data, checksum: all of them and nothing after.
std::uint32_t WantedLength(int count)
{
    return static_cast<std::uint32_t>(kHeaderLength + 2 * count + 2);
}

// The record's type and count, once its header is sound and the line as long as the count
// asks; otherwise what the line comes to.
std::optional<LineResult> ReadHeader(const char* line, qsizetype length, long& type, int& count,
                                     ReadOutcome& outcome, RecordFault& fault)
{
    if (length == 0 || line[0] != ':') {
        return Bad(fault, RecordFault::Kind::NotARecord);
    }
    if (length < kHeaderLength) {
        const int given = length >= 3 ? HexByte(line + 1) : -1;
        return Bad(fault, RecordFault::Kind::BadLength, WantedLength(std::max(given, 0)),
                   static_cast<std::uint32_t>(length));
    }
    const auto typeField = DecimalField(line + 7, 2);
    if (!typeField) {
        outcome.status = ReadOutcome::Status::BadTypeField;
        outcome.errorBoxText = QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(line + 7, 2));
        fault = {RecordFault::Kind::UnknownType, 0, 0, 0, QString::fromLatin1(line + 7, 2)};
        return LineResult::StopReading;
    }
    type = *typeField;
    count = HexByte(line + 1);
    if (count < 0) {
        return Bad(fault, RecordFault::Kind::BadDigit, 0, 0, FirstNonDigit(line + 1, 2));
    }
    if (length != WantedLength(count)) {
        return Bad(fault, RecordFault::Kind::BadLength, WantedLength(count), static_cast<std::uint32_t>(length));
    }
    return std::nullopt;
}

// The record's bytes after the colon into `bytes` (count, address, type, data), once every
// one is in hex digits and the checksum right; otherwise the bad line.
std::optional<LineResult> ReadBytes(const char* line, qsizetype length, int count, std::vector<std::uint8_t>& bytes,
                                    RecordFault& fault)
{
    bytes.resize(static_cast<std::size_t>(count) + 4);
    unsigned sum = 0;
    int value = 0;
    for (qsizetype at = 1, index = 0; at < length; at += 2, ++index) {
        value = HexByte(line + at);
        if (value < 0) {
            return Bad(fault, RecordFault::Kind::BadDigit, 0, 0, FirstNonDigit(line + at, 2));
        }
        sum += static_cast<unsigned>(value);
        if (index < static_cast<qsizetype>(bytes.size())) {
            bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
        }
    }
    if ((sum & 0xFF) != 0) {
        // `value` is the checksum, the line's last byte.
        const auto read = static_cast<unsigned>(value);
        return Bad(fault, RecordFault::Kind::BadChecksum, (0x100 - ((sum - read) & 0xFF)) & 0xFF, read);
    }
    return std::nullopt;
}

// What a whole record does: data is placed, an address record moves the base, the end
// record ends the file.
LineResult TakeRecord(const char* line, long type, int count, const std::vector<std::uint8_t>& bytes,
                      std::uint64_t& base, Placement& placement, RecordFault& fault)
{
    const std::uint64_t address = (std::uint64_t{bytes[1]} << 8) | bytes[2];
    const std::uint8_t* data = bytes.data() + 4;
    switch (type) {
    case 0:
        // Placed whole at any length: srec_cat and others write 32 and more data bytes a record.
        placement.Put(base + address, data, static_cast<std::size_t>(count));
        return LineResult::Placed;
    case 2:
    case 4: {
        if (count != 2) {
            return Bad(fault, RecordFault::Kind::BadCount, 0, static_cast<std::uint32_t>(count),
                       QString::fromLatin1(line + 7, 2));
        }
        const std::uint64_t value = (std::uint64_t{data[0]} << 8) | data[1];
        // Honoured for both kinds: without the linear base, the upper half of a 128 KiB image
        // written by the AVR tool chain would land on its lower half.
        base = type == 2 ? value << 4 : value << 16;
        return LineResult::Placed;
    }
    case 1:
        return LineResult::End;
    default:
        // Start addresses say nothing about the image.
        return LineResult::Placed;
    }
}

// A record is read only whole: every field in hex digits and its checksum right, so a
// damaged or cut-off line is never taken for data. A bad line says why in `fault`.
LineResult ReadRecord(const char* line, qsizetype length, std::uint64_t& base, Placement& placement,
                      std::vector<std::uint8_t>& bytes, ReadOutcome& outcome, RecordFault& fault)
{
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t')) {
        --length;
    }
    long type = 0;
    int count = 0;
    if (const std::optional<LineResult> refused = ReadHeader(line, length, type, count, outcome, fault)) {
        return *refused;
    }
    if (const std::optional<LineResult> refused = ReadBytes(line, length, count, bytes, fault)) {
        return *refused;
    }
    return TakeRecord(line, type, count, bytes, base, placement, fault);
}

}  // namespace

ReadOutcome ReadHexText(QByteArrayView text, int imageSize, MemoryKind memory, HexArray& target)
{
    target.SetRowCount(imageSize / 16 + 1);
    ReadOutcome outcome;
    Placement placement(target, imageSize, memory, outcome);
    std::uint64_t base = 0;
    bool endSeen = false;
    std::vector<std::uint8_t> bytes;
    RecordFault fault;
    bool stopped = false;
    ForEachLine(text, [&](const char* line, qsizetype length, int lineNumber) {
        switch (ReadRecord(line, length, base, placement, bytes, outcome, fault)) {
        case LineResult::StopReading:
            outcome.firstFault = fault;
            outcome.firstFault.line = lineNumber;
            stopped = true;
            return false;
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
        return true;
    });
    if (!stopped) {
        outcome.endRecordMissing = !endSeen;
    }
    return outcome;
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
    if (!ReplaceFile(fileName, hex.text).isEmpty()) {
        return {false, CannotOpenFileLine(fileName)};
    }
    return {};
}

}  // namespace liron
