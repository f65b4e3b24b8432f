#include "image/FileKinds.h"

#include <QStringList>

#include <algorithm>
#include <cctype>

namespace liron {

namespace {

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Every name ending a kind is known by. The window's open and re-read tell HEX, EEP and BIN by
// their last three letters and take the others marked `window` in lower or upper case; the
// command line takes them all, in any case.
struct Ending {
    const char* text;
    ImageFileKind kind;
    bool window;
};
constexpr Ending kEndings[] = {
    {".hex", ImageFileKind::IntelHex, false}, {".eep", ImageFileKind::IntelHex, false},
    {".ihx", ImageFileKind::IntelHex, false}, {".srec", ImageFileKind::SRecord, true},
    {".s19", ImageFileKind::SRecord, true},   {".s28", ImageFileKind::SRecord, true},
    {".s37", ImageFileKind::SRecord, true},   {".mot", ImageFileKind::SRecord, true},
    {".s", ImageFileKind::SRecord, false},    {".elf", ImageFileKind::Elf, true},
    {".bin", ImageFileKind::RawBinary, false}, {".raw", ImageFileKind::RawBinary, false},
};

// The window's S-record and ELF kinds, by the extension in lower or upper case.
ImageFileKind KindByExtension(const QString& fileName)
{
    for (const Ending& ending : kEndings) {
        const QString extension = QLatin1String(ending.text);
        if (ending.window && (fileName.endsWith(extension) || fileName.endsWith(extension.toUpper()))) {
            return ending.kind;
        }
    }
    return ImageFileKind::Unrecognised;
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

std::optional<ImageFileKind> FileKindByName(const QString& fileName)
{
    for (const Ending& ending : kEndings) {
        if (fileName.endsWith(QLatin1String(ending.text), Qt::CaseInsensitive)) {
            return ending.kind;
        }
    }
    return std::nullopt;
}

std::optional<GuessedKind> GuessFileKind(const QString& fileName, QByteArrayView bytes)
{
    if (bytes.startsWith("\x7f" "ELF")) {
        return GuessedKind{ImageFileKind::Elf, KindEvidence::ElfMagic};
    }
    // A name says what a file should hold; its records say what it does hold.
    QByteArrayView text = bytes;
    if (text.startsWith(kByteOrderMark)) {
        text = text.sliced(kByteOrderMark.size());
    }
    const auto first = std::find_if_not(text.begin(), text.end(),
                                        [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (first != text.end() && *first == ':') {
        return GuessedKind{ImageFileKind::IntelHex, KindEvidence::FirstRecord};
    }
    if (first != text.end() && *first == 'S' && first + 1 != text.end()
        && std::isdigit(static_cast<unsigned char>(first[1])) != 0) {
        return GuessedKind{ImageFileKind::SRecord, KindEvidence::FirstRecord};
    }
    if (const std::optional<ImageFileKind> named = FileKindByName(fileName)) {
        return GuessedKind{*named, KindEvidence::Name};
    }
    return std::nullopt;
}

void TrimTextPadding(QByteArray& text)
{
    if (text.startsWith(kByteOrderMark)) {
        text.remove(0, kByteOrderMark.size());
    }
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == '\x1A' || text[end - 1] == '\0')) {
        --end;
    }
    text.truncate(end);
}

}  // namespace liron
