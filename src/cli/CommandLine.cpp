#include "cli/CommandLine.h"

#include <array>

namespace liron::cli {

namespace {

struct ShortOption {
    char letter;
    bool takesValue;
};

constexpr std::array<ShortOption, 22> kShortOptions = {{
    {'p', true},  {'P', true},  {'U', true},  {'B', true},  {'e', false}, {'D', false}, {'V', false}, {'n', false},
    {'F', false}, {'q', false}, {'v', false}, {'h', false}, {'?', false}, {'x', true},  {'c', true},  {'l', true},
    {'C', true},  {'b', true},  {'i', true},  {'E', true},  {'s', false}, {'u', false},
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
    case 'q':
        ++line.quiet;
        break;
    case 'v':
        ++line.verbose;
        break;
    case 's':
    case 'u':
        line.ignored.append(QStringLiteral("-%1: ignored: liron-cli never changes a fuse it is not asked to write")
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
    case 'B':
        line.ispClock = value;
        break;
    case 'c':
        if (value.compare(QLatin1String(kDryRunId), Qt::CaseInsensitive) == 0) {
            line.emulate = true;
        } else if (value.compare(QLatin1String(kProgrammerId), Qt::CaseInsensitive) != 0) {
            return QStringLiteral("-c %1: liron-cli drives the Liron programmer alone (USB vendor 0x03EB, product "
                                  "0x2050): give -c %2, or -c %3 for an emulated one")
                .arg(value, QLatin1String(kProgrammerId), QLatin1String(kDryRunId));
        }
        break;
    case 'l':
        line.logFile = value;
        break;
    case 'C':
        line.ignored.append(QStringLiteral("-C %1: ignored: liron-cli knows its parts without a configuration file").arg(value));
        break;
    case 'b':
        line.ignored.append(QStringLiteral("-b %1: ignored: the programmer is on USB and has no baud rate").arg(value));
        break;
    case 'i':
        line.ignored.append(QStringLiteral("-i %1: ignored: the ISP clock is set with -B").arg(value));
        break;
    case 'E':
        return QStringLiteral("-E %1: the programmer cannot hold its pins in a state on exit; leave -E out").arg(value);
    default:
        // -x target_clock=VALUE: avrdude's way of passing a setting of the programmer.
        if (!value.startsWith(QLatin1String("target_clock="))) {
            return QStringLiteral("-x %1: unknown setting (the one setting is -x target_clock=VALUE)").arg(value);
        }
        line.targetClock = value.mid(13);
        break;
    }
    return {};
}

QString TakeLong(const QString& argument, const QStringList& arguments, qsizetype& index, CommandLine& line)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString name = argument.left(equals);
    const bool hasValue = equals >= 0;
    const QString value = hasValue ? argument.mid(equals + 1) : QString();
    const auto flag = [&](bool& target) {
        if (hasValue) {
            return QStringLiteral("%1 takes no value").arg(name);
        }
        target = true;
        return QString();
    };
    if (name == u"--help") {
        return flag(line.help);
    }
    if (name == u"--version") {
        return flag(line.version);
    }
    if (name == u"--list") {
        return flag(line.list);
    }
    if (name == u"--json") {
        return flag(line.json);
    }
    if (name == u"--emulate") {
        line.emulate = true;
        line.emulateFile = value;
        if (hasValue && value.isEmpty()) {
            return QStringLiteral("--emulate= needs a file name");
        }
        return {};
    }
    // Options that take a value, joined by '=' or as the next argument.
    const auto valued = [&](QString& target) {
        if (hasValue) {
            target = value;
        } else if (index + 1 < arguments.size()) {
            target = arguments[++index];
        }
        return target.isEmpty() ? QStringLiteral("%1 needs a value").arg(name) : QString();
    };
    if (name == u"--serial") {
        return valued(line.serial);
    }
    if (name == u"--serial-file") {
        return valued(line.serialFile);
    }
    if (name == u"--serial-start") {
        return valued(line.serialStart);
    }
    if (name == u"--record") {
        return valued(line.record);
    }
    if (name == u"--loop") {
        line.loop = true;
        if (hasValue) {
            bool number = false;
            line.loopCount = value.toInt(&number);
            if (!number || line.loopCount < 1) {
                return QStringLiteral("--loop=%1: the count of chips is a number from 1").arg(value);
            }
        }
        return {};
    }
    if (name == u"--target-clock") {
        if (hasValue) {
            line.targetClock = value;
        } else if (index + 1 < arguments.size()) {
            line.targetClock = arguments[++index];
        } else {
            return QStringLiteral("--target-clock needs a value");
        }
        if (line.targetClock.isEmpty()) {
            return QStringLiteral("--target-clock needs a value");
        }
        return {};
    }
    return QStringLiteral("unknown option %1 (--help lists the options)").arg(name);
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
            parsed.error = QStringLiteral("unexpected argument '%1' (operations are given with -U)").arg(argument);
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
                parsed.error = QStringLiteral("unknown option -%1 (--help lists the options)").arg(argument[at]);
                break;
            }
            if (!option->takesValue) {
                TakeFlag(option->letter, line);
                continue;
            }
            QString value = argument.mid(at + 1);
            if (value.isEmpty()) {
                if (index + 1 >= arguments.size()) {
                    parsed.error = QStringLiteral("option -%1 needs a value").arg(QLatin1Char(option->letter));
                    break;
                }
                value = arguments[++index];
            }
            parsed.error = TakeValue(option->letter, value, line);
            break;
        }
    }
    return parsed;
}

