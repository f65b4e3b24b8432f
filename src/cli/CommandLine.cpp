#include "cli/CommandLine.h"

#include "cli/Listings.h"
#include "cli/Plan.h"
#include "cli/Texts.h"
#include "programmers/ProgrammerList.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace liron::cli {

namespace {

struct ShortOption {
    char letter;
    bool takesValue;
};

constexpr std::array<ShortOption, 24> kShortOptions = {{
    {'p', true},  {'P', true},  {'U', true},  {'B', true},  {'e', false}, {'D', false}, {'V', false}, {'n', false},
    {'F', false}, {'q', false}, {'v', false}, {'h', false}, {'?', false}, {'x', true},  {'c', true},  {'l', true},
    {'C', true},  {'b', true},  {'i', true},  {'E', true},  {'s', false}, {'u', false}, {'t', false}, {'T', true},
}};

const ShortOption* FindShort(QChar letter)
{
    for (const ShortOption& option : kShortOptions) {
        if (letter == QLatin1Char(option.letter)) {
            return &option;
        }
    }
    return nullptr;
}

void TakeFlag(char letter, CommandLine& line)
{
    switch (letter) {
    case 'e':
        line.erase = true;
        break;
    case 'D':
        line.noAutoErase = true;
        break;
    case 'V':
        line.noVerify = true;
        break;
    case 'n':
        line.noWrite = true;
        break;
    case 'F':
        line.force = true;
        break;
    case 't':
        line.terminal = true;
        break;
    case 'q':
        ++line.quiet;
        break;
    case 'v':
        ++line.verbose;
        break;
    case 's':
    case 'u':
        line.ignored.append(CliText::tr("-%1: ignored: liron-cli never changes a fuse it is not asked to write")
                                .arg(QLatin1Char(letter)));
        break;
    default:
        line.help = true;
        break;
    }
}

// The reason when the value is not one this option takes; empty otherwise.
QString TakeValue(char letter, const QString& value, CommandLine& line)
{
    switch (letter) {
    case 'p':
        line.part = value;
        break;
    case 'P':
        line.port = value;
        break;
    case 'U':
        line.updates.append(value);
        break;
    case 'T':
        line.terminalCommands.push_back({line.updates.size(), value});
        break;
    case 'B':
        line.ispClock = value;
        break;
    case 'c':
        if (value.compare(QLatin1String(kDryRunId), Qt::CaseInsensitive) == 0) {
            line.emulate = true;
            line.programmer = QLatin1String(kProgrammerId);
        } else if (const ProgrammerEntry* declining = RowDecliningName(value.toLower().toStdString())) {
            return CliText::tr(declining->texts.refusal).arg(value, QLatin1String(declining->name));
        } else if (const ProgrammerEntry* entry = ProgrammerNamed(value.toLower().toStdString())) {
            line.programmer = QLatin1String(entry->name);
        } else {
            QString refusal = CliText::tr(ProgrammerListText::kUnknown).arg(value);
            for (const ProgrammerEntry& programmer : Programmers()) {
                refusal = refusal.arg(QLatin1String(programmer.name));
            }
            return refusal.arg(QLatin1String(kDryRunId));
        }
        break;
    case 'l':
        line.logFile = value;
        break;
    case 'C':
        line.ignored.append(CliText::tr("-C %1: ignored: liron-cli knows its parts without a configuration file").arg(value));
        break;
    case 'b':
        // Taken back below when the programmer is on a serial port.
        line.baud = value;
        line.ignored.append(CliText::tr("-b %1: ignored: the programmer is on USB and has no baud rate").arg(value));
        break;
    case 'i':
        line.ignored.append(CliText::tr("-i %1: ignored: the ISP clock is set with -B").arg(value));
        break;
    case 'E':
        return CliText::tr("-E %1: the programmer cannot set its pins on exit; leave out -E").arg(value);
    default:
        // -x target_clock=VALUE: avrdude's way of passing a setting of the programmer.
        if (!value.startsWith(QLatin1String("target_clock="))) {
            return CliText::tr("-x %1: unknown setting (the only setting is -x target_clock=VALUE)").arg(value);
        }
        line.targetClock = value.mid(13);
        break;
    }
    return {};
}

// A long option as given: --name or --name=value, and where the next argument is.
struct LongArgument {
    QString name;
    bool hasValue;
    QString value;
    const QStringList& arguments;
    qsizetype& index;
};

// A long option that switches something on and takes no value.
template <bool CommandLine::*Target>
QString TakeLongFlag(const LongArgument& argument, CommandLine& line)
{
    if (argument.hasValue) {
        return CliText::tr("%1 takes no value").arg(argument.name);
    }
    line.*Target = true;
    return {};
}

// A long option that takes a value, joined by '=' or as the next argument.
template <QString CommandLine::*Target>
QString TakeLongValue(const LongArgument& argument, CommandLine& line)
{
    QString& target = line.*Target;
    if (argument.hasValue) {
        target = argument.value;
    } else if (argument.index + 1 < argument.arguments.size()) {
        target = argument.arguments[++argument.index];
    }
    return target.isEmpty() ? CliText::tr("%1 needs a value").arg(argument.name) : QString();
}

QString TakeEmulate(const LongArgument& argument, CommandLine& line)
{
    line.emulate = true;
    line.emulateFile = argument.value;
    if (argument.hasValue && argument.value.isEmpty()) {
        return CliText::tr("--emulate= needs a file name");
    }
    return {};
}

QString TakeLoop(const LongArgument& argument, CommandLine& line)
{
    line.loop = true;
    if (argument.hasValue) {
        bool number = false;
        line.loopCount = argument.value.toInt(&number);
        if (!number || line.loopCount < 1) {
            return CliText::tr("--loop=%1: the number of chips must be 1 or more").arg(argument.value);
        }
    }
    return {};
}

QString TakeTargetClock(const LongArgument& argument, CommandLine& line)
{
    if (argument.hasValue) {
        line.targetClock = argument.value;
    } else if (argument.index + 1 < argument.arguments.size()) {
        line.targetClock = argument.arguments[++argument.index];
    } else {
        return CliText::tr("--target-clock needs a value");
    }
    if (line.targetClock.isEmpty()) {
        return CliText::tr("--target-clock needs a value");
    }
    return {};
}

QString TakeChipClock(const LongArgument& argument, CommandLine& line)
{
    if (argument.hasValue) {
        line.chipClock = argument.value;
    } else if (argument.index + 1 < argument.arguments.size()) {
        line.chipClock = argument.arguments[++argument.index];
    }
    if (line.chipClock.isEmpty()) {
        return CliText::tr("--chip-clock needs a value");
    }
    return {};
}

struct LongOption {
    const char* name;
    QString (*take)(const LongArgument& argument, CommandLine& line);
};

constexpr std::array<LongOption, 13> kLongOptions = {{
    {"--help", &TakeLongFlag<&CommandLine::help>},
    {"--version", &TakeLongFlag<&CommandLine::version>},
    {"--list", &TakeLongFlag<&CommandLine::list>},
    {"--json", &TakeLongFlag<&CommandLine::json>},
    {"--emulate", &TakeEmulate},
    {"--serial", &TakeLongValue<&CommandLine::serial>},
    {"--serial-file", &TakeLongValue<&CommandLine::serialFile>},
    {"--serial-start", &TakeLongValue<&CommandLine::serialStart>},
    {"--record", &TakeLongValue<&CommandLine::record>},
    {"--loop", &TakeLoop},
    {"--target-clock", &TakeTargetClock},
    {"--chip-clock", &TakeChipClock},
}};

QString TakeLong(const QString& argument, const QStringList& arguments, qsizetype& index, CommandLine& line)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const bool hasValue = equals >= 0;
    const LongArgument taken{argument.left(equals), hasValue, hasValue ? argument.mid(equals + 1) : QString(),
                             arguments, index};
    for (const LongOption& option : kLongOptions) {
        if (taken.name == QLatin1String(option.name)) {
            return option.take(taken, line);
        }
    }
    return CliText::tr("unknown option %1 (--help lists the options)").arg(taken.name);
}

}  // namespace

