#include "cli/ImageIo.h"

#include "image/HexArray.h"
#include "image/SRecordFile.h"
#include "link/StatusLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace liron::cli {

namespace {

// Intel HEX: the first character that is no white space is ':' and all of it is HEX-like
// text. A file that starts so but holds other text is neither (Unrecognised), rather than binary.
ImageFileKind ContentOf(const QByteArray& bytes)
{
    if (bytes.startsWith("\x7f" "ELF")) {
        return ImageFileKind::Elf;
    }
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    const auto first = std::find_if_not(bytes.begin(), bytes.end(), isSpace);
    // An S-record file: every line "S", a record type digit and hex digits.
    if (first != bytes.end() && *first == 'S') {
        const bool recordLike = std::all_of(first, bytes.end(), [&](char c) {
            return c == 'S' || std::isxdigit(static_cast<unsigned char>(c)) != 0 || isSpace(c);
        });
        return recordLike ? ImageFileKind::SRecord : ImageFileKind::RawBinary;
    }
    if (first == bytes.end() || *first != ':') {
        return ImageFileKind::RawBinary;
    }
    const bool hexLike = std::all_of(bytes.begin(), bytes.end(), [&](char c) {
        return c == ':' || std::isxdigit(static_cast<unsigned char>(c)) != 0 || isSpace(c);
    });
    return hexLike ? ImageFileKind::IntelHex : ImageFileKind::Unrecognised;
}

// The reader for an input format; auto tells Intel HEX from raw binary by the content.
std::optional<ImageFileKind> InputKind(const Update& update, QString& reason)
{
    switch (update.format) {
    case Format::IntelHex:
        return ImageFileKind::IntelHex;
    case Format::RawBinary:
        return ImageFileKind::RawBinary;
    case Format::Auto: {
        QFile file(update.file);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = CannotOpenFileLine(update.file);
            return std::nullopt;
        }
        if (const ImageFileKind kind = ContentOf(file.readAll()); kind != ImageFileKind::Unrecognised) {
            return kind;
        }
        reason = QStringLiteral("%1 starts as Intel HEX but holds other text: name its format (:i or :r)")
                     .arg(update.file);
        return std::nullopt;
    }
    case Format::SRecord:
        return ImageFileKind::SRecord;
    case Format::Elf:
        return ImageFileKind::Elf;
    case Format::Immediate:
    case Format::HexValues:
    case Format::DecimalValues:
        break;
    }
    reason = QStringLiteral("not a file format for input");
    return std::nullopt;
}

// The output format: auto is Intel HEX for a memory image unless the name ends in .bin, and
// values (h) for a byte memory on standard output, raw bytes in a file.
Format OutputFormat(const Update& update, MemoryKind memory)
{
    if (update.format != Format::Auto) {
        return update.format;
    }
    if (IsByteMemory(update.memory)) {
        return update.file == u"-" ? Format::HexValues : Format::RawBinary;
    }
    switch (FileKindForOpen(update.file, memory)) {
    case ImageFileKind::RawBinary:
        return Format::RawBinary;
    case ImageFileKind::SRecord:
        return Format::SRecord;
    default:
        break;
    }
    return Format::IntelHex;
}

QString ReadInto(const Update& update, ImageFileKind kind, int size, MemoryKind memory, HexArray& image)
{
    if (kind == ImageFileKind::RawBinary) {
        const qint64 length = QFileInfo(update.file).size();
        if (length > size) {
            return QStringLiteral("%1 holds %2 bytes, the %3 only %4").arg(update.file).arg(length).arg(MemoryName(update.memory)).arg(size);
        }
    }
    const ReadOutcome outcome = ReadImageFile(kind, update.file, size, memory, image);
    switch (outcome.status) {
    case ReadOutcome::Status::CannotOpen:
        return CannotOpenFileLine(update.file);
    case ReadOutcome::Status::BadTypeField:
        return outcome.errorBoxText;
    case ReadOutcome::Status::Ok:
        break;
    }
    // Nothing but the whole file goes to the chip.
    if (!outcome.Whole()) {
        return QStringLiteral("%1: %2").arg(update.file, ReadProblemLines(outcome).join(QStringLiteral("; ")));
    }
    return {};
}

