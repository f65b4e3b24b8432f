/*
 * Turns one line of terminal input into a checked command, and builds the text of dumps and of the
 * help. ParseTerminalCommand splits the line with Words, finds its entry in kCommands and hands
 * the words to the parser for that verb, which fills the command or returns a reason; an empty
 * reason means that the words held. Addresses, lengths and data are checked here against the
 * memory sizes of the given chip model. An include goes round again: CheckIncluded passes each
 * line of the named file to ParseTerminalCommand, with a depth that ends the recursion. No state
 * is kept between calls.
 */
#include "cli/TerminalCommands.h"

#include "cli/CommandLine.h"
#include "cli/Listings.h"
#include "cli/Plan.h"
#include "cli/Texts.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace liron::cli {

namespace {

// Each alias is an entry of its own with the verb it stands for. Commands without support stay in
// the table so that they are recognised and refused by name, and they count when a prefix is
// looked up: par fits both part and parms and is therefore ambiguous.
struct CommandEntry {
    const char* name;
    TerminalVerb verb;
    const char* description;  // empty for the commands liron-cli does not have
};

// avrdude's commands, its aliases among them; a command is also known by a prefix that no
// other command shares, as avrdude takes it.
constexpr std::array<CommandEntry, 26> kCommands = {{
    {"dump", TerminalVerb::Dump, QT_TRANSLATE_NOOP("LironCli", "show a memory as hex and ASCII: dump MEMORY [ADDRESS [LENGTH]]")},
    {"read", TerminalVerb::Dump, QT_TRANSLATE_NOOP("LironCli", "the same as dump")},
    {"write", TerminalVerb::Write, QT_TRANSLATE_NOOP("LironCli", "write bytes, numbers and strings: write MEMORY ADDRESS DATA...; flash and eeprom are cached")},
    {"save", TerminalVerb::Save, QT_TRANSLATE_NOOP("LironCli", "write a memory to a file, raw binary unless a format letter follows: save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]")},
    {"flush", TerminalVerb::Flush, QT_TRANSLATE_NOOP("LironCli", "write the cached flash and eeprom bytes to the chip")},
    {"abort", TerminalVerb::Abort, QT_TRANSLATE_NOOP("LironCli", "drop the cached flash and eeprom bytes")},
    {"erase", TerminalVerb::Erase, QT_TRANSLATE_NOOP("LironCli", "erase the chip; drops the cached bytes")},
    {"sig", TerminalVerb::Signature, QT_TRANSLATE_NOOP("LironCli", "show the chip's signature")},
    {"part", TerminalVerb::Part, QT_TRANSLATE_NOOP("LironCli", "show the part and its memories")},
    {"config", TerminalVerb::Config, QT_TRANSLATE_NOOP("LironCli", "show the fuse and lock fields by name, or set one: config [-f|-a] [-v] [FIELD[=VALUE]]")},
    {"help", TerminalVerb::Help, QT_TRANSLATE_NOOP("LironCli", "show this list; COMMAND -? shows the line of one")},
    {"?", TerminalVerb::Help, QT_TRANSLATE_NOOP("LironCli", "the same as help")},
    {"quit", TerminalVerb::Quit, QT_TRANSLATE_NOOP("LironCli", "write the cached bytes and leave the terminal")},
    {"q", TerminalVerb::Quit, QT_TRANSLATE_NOOP("LironCli", "the same as quit")},
    {"include", TerminalVerb::Include, QT_TRANSLATE_NOOP("LironCli", "run the commands of a file as if they were typed: include FILE")},
    {"verbose", TerminalVerb::Verbose, QT_TRANSLATE_NOOP("LironCli", "show or set the level of -v: verbose [LEVEL]")},
    {"quell", TerminalVerb::Quell, QT_TRANSLATE_NOOP("LironCli", "show or set the level of -q: quell [LEVEL]")},
    {"sck", TerminalVerb::Sck, QT_TRANSLATE_NOOP("LironCli", "set the ISP clock as -B does: sck PERIOD_US|FREQUENCY")},
    {"fosc", TerminalVerb::Fosc, QT_TRANSLATE_NOOP("LironCli", "set the clock the programmer gives the chip, as --target-clock does: fosc FREQUENCY")},
    {"pgerase", TerminalVerb::Unsupported, ""},
    {"send", TerminalVerb::Unsupported, ""},
    {"parms", TerminalVerb::Unsupported, ""},
    {"vtarg", TerminalVerb::Unsupported, ""},
    {"varef", TerminalVerb::Unsupported, ""},
    {"spi", TerminalVerb::Unsupported, ""},
    {"pgm", TerminalVerb::Unsupported, ""},
}};

// The words of a line: spaces and commas part them, quotes keep a string whole.
QStringList Words(const QString& line)
{
    // The quotes stay in the word, because DataItemBytes tells a string or a character from a
    // number by them. Separators in a row make no empty word, so each word has at least one
    // character: write eeprom 0, 'a' gives write, eeprom, 0 and 'a'.
    QStringList words;
    QString word;
    QChar quote;
    bool inWord = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        const QChar c = line[at];
        if (!quote.isNull()) {
            word += c;
            // A backslash inside quotes takes the next character with it, so an escaped quote does
            // not end the string. Both characters are kept, for EscapedCharacter to resolve later.
            if (c == QLatin1Char('\\') && at + 1 < line.size()) {
                word += line[++at];
            } else if (c == quote) {
                quote = QChar();
            }
            continue;
        }
        if (c.isSpace() || c == QLatin1Char(',')) {
            if (inWord) {
                words << word;
                word.clear();
                inWord = false;
            }
            continue;
        }
        // This counts only at the start of a word; in file#1 the character is part of the word.
        if (c == QLatin1Char('#') && !inWord) {
            break;  // a comment to the end of the line
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        }
        word += c;
        inWord = true;
    }
    // A quote still open here ends with the line. A word such as "abc then lacks its closing
    // quote, and as a data item it is refused.
    if (inWord) {
        words << word;
    }
    return words;
}