ParsedCommandLine ParseCommandLine(const QStringList& arguments)
{
    ParsedCommandLine parsed;
    CommandLine& line = parsed.line;
    bool optionsEnded = false;
    for (qsizetype index = 0; index < arguments.size() && parsed.error.isEmpty(); ++index) {
        const QString& argument = arguments[index];
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == u"-") {
            parsed.error = CliText::tr("unexpected argument '%1' (operations are given with -U)").arg(argument);
            break;
        }
        if (argument == u"--") {
            optionsEnded = true;
            continue;
        }
        if (argument.startsWith(QLatin1String("--"))) {
            parsed.error = TakeLong(argument, arguments, index, line);
            continue;
        }
        for (qsizetype at = 1; at < argument.size(); ++at) {
            const ShortOption* option = FindShort(argument[at]);
            if (option == nullptr) {
                parsed.error = CliText::tr("unknown option -%1 (--help lists the options)").arg(argument[at]);
                break;
            }
            if (!option->takesValue) {
                TakeFlag(option->letter, line);
                continue;
            }
            QString value = argument.mid(at + 1);
            if (value.isEmpty()) {
                if (index + 1 >= arguments.size()) {
                    parsed.error = CliText::tr("option -%1 needs a value").arg(QLatin1Char(option->letter));
                    break;
                }
                value = arguments[++index];
            }
            parsed.error = TakeValue(option->letter, value, line);
            break;
        }
    }
    // -b means something only to a programmer on a serial port, whichever comes first.
    const ProgrammerEntry* entry = ProgrammerNamed(line.programmer.toStdString());
    if (!line.baud.isEmpty() && entry != nullptr && entry->OnSerialPort()) {
        line.ignored.removeAll(CliText::tr("-b %1: ignored: the programmer is on USB and has no baud rate").arg(line.baud));
    } else {
        line.baud.clear();
    }
    return parsed;
}

