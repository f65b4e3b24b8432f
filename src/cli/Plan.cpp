/*
 * Turns a parsed CommandLine into a Plan, or into the text of the first thing wrong with it.
 * MakePlan runs five steps over one shared Plan; each returns an empty string when it has nothing
 * to object to. The part comes first because clocks, memories and sizes depend on the chip, and
 * the serial number comes last because it looks for a write among the steps already planned. The
 * memory and format tables drive both the parsing and the lists shown in error messages. Smaller
 * readers here turn clock, byte and port texts into values.
 */
#include "cli/Plan.h"

#include "cli/Texts.h"
#include "link/ProgrammerClocks.h"
#include "programmers/ProgrammerList.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace liron::cli {

namespace {

using enum MemoryShape;
using enum MemoryAvailability;
// The size column is 0 where the size depends on the chip; MemorySize then asks the chip's data.
// The fuse column counts only in rows marked HavingTheFuseByte, and the Low in other rows is a
// filler. Row order is the order of names in the "is not a memory" message. MemoryEntryOf expects
// a row for the memory it is given.
constexpr std::array<MemoryEntry, 10> kMemories = {{
    {"flash", Memory::Flash, QT_TRANSLATE_NOOP("LironCli", "the program memory"), Image, 0, FuseByte::Low, All},
    {"eeprom", Memory::Eeprom, QT_TRANSLATE_NOOP("LironCli", "the data EEPROM"), Image, 0, FuseByte::Low, All},
    {"lfuse", Memory::LowFuse, QT_TRANSLATE_NOOP("LironCli", "the low fuse byte"), Value, 1, FuseByte::Low,
     HavingTheFuseByte},
    {"hfuse", Memory::HighFuse, QT_TRANSLATE_NOOP("LironCli", "the high fuse byte"), Value, 1, FuseByte::High,
     HavingTheFuseByte},
    {"efuse", Memory::ExtendedFuse, QT_TRANSLATE_NOOP("LironCli", "the extended fuse byte"), Value, 1,
     FuseByte::Extended, HavingTheFuseByte},
    {"fuse", Memory::ConfigByte, QT_TRANSLATE_NOOP("LironCli", "the configuration byte"), Value, 1, FuseByte::Low,
     SingleConfigurationByte},
    {"lock", Memory::Lock, QT_TRANSLATE_NOOP("LironCli", "the lock byte"), Value, 1, FuseByte::Low, All},
    {"signature", Memory::Signature, QT_TRANSLATE_NOOP("LironCli", "the signature bytes, read only"), Signature, 3,
     FuseByte::Low, All},
    {"calibration", Memory::Calibration,
     ProgrammerListText::kCalibrationMemory, Calibration, 4,
     FuseByte::Low, HavingCalibration},
    {"userarray", Memory::UserArray, QT_TRANSLATE_NOOP("LironCli", "the user array"), Image, kUserArraySize,
     FuseByte::Low, Series1882},
}};

constexpr std::array<FormatEntry, 8> kFormats = {{
    {'a', Format::Auto, QT_TRANSLATE_NOOP("LironCli", "auto (the default): by the content and the name")},
    {'i', Format::IntelHex, QT_TRANSLATE_NOOP("LironCli", "Intel HEX")},
    {'s', Format::SRecord, QT_TRANSLATE_NOOP("LironCli", "Motorola S-record")},
    {'r', Format::RawBinary, QT_TRANSLATE_NOOP("LironCli", "raw binary")},
    {'e', Format::Elf, QT_TRANSLATE_NOOP("LironCli", "ELF, as avr-gcc links it; input only")},
    {'m', Format::Immediate,
     QT_TRANSLATE_NOOP("LironCli", "immediate: the bytes in place of the file name, such as 0xE1,0xD9; input only")},
    {'h', Format::HexValues, QT_TRANSLATE_NOOP("LironCli", "hexadecimal bytes such as 0x1e,0x94,0x03; output only")},
    {'d', Format::DecimalValues, QT_TRANSLATE_NOOP("LironCli", "decimal bytes such as 30,148,3; output only")},
}};

// Lets SplitUpdate tell an incomplete "eeprom:dump.hex" from a file name that merely holds a
// colon. It ignores case just as ReadMemory does; the two must agree on what a memory name is.
bool IsMemoryName(const QString& name)
{
    return std::any_of(kMemories.begin(), kMemories.end(), [&](const MemoryEntry& entry) {
        return name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0;
    });
}

// The names of a table, as "a, i, s".
template <typename Table, typename Name>
QString Names(const Table& table, Name name)
{
    // The callback picks the text of an entry, so one template serves both the memory names and
    // the format letters.
    QStringList names;
    for (const auto& entry : table) {
        names << name(entry);
    }
    return names.join(QStringLiteral(", "));
}

}  // namespace