// Looks for a whole name first and then for a prefix, ignoring case. The result is null with
// `ambiguous` set when several entries share the prefix, and null alone when nothing fits.
const CommandEntry* FindCommand(const QString& word, bool& ambiguous)
{
    ambiguous = false;
    const CommandEntry* found = nullptr;
    // Whole names have to be tried before prefixes are counted: q is a command, but it also begins
    // quit and quell, and the second loop alone would call it ambiguous.
    for (const CommandEntry& entry : kCommands) {
        if (word.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    for (const CommandEntry& entry : kCommands) {
        if (QLatin1String(entry.name).startsWith(word, Qt::CaseInsensitive)) {
            // From the second match on `found` is set, so the flag stays true however many more
            // follow.
            ambiguous = found != nullptr;
            found = &entry;
        }
    }
    return ambiguous ? nullptr : found;
}

// A memory by its name or a prefix of it that no other memory of the part shares.
std::optional<Memory> FindMemory(const QString& word, ChipModel model, bool& ambiguous)
{
    ambiguous = false;
    std::optional<Memory> found;
    for (const MemoryEntry& entry : MemoryTable()) {
        // Memories the part lacks are passed over before the names are compared, so they cannot
        // make a prefix ambiguous.
        if (!MemoryOnModel(entry.memory, model)) {
            continue;
        }
        // One walk serves both tests, so a whole name is taken wherever it stands in the table,
        // even after the word has fitted the beginning of other names.
        if (word.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return entry.memory;
        }
        if (QLatin1String(entry.name).startsWith(word, Qt::CaseInsensitive)) {
            ambiguous = found.has_value();
            found = entry.memory;
        }
    }
    return ambiguous ? std::nullopt : found;
}

// An integer as C writes one: decimal, 0x hexadecimal, 0b binary or 0 octal, with a sign.
struct Integer {
    // The sign is kept apart from the magnitude because each caller gives it its own meaning: an
    // address counts from the end of the memory, a data item becomes two's complement, and a level
    // is refused.
    bool negative = false;
    std::uint64_t magnitude = 0;
    int digits = 0;  // of a 0x or 0b number, leading zeros counted; 0 otherwise
    int base = 10;
};

// Reads the whole word or nothing. A lone sign, a bare 0x, a digit the base does not have and a
// number beyond 64 bits all give none; so 010 is 8, and 08 is refused.
std::optional<Integer> ReadInteger(QString text)
{
    Integer number;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        number.negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        number.base = 16;
        text.remove(0, 2);
        // Leading zeros count, so that 0x0001 later takes two bytes where 0x01 takes one.
        number.digits = static_cast<int>(text.size());
    } else if (text.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
        number.base = 2;
        text.remove(0, 2);
        number.digits = static_cast<int>(text.size());
    } else if (text.size() > 1 && text.startsWith(QLatin1Char('0'))) {
        number.base = 8;
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    number.magnitude = text.toULongLong(&ok, number.base);
    if (!ok) {
        return std::nullopt;
    }
    return number;
}

// The bytes a 0x or 0b number of `digits` digits takes: the smallest of 1, 2, 4 and 8 that
// holds any number of as many digits.
int SizeOfDigits(int digits, int base)
{
    // A hexadecimal digit holds 4 bits and a binary one holds 1: 0x123 is 12 bits and takes 2
    // bytes, 0b101 is 3 bits and takes 1. Anything over 32 bits takes 8.
    const int bits = digits * (base == 16 ? 4 : 1);
    for (const int size : {1, 2, 4}) {
        if (bits <= size * 8) {
            return size;
        }
    }
    return 8;
}

// The smallest of 1, 2, 4 and 8 bytes that holds the number, signed or unsigned.
int SizeOfValue(const Integer& number)
{
    // The limits differ by sign: 200 and -128 each fit in one byte, while 256 and -129 need two.
    // Eight is left out of the loop because shifting a 64-bit value by 64 is undefined.
    for (const int size : {1, 2, 4}) {
        const std::uint64_t unsignedLimit = (std::uint64_t{1} << (size * 8)) - 1;
        const std::uint64_t negativeLimit = std::uint64_t{1} << (size * 8 - 1);
        if (number.negative ? number.magnitude <= negativeLimit : number.magnitude <= unsignedLimit) {
            return size;
        }
    }
    return 8;
}

// Reads the character or escape at the given position and moves the position past it; the position
// must lie inside the text. None for a backslash with nothing after it, and for a character beyond
// 0xff.
std::optional<std::uint8_t> EscapedCharacter(const QString& text, qsizetype& at)
{
    QChar c = text[at++];
    if (c != QLatin1Char('\\')) {
        return c.unicode() < 0x100 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.unicode())) : std::nullopt;
    }
    if (at >= text.size()) {
        return std::nullopt;
    }
    c = text[at++];
    switch (c.toLatin1()) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    case 'r':
        return '\r';
    // Takes the single digit 0; digits after it are characters of their own.
    case '0':
        return '\0';
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'v':
        return '\v';
    case 'e':
        return 0x1b;
    default:
        // A character with no escape meaning stands for itself, which is also how an escaped
        // backslash or quote gives the plain character.
        return c.unicode() < 0x100 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.unicode())) : std::nullopt;
    }
}