QString WriteBytes(const QString& file, const QByteArray& bytes)
{
    if (file == u"-") {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
        std::fflush(stdout);
        return {};
    }
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly) || save.write(bytes) != bytes.size() || !save.commit()) {
        return CannotOpenFileLine(file);
    }
    return {};
}

QByteArray ValuesText(Format format, const std::vector<std::uint8_t>& values)
{
    QStringList texts;
    for (std::uint8_t value : values) {
        texts.append(format == Format::HexValues ? ByteText(value) : QString::number(value));
    }
    return (texts.join(QLatin1Char(',')) + QLatin1Char('\n')).toLatin1();
}

}  // namespace

QString LoadImage(const Update& update, MemoryKind memory, int size, HexArray& image)
{
    image.SetRowCount(size / kBytesPerRow + 1);
    if (update.format == Format::Immediate) {
        image.PutBytes(0, update.values.data(), update.values.size());
        return {};
    }
    QString reason;
    const std::optional<ImageFileKind> kind = InputKind(update, reason);
    return kind ? ReadInto(update, *kind, size, memory, image) : reason;
}

QString LoadValues(const Update& update, int count, std::vector<std::uint8_t>& values)
{
    if (update.format == Format::Immediate) {
        values = update.values;
        return {};
    }
    QString reason;
    const std::optional<ImageFileKind> kind = InputKind(update, reason);
    if (!kind) {
        return reason;
    }
    HexArray image;
    // An ELF file carries its fuse and lock bytes in sections of their own.
    if (*kind == ImageFileKind::Elf && update.memory != Memory::Signature) {
        const ReadOutcome read = ReadImageFile(ImageFileKind::Elf, update.file, 0, MemoryKind::Flash, image);
        if (!read.ok()) {
            return CannotOpenFileLine(update.file);
        }
        if (read.Damaged()) {
            return QStringLiteral("%1: %2").arg(update.file, ReadProblemLines(read).join(QStringLiteral("; ")));
        }
        const std::optional<std::uint8_t> byte =
            update.memory == Memory::Lock ? read.lock : read.fuses[static_cast<std::size_t>(FuseByteOf(update.memory))];
        if (!byte) {
            return QStringLiteral("%1 holds no %2 byte").arg(update.file, MemoryName(update.memory));
        }
        values.assign(1, *byte);
        return {};
    }
    if (reason = ReadInto(update, *kind, count, MemoryKind::Flash, image); !reason.isEmpty()) {
        return reason;
    }
    values.clear();
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(count); ++address) {
        if (image.CellText(address).isEmpty()) {
            return QStringLiteral("%1 holds no byte at %2; the %3 needs %4")
                .arg(update.file)
                .arg(address)
                .arg(MemoryName(update.memory))
                .arg(count);
        }
        values.push_back(image.ByteAt(address));
    }
    return {};
}

QString SaveImage(const Update& update, MemoryKind memory, int size, const HexArray& image)
{
    const Format format = OutputFormat(update, memory);
    if (format == Format::IntelHex) {
        const HexImage hex = HexImageText(size, image);
        return hex.ok() ? WriteBytes(update.file, hex.text) : hex.errorLine;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    image.ReadBytes(0, bytes.data(), bytes.size());
    if (format == Format::RawBinary) {
        return WriteBytes(update.file, QByteArray(reinterpret_cast<const char*>(bytes.data()), size));
    }
    if (format == Format::SRecord) {
        return WriteBytes(update.file, SRecordText(bytes));
    }
    return WriteBytes(update.file, ValuesText(format, bytes));
}

QString SaveValues(const Update& update, const std::vector<std::uint8_t>& values)
{
    const Format format = OutputFormat(update, MemoryKind::Flash);
    if (format == Format::RawBinary) {
        return WriteBytes(update.file,
                          QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<qsizetype>(values.size())));
    }
    return WriteBytes(update.file, ValuesText(format, values));
}

}  // namespace liron::cli
