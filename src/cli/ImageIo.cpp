#include "cli/ImageIo.h"

#include "cli/Texts.h"
#include "image/FileBytes.h"
#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/SRecordFile.h"
#include "link/StatusLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <QRegularExpression>

#include <io.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

namespace liron::cli {

namespace {

// A text or ELF file is many times the bytes it puts in a memory (an ELF with debugging
// sections most of all); an input longer than this is no file for the memory and is not read on.
constexpr qint64 kTextBytesPerByte = 64;
constexpr qint64 kInputMargin = qint64{32} * 1024 * 1024;

QString InputName(const QString& file)
{
    return file == u"-" ? CliText::tr("standard input") : file;
}

QString OutputName(const QString& file)
{
    return file == u"-" ? CliText::tr("standard output") : file;
}

// The names Linux gives the descriptors a process holds: on Windows no file answers to them.
QString NoSuchNameHere([[maybe_unused]] const QString& file)
{
#ifdef _WIN32
    if (file.startsWith(u"/dev/") || file.startsWith(u"/proc/")) {
        return CliText::tr("Windows has no such file: - is standard input and standard output");
    }
#endif
    return {};
}

// A descriptor opened here, closed on every way out.
class OpenedDescriptor {
public:
    explicit OpenedDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OpenedDescriptor()
    {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OpenedDescriptor(const OpenedDescriptor&) = delete;
    OpenedDescriptor& operator=(const OpenedDescriptor&) = delete;

    int Get() const { return descriptor_; }
    // Closes now, for the error a close reports (a write the kernel had deferred).
    int Close()
    {
        const int result = ::close(descriptor_);
        descriptor_ = -1;
        return result;
    }

private:
    int descriptor_;
};

std::optional<ImageFileKind> NamedKind(Format format)
{
    switch (format) {
    case Format::IntelHex:
        return ImageFileKind::IntelHex;
    case Format::RawBinary:
        return ImageFileKind::RawBinary;
    case Format::SRecord:
        return ImageFileKind::SRecord;
    case Format::Elf:
        return ImageFileKind::Elf;
    case Format::Auto:
    case Format::Immediate:
    case Format::HexValues:
    case Format::DecimalValues:
        break;
    }
    return std::nullopt;
}

struct KnownInput {
    QByteArray bytes;
    ImageFileKind kind = ImageFileKind::Unrecognised;
    qint64 length = -1;  // the whole input's, when known
    QString kindNote;    // how a kind the user did not name was told
};

QString KindName(ImageFileKind kind)
{
    switch (kind) {
    case ImageFileKind::IntelHex:
        return CliText::tr("Intel HEX");
    case ImageFileKind::SRecord:
        return CliText::tr("S-records");
    case ImageFileKind::Elf:
        return CliText::tr("ELF");
    case ImageFileKind::RawBinary:
        return CliText::tr("raw binary");
    case ImageFileKind::Unrecognised:
        break;
    }
    return {};
}

QString KindNote(const QString& name, const GuessedKind& guess)
{
    switch (guess.evidence) {
    case KindEvidence::ElfMagic:
        return CliText::tr("%1 is read as ELF: it begins with the ELF magic number").arg(name);
    case KindEvidence::FirstRecord:
        return guess.kind == ImageFileKind::IntelHex
                   ? CliText::tr("%1 is read as Intel HEX: its first record begins with ':'").arg(name)
                   : CliText::tr("%1 is read as S-records: its first record begins with S and a digit").arg(name);
    case KindEvidence::Name:
        break;
    }
    return CliText::tr("%1 is read as %2, as its name says").arg(name, KindName(guess.kind));
}

// Reads the update's input once for a memory of `size` bytes and tells its kind; the reason
// when it cannot be used.
QString ReadKnownInput(const Update& update, int size, KnownInput& known, InputStore& inputs)
{
    const QString name = InputName(update.file);
    const bool raw = update.format == Format::RawBinary;
    const qint64 limit = raw ? size : kTextBytesPerByte * size + kInputMargin;
    if (const QString reason = NoSuchNameHere(update.file); !reason.isEmpty()) {
        return CliText::tr("cannot open \"%1\": %2").arg(update.file, reason);
    }
    FileBytes input = inputs.Read(update.file, limit);
    if (input.error != 0) {
        return !input.opened ? CliText::tr("cannot open \"%1\": %2").arg(update.file, SystemReason(input.error))
                   : CliText::tr("cannot read %1: %2").arg(name, SystemReason(input.error));
    }
    std::optional<ImageFileKind> kind = NamedKind(update.format);
    QString kindNote;
    if (update.format == Format::Auto) {
        if (const std::optional<GuessedKind> guess = GuessFileKind(update.file, input.bytes)) {
            kind = guess->kind;
            kindNote = KindNote(name, *guess);
        }
    }
    if (input.LongerThan(limit) && kind != ImageFileKind::RawBinary) {
        return CliText::tr("%1 holds more than %n byte(s): no file for the %2 is that long", nullptr,
                           static_cast<int>(limit))
            .arg(name, MemoryName(update.memory));
    }
    if (!kind) {
        return update.format == Format::Auto
                   ? CliText::tr("cannot tell the format of %1: name it (:i, :s, :e or :r)").arg(name)
                   : CliText::tr("not a file format for input");
    }
    if (*kind == ImageFileKind::IntelHex || *kind == ImageFileKind::SRecord) {
        TrimTextPadding(input.bytes);
    }
    known = {std::move(input.bytes), *kind, input.length, kindNote};
    return {};
}

// A byte of a record as the record writes it: "0x3C".
QString RecordByteText(std::uint32_t value)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Bytes of a file as a line may show them: a control or non-ASCII byte as \xNN, never raw.
QString ShownFileBytes(const QString& latin1)
{
    QString shown;
    for (const QChar character : latin1) {
        const char16_t code = character.unicode();
        shown += code < 0x20 || code >= 0x7F ? QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'))
                                             : QString(character);
    }
    return shown;
}

// What is wrong with the first bad record of a HEX or S-record file, after its line number.
QString RecordFaultText(ImageFileKind kind, const RecordFault& fault)
{
    switch (fault.kind) {
    case RecordFault::Kind::NotARecord:
        return kind == ImageFileKind::IntelHex ? CliText::tr("not a record: a record begins with ':'")
                                               : CliText::tr("not a record: a record begins with S and a digit");
    case RecordFault::Kind::BadDigit:
        return CliText::tr("'%1' is not a hexadecimal digit").arg(ShownFileBytes(fault.text));
    case RecordFault::Kind::BadLength:
        return CliText::tr("%n character(s) where the record's byte count calls for %1", nullptr, static_cast<int>(fault.found))
            .arg(fault.expected);
    case RecordFault::Kind::BadChecksum:
        return CliText::tr("checksum %1 in the file, %2 computed").arg(RecordByteText(fault.found), RecordByteText(fault.expected));
    case RecordFault::Kind::BadCount:
        return CliText::tr("a byte count of %1 is wrong for a record of type %2")
            .arg(RecordByteText(fault.found), ShownFileBytes(fault.text));
    case RecordFault::Kind::UnknownType:
        return CliText::tr("'%1' is not a record type").arg(ShownFileBytes(fault.text));
    case RecordFault::Kind::BadRecordCount:
        return CliText::tr("the count record says %n data record(s), and %1 came before it", nullptr, static_cast<int>(fault.found))
            .arg(fault.expected);
    case RecordFault::Kind::BeyondAddresses:
        return CliText::tr("the data runs past address 0xFFFFFFFF");
    case RecordFault::Kind::AfterEnd:
        return CliText::tr("a record after the end record");
    case RecordFault::Kind::NoEndRecord:
        return CliText::tr("no end record (S7, S8 or S9): the file is cut off");
    case RecordFault::Kind::None:
        break;
    }
    return {};
}

// What is wrong with a file read to its end, in the window's words but for an address, which
// the command line writes as its other lines do: 0x4000, not the window's 4000h.
QString FileProblemText(ReadOutcome outcome)
{
    const std::uint64_t outside = outcome.bytesOutside;
    outcome.bytesOutside = 0;
    QStringList lines = CoreLines(ReadProblemLines(outcome));
    if (outside > 0) {
        const auto count = static_cast<int>(std::min<std::uint64_t>(outside, std::numeric_limits<int>::max()));
        lines << CliText::tr("Data beyond the chip's memory: %n byte(s), the first at 0x%1", nullptr, count)
                     .arg(outcome.firstOutside, 4, 16, QLatin1Char('0'));
    }
    return lines.join(QStringLiteral("; "));
}

// Places the input into the image; the reason when it is damaged or reaches beyond the memory.
QString PlaceInput(const Update& update, const KnownInput& input, int size, MemoryKind memory, HexArray& image)
{
    const QString name = InputName(update.file);
    const ImageFileKind kind = input.kind;
    const qint64 length = input.length;
    const ReadOutcome outcome = ReadImageBytes(kind, input.bytes, size, memory, image, length);
    // A damaged record is named with its line and what is wrong with it.
    if (const RecordFault& fault = outcome.firstFault; fault.kind != RecordFault::Kind::None) {
        return CliText::tr("%1: line %2: %3").arg(name).arg(fault.line).arg(RecordFaultText(kind, fault));
    }
    // Raw bytes beyond the memory: the input is no image of it.
    if (kind == ImageFileKind::RawBinary && outcome.bytesOutside > 0) {
        const bool counted = length >= 0 && length <= std::numeric_limits<int>::max();
        return counted ? CliText::tr("%1 holds %n byte(s), and the %2 only %3", nullptr, static_cast<int>(length))
                             .arg(name, MemoryName(update.memory))
                             .arg(size)
                       : CliText::tr("%1 holds more than the %n byte(s) of the %2", nullptr, size)
                             .arg(name, MemoryName(update.memory));
    }
    // Nothing but the whole input goes to the chip.
    if (!outcome.Whole()) {
        return QStringLiteral("%1: %2").arg(name, FileProblemText(outcome));
    }
    return {};
}

// The output format: auto is Intel HEX for a memory image unless its name tells raw binary or
// S-records as an input's name does, and values (h) for a byte memory on standard output, raw
// bytes in a file.
Format OutputFormat(const Update& update)
{
    if (update.format != Format::Auto) {
        return update.format;
    }
    if (IsByteMemory(update.memory)) {
        return update.file == u"-" ? Format::HexValues : Format::RawBinary;
    }
    // Named as an input of that kind is guessed, so that what is read out reads back in.
    switch (FileKindByName(update.file).value_or(ImageFileKind::IntelHex)) {
    case ImageFileKind::RawBinary:
        return Format::RawBinary;
    case ImageFileKind::SRecord:
        return Format::SRecord;
    default:
        break;
    }
    return Format::IntelHex;
}

QString WriteFailure(const QString& file, const QString& why)
{
    return CliText::tr("cannot write %1: %2").arg(OutputName(file), why);
}

// Writes all of `bytes` to an open descriptor; the reason when a write fails.
QString WriteAll(int descriptor, const QString& file, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            ::write(descriptor, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            return WriteFailure(file, SystemReason(wrote < 0 ? errno : EIO));
        }
        done += wrote;
    }
    return {};
}

// The descriptor a name stands for that the process already holds open: standard output for
// "-", and the names the system gives its descriptors. Written there, an output goes where the
// shell sent it: appended after `>>`, into the pipe after `|`.
std::optional<int> OwnDescriptor(const QString& file)
{
    if (file == u"-") {
        return STDOUT_FILENO;
    }
#ifndef _WIN32
    if (file == u"/dev/stdout") {
        return STDOUT_FILENO;
    }
    if (file == u"/dev/stderr") {
        return STDERR_FILENO;
    }
    for (const char* folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (file.startsWith(QLatin1String(folder))) {
            bool number = false;
            const int descriptor = file.mid(static_cast<qsizetype>(std::strlen(folder))).toInt(&number);
            if (number && descriptor >= 0) {
                return descriptor;
            }
        }
    }
#endif
    return std::nullopt;
}

#ifdef _WIN32
// Windows keeps its devices under reserved names (NUL, CON, COM1, ...) and under \\.\, named
// pipes among them: a user who names one means the device, not a file to replace.
bool InPlace(const QString& file)
{
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]|CONOUT\\$)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return file.startsWith(u"\\\\.\\") || file.startsWith(u"//./") || device.match(file).hasMatch();
}