// A quoted string or character: its bytes between the quotes, Latin-1 or UTF-8 as typed.
std::optional<std::vector<std::uint8_t>> QuotedBytes(const QString& item)
{
    const QString inner = item.mid(1, item.size() - 2);
    std::vector<std::uint8_t> bytes;
    // UTF-8 takes one byte per UTF-16 unit only for ASCII, so equal sizes mean that the text is
    // all ASCII and can be read one character at a time.
    const QByteArray utf8 = inner.toUtf8();
    if (utf8.size() != inner.size()) {
        // Letters beyond ASCII go as UTF-8, as a terminal sends them.
        bytes.assign(utf8.begin(), utf8.end());
        return bytes;
    }
    for (qsizetype at = 0; at < inner.size();) {
        const std::optional<std::uint8_t> byte = EscapedCharacter(inner, at);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

// The address within a memory of `size` bytes, none when the word is no number or falls outside.
// With 512 bytes, 511 and -1 both name the last byte, -512 names address 0, and 512 and -0 are
// refused.
std::optional<std::uint32_t> ReadAddress(const QString& word, int size)
{
    const std::optional<Integer> number = ReadInteger(word);
    // Tested in 64 bits, before the cast below, which would cut a huge number down to one that
    // looks valid. The size itself passes, because it is a valid distance from the end.
    if (!number || number->magnitude > static_cast<std::uint64_t>(size)) {
        return std::nullopt;
    }
    // A negative address counts from the end of the memory, as in avrdude.
    const auto magnitude = static_cast<std::uint32_t>(number->magnitude);
    if (number->negative) {
        return magnitude == 0 ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(size) - magnitude);
    }
    return magnitude < static_cast<std::uint32_t>(size) ? std::optional<std::uint32_t>(magnitude) : std::nullopt;
}

// For a memory of 512 bytes the range reads [-0x0200, 0x01ff]. The fifth digit comes in at the
// same size as in DumpLines, so that both write an address alike.
QString AddressError(const QString& word, Memory memory, int size)
{
    // A negative address counts from the end, down to the whole memory's size below it.
    const int digits = size > 0x10000 ? 5 : 4;
    return CliText::tr("%1 address %2 is out of range [-0x%3, 0x%4]")
        .arg(MemoryName(memory), word)
        .arg(size, digits, 16, QLatin1Char('0'))
        .arg(size - 1, digits, 16, QLatin1Char('0'));
}

// The command word is counted too: four words are dump, the memory, the address and the length.
// What is not given stays unset in the command.
QString ParseDump(const QStringList& words, ChipModel model, TerminalCommand& command)
{
    if (words.size() > 4) {
        return CliText::tr("usage: dump MEMORY [ADDRESS [LENGTH]]");
    }
    // A bare dump is valid and sets no memory, address or length.
    if (words.size() < 2) {
        return {};
    }
    bool ambiguous = false;
    command.memory = FindMemory(words[1], model, ambiguous);
    if (!command.memory) {
        return CliText::tr("%1: no such memory on the %2 (part lists them)").arg(words[1], ChipLabel(model));
    }
    const int size = MemorySize(model, *command.memory);
    if (words.size() >= 3) {
        command.address = ReadAddress(words[2], size);
        if (!command.address) {
            return AddressError(words[2], *command.memory, size);
        }
    }
    if (words.size() == 4) {
        const std::optional<Integer> length = ReadInteger(words[3]);
        if (!length || length->negative || length->magnitude == 0) {
            return CliText::tr("%1: the length must be a number of 1 or more").arg(words[3]);
        }
        // A length beyond the memory is cut to its size, so 1000 becomes 512 on a memory of 512
        // bytes. It is not held against the address, since DumpLines wraps addresses at the end of
        // the memory. The limit is applied in 64 bits, before the cast.
        command.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(length->magnitude, static_cast<std::uint64_t>(size)));
    }
    return {};
}