namespace {

constexpr int kHelpColumns = 80;

// The rows of a table in the help: each name padded to `width`, its text after it, the rows
// after the first indented by `indent`.
QString HelpRows(const QList<QPair<QString, QString>>& rows, int indent, int width)
{
    QStringList lines;
    for (const auto& [name, text] : rows) {
        lines << QStringLiteral("%1%2").arg(name, -width).arg(text);
    }
    return lines.join(QLatin1Char('\n') + QString(indent, QLatin1Char(' ')));
}

qsizetype Indentation(const QString& line)
{
    qsizetype column = 0;
    while (column < line.size() && line[column] == QLatin1Char(' ')) {
        ++column;
    }
    return column;
}

}  // namespace

QString FitToWidth(const QString& text, int width)
{
    QStringList fitted;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.size() > width) {
            const qsizetype indent = Indentation(line);
            const qsizetype space = line.lastIndexOf(QLatin1Char(' '), width);
            if (space <= indent) {
                break;  // a word longer than the line is left whole
            }
            // The rest goes under the text the line began, after its last gap of two spaces or
            // more (an option's text, a row's text), or under the line's own indentation.
            qsizetype hang = indent;
            const qsizetype gap = line.lastIndexOf(QLatin1String("  "), space - 2);
            if (gap >= indent) {
                hang = gap + 2;
            }
            fitted << line.left(space).trimmed().prepend(QString(indent, QLatin1Char(' ')));
            line = QString(hang, QLatin1Char(' ')) + line.mid(space + 1).trimmed();
        }
        fitted << line;
    }
    return fitted.join(QLatin1Char('\n'));
}

QString ShortUsageText()
{
    return CliText::tr("usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...\n"
                       "       liron-cli --list | --help | --version\n"
                       "liron-cli --help lists the options, liron-cli -p ? the parts.\n");
}

namespace {

constexpr int kFieldIndent = 33;  // where a -U field's rows begin

// The rows of the help's -U memory field: each memory, and the parts that have it where not all do.
QString MemoryRows()
{
    QList<QPair<QString, QString>> memories;
    // Two spaces after the longest name: the gap a wrapped row's text hangs under.
    int width = 0;
    for (const MemoryEntry& entry : MemoryTable()) {
        width = std::max(width, static_cast<int>(std::strlen(entry.name)) + 2);
    }
    for (const MemoryEntry& entry : MemoryTable()) {
        const QString parts = MemoryParts(entry.memory);
        memories.append({QLatin1String(entry.name), CliText::tr(entry.description)
                                                        + (parts.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(parts))});
    }
    return HelpRows(memories, kFieldIndent, width);
}

// The rows of the help's -U format field.
QString FormatRows()
{
    QList<QPair<QString, QString>> formats;
    for (const FormatEntry& entry : FormatTable()) {
        formats.append({QString(QLatin1Char(entry.letter)), CliText::tr(entry.description)});
    }
    return HelpRows(formats, kFieldIndent, 3);
}

// The programmers -c takes, each with its help: "liron (the Liron programmer, USB 03eb:2050), …".
QString ProgrammerHelp()
{
    QStringList programmers;
    for (const ProgrammerEntry& programmer : Programmers()) {
        programmers << QStringLiteral("%1 (%2)").arg(QLatin1String(programmer.name), CliText::tr(programmer.texts.help));
    }
    return programmers.join(QStringLiteral(", "));
}

}  // namespace