int OpenInPlace(const QString& file)
{
    return ::_wopen(reinterpret_cast<const wchar_t*>(file.utf16()), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}
#else
// A device or a FIFO is written in place: replaced, it would become a regular file (as root,
// /dev/null too) and its reader would get nothing.
bool InPlace(const QString& file)
{
    struct stat status {};
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 && !S_ISREG(status.st_mode);
}

int OpenInPlace(const QString& file)
{
    return ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
}
#endif

QString WriteBytes(const QString& file, const QByteArray& bytes)
{
    if (const std::optional<int> descriptor = OwnDescriptor(file)) {
        // The program's own lines on standard output come first.
        std::fflush(stdout);
        return WriteAll(*descriptor, file, bytes);
    }
    if (const QString reason = NoSuchNameHere(file); !reason.isEmpty()) {
        return WriteFailure(file, reason);
    }
    if (InPlace(file)) {
        OpenedDescriptor opened(OpenInPlace(file));
        if (opened.Get() < 0) {
            return WriteFailure(file, SystemReason(errno));
        }
        if (QString reason = WriteAll(opened.Get(), file, bytes); !reason.isEmpty()) {
            return reason;
        }
        return opened.Close() == 0 ? QString() : WriteFailure(file, SystemReason(errno));
    }
    // A regular file is replaced only when the new one is complete.
    if (QString reason = ReplaceFile(file, bytes); !reason.isEmpty()) {
        return WriteFailure(file, reason);
    }
    return {};
}

// Whether the process can write to a descriptor it holds; the reason when it cannot.
QString DescriptorWritable(int descriptor)
{
#ifdef _WIN32
    // Without a console or a redirection a Windows program has no standard output at all.
    return ::_get_osfhandle(descriptor) < 0 ? SystemReason(EBADF) : QString();
#else
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0) {
        return SystemReason(errno);
    }
    return (flags & O_ACCMODE) == O_RDONLY ? SystemReason(EBADF) : QString();
#endif
}