// The length of a fill or a saved segment from `address`, as avrdude takes it: a negative
// one ends the bytes that many below the end of the memory (-1 at its last byte).
QString ReadSpan(const QString& word, Memory memory, int size, std::uint32_t address, std::uint32_t& length)
{
    // A word that is no number, or one greater than the memory, leaves `wanted` at 0, which the
    // range test below refuses with the same message. `length` is set only on success.
    const std::optional<Integer> number = ReadInteger(word);
    const long long room = static_cast<long long>(size) - address;
    long long wanted = 0;
    if (number && number->magnitude <= static_cast<std::uint64_t>(size)) {
        const auto magnitude = static_cast<long long>(number->magnitude);
        // With 512 bytes and address 500 there is room for 12: -1 gives 12, -12 gives 1, and -13
        // gives 0 and is refused.
        wanted = number->negative ? room - magnitude + 1 : magnitude;
    }
    if (wanted < 1 || wanted > room) {
        return CliText::tr("%1: the length must be from 1 to %2, the bytes from 0x%3 to the end of %4")
            .arg(word)
            .arg(room)
            .arg(address, 4, 16, QLatin1Char('0'))
            .arg(MemoryName(memory));
    }
    length = static_cast<std::uint32_t>(wanted);
    return {};
}

QString ParseWrite(const QStringList& words, ChipModel model, TerminalCommand& command)
{
    // avrdude 7.2's fill: a last word "..." makes the third the length, filled with the data
    // and then the last item again and again.
    const bool fill = !words.isEmpty() && words.back() == u"...";
    // Six words are the least for a fill, which makes sure that at least one data item stands
    // between the length and the dots.
    if (words.size() < (fill ? 6 : 4)) {
        return fill ? CliText::tr("usage: write MEMORY ADDRESS LENGTH DATA... ...")
                    : CliText::tr("usage: write MEMORY ADDRESS DATA...");
    }
    bool ambiguous = false;
    command.memory = FindMemory(words[1], model, ambiguous);
    if (!command.memory) {
        return CliText::tr("%1: no such memory on the %2 (part lists them)").arg(words[1], ChipLabel(model));
    }
    if (*command.memory == Memory::Signature) {
        return CliText::tr("the signature is read only");
    }
    if (*command.memory == Memory::Calibration) {
        return CliText::tr("the calibration bytes are read only");
    }
    const int size = MemorySize(model, *command.memory);
    command.address = ReadAddress(words[2], size);
    if (!command.address) {
        return AddressError(words[2], *command.memory, size);
    }
    std::optional<std::uint32_t> fillLength;
    if (fill) {
        std::uint32_t length = 0;
        if (QString why = ReadSpan(words[3], *command.memory, size, *command.address, length); !why.isEmpty()) {
            return why;
        }
        fillLength = length;
    }
    std::vector<std::uint8_t> last;
    // In a fill the data begins one word later, after the length, and the closing dots are left
    // out. When the loop ends, `last` holds the bytes of the final item, which the fill repeats.
    for (qsizetype index = fill ? 4 : 3; index < words.size() - (fill ? 1 : 0); ++index) {
        QString error;
        last = DataItemBytes(words[index], error);
        if (!error.isEmpty()) {
            return error;
        }
        command.data.insert(command.data.end(), last.begin(), last.end());
    }
    if (fillLength) {
        // Each item gives at least one byte, so this ends. The items 1 and 0x1234 with a length of
        // 6 grow to 01 34 12 34 12 34 12, and the resize cuts the seventh byte. It also cuts data
        // that was longer than the length from the start.
        while (command.data.size() < *fillLength) {
            command.data.insert(command.data.end(), last.begin(), last.end());
        }
        command.data.resize(*fillLength);
    }
    // Only a plain write can fail here: ReadSpan has already kept a fill within the room after its
    // address.
    if (*command.address + command.data.size() > static_cast<std::size_t>(size)) {
        return CliText::tr("%n byte(s) from 0x%1 run past the end of %2 (%3 bytes)", nullptr,
                           static_cast<int>(command.data.size()))
            .arg(*command.address, 4, 16, QLatin1Char('0'))
            .arg(MemoryName(*command.memory))
            .arg(size);
    }
    return {};
}

