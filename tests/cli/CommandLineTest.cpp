#include "cli/CommandLine.h"
#include "cli/Plan.h"

#include <gtest/gtest.h>

namespace liron::cli {
namespace {

QStringList Arguments(const char* line)
{
    return QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The option forms avrdude's users type, each giving the same reading.
TEST(CommandLine, TakesAvrdudeOptionForms)
{
    struct Case {
        const char* line;
        const char* part;
        const char* port;
        const char* updates;  // joined by " | "
        const char* flags;    // e D V n F, then q and v counts
        const char* ispClock;
        const char* targetClock;
    };
    const Case cases[] = {
        {"-p m128", "m128", "", "", "-----00", "", ""},
        {"-pm128", "m128", "", "", "-----00", "", ""},
        {"-p m16 -P usb:001:004", "m16", "usb:001:004", "", "-----00", "", ""},
        {"-Pusb -pm16", "m16", "usb", "", "-----00", "", ""},
        {"-p m16 -U flash:w:a.hex:i -Ueeprom:r:b.hex -U lfuse:w:0xE1:m", "m16", "",
         "flash:w:a.hex:i | eeprom:r:b.hex | lfuse:w:0xE1:m", "-----00", "", ""},
        {"-p m16 -e -D -V -n -F", "m16", "", "", "eDVnF00", "", ""},
        {"-p m16 -eVn", "m16", "", "", "e-Vn-00", "", ""},
        {"-p m16 -qq -v", "m16", "", "", "-----21", "", ""},
        {"-p m16 -qvv", "m16", "", "", "-----12", "", ""},
        {"-p m16 -B 125kHz --target-clock 1MHz", "m16", "", "", "-----00", "125kHz", "1MHz"},
        {"-p m16 -B125kHz --target-clock=4MHz", "m16", "", "", "-----00", "125kHz", "4MHz"},
        {"-p m16 -x target_clock=32kHz", "m16", "", "", "-----00", "", "32kHz"},
        {"-eU flash:w:a.hex -p m16", "m16", "", "flash:w:a.hex", "e----00", "", ""},
        // avrdude's command lines as tutorials and IDEs write them.
        {"-c liron -p m16 -U flash:w:main.hex", "m16", "", "flash:w:main.hex", "-----00", "", ""},
        {"-C /etc/avrdude.conf -v -patmega16 -cliron -b19200 -Uflash:w:main.hex:i", "atmega16", "", "flash:w:main.hex:i",
         "-----01", "", ""},
        {"-p m16 -B 8 -i 10 -s -u", "m16", "", "", "-----00", "8", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedCommandLine parsed = ParseCommandLine(Arguments(c.line));
        ASSERT_EQ(parsed.error, QString());
        const CommandLine& line = parsed.line;
        EXPECT_EQ(line.part, QString::fromUtf8(c.part));
        EXPECT_EQ(line.port, QString::fromUtf8(c.port));
        EXPECT_EQ(line.updates.join(QStringLiteral(" | ")), QString::fromUtf8(c.updates));
        const QString flags = QStringLiteral("%1%2%3%4%5%6%7")
                                  .arg(line.erase ? 'e' : '-')
                                  .arg(line.noAutoErase ? 'D' : '-')
                                  .arg(line.noVerify ? 'V' : '-')
                                  .arg(line.noWrite ? 'n' : '-')
                                  .arg(line.force ? 'F' : '-')
                                  .arg(line.quiet)
                                  .arg(line.verbose);
        EXPECT_EQ(flags, QString::fromUtf8(c.flags));
        EXPECT_EQ(line.ispClock, QString::fromUtf8(c.ispClock));
        EXPECT_EQ(line.targetClock, QString::fromUtf8(c.targetClock));
    }
}

TEST(CommandLine, LongOptions)
{
    const ParsedCommandLine emulated = ParseCommandLine(Arguments("--emulate=chip.json --json --list"));
    ASSERT_EQ(emulated.error, QString());
    EXPECT_TRUE(emulated.line.emulate);
    EXPECT_EQ(emulated.line.emulateFile, QStringLiteral("chip.json"));
    EXPECT_TRUE(emulated.line.json);
    EXPECT_TRUE(emulated.line.list);
    const ParsedCommandLine plain = ParseCommandLine(Arguments("--emulate --version"));
    EXPECT_TRUE(plain.line.emulate);
    EXPECT_TRUE(plain.line.emulateFile.isEmpty());
    EXPECT_TRUE(plain.line.version);
    for (const char* help : {"--help", "-h", "-?"}) {
        EXPECT_TRUE(ParseCommandLine(Arguments(help)).line.help) << help;
    }
    const ParsedCommandLine dryRun = ParseCommandLine(Arguments("-c dryrun -p m16 -l run.log"));
    EXPECT_TRUE(dryRun.line.emulate);
    EXPECT_TRUE(dryRun.line.emulateFile.isEmpty());
    EXPECT_EQ(dryRun.line.logFile, QStringLiteral("run.log"));
}

// The production options take their value joined by '=' or as the next argument.
TEST(CommandLine, ProductionOptionsTakeTheirValueEitherWay)
{
    for (const char* given : {"--serial eeprom:0:4 --serial-file s.txt --serial-start 7 --record r.csv --loop=3",
                              "--serial=eeprom:0:4 --serial-file=s.txt --serial-start=7 --record=r.csv --loop=3"}) {
        SCOPED_TRACE(given);
        const ParsedCommandLine parsed = ParseCommandLine(Arguments(given));
        ASSERT_EQ(parsed.error, QString());
        EXPECT_EQ(parsed.line.serial, QStringLiteral("eeprom:0:4"));
        EXPECT_EQ(parsed.line.serialFile, QStringLiteral("s.txt"));
        EXPECT_EQ(parsed.line.serialStart, QStringLiteral("7"));
        EXPECT_EQ(parsed.line.record, QStringLiteral("r.csv"));
        EXPECT_TRUE(parsed.line.loop);
        EXPECT_EQ(parsed.line.loopCount, 3);
    }
}

// avrdude's options that mean nothing here are named in one line each and ignored.
TEST(CommandLine, AvrdudeOptionsWithoutMeaningHereAreNamed)
{
    const ParsedCommandLine parsed = ParseCommandLine(Arguments("-C avrdude.conf -b 19200 -i 5 -s -u -p m16"));
    ASSERT_EQ(parsed.error, QString());
    EXPECT_EQ(parsed.line.ignored,
              (QStringList{"-C avrdude.conf: ignored: liron-cli knows its parts without a configuration file",
                           "-b 19200: ignored: the programmer is on USB and has no baud rate",
                           "-i 5: ignored: the ISP clock is set with -B",
                           "-s: ignored: liron-cli never changes a fuse it is not asked to write",
                           "-u: ignored: liron-cli never changes a fuse it is not asked to write"}));
}

// -U as avrdude reads it: a file alone is flash:w:file:a, and colons in a file name stay in it
// unless a known format letter follows the last one.
TEST(CommandLine, UpdatesAreReadAsAvrdudeReadsThem)
{
    struct Case {
        const char* argument;
        Memory memory;
        MemoryOp op;
        const char* file;
        Format format;
    };
    const Case cases[] = {
        {"main.hex", Memory::Flash, MemoryOp::Write, "main.hex", Format::Auto},
        {"main.hex:i", Memory::Flash, MemoryOp::Write, "main.hex", Format::IntelHex},
        {"C:\\fw\\a.hex", Memory::Flash, MemoryOp::Write, "C:\\fw\\a.hex", Format::Auto},
        {"a:b.hex", Memory::Flash, MemoryOp::Write, "a:b.hex", Format::Auto},
        {"flash:w:C:\\fw\\a.hex", Memory::Flash, MemoryOp::Write, "C:\\fw\\a.hex", Format::Auto},
        {"flash:v:a:b.hex:i", Memory::Flash, MemoryOp::Verify, "a:b.hex", Format::IntelHex},
        {"eeprom:r:dir:x:y.hex:r", Memory::Eeprom, MemoryOp::Read, "dir:x:y.hex", Format::RawBinary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const PlannedRun run = MakePlan(ParseCommandLine({"-p", "m16", "-U", QString::fromUtf8(c.argument)}).line);
        ASSERT_EQ(run.error, QString());
        ASSERT_EQ(run.plan.updates.size(), 1U);
        EXPECT_EQ(run.plan.updates[0].memory, c.memory);
        EXPECT_EQ(run.plan.updates[0].op, c.op);
        EXPECT_EQ(run.plan.updates[0].file, QString::fromUtf8(c.file));
        EXPECT_EQ(run.plan.updates[0].format, c.format);
    }
}

// -B as avrdude takes it: a bit-clock period in microseconds, a frequency, or a caption of the
// settings tab; the plan keeps the frequency asked for, and the programmer picks its setting.
TEST(CommandLine, BitClockPeriodsAndFrequenciesAskForAFrequency)
{
    struct Case {
        const char* given;
        double hz;
    };
    const Case cases[] = {
        {"8", 125000.0}, {"1", 1e6}, {"10", 100000.0}, {"0.5", 2e6}, {"100kHz", 100000.0},
        {"62,5кГц", 62500.0}, {"4MHz", 4e6}, {"1000", 1000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const PlannedRun run = MakePlan(ParseCommandLine({"-p", "m16", "-B", QString::fromUtf8(c.given)}).line);
        ASSERT_EQ(run.error, QString());
        ASSERT_TRUE(run.plan.ispClockHz);
        EXPECT_DOUBLE_EQ(*run.plan.ispClockHz, c.hz);
    }
}

// Every usage error names what is wrong, and the plan checks each -U against the chip before
// any device is touched.
TEST(CommandLine, UsageErrorsSayWhatIsWrong)
{
    struct Case {
        const char* line;
        const char* error;
    };
    const Case cases[] = {
        {"-p m16 -Z", "unknown option -Z (--help lists the options)"},
        {"-p m16 --frobnicate", "unknown option --frobnicate (--help lists the options)"},
        {"-p", "option -p needs a value"},
        {"-p m16 -U", "option -U needs a value"},
        {"-p m16 flash:w:a.hex", "unexpected argument 'flash:w:a.hex' (operations are given with -U)"},
        {"-p m16 --json=yes", "--json takes no value"},
        {"-p m16 --target-clock", "--target-clock needs a value"},
        {"-p m16 -x target_clock=1MHz --target-clock", "--target-clock needs a value"},
        {"-p m16 --version=2", "--version takes no value"},
        {"-p m16 --record", "--record needs a value"},
        {"-p m16 --emulate=", "--emulate= needs a file name"},
        {"-p m16 --loop=0", "--loop=0: the number of chips must be 1 or more"},
        {"-p m16 -x speed=1", "-x speed=1: unknown setting (the only setting is -x target_clock=VALUE)"},
        {"-U flash:w:a.hex", "no part given: name the chip with -p (-p ? lists them)"},
        {"-p m8", "-p m8: unknown part (-p ? lists them)"},
        {"-p m16 -P lpt1", "-P lpt1: expected usb, usb:BUS:DEVICE or usb:SERIAL (--list shows the programmers)"},
        {"-p m16 -P usb:", "-P usb:: expected usb, usb:BUS:DEVICE or usb:SERIAL (--list shows the programmers)"},
        {"-p m16 -B fast", "-B fast: unknown ISP clock (2MHz, 1MHz, 500kHz, 250kHz, 125kHz, 62.5kHz, 5kHz)"},
        {"-p m16 -c stk500v2", "-c stk500v2: liron-cli drives the Liron programmer (-c liron, USB 03eb:2050), the "
                               "USBasp (-c usbasp) and Arduino as ISP (-c arduino_as_isp, on a serial port); -c dryrun "
                               "is an emulated Liron programmer"},
        {"-p m16 -c usbasp --target-clock 1MHz", "--target-clock: a USBasp gives the chip no clock"},
        {"-p m16 -E reset", "-E reset: the programmer cannot set its pins on exit; leave out -E"},
        {"-p m16 --target-clock 8MHz", "--target-clock 8MHz: unknown target clock (4MHz, 2MHz, 1MHz, 500kHz, 250kHz, 32kHz)"},
        {"-p 1882vm1t -B 1MHz", "-B: the 1882ВМ1Т runs at a fixed ISP clock"},
        {"-p m16 -B auto --chip-clock fast", "--chip-clock fast: not a frequency (as 8MHz or 3.6864MHz)"},
        {"-p m16 -B 1MHz --chip-clock 16MHz", "--chip-clock: only without -B, or with -B auto"},
        {"-p m16 --chip-clock", "--chip-clock needs a value"},
        {"-p 1882vm1t --target-clock 4MHz", "--target-clock: the 1882ВМ1Т runs at a fixed target clock"},
        {"-p m16 -U flash:w", "-U flash:w: expected memory:op:file[:format]"},
        {"-p m16 -U flsh:w:a.hex", "-U flsh:w:a.hex: 'flsh' is not a memory (flash, eeprom, lfuse, hfuse, efuse, fuse, "
                                   "lock, signature, calibration, userarray)"},
        {"-p m16 -U flash:x:a.hex", "-U flash:x:a.hex: 'x' is not an operation (r, w or v)"},
        {"-p m16 -U flash:w:a.hex:q", "-U flash:w:a.hex:q: 'q' is not a format (a, i, s, r, e, m, h, d)"},
        {"-p m16 -U flash:w::i", "-U flash:w::i: no file given"},
        {"-p m16 -U signature:w:1,2,3:m", "-U signature:w:1,2,3:m: the signature is read only"},
        {"-p m16 -U calibration:w:1:m", "-U calibration:w:1:m: the calibration bytes are read only"},
        {"-p m16 -U calibration:v:1,2,3,4:m", "-U calibration:v:1,2,3,4:m: the calibration bytes are read only"},
        {"-p m16 -U lfuse:r:a.srec:s", "-U lfuse:r:a.srec:s: format s is for flash, eeprom and userarray; use r, h or d"},
        {"-p m16 -U flash:r:a.elf:e", "-U flash:r:a.elf:e: ELF (e) is an input format only: read into i, s or r"},
        {"-p m16 -U flash:r:0x12:m", "-U flash:r:0x12:m: immediate values (m) are for writing and verifying"},
        {"-p m16 -U flash:w:a.txt:h", "-U flash:w:a.txt:h: formats h and d are for reading"},
        {"-p m16 -U lfuse:r:f.hex:i", "-U lfuse:r:f.hex:i: format i is for flash, eeprom and userarray; use r, h or d"},
        {"-p m16 --json -U lfuse:r:-:h", "-U lfuse:r:-:h: standard output carries the JSON events; name a file"},
        {"-p m16 -U lfuse:w:0x1ff:m", "-U lfuse:w:0x1ff:m: '0x1ff' is not a byte value"},
        {"-p m16 -U lfuse:w:E1:m", "-U lfuse:w:E1:m: 'E1' is not a byte value"},
        {"-p m16 -U lfuse:w:0xE1,0xD9:m", "-U lfuse:w:0xE1,0xD9:m: lfuse takes 1 value(s)"},
        {"-p m16 -U signature:v:0x1e:m", "-U signature:v:0x1e:m: signature takes 3 value(s)"},
        {"-p m16 -U eeprom:w:,:m", "-U eeprom:w:,:m: no byte value given"},
        {"-p m16 --serial eeprom:0:4 --serial-file s.txt --serial-start 12a", "--serial-start 12a: not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedCommandLine parsed = ParseCommandLine(Arguments(c.line));
        const QString error = parsed.error.isEmpty() ? MakePlan(parsed.line).error : parsed.error;
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

TEST(CommandLine, PlanResolvesPartsClocksPlacesAndValues)
{
    const ParsedCommandLine parsed = ParseCommandLine(Arguments(
        "-p ATMEGA128 -P usb:2:7 -B 62,5kHz --target-clock 32kHz -U lfuse:w:0xE1:m -U eeprom:w:1,0x2,0b11,010:m "
        "-U flash:r:-:h"));
    const PlannedRun run = MakePlan(parsed.line);
    ASSERT_EQ(run.error, QString());
    EXPECT_EQ(run.plan.model, ChipModel::Atmega128);
    ASSERT_TRUE(run.plan.place);
    EXPECT_EQ(run.plan.place->bus, "002");
    EXPECT_EQ(run.plan.place->device, "007");
    EXPECT_EQ(run.plan.ispClockHz, 62500.0);
    EXPECT_EQ(run.plan.targetClockHz, 32000.0);
    ASSERT_EQ(run.plan.updates.size(), 3U);
    EXPECT_EQ(run.plan.updates[0].memory, Memory::LowFuse);
    EXPECT_EQ(run.plan.updates[0].values, std::vector<std::uint8_t>{0xE1});
    EXPECT_EQ(run.plan.updates[1].values, (std::vector<std::uint8_t>{1, 2, 3, 8}));
    EXPECT_EQ(run.plan.updates[2].op, MemoryOp::Read);
    EXPECT_EQ(run.plan.updates[2].format, Format::HexValues);
    EXPECT_EQ(run.plan.updates[2].file, QStringLiteral("-"));

    const PlannedRun cyrillic = MakePlan(ParseCommandLine({QStringLiteral("-p"), QStringLiteral("1887ве4у"),
                                                            QStringLiteral("-B"), QStringLiteral("125кГц")})
                                             .line);
    ASSERT_EQ(cyrillic.error, QString());
    EXPECT_EQ(cyrillic.plan.model, ChipModel::Ve4u1887);
    EXPECT_EQ(cyrillic.plan.ispClockHz, 125000.0);
    EXPECT_FALSE(cyrillic.plan.place);

    const PlannedRun serial =
        MakePlan(ParseCommandLine(Arguments("-p m16 --serial eeprom:0:4 --serial-file s.txt --serial-start 0X1f")).line);
    ASSERT_EQ(serial.error, QString());
    EXPECT_EQ(serial.plan.serialStart, std::uint64_t{31});
}

}  // namespace
}  // namespace liron::cli