// Whether a device or FIFO can be written, asked without opening it: opened, a FIFO would
// wait for its reader.
QString InPlaceWritable([[maybe_unused]] const QString& file)
{
#ifdef _WIN32
    // A named pipe would give its one connection to the question, a port may be busy only
    // later: the write says.
    return {};
#else
    return ::access(QFile::encodeName(file).constData(), W_OK) == 0 ? QString() : SystemReason(errno);
#endif
}

}  // namespace

// WriteBytes's rule, asked before the bytes exist: what it would open, opened and let go.
QString CheckOutput(const Update& update)
{
    const QString& file = update.file;
    if (const std::optional<int> descriptor = OwnDescriptor(file)) {
        const QString reason = DescriptorWritable(*descriptor);
        return reason.isEmpty() ? QString() : WriteFailure(file, reason);
    }
    if (QString reason = NoSuchNameHere(file); !reason.isEmpty()) {
        return WriteFailure(file, reason);
    }
    if (QFileInfo(file).isDir()) {
        // A folder may be writable, but it is no file to write.
        return WriteFailure(file, SystemReason(EISDIR));
    }
    if (InPlace(file)) {
        const QString reason = InPlaceWritable(file);
        return reason.isEmpty() ? QString() : WriteFailure(file, reason);
    }
    if (QString reason = CheckReplaceable(file); !reason.isEmpty()) {
        return WriteFailure(file, reason);
    }
    return {};
}