QString ParseSave(const QStringList& words, ChipModel model, TerminalCommand& command)
{
    if (words.size() != 3 && words.size() != 5) {
        return CliText::tr("usage: save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]");
    }
    bool ambiguous = false;
    command.memory = FindMemory(words[1], model, ambiguous);
    if (!command.memory) {
        return CliText::tr("%1: no such memory on the %2 (part lists them)").arg(words[1], ChipLabel(model));
    }
    const int size = MemorySize(model, *command.memory);
    // Without a segment the whole memory is saved, from address 0 for its full size; the five-word
    // form replaces both values.
    command.address = 0;
    command.length = static_cast<std::uint32_t>(size);
    if (words.size() == 5) {
        command.address = ReadAddress(words[2], size);
        if (!command.address) {
            return AddressError(words[2], *command.memory, size);
        }
        std::uint32_t length = 0;
        if (QString why = ReadSpan(words[3], *command.memory, size, *command.address, length); !why.isEmpty()) {
            return why;
        }
        command.length = length;
    }
    // ReadOutputFile fills an Update, so one is made here only to carry the file name and the
    // format over to the command.
    Update update;
    update.memory = *command.memory;
    const QString& target = words.back();
    if (QString why = ReadOutputFile(target, update); !why.isEmpty()) {
        return QStringLiteral("%1: %2").arg(target, why);
    }
    // Raw binary unless a letter says otherwise, as avrdude saves.
    const bool named = target.size() >= 2 && target[target.size() - 2] == QLatin1Char(':');
    command.file = update.file;
    // The format found by ReadOutputFile counts only when the word ends in a colon and one
    // character, as in out.hex:i. Without them its choice is passed over.
    command.format = named ? update.format : Format::RawBinary;
    return {};
}

// verbose and quell: the level to set, none to show it.
QString ParseLevel(const QStringList& words, TerminalCommand& command)
{
    if (words.size() > 2) {
        return CliText::tr("usage: %1 [LEVEL]").arg(words[0].toLower());
    }
    if (words.size() == 2) {
        const std::optional<Integer> level = ReadInteger(words[1]);
        if (!level || level->negative || level->magnitude > 100) {
            return CliText::tr("%1: the level must be a number from 0 to 100").arg(words[1]);
        }
        // The limit of 100 above keeps the 64-bit magnitude well inside an int. With no word given
        // the level stays unset, which asks to show it.
        command.level = static_cast<int>(level->magnitude);
    }
    return {};
}

QString ParseSck(const QStringList& words, ChipModel model, TerminalCommand& command)
{
    if (words.size() != 2) {
        return CliText::tr("usage: sck PERIOD_US|FREQUENCY");
    }
    // Tested before the word is read, so these models get this reason whatever clock is given.
    if (Is1882(model)) {
        return CliText::tr("the %1 runs at a fixed ISP clock").arg(ChipLabel(model));
    }
    command.clockHz = IspClockAsked(words[1]);
    if (!command.clockHz) {
        return CliText::tr("%1: unknown ISP clock (%2)").arg(words[1], IspClockNames().join(QStringLiteral(", ")));
    }
    command.file = words[1];  // as given, for the line that names the clock chosen
    return {};
}

// fosc takes the frequencies of --target-clock, and avrdude's own forms of them: 4M, 500k.
QString ParseFosc(const QStringList& words, ChipModel model, TerminalCommand& command)
{
    if (words.size() != 2) {
        return CliText::tr("usage: fosc FREQUENCY");
    }
    if (Is1882(model)) {
        return CliText::tr("the %1 runs at a fixed target clock").arg(ChipLabel(model));
    }
    // Used for the lookup only: 4M becomes 4MHz and 500k becomes 500kHz, while a word that already
    // ends in Hz is left as it is. The message and the command keep the word as typed.
    QString given = words[1];
    if (given.endsWith(QLatin1Char('k'), Qt::CaseInsensitive) || given.endsWith(QLatin1Char('m'), Qt::CaseInsensitive)) {
        given += QStringLiteral("Hz");
    }
    command.clockHz = TargetClockAsked(given);
    if (!command.clockHz) {
        return CliText::tr("%1: unknown target clock (%2)").arg(words[1], TargetClockNames().join(QStringLiteral(", ")));
    }
    command.file = words[1];
    return {};
}

// A file that includes itself would never end.
constexpr int kIncludeDepth = 16;