std::span<const MemoryEntry> MemoryTable()
{
    // The span refers to a constant table with static storage, so callers may keep it for the
    // whole run.
    return kMemories;
}

std::span<const FormatEntry> FormatTable()
{
    return kFormats;
}

QString LatinFrequency(double hz)
{
    // Six significant digits without trailing zeros: 62500 gives "62.5kHz" and 3686400 gives
    // "3.6864MHz". The decimal point does not follow the locale, so the text has a form that
    // AskedFrequency reads back.
    const bool mega = hz >= 1e6;
    const bool kilo = hz >= 1e3;
    return QString::number(mega ? hz / 1e6 : kilo ? hz / 1e3 : hz, 'g', 6)
           + (mega ? QStringLiteral("MHz") : kilo ? QStringLiteral("kHz") : QStringLiteral("Hz"));
}

QString ShownFrequency(double hz)
{
    // Scales as LatinFrequency does, but takes the decimal sign from the default locale and the
    // unit from the translation. It is for display, where LatinFrequency gives the form to type.
    const bool mega = hz >= 1e6;
    const bool kilo = hz >= 1e3;
    const QString number = QLocale().toString(mega ? hz / 1e6 : kilo ? hz / 1e3 : hz, 'g', 6);
    return mega ? CliText::tr("%1MHz").arg(number) : kilo ? CliText::tr("%1kHz").arg(number) : CliText::tr("%1Hz").arg(number);
}

const MemoryEntry& MemoryEntryOf(Memory memory)
{
    // The search result is dereferenced without a test for the end, so a new Memory value needs
    // its row in kMemories before anything asks for it.
    return *std::find_if(kMemories.begin(), kMemories.end(), [=](const MemoryEntry& entry) { return entry.memory == memory; });
}

bool MemoryOnModel(Memory memory, ChipModel model)
{
    const MemoryEntry& entry = MemoryEntryOf(memory);
    // A chip with a single fuse byte offers it under the name "fuse" only. That is why lfuse,
    // hfuse and efuse are ruled out there before HasFuseByte is asked.
    const bool singleByte = FuseBytesOf(model).size() == 1;
    switch (entry.parts) {
    case MemoryAvailability::HavingTheFuseByte:
        return !singleByte && HasFuseByte(model, entry.fuse);
    case MemoryAvailability::SingleConfigurationByte:
        return singleByte;
    case MemoryAvailability::Series1882:
        return Is1882(model);
    case MemoryAvailability::HavingCalibration:
        return Chip(model).calibrationBytes > 0;
    case MemoryAvailability::All:
        break;
    }
    return true;
}