namespace {

QByteArray ValuesText(Format format, const std::vector<std::uint8_t>& values)
{
    QStringList texts;
    for (std::uint8_t value : values) {
        texts.append(format == Format::HexValues ? ByteText(value) : QString::number(value));
    }
    return (texts.join(QLatin1Char(',')) + QLatin1Char('\n')).toLatin1();
}

}  // namespace

const FileBytes& InputStore::Read(const QString& file, qint64 limit)
{
    const auto key = std::make_pair(file, limit);
    if (auto found = read_.find(key); found != read_.end()) {
        return found->second;
    }
    FileBytes input = file == u"-" ? ReadDescriptorBytes(STDIN_FILENO, limit) : ReadFileBytes(file, limit);
    return read_.emplace(key, std::move(input)).first->second;
}

QString InputStore::Sha256(const QString& file)
{
    if (auto known = digests_.find(file); known != digests_.end()) {
        return known->second;
    }
    for (const auto& [key, input] : read_) {
        if (key.first == file && input.error == 0 && !input.LongerThan(key.second)) {
            return digests_[file] =
                       QString::fromLatin1(QCryptographicHash::hash(input.bytes, QCryptographicHash::Sha256).toHex());
        }
    }
    return {};
}

QString LoadImage(const Update& update, MemoryKind memory, int size, HexArray& image, InputStore& inputs,
                  QString* kindNote)
{
    image.SetRowCount(size / kBytesPerRow + 1);
    if (update.format == Format::Immediate) {
        image.PutBytes(0, update.values.data(), update.values.size());
        return {};
    }
    KnownInput input;
    if (QString reason = ReadKnownInput(update, size, input, inputs); !reason.isEmpty()) {
        return reason;
    }
    if (kindNote != nullptr) {
        *kindNote = input.kindNote;
    }
    if (QString reason = PlaceInput(update, input, size, memory, image); !reason.isEmpty()) {
        return reason;
    }
    if (!image.AnyCellSet(0, static_cast<std::uint32_t>(size))) {
        return CliText::tr("%1 has no %2 data").arg(InputName(update.file), MemoryName(update.memory));
    }
    return {};
}