// include is read with the other commands, so that a typo in the file refuses a -T before the
// chip is touched; a file that cannot be read now is said when the command runs.
QString CheckIncluded(const QString& file, ChipModel model, int depth)
{
    // ParseTerminalCommand passes its depth here and is called below with one more, so the two
    // recurse through nested files. From a depth of 0, sixteen levels are read; a file that
    // includes itself is refused at the next one.
    if (depth >= kIncludeDepth) {
        return CliText::tr("%1: included more than %2 deep").arg(file).arg(kIncludeDepth);
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        return {};
    }
    int number = 0;
    while (!input.atEnd()) {
        // Blank lines and comments are counted too, so that the number in a message is the line's
        // place in the file.
        ++number;
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        const ParsedTerminalCommand parsed = ParseTerminalCommand(line, model, depth + 1);
        if (parsed.error.isEmpty()) {
            continue;
        }
        // An include within names the file and line of its own fault.
        const bool inner = parsed.command.verb == TerminalVerb::Include && !parsed.command.file.isEmpty();
        // A reason from a nested file goes up unchanged through each level, so the message names
        // the place of the fault and not the files that led there. An include with the wrong
        // number of words has no file set, so it gets the name and line of this file.
        return inner ? parsed.error : CliText::tr("%1, line %2: %3").arg(file).arg(number).arg(parsed.error);
    }
    return {};
}

// A number that is an IEEE 754 value to write, little-endian as the integers: the bits of a
// float (4 bytes), or of a double with a D suffix (8 bytes).
template <typename Real>
std::optional<std::vector<std::uint8_t>> RealBytes(std::string_view text)
{
    // std::from_chars takes neither a plus sign nor a 0x prefix, so both are removed here by hand.
    // The sign is put back on the finished value, which lets -0.0 keep its sign bit.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    auto format = std::chars_format::general;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        format = std::chars_format::hex;
    }
    // Digits alone are an integer that was refused (078), not a value to take as a float.
    const char exponent = format == std::chars_format::hex ? 'p' : 'e';
    const bool named = text.find_first_of("iInN") != std::string_view::npos;  // inf, nan
    // A point, an exponent or a name makes the text a real number. In hexadecimal the exponent
    // letter is p, because e is a digit there: 0x1p3 is 8.0. A second sign, as in +-1.5, is
    // refused here, since std::from_chars would accept the minus.
    if (text.empty() || text.front() == '-' || text.front() == '+'
        || (!named && text.find('.') == std::string_view::npos && text.find(exponent) == std::string_view::npos
            && text.find(static_cast<char>(exponent - 'a' + 'A')) == std::string_view::npos)) {
        return std::nullopt;
    }
    Real value{};
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // The value must fit and no text may be left over: 1e50 is too great for a float and is
    // refused, while 1e50D is read as a double.
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    using Bits = std::conditional_t<sizeof(Real) == 4, std::uint32_t, std::uint64_t>;
    const Bits bits = std::bit_cast<Bits>(negative ? -value : value);
    std::vector<std::uint8_t> bytes(sizeof(Bits));
    // Shifting takes the low byte first whatever the byte order of the machine: 1.5 as a float is
    // 0x3fc00000 and gives 00 00 c0 3f.
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = static_cast<std::uint8_t>(bits >> (8 * index));
    }
    return bytes;
}

// avrdude's order: the whole item as a float first (so that 0x1.8D is a hex float), then with
// a D or an F suffix.
std::optional<std::vector<std::uint8_t>> FloatingBytes(const QString& item)
{
    const std::string text = item.toStdString();
    if (std::optional<std::vector<std::uint8_t>> bytes = RealBytes<float>(text)) {
        return bytes;
    }
    if (text.size() < 2) {
        return std::nullopt;
    }
    // 1.5D fails as a float because the D is left over, and comes here to be read without it as 8
    // bytes; 1.5F gives 4 in the same way. The view points into `text`, which must outlive it.
    const std::string_view mantissa(text.data(), text.size() - 1);
    switch (text.back()) {
    case 'd':
    case 'D':
        return RealBytes<double>(mantissa);
    case 'f':
    case 'F':
        return RealBytes<float>(mantissa);
    default:
        return std::nullopt;
    }
}

}  // namespace