QString UsageText()
{
    const QString list = QStringLiteral(", ");
    const QString text =
        CliText::tr(
            "usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...\n"
            "\n"
            "Programs chips through the Liron programmer, with avrdude's options.\n"
            "\n"
            "Options:\n"
            "  -p PART              the chip: %1, or its name as the window shows it (case does not matter); -p ? lists them\n"
            "  -c PROGRAMMER        %2 or %3 (an emulated Liron programmer, as --emulate); with none, the one attached\n"
            "  -P PORT              usb (the first programmer found, the default), usb:BUS:DEVICE, or usb:SERIAL (the one whose USB serial number ends with SERIAL); for a programmer on a serial port, its device: /dev/ttyACM0, COM3\n"
            "  -b BAUD              the serial port's baud rate (a programmer on a serial port; 19200 by default)\n"
            "  -U memory:op:file[:format]\n"
            "                       an operation; repeat -U for more, they run in the order given; -U FILE alone is flash:w:FILE:a\n"
            "                         memory  %4\n"
            "                         op      w write, r read, v verify\n"
            "                         file    a file name; - is standard input for w and v, standard output for r\n"
            "                         format  %5\n"
            "  -t                   the terminal: avrdude's commands (dump, write, save, config, include, sig, quit...) from standard input; help lists them\n"
            "  -T COMMAND           one terminal command, run in order with the -U around it; repeat -T for more\n"
            "  -e                   erase the chip first\n"
            "  -D                   no automatic erase before a Flash write\n"
            "  -V                   no verify after writes\n"
            "  -n                   go through everything but write nothing to the chip\n"
            "  -F                   go on despite a signature mismatch\n"
            "  -B CLOCK             the ISP clock (AVR): auto (the default: the fastest the chip's clock fuses allow, SCK at most a quarter of its clock), %6; or avrdude's bit-clock period in microseconds (-B 8 is 125kHz), or any frequency: the fastest of these that is not faster is taken\n"
            "  --chip-clock FREQ    the chip's own clock (its crystal) for -B auto, over what its fuses say\n"
            "  --target-clock CLOCK\n"
            "                       the target clock (AVR): %7; also -x target_clock=CLOCK\n"
            "  -l FILE              write the lines of the run to FILE as well\n"
            "  -q                   no progress bars; -qq only errors and the summary\n"
            "  -v                   more detail; -vv more still; -vvv every USB packet too\n"
            "  --json               one JSON event per line on standard output\n"
            "  --list               list the attached programmers as usb:BUS:DEVICE, %8, and a serial number where there is one; %10\n"
            "  --emulate[=FILE]     an emulated programmer (%9) and chip; FILE keeps the chip between runs\n"
            "  --serial MEMORY:ADDRESS:SIZE[:le|be][:bin|dec|hex]\n"
            "                       each chip's own number in flash or eeprom, taken from --serial-file FILE (next=N and step=S, or a list of numbers); --serial-start N creates the file\n"
            "  --record FILE        a line per chip: CSV, or JSON lines for a name ending in .jsonl\n"
            "  --loop[=COUNT]       after each chip, wait for the next one and program it the same way; Ctrl-C ends the loop between chips\n"
            "  --version            print the version\n"
            "  -h, -?, --help       print this text\n"
            "  -C, -b, -i, -s, -u   avrdude's options that mean nothing here: named and ignored (-b for programmers on USB)\n"
            "\n"
            "Exit status: 0 when every operation held, 1 when one failed, 2 for a usage error.\n"
            "\n"
            "Examples:\n"
            "  liron-cli -p m128 -U flash:w:firmware.hex:i   write and verify a HEX file\n"
            "  liron-cli -p m128 -U flash:r:backup.hex:i     read the Flash to a file\n"
            "  liron-cli -p m16 -U lfuse:w:0xE4:m            set the low fuse byte\n"
            "  liron-cli -p m16 -U hfuse:r:-:h               print the high fuse byte\n"
            "  liron-cli -c dryrun -p m16 -U main.hex        program an emulated chip\n")
            .arg(PartIds().join(list), ProgrammerHelp(), QLatin1String(kDryRunId), MemoryRows(), FormatRows(),
                 IspClockNames().join(list), TargetClockNames().join(list), CliText::tr(ProgrammerListText::kListedKinds),
                 CliText::tr(ProgrammerListText::kEmulatedKinds))
            .arg(CliText::tr(ProgrammerListText::kListedSerialPorts));
    return FitToWidth(text, kHelpColumns);
}

}  // namespace liron::cli