QString UsageText()
{
    return QStringLiteral(
        "usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...\n"
        "\n"
        "Programs the chips of the Liron programmer from the command line, in avrdude's habits.\n"
        "\n"
        "Options:\n"
        "  -p PART              the chip: m16, m8535, m128, 1887ve4u, 1887ve7t, 1882ve53u, 1882vm1t,\n"
        "                       or the name the window shows; case does not matter. -p ? lists them\n"
        "  -P PORT              usb (the first programmer found, the default) or usb:BUS:DEVICE\n"
        "  -U memory:op:file[:format]\n"
        "                       an operation; repeat -U for more, they run in the order given\n"
        "                         memory  flash, eeprom, lfuse, hfuse, efuse (AVR), fuse (1882 series),\n"
        "                                 lock, signature (read only), userarray (1882 series)\n"
        "                         op      w write, r read, v verify\n"
        "                         file    a file name; - is stdin for w and v, stdout for r\n"
        "                         format  a auto (default): ELF, Intel HEX or S-record by content or\n"
        "                                 name, raw binary only by a .bin or .raw name; i Intel HEX,\n"
        "                                 s Motorola S-record, e ELF (input only), r raw binary,\n"
        "                                 m immediate values in the argument,\n"
        "                                 h / d values read, as 0xe1 / 225 (to a file or - for stdout)\n"
        "  -e                   erase the chip first\n"
        "  -D                   no automatic erase before a flash write\n"
        "  -V                   no verify after writes\n"
        "  -n                   go through everything but write nothing to the chip\n"
        "  -F                   go on despite a signature mismatch\n"
        "  -B CLOCK             ISP clock: 2MHz, 1MHz, 500kHz, 250kHz, 125kHz, 62.5kHz, 5kHz (AVR)\n"
        "  --target-clock CLOCK target clock: 4MHz, 2MHz, 1MHz, 500kHz, 250kHz, 32kHz (AVR);\n"
        "                       also -x target_clock=CLOCK\n"
        "  -q                   no progress bars; -qq also no operation lines\n"
        "  -v                   more detail; -vv more still; -vvv every USB packet too\n"
        "  --json               one JSON event per line on standard output\n"
        "  --list               list the attached programmers as usb:BUS:DEVICE\n"
        "  --emulate[=FILE]     an emulated programmer and chip; FILE keeps the chip between runs\n"
        "  --version            the version\n"
        "  -h, -?, --help       this text\n"
        "\n"
        "Exit status: 0 when every operation held, 1 when one failed, 2 for a usage error.\n"
        "\n"
        "Examples:\n"
        "  liron-cli -p m128 -U flash:w:firmware.hex:i            write and verify a HEX file\n"
        "  liron-cli -p m128 -U flash:r:backup.hex:i              read the Flash to a file\n"
        "  liron-cli -p m16 -U lfuse:w:0xE1:m                     set the low fuse byte\n"
        "  liron-cli -p m16 -U hfuse:r:-:h                        print the high fuse byte\n"
        "  liron-cli -p m16 -P usb:001:004 -U flash:w:a.hex & \\\n"
        "  liron-cli -p m16 -P usb:001:005 -U flash:w:a.hex &     two programmers in parallel\n");
}

}  // namespace liron::cli