// Tries the item as a string, a character, an integer and a real number, in that order. On failure
// the result is empty and `error` is set; on success `error` is not touched, so the caller has to
// pass it in empty, as ParseWrite does for each item.
std::vector<std::uint8_t> DataItemBytes(const QString& item, QString& error)
{
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"'))) {
        std::optional<std::vector<std::uint8_t>> bytes = QuotedBytes(item);
        if (!bytes) {
            error = CliText::tr("%1: not a string liron-cli can write").arg(item);
            return {};
        }
        bytes->push_back(0);  // the closing NUL, as C stores a string
        return *bytes;
    }
    if (item.size() >= 3 && item.startsWith(QLatin1Char('\'')) && item.endsWith(QLatin1Char('\''))) {
        const std::optional<std::vector<std::uint8_t>> bytes = QuotedBytes(item);
        // The test is on bytes, not letters: '\n' is one byte and passes, while a letter beyond
        // ASCII is two or more in UTF-8 and is refused.
        if (!bytes || bytes->size() != 1) {
            error = CliText::tr("%1: not a character").arg(item);
            return {};
        }
        return *bytes;
    }
    // The size suffix: LL, L, HH, H or S, with an optional U before or after it; none of
    // their letters is a hex digit.
    QString text = item;
    int suffixSize = 0;
    struct Suffix {
        const char* letters;
        int size;
    };
    // The first match wins, so a suffix must stand before any shorter one that it ends with: if L
    // came before UL, 10UL would be cut to 10U, which is no integer. U alone has the size 0 and
    // leaves the choice to the digits or the value.
    static constexpr std::array<Suffix, 16> kSuffixes = {{{"ULL", 8}, {"LLU", 8}, {"LL", 8}, {"UHH", 1},
                                                          {"HHU", 1}, {"HH", 1}, {"UL", 4}, {"LU", 4},
                                                          {"L", 4}, {"UH", 2}, {"HU", 2}, {"US", 2},
                                                          {"SU", 2}, {"H", 2}, {"S", 2}, {"U", 0}}};
    for (const Suffix& suffix : kSuffixes) {
        if (text.endsWith(QLatin1String(suffix.letters), Qt::CaseInsensitive)) {
            suffixSize = suffix.size;
            text.chop(static_cast<qsizetype>(qstrlen(suffix.letters)));
            break;
        }
    }
    const std::optional<Integer> number = ReadInteger(text);
    if (!number) {
        // The whole item is passed, not the text that lost its suffix, so the size suffixes hold
        // for integers only: 1.5L is refused.
        if (std::optional<std::vector<std::uint8_t>> bytes = FloatingBytes(item)) {
            return *bytes;
        }
        error = CliText::tr("%1: not a number, a character or a string").arg(item);
        return {};
    }
    int size = suffixSize;
    // An unsigned 0x or 0b number is sized by its digits and others by their value: 0x0001 gives
    // 01 00, 1 gives 01, and -0x0001 gives ff.
    if (size == 0) {
        size = number->digits > 0 && !number->negative ? SizeOfDigits(number->digits, number->base) : SizeOfValue(*number);
    }
    // Unsigned subtraction wraps by definition and gives the two's complement: -2 in two bytes is
    // written as fe ff.
    const std::uint64_t value = number->negative ? std::uint64_t{0} - number->magnitude : number->magnitude;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (int index = 0; index < size; ++index) {
        bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value >> (8 * index));  // little-endian
    }
    return bytes;
}

// Parses a line without running it. `depth` says how many includes the line is within and is only
// handed on to CheckIncluded.
ParsedTerminalCommand ParseTerminalCommand(const QString& line, ChipModel model, int depth)
{
    ParsedTerminalCommand parsed;
    TerminalCommand& command = parsed.command;
    command.line = line.trimmed();
    const QStringList words = Words(line);
    // A blank line, or one that is only a comment, is no error; nothing but the trimmed line has
    // been set in the command.
    if (words.isEmpty()) {
        return parsed;
    }
    bool ambiguous = false;
    const CommandEntry* entry = FindCommand(words[0], ambiguous);
    if (entry == nullptr) {
        parsed.error = ambiguous ? CliText::tr("%1: ambiguous command (help lists the commands)").arg(words[0])
                                 : CliText::tr("%1: unknown command (help lists the commands)").arg(words[0]);
        return parsed;
    }
    // Set before the arguments are parsed, so that a refused command still tells its verb;
    // CheckIncluded needs it to know the fault of a nested include.
    command.verb = entry->verb;
    // avrdude's CMD -? (or -h): that command's line of the help.
    if (words.size() == 2 && (words[1] == u"-?" || words[1] == u"-h") && entry->verb != TerminalVerb::Unsupported) {
        command.verb = TerminalVerb::Help;
        // The name from the table, not the word typed, because TerminalHelpText compares whole
        // names: du -? has to ask for dump.
        command.file = QLatin1String(entry->name);
        return parsed;
    }
    switch (entry->verb) {
    case TerminalVerb::Dump:
        parsed.error = ParseDump(words, model, command);
        break;
    case TerminalVerb::Write:
        parsed.error = ParseWrite(words, model, command);
        break;
    case TerminalVerb::Config: {
        ConfigRequest request;
        parsed.error = ParseConfig(words.mid(1), model, request);
        // Only a setting gets a memory, the one that holds the first field of the request. This
        // has to come before the request is moved into the command.
        if (request.value) {
            command.memory = ConfigMemory(model, ConfigFieldsOf(model)[request.fields.front()]);
        }
        command.config = std::move(request);
        break;
    }
    case TerminalVerb::Save:
        parsed.error = ParseSave(words, model, command);
        break;
    case TerminalVerb::Include:
        if (words.size() != 2) {
            parsed.error = CliText::tr("usage: include FILE");
        } else {
            command.file = words[1];
            parsed.error = CheckIncluded(command.file, model, depth);
        }
        break;
    case TerminalVerb::Verbose:
    case TerminalVerb::Quell:
        parsed.error = ParseLevel(words, command);
        break;
    case TerminalVerb::Sck:
        parsed.error = ParseSck(words, model, command);
        break;
    case TerminalVerb::Fosc:
        parsed.error = ParseFosc(words, model, command);
        break;
    case TerminalVerb::Unsupported:
        parsed.error = CliText::tr("%1: liron-cli's terminal does not have this command yet (help lists the commands "
                                   "it has)")
                           .arg(QLatin1String(entry->name));
        break;
    // The verbs without a case of their own, such as flush, erase and quit, take no words. Help is
    // among them, so help dump is refused and dump -? is the way to ask.
    default:
        if (words.size() > 1) {
            parsed.error = CliText::tr("%1 takes no arguments").arg(QLatin1String(entry->name));
        }
        break;
    }
    return parsed;
}