QString LoadValues(const Update& update, int count, std::vector<std::uint8_t>& values, InputStore& inputs,
                   QString* kindNote)
{
    if (update.format == Format::Immediate) {
        values = update.values;
        return {};
    }
    KnownInput input;
    if (QString reason = ReadKnownInput(update, count, input, inputs); !reason.isEmpty()) {
        return reason;
    }
    if (kindNote != nullptr) {
        *kindNote = input.kindNote;
    }
    const QString name = InputName(update.file);
    HexArray image;
    // An ELF file carries its fuse and lock bytes in sections of their own.
    if (input.kind == ImageFileKind::Elf && update.memory != Memory::Signature) {
        const ReadOutcome read = ReadImageBytes(ImageFileKind::Elf, input.bytes, 0, MemoryKind::Flash, image);
        if (read.Damaged()) {
            return QStringLiteral("%1: %2").arg(name, FileProblemText(read));
        }
        const std::optional<std::uint8_t> byte =
            update.memory == Memory::Lock ? read.lock : read.fuses[static_cast<std::size_t>(FuseByteOf(update.memory))];
        if (!byte) {
            return CliText::tr("%1 has no %2 byte").arg(name, MemoryName(update.memory));
        }
        values.assign(1, *byte);
        return {};
    }
    if (QString reason = PlaceInput(update, input, count, MemoryKind::Flash, image); !reason.isEmpty()) {
        return reason;
    }
    values.clear();
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(count); ++address) {
        if (image.CellText(address).isEmpty()) {
            return CliText::tr("%1 has no byte at %2; the %3 needs %4")
                .arg(name)
                .arg(address)
                .arg(MemoryName(update.memory))
                .arg(count);
        }
        values.push_back(image.ByteAt(address));
    }
    return {};
}

QString FileName(const Update& update)
{
    return update.op == MemoryOp::Read ? OutputName(update.file) : InputName(update.file);
}

bool ReadsStandardInput(const Update& update)
{
    return update.op != MemoryOp::Read && update.format != Format::Immediate && update.file == u"-";
}

QString SaveImage(const Update& update, int size, const HexArray& image)
{
    const Format format = OutputFormat(update);
    if (format == Format::IntelHex) {
        // The window's line for a cell with no byte would give its address as 1a3h.
        if (const auto invalid = image.FirstInvalidCell(0, static_cast<std::uint32_t>(std::max(size, 0)))) {
            return CliText::tr("the image holds no byte at 0x%1").arg(*invalid, 4, 16, QLatin1Char('0'));
        }
        const HexImage hex = HexImageText(size, image, HexStyle::Objcopy);
        return hex.ok() ? WriteBytes(update.file, hex.text) : CoreLine(hex.errorLine);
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
    const Format format = OutputFormat(update);
    if (format == Format::RawBinary) {
        return WriteBytes(update.file,
                          QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<qsizetype>(values.size())));
    }
    return WriteBytes(update.file, ValuesText(format, values));
}

}  // namespace liron::cli