namespace {

// A clock text as the settings tab writes it ("62,5кГц") or in Latin ("62.5kHz"), compared
// without case, spaces or the decimal comma.
QString ClockKey(QString text)
{
    // Lower case has to come first, because the unit replacements look for small letters only.
    // "62,5 кГц" becomes "62,5кгц", then "62.5кгц", and finally "62.5khz".
    text = text.toLower().remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    text.replace(QStringLiteral("мгц"), QStringLiteral("mhz")).replace(QStringLiteral("кгц"), QStringLiteral("khz"));
    return text;
}

// The clocks of a list in Latin letters, as "2MHz, 1MHz".
template <std::size_t N>
QString ClockNames(const std::array<ClockEntry, N>& clocks)
{
    QStringList names;
    for (const ClockEntry& clock : clocks) {
        // Latin names, whatever the run's language, so that the list in an error message shows
        // what can be typed.
        names << LatinFrequency(clock.hz);
    }
    return names.join(QStringLiteral(", "));
}

// The ISP clock settings of the programmer named (-c), else of the one a run drives when none is.
QString IspClockNames(const QString& programmer)
{
    const ProgrammerEntry* named = ProgrammerNamed(programmer.toStdString());
    QStringList names;
    // ProgrammerNamed gives null when it finds no entry for the name; the list then comes from the
    // default programmer, so the message still names some settings.
    for (const double hz : (named != nullptr ? *named : DefaultProgrammer()).ispClocks()) {
        names << LatinFrequency(hz);
    }
    return names.join(QStringLiteral(", "));
}

// The frequency a clock value asks for, in Hz: a number with Hz, kHz or MHz, in Latin or as
// the settings tab writes it ("62,5кГц"); where `period` allows it, a number alone is
// avrdude's bit-clock period in microseconds (-B 8 is 125 kHz).
std::optional<double> AskedFrequency(const QString& given, bool period)
{
    // Built once and kept between calls. The pattern covers the whole text and needs a digit on
    // both sides of a decimal point, so signs, exponents and ".5MHz" do not match. Small letters
    // are enough because ClockKey has already lowered the case.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)(hz|khz|mhz)?$"));
    const QRegularExpressionMatch match = pattern.match(ClockKey(given));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const double number = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    if (unit.isEmpty()) {
        // A period in microseconds turned into Hz: 8 gives 1e6 / 8 = 125000. Zero is refused
        // before the division. Where no period is allowed, a number without a unit is no frequency
        // at all.
        return period && number > 0 ? std::optional<double>(1e6 / number) : std::nullopt;
    }
    return number * (unit == u"mhz" ? 1e6 : unit == u"khz" ? 1e3 : 1.0);
}

// One byte as C reads an integer: 0x hexadecimal, 0b binary, a leading 0 octal, else decimal.
std::optional<std::uint8_t> ByteValue(const QString& token)
{
    QString digits = token;
    int base = 10;
    // The prefix is cut off before conversion and only selects the base: "0xE1" is read as "E1" in
    // base 16, which is 225.
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    } else if (digits.startsWith(QLatin1String("0b"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        // The length test keeps a lone "0" decimal. "017" becomes "17" in base 8, which is 15,
        // while "08" fails because 8 is not an octal digit.
        base = 2;
    } else if (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) {
        digits = digits.mid(1);
        base = 8;
    }
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    // toUInt accepts a leading plus, so it is refused separately, also behind a prefix as in
    // "0x+5". A bare "0x" leaves no digits and fails the conversion; 256 converts but does not fit
    // a byte.
    if (!ok || digits.startsWith(QLatin1Char('+')) || value > 0xFF) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

// The fields of a -U argument, not yet checked.
struct UpdateFields {
    // These defaults stand when the argument is nothing but a file, so "-U main.hex" means
    // flash:w:main.hex.
    QString memory = QStringLiteral("flash");
    QString op = QStringLiteral("w");
    QString rest;  // the file or the values, and ":format" when given
};

// As avrdude reads it: memory:op: when a one-letter field follows the first colon, else the
// whole argument is a file for flash:w. None when a memory is named but not so followed.
std::optional<UpdateFields> SplitUpdate(const QString& argument)
{
    UpdateFields fields;
    fields.rest = argument;
    const qsizetype colon = argument.indexOf(QLatin1Char(':'));
    // The size test comes before the indexing, which would otherwise run past a short argument. In
    // "eeprom:r:dump.hex:i" the first colon is at 6 and another at 8, giving eeprom, r and
    // "dump.hex:i". "C:\x.hex" has no colon two places after its first, so it remains a file name
    // whole. The operation letter itself is checked later, by ReadOp.
    const bool named = colon >= 0 && colon + 2 < argument.size() && argument[colon + 2] == QLatin1Char(':');
    if (named) {
        fields.memory = argument.left(colon);
        fields.op = argument.mid(colon + 1, 1);
        fields.rest = argument.mid(colon + 3);
    } else if (colon >= 0 && IsMemoryName(argument.left(colon))) {
        return std::nullopt;
    }
    return fields;
}

// Each reader below takes one field into the update and says what is wrong with it, if anything.

QString ReadMemory(const QString& name, ChipModel model, Update& update)
{
    const auto memory = std::find_if(kMemories.begin(), kMemories.end(), [&](const MemoryEntry& entry) {
        return name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0;
    });
    if (memory == kMemories.end()) {
        return CliText::tr("'%1' is not a memory (%2)")
            .arg(name, Names(kMemories, [](const MemoryEntry& entry) { return QLatin1String(entry.name); }));
    }
    update.memory = memory->memory;
    // A memory the chip does not have is no error here. The update is kept and only marked, unlike
    // an unknown name, which ends the parsing.
    update.partLacks = !MemoryOnModel(update.memory, model);
    return {};
}

// Needs update.memory to be set already, since the read-only rules depend on it. Only small
// letters are accepted. The signature may be read or verified, the calibration bytes only read.
QString ReadOp(const QString& op, Update& update)
{
    if (op == u"r") {
        update.op = MemoryOp::Read;
    } else if (op == u"w") {
        update.op = MemoryOp::Write;
    } else if (op == u"v") {
        update.op = MemoryOp::Verify;
    } else {
        return CliText::tr("'%1' is not an operation (r, w or v)").arg(op);
    }
    if (update.memory == Memory::Signature && update.op == MemoryOp::Write) {
        return CliText::tr("the signature is read only");
    }
    if (update.memory == Memory::Calibration && update.op != MemoryOp::Read) {
        return CliText::tr("the calibration bytes are read only");
    }
    return {};
}

// The format is the last letter after a colon; the file is what comes before it.
QString ReadFileAndFormat(QString rest, Update& update)
{
    update.format = Format::Auto;
    // Only a colon just before the last character starts a format, so "dump.hex:i" splits and
    // "C:\x.hex" does not. A file whose own name ends in a colon and one letter needs a format
    // after it: "a:b:r" is the file "a:b" in raw binary.
    if (rest.size() >= 2 && rest[rest.size() - 2] == QLatin1Char(':')) {
        // avrdude 8's I, Intel HEX with comments, reads as Intel HEX and is written as plain Intel HEX.
        const QChar letter = rest.back() == QLatin1Char('I') ? QLatin1Char('i') : rest.back();
        const auto format = std::find_if(kFormats.begin(), kFormats.end(), [&](const FormatEntry& entry) {
            return letter == QLatin1Char(entry.letter);
        });
        if (format == kFormats.end()) {
            return CliText::tr("'%1' is not a format (%2)")
                .arg(letter)
                .arg(Names(kFormats, [](const FormatEntry& entry) { return QChar::fromLatin1(entry.letter); }));
        }
        update.format = format->format;
        rest.chop(2);
    }
    update.file = rest;
    // Checked after the format is cut off, so ":i" alone is caught too. It also stops an immediate
    // update with nothing in place of its values.
    if (update.file.isEmpty()) {
        return CliText::tr("no file given");
    }
    return {};
}

// Whether the format goes with the memory and the direction.
QString CheckFormatUse(const Update& update, bool json)
{
    // Write and verify both take their bytes from the file, so they count as input; only a read
    // produces output.
    const bool reading = update.op == MemoryOp::Read;
    switch (update.format) {
    case Format::SRecord:
        // S-records are refused for byte memories in both directions, whereas Intel HEX below is
        // refused for them only as output. A fuse can therefore be written from an Intel HEX file
        // but not read into one.
        if (IsByteMemory(update.memory)) {
            return CliText::tr("format s is for flash, eeprom and userarray; use r, h or d");
        }
        break;
    case Format::Elf:
        if (reading) {
            return CliText::tr("ELF (e) is an input format only: read into i, s or r");
        }
        break;
    case Format::Immediate:
        if (reading) {
            return CliText::tr("immediate values (m) are for writing and verifying");
        }
        break;
    case Format::HexValues:
    case Format::DecimalValues:
        if (!reading) {
            return CliText::tr("formats h and d are for reading");
        }
        break;
    case Format::IntelHex:
        if (reading && IsByteMemory(update.memory)) {
            return CliText::tr("format i is for flash, eeprom and userarray; use r, h or d");
        }
        break;
    case Format::Auto:
    case Format::RawBinary:
        break;
    }
    // With --json, standard output belongs to the events, and data read from the chip would mix
    // with them. Only reading is affected, because "-" in a write or verify sends nothing there.
    if (update.format != Format::Immediate && update.file == u"-" && reading && json) {
        return CliText::tr("standard output carries the JSON events; name a file");
    }
    return {};
}

// The bytes of an immediate update: as many as a byte memory has, at most the memory's size.
QString ReadImmediateValues(ChipModel model, Update& update)
{
    const int size = MemorySize(model, update.memory);
    // Any run of commas and white space separates values, and empty parts are dropped, so "0xE1,
    // 0xD9" gives two tokens and a trailing comma does no harm.
    const QStringList tokens = update.file.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        const std::optional<std::uint8_t> value = ByteValue(token);
        if (!value) {
            return CliText::tr("'%1' is not a byte value").arg(token);
        }
        update.values.push_back(*value);
    }
    const auto count = static_cast<int>(update.values.size());
    // A byte memory with no values passes this test on purpose: the next one reports how many
    // values it takes, which says more.
    if (count == 0 && !IsByteMemory(update.memory)) {
        return CliText::tr("no byte value given");
    }
    // A byte memory needs its exact count: lfuse has size 1, so "0xE1,0xD9" is refused. The larger
    // memories may get fewer bytes than they hold, but not more.
    if (count > size || (IsByteMemory(update.memory) && count != size)) {
        const QString name = MemoryName(update.memory);
        return IsByteMemory(update.memory) ? CliText::tr("%1 takes %n value(s)", nullptr, size).arg(name)
                                           : CliText::tr("%1 values, and the %2 holds only %n byte(s)", nullptr, size)
                                                 .arg(count)
                                                 .arg(name);
    }
    return {};
}

QString ParseUpdate(const QString& argument, ChipModel model, bool json, Update& update)
{
    // Both texts go in with one arg call, so a "%2" typed in a file name stays as it is and is not
    // taken for a place to fill.
    const auto wrong = [&argument](const QString& why) { return QStringLiteral("-U %1: %2").arg(argument, why); };
    update.argument = argument;
    const std::optional<UpdateFields> fields = SplitUpdate(argument);
    if (!fields) {
        return wrong(CliText::tr("expected memory:op:file[:format]"));
    }
    // The order matters: ReadOp looks at the memory, and CheckFormatUse at the memory, operation,
    // format and file. The first complaint ends the parsing and leaves `update` half filled, so a
    // caller must not use it after an error.
    if (const QString why = ReadMemory(fields->memory, model, update); !why.isEmpty()) {
        return wrong(why);
    }
    if (const QString why = ReadOp(fields->op, update); !why.isEmpty()) {
        return wrong(why);
    }
    if (const QString why = ReadFileAndFormat(fields->rest, update); !why.isEmpty()) {
        return wrong(why);
    }
    if (const QString why = CheckFormatUse(update, json); !why.isEmpty()) {
        return wrong(why);
    }
    // For format m the file field holds the values themselves, so it is parsed now and a bad byte
    // is reported during planning.
    if (update.format == Format::Immediate) {
        if (const QString why = ReadImmediateValues(model, update); !why.isEmpty()) {
            return wrong(why);
        }
    }
    return {};
}

// The serial field checked against the chip, the write that carries it (the last write of its
// memory, or one of its own), the record and the loop.
QString PlanProduction(const CommandLine& line, Plan& plan)
{
    plan.record = line.record;
    plan.loop = line.loop;
    plan.loopCount = line.loopCount;
    // Without --serial the other two serial options mean nothing, so giving either alone is an
    // error and not silently ignored.
    if (line.serial.isEmpty()) {
        return line.serialFile.isEmpty() && line.serialStart.isEmpty()
                   ? QString()
                   : CliText::tr("--serial-file and --serial-start go with --serial");
    }
    if (line.serialFile.isEmpty()) {
        return CliText::tr("--serial needs --serial-file FILE, where the numbers come from");
    }
    const ParsedSerialField parsed = ParseSerialField(line.serial);
    if (!parsed.error.isEmpty()) {
        return parsed.error;
    }
    const SerialField& field = parsed.field;
    const Memory memory = field.memory == SerialField::Memory::Flash ? Memory::Flash : Memory::Eeprom;
    const int size = MemorySize(plan.model, memory);
    // Added in 64 bits so that an address near the top of its range cannot wrap round and pass.
    // The field may end exactly at the end of the memory: with 512 bytes, 4 bytes at 508 fit, and
    // 4 bytes at 510 would reach 514 and are refused.
    if (std::uint64_t{field.address} + static_cast<std::uint64_t>(field.size) > static_cast<std::uint64_t>(size)) {
        return CliText::tr("--serial %1: the field ends beyond the %n byte(s) of the %2's %3", nullptr, size)
            .arg(line.serial, ChipLabel(plan.model), MemoryName(memory));
    }
    if (!line.serialStart.isEmpty()) {
        plan.serialStart = NumberValue(line.serialStart);
        if (!plan.serialStart) {
            return CliText::tr("--serial-start %1: not a number").arg(line.serialStart);
        }
    }
    plan.serial = field;
    plan.serialFile = line.serialFile;
    // Searches from the end, because a later write to the same memory would follow an earlier one
    // that carried the number. The index runs one above the element, which lets the unsigned loop
    // stop at 0 without wrapping. Steps from -T and -t do not qualify.
    for (std::size_t index = plan.updates.size(); index > 0; --index) {
        const Update& update = plan.updates[index - 1];
        if (update.memory == memory && update.op == MemoryOp::Write && !update.Terminal()) {
            plan.serialUpdate = index - 1;
            return {};
        }
    }
    Update own;
    own.argument = QStringLiteral("--serial ") + line.serial;
    own.memory = memory;
    own.op = MemoryOp::Write;
    own.format = Format::Immediate;
    own.serialOnly = true;
    // Taken before the push, the size is the index the new step is about to get.
    plan.serialUpdate = plan.updates.size();
    plan.updates.push_back(own);
    return {};
}

}  // namespace

QString MemoryName(Memory memory) { return QLatin1String(MemoryEntryOf(memory).name); }

// Gives back the letters ReadOp takes. Verify leaves the switch, so the function has a return on
// every path.
QString OpLetter(MemoryOp op)
{
    switch (op) {
    case MemoryOp::Read:
        return QStringLiteral("r");
    case MemoryOp::Write:
        return QStringLiteral("w");
    case MemoryOp::Verify:
        break;
    }
    return QStringLiteral("v");
}

QString ByteText(std::uint8_t value)
{
    // Pads to two digits, so 10 becomes "0x0a", a form ByteValue reads back.
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

int MemorySize(ChipModel model, Memory memory)
{
    // A size in the table wins, so fuses, lock, signature, calibration and user array are the same
    // for every model. Only flash and eeprom have 0 there and go on to the chip's own sizes;
    // another row with 0 would be given the EEPROM size.
    if (const int size = MemoryEntryOf(memory).size; size > 0) {
        return size;
    }
    return memory == Memory::Flash ? Chip(model).flashSize : Chip(model).eepromSize;
}

bool ParsePort(const QString& port, std::optional<UsbPlace>& place, QString& serial)
{
    // Both results are cleared first, so a refused port, an empty one and plain "usb" all leave no
    // place and no serial number. Otherwise at most one of the two is filled.
    place.reset();
    serial.clear();
    if (port.isEmpty() || port == u"usb") {
        return true;
    }
    // Length 4 is "usb:" with nothing behind it, which names no device.
    if (!port.startsWith(u"usb:") || port.size() == 4) {
        return false;
    }
    // As avrdude: two numbers with a colon are a bus and a device, anything else the end of a
    // serial-number string.
    static const QRegularExpression kBusAndDevice(QStringLiteral("^usb:[0-9]+:[0-9]+$"));
    // "usb:1:7" is a bus and a device, but "usb:5" has only one number and is taken as the serial
    // text "5".
    if (!kBusAndDevice.match(port).hasMatch()) {
        serial = port.mid(4);
        return true;
    }
    const QStringList parts = port.split(QLatin1Char(':'));
    // libusb names buses and devices with three digits: usb:1:7 is usb:001:007.
    const auto name = [](const QString& part) {
        bool number = false;
        const uint value = part.toUInt(&number);
        // A number too large for uint fails to convert and is kept as typed, without padding.
        return (number ? QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')) : part).toStdString();
    };
    place = UsbPlace{name(parts[1]), name(parts[2])};
    return true;
}

namespace {

// -B: the frequency it asks for; the programmer picks its setting at connect.
QString PlanIspClock(const CommandLine& line, Plan& plan)
{
    if (!line.chipClock.isEmpty()) {
        // Read first because the -B rules below depend on it. A bare number is refused: here it
        // would be a frequency without a unit, not a bit-clock period. "0MHz" does parse, so zero
        // is tested separately.
        plan.chipClockHz = AskedFrequency(line.chipClock, false);
        if (!plan.chipClockHz || *plan.chipClockHz <= 0) {
            return CliText::tr("--chip-clock %1: not a frequency (as 8MHz or 3.6864MHz)").arg(line.chipClock);
        }
    }
    // No -B is -B auto here, where a run once kept the family's start-up clock throughout.
    if (line.ispClock.isEmpty() || line.ispClock.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
        plan.ispClockAuto = true;
        return {};
    }
    // Reached only with an explicit -B. The chip's clock is accepted only while the ISP clock is
    // chosen automatically.
    if (plan.chipClockHz) {
        return CliText::tr("--chip-clock: only without -B, or with -B auto");
    }
    plan.ispClockGiven = line.ispClock;
    plan.ispClockHz = AskedFrequency(line.ispClock, true);
    // Tested before the value itself, so a chip with a fixed clock gets that reason even when the
    // -B text is unreadable. "-B auto" has already returned and is accepted for it.
    if (Is1882(plan.model)) {
        return CliText::tr("-B: the %1 runs at a fixed ISP clock").arg(ChipLabel(plan.model));
    }
    if (!plan.ispClockHz) {
        return CliText::tr("-B %1: unknown ISP clock (%2)").arg(line.ispClock, IspClockNames(plan.programmer));
    }
    return {};
}

// --target-clock: one of the list's clocks.
QString PlanTargetClock(const CommandLine& line, Plan& plan)
{
    if (line.targetClock.isEmpty()) {
        return {};
    }
    plan.targetClockHz = TargetClockAsked(line.targetClock);
    if (Is1882(plan.model)) {
        return CliText::tr("--target-clock: the %1 runs at a fixed target clock").arg(ChipLabel(plan.model));
    }
    // Asked only for a clock that is in the list; an unknown one falls through to the message
    // below, which shows the choices. Without a known programmer entry the ability cannot be
    // checked, and the clock is accepted.
    if (const ProgrammerEntry* named = ProgrammerNamed(plan.programmer.toStdString());
        plan.targetClockHz && named != nullptr && !named->abilities().targetClock) {
        return CliText::tr(named->texts.noTargetClock);
    }
    if (!plan.targetClockHz) {
        return CliText::tr("--target-clock %1: unknown target clock (%2)")
            .arg(line.targetClock, ClockNames(kTargetClocks));
    }
    return {};
}

// -p and -P.
QString PlanPartAndPort(const CommandLine& line, Plan& plan)
{
    if (line.part.isEmpty()) {
        return CliText::tr("no part given: name the chip with -p (-p ? lists them)");
    }
    const std::optional<ChipModel> model = ChipModelNamed(line.part);
    if (!model) {
        return CliText::tr("-p %1: unknown part (-p ? lists them)").arg(line.part);
    }
    plan.model = *model;
    const ProgrammerEntry* entry = ProgrammerNamed(line.programmer.toStdString());
    // Programmers on a serial port take the -P text as it stands. All others, including a name
    // without an entry, go through ParsePort and its usb forms.
    if (entry != nullptr && entry->OnSerialPort()) {
        // Any device name: /dev/ttyACM0, COM3, \\.\COM10.
        if (line.port.isEmpty() && !line.emulate) {
            return CliText::tr("-c %1 is on a serial port: name it with -P (as -P /dev/ttyACM0 or -P COM3)")
                .arg(line.programmer);
        }
        plan.serialPort = line.port;
        if (!line.baud.isEmpty()) {
            bool number = false;
            plan.baud = line.baud.toInt(&number);
            if (!number || plan.baud <= 0) {
                return CliText::tr("-b %1: expected a baud rate, as -b 19200").arg(line.baud);
            }
        }
        plan.programmer = line.programmer;
        return {};
    }
    if (!ParsePort(line.port, plan.place, plan.placeSerial)) {
        return CliText::tr("-P %1: expected usb, usb:BUS:DEVICE or usb:SERIAL (--list shows the programmers)")
            .arg(line.port);
    }
    plan.programmer = line.programmer;
    return {};
}

// A -T command as a step: its memory and op say what it does to the chip.
Update TerminalStep(const TerminalCommand& command)
{
    Update step;
    step.argument = command.line;
    step.memory = command.memory.value_or(Memory::Flash);
    // A config command changes the chip only when it carries a value; without one it merely shows
    // the field and counts as a read.
    const bool setsField = command.verb == TerminalVerb::Config && command.config && command.config->value;
    // CheckTerminalWritesBeforeErase relies on this choice: a command that changes the chip but is
    // marked Read here would escape that check.
    step.op = command.verb == TerminalVerb::Write || command.verb == TerminalVerb::Erase || setsField ? MemoryOp::Write
                                                                                                       : MemoryOp::Read;
    step.format = Format::Immediate;
    step.command = command;
    return step;
}

// Every -T is read before anything is touched: a typo refuses the run, not its last half.
QString PlanTerminalCommands(const CommandLine& line, Plan& plan, qsizetype updatesBefore)
{
    for (const CommandLine::TerminalArgument& argument : line.terminalCommands) {
        // PlanUpdates calls this once for each position, and only the commands that belong there
        // are taken. With "-U a -T x -U b", x has one update before it, so it is added after a and
        // before b.
        if (argument.updatesBefore != updatesBefore) {
            continue;
        }
        const ParsedTerminalCommand parsed = ParseTerminalCommand(argument.command, plan.model);
        if (!parsed.error.isEmpty()) {
            return CliText::tr("-T %1: %2").arg(argument.command, parsed.error);
        }
        // An empty command parses without error but gives no step.
        if (parsed.command.verb != TerminalVerb::Nothing) {
            plan.updates.push_back(TerminalStep(parsed.command));
        }
    }
    return {};
}

// A -T write before the Flash write that erases the chip would be erased with it.
QString CheckTerminalWritesBeforeErase(const CommandLine& line, const Plan& plan)
{
    // With -e or -D the Flash write does not start the automatic erase this check is about.
    if (line.erase || line.noAutoErase) {
        return {};
    }
    // Only the first ordinary Flash write matters. Terminal steps and a step that just carries a
    // serial number are passed over.
    const auto erasing = std::find_if(plan.updates.begin(), plan.updates.end(), [](const Update& update) {
        return update.memory == Memory::Flash && update.op == MemoryOp::Write && !update.Terminal() && !update.serialOnly;
    });
    if (erasing == plan.updates.end()) {
        return {};
    }
    // The search ends at the Flash write, so that iterator also stands for "none found". `command`
    // is set only on -T steps, which leaves earlier -U writes out of it.
    const auto written = std::find_if(plan.updates.begin(), erasing, [](const Update& update) {
        return update.command && update.op == MemoryOp::Write;
    });
    if (written != erasing) {
        return CliText::tr("-T %1: placed before a Flash write, which erases the chip first: the write would be "
                           "lost; put it after the -U, or add -D")
            .arg(written->argument);
    }
    return {};
}

QString PlanUpdates(const CommandLine& line, Plan& plan)
{
    // Goes one past the last -U, so that -T commands given after it, or without any -U, get their
    // turn before the loop ends.
    for (qsizetype index = 0; index <= line.updates.size(); ++index) {
        if (QString error = PlanTerminalCommands(line, plan, index); !error.isEmpty()) {
            return error;
        }
        if (index == line.updates.size()) {
            break;
        }
        Update update;
        if (QString error = ParseUpdate(line.updates[index], plan.model, line.json, update); !error.isEmpty()) {
            return error;
        }
        plan.updates.push_back(std::move(update));
    }
    // The -t step follows every -U and -T, wherever it stood on the command line. It is entered as
    // a Flash write although its commands are still to be typed.
    if (line.terminal) {
        Update input;
        input.argument = QStringLiteral("-t");
        input.memory = Memory::Flash;
        input.op = MemoryOp::Write;
        input.format = Format::Immediate;
        input.terminalInput = true;
        plan.updates.push_back(std::move(input));
    }
    return CheckTerminalWritesBeforeErase(line, plan);
}

}  // namespace

std::optional<double> IspClockAsked(const QString& given)
{
    // Reads a value just as -B does, so a bare number is a period in microseconds. It does not
    // handle "auto", which PlanIspClock sorts out itself.
    return AskedFrequency(given, true);
}

std::optional<double> TargetClockAsked(const QString& given)
{
    const std::optional<double> hz = AskedFrequency(given, false);
    // A readable frequency is not enough: one that matches no entry of kTargetClocks also comes
    // back empty, and callers cannot tell the two cases apart.
    return hz && ClockIndexOf(kTargetClocks, *hz) >= 0 ? hz : std::nullopt;
}

QString ReadOutputFile(const QString& fileAndFormat, Update& update)
{
    // Set before the check, which judges formats by direction. The caller must have set
    // update.memory, because the check reads that as well. Passing false for json lets "-" through
    // here.
    update.op = MemoryOp::Read;
    if (QString why = ReadFileAndFormat(fileAndFormat, update); !why.isEmpty()) {
        return why;
    }
    return CheckFormatUse(update, false);
}

PlannedRun MakePlan(const CommandLine& line)
{
    PlannedRun run;
    Plan& plan = run.plan;
    // Each step in the order its errors are said; the first error ends the plan.
    for (const auto step : {&PlanPartAndPort, &PlanIspClock, &PlanTargetClock, &PlanUpdates, &PlanProduction}) {
        // An empty error means success. After a failure the plan is only partly filled, and the
        // switches below have not been copied, so the error must be looked at before the plan is
        // used.
        if (run.error = step(line, plan); !run.error.isEmpty()) {
            return run;
        }
    }
    plan.erase = line.erase;
    // The command line says what to leave out and the plan says what to do, hence the negations.
    plan.autoErase = !line.noAutoErase;
    plan.verify = !line.noVerify;
    plan.noWrite = line.noWrite;
    plan.force = line.force;
    return run;
}

QString PartList()
{
    // A negative width aligns to the left and a positive one to the right. The rows below use the
    // same four widths, so a change here must be made there too.
    QString text = QStringLiteral("%1 %2 %3 %4\n")
                       .arg(CliText::tr("id"), -10)
                       .arg(CliText::tr("name"), -11)
                       .arg(CliText::tr("flash"), 7)
                       .arg(CliText::tr("eeprom"), 7);
    for (const ChipModel model : kChipModels) {
        const ChipInfo& chip = Chip(model);
        text += QStringLiteral("%1 %2 %3 %4%5\n")
                    .arg(PartId(model), -10)
                    .arg(ChipLabel(model), -11)
                    .arg(chip.flashSize, 7)
                    .arg(chip.eepromSize, 7)
                    .arg(Is1882(model) ? QStringLiteral("  userarray %1").arg(kUserArraySize) : QString());
    }
    return text;
}

}  // namespace liron::cli