// Formats rows of up to 16 bytes; no bytes give an empty text. `memorySize` sets the width of the
// addresses and must not be 0 when there are bytes, as the addresses are taken modulo it.
QString DumpLines(std::uint32_t address, std::span<const std::uint8_t> bytes, int memorySize)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const int addressDigits = memorySize > 0x10000 ? 5 : 4;
    QString text;
    for (std::size_t first = 0; first < bytes.size(); first += 16) {
        const std::size_t count = std::min<std::size_t>(16, bytes.size() - first);
        QString hex;
        QString characters;
        for (std::size_t index = 0; index < count; ++index) {
            const std::uint8_t byte = bytes[first + index];
            // A full row has 16 pairs of digits, 15 single spaces and this one more, 48 characters
            // in all. Padding to that width below keeps the last column in place when the final
            // row is short.
            if (index == 8) {
                hex += QLatin1Char(' ');
            }
            hex += QLatin1Char(kDigits[byte >> 4]);
            hex += QLatin1Char(kDigits[byte & 0x0f]);
            if (index < 15) {
                hex += QLatin1Char(' ');
            }
            // The space and the codes 0x09 to 0x0d show as a space, so that a tab or a newline in
            // the data cannot break the row. Other bytes without a printable ASCII character
            // become a point.
            characters += byte > 0x20 && byte < 0x7f ? QLatin1Char(static_cast<char>(byte))
                          : byte == 0x20 || (byte >= 0x09 && byte <= 0x0d) ? QLatin1Char(' ')
                                                                             : QLatin1Char('.');
        }
        // The address of a row wraps at the end of the memory: with 512 bytes and a start at
        // 0x1f8, the second row is marked 0008. The characters are put in last, because data that
        // holds a percent sign and a digit would be taken for a place marker by a later arg.
        text += QStringLiteral("%1  %2  |%3|\n")
                    .arg((address + first) % static_cast<std::uint32_t>(memorySize), addressDigits, 16, QLatin1Char('0'))
                    .arg(hex, -48)
                    .arg(characters, -16);
    }
    return text;
}

// With no name given, lists each supported command and the notes on numbers; with a name, only the
// line of that command. The name must be whole and in the table's own case, and one that does not
// fit gives no line.
QString TerminalHelpText(const QString& command)
{
    QString text = command.isEmpty() ? CliText::tr("Commands:\n") : QString();
    // Two spaces after the longest name: the gap a long description's next lines hang under.
    int width = 0;
    for (const CommandEntry& entry : kCommands) {
        // All entries are measured, even when one line is asked for, so the descriptions begin at
        // the same column each time: the longest names have 7 letters, which gives 9.
        width = std::max(width, static_cast<int>(qstrlen(entry.name)) + 2);
    }
    for (const CommandEntry& entry : kCommands) {
        if (entry.verb != TerminalVerb::Unsupported && (command.isEmpty() || command == QLatin1String(entry.name))) {
            // The table only marks the descriptions for translation; the translated text is looked
            // up here, each time the help is built. The negative width pads the name on its right.
            text += QStringLiteral("  %1%2\n").arg(QLatin1String(entry.name), -width).arg(CliText::tr(entry.description));
        }
    }
    if (!command.isEmpty()) {
        return FitToWidth(text, 80);
    }
    text += CliText::tr("Numbers are decimal, 0x hexadecimal, 0b binary or 0 octal; a write stores them "
                        "little-endian in the bytes their digits or a suffix (HH, H, L, LL) ask; \"text\" is "
                        "written with its closing NUL; write MEMORY ADDRESS LENGTH DATA... ... fills LENGTH "
                        "bytes, the last item repeated.\n");
    // As the options' help: a terminal 80 columns wide shows each line whole.
    return FitToWidth(text, 80);
}

}  // namespace liron::cli
