// liron-cli run as a process against the emulated programmer, as scripts and users run it.
#include "CliFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cstdint>

namespace {

using liron::testing::CliHexFixture;
using liron::testing::Finished;
using liron::testing::Streams;

// A run's streams as they are, with NAME=value added to its environment.
Streams WithVariable(const QString& variable)
{
    Streams streams;
    streams.environment = {variable};
    return streams;
}

class CliProcess : public CliHexFixture {
protected:
    void MakeFiles() override
    {
        application = Random(2048, 7);
        application[0] = 0x0C;
        WriteHex(QStringLiteral("app.bin"), QStringLiteral("app.hex"), application);
        QByteArray damaged = ReadFile(QStringLiteral("app.hex"));
        damaged.insert(damaged.indexOf('\n') + 1, "this line is no record\n");
        WriteFile(QStringLiteral("bad.hex"), damaged);
        WriteFile(QStringLiteral("big.bin"), QByteArray(600, '\x11'));
        // A record whose type is two bytes of binary, as a binary file's line may hold.
        WriteFile(QStringLiteral("binary.hex"), QByteArray(":000000\xcd|\r\n:00000001FF\r\n"));
        WriteFile(QStringLiteral("calibrated.json"), R"({"signature": "1e9702", "calibration": "5b5c5d5e"})");
        WriteFile(QStringLiteral("refusing.json"), R"({"signature": "1e9403", "refusesProgramming": true})");
    }

    // The emulated programmers record every packet they are sent into the file.
    Streams Recording(const QString& name) const
    {
        return WithVariable(QStringLiteral("LIRON_EMULATOR_RECORD=") + Path(name));
    }
    // The first two bytes of every packet the emulated programmers were sent ("ac 53").
    QStringList RecordedHeads(const QString& name) const
    {
        QStringList heads;
        for (const QByteArray& line : ReadFile(name).split('\n')) {
            if (!line.isEmpty()) {
                heads.append(QString::fromLatin1(line.left(5)));
            }
        }
        return heads;
    }

    QByteArray application;
};

// Commands that change the chip's memories, fuses or lock byte.
bool IsWriteCommand(const QString& head)
{
    static const QStringList writes = {QStringLiteral("ac a0"), QStringLiteral("ac a8"), QStringLiteral("ac a4"),
                                       QStringLiteral("ac e0"), QStringLiteral("ac 80")};
    static const QStringList opcodes = {QStringLiteral("48"), QStringLiteral("4c"), QStringLiteral("c0"),
                                        QStringLiteral("52"), QStringLiteral("cc")};
    return writes.contains(head) || opcodes.contains(head.left(2));
}

TEST_F(CliProcess, ArgumentLinesAndTheirOutcomes)
{
    struct Case {
        const char* line;
        int exit;
        char stream;  // 'o' standard output, 'e' standard error
        const char* shown;
    };
    const Case cases[] = {
        {"--version", 0, 'o', "liron-cli 1.7\n"},
        {"-p ?", 0, 'o', "1882vm1t   1882ВМ1Т      32768    4096  userarray 64\n"},
        {"-U flash:w:app.hex", 2, 'e', "liron-cli: no part given: name the chip with -p (-p ? lists them)\n"},
        {"-p m16 -U flash:w:app.hex:x", 2, 'e', "-U flash:w:app.hex:x: 'x' is not a format"},
        {"-p m16 --emulate=chip.json -U flash:w:missing.hex", 1, 'e',
         "flash:w: cannot open \"missing.hex\": No such file or directory"},
        {"-p m16 --emulate=chip.json -U flash:w:bad.hex:i", 1, 'e',
         "flash:w: bad.hex: line 2: not a record: a record begins with ':'"},
        {"-p m16 --emulate=chip.json -U flash:w:binary.hex:i", 1, 'e',
         "flash:w: binary.hex: line 1: '\\xcd|' is not a record type\n"},
        {"-p m16 --emulate=chip.json -U eeprom:w:big.bin:r", 1, 'e', "big.bin holds 600 bytes, and the eeprom only 512"},
        {"-p m16 --emulate=chip.json -U hfuse:w:0xF9:m", 1, 'e', "0xf9 refused: it would disable serial programming"},
        {"-p 1882ve53u --emulate=chip.json -U fuse:w:0x0F:m", 1, 'e',
         "0x0f refused: it would disable serial programming"},
        {"-p m16 --emulate=chip.json -U lfuse:w:0x31:m", 1, 'e',
         "0x31 refused: no setting of the chip gives this value (it would be written as 0x01)"},
        {"-p m16 --emulate=chip.json -U lock:w:0xFD:m", 1, 'e',
         "0xfd refused: no setting of the chip gives this value (it would be written as 0xff)"},
        {"-p m16 --emulate=chip.json -U flash:v:app.hex", 1, 'e',
         "flash:v: verify mismatch at 0x0000: the chip holds 0xff, expected 0x0c"},
        {"-p m16 --emulate=chip.json -U lfuse:v:0xE4:m", 1, 'e', "lfuse:v: mismatch: the chip holds 0xe1, expected 0xe4"},
        {"-p m16 --emulate=chip.json -U signature:v:0x1e,0x94,0x02:m", 1, 'e',
         "mismatch at byte 2: the chip answers 1e 94 03, expected 0x02"},
        {"-p m16 --emulate=refusing.json -U flash:r:x.hex", 1, 'e', "signature-check: the chip refused programming"},
        {"-p m16 --emulate=chip.json -P usb:009:009", 1, 'e', "connect: no programmer at usb:009:009"},
        {"-p m16 --emulate=chip.json -U signature:r:-:h", 0, 'o', "0x1e,0x94,0x03\n"},
        {"-c usbasp -p m16 --emulate=chip.json -U calibration:r:-:h", 0, 'o', "0xa1,0xa2,0xa3,0xa4\n"},
        {"-c usbasp -p m128 --emulate=calibrated.json -U calibration:r:-:d", 0, 'o', "91,92,93,94\n"},
        {"-c usbasp -p 1887ve4u --emulate=chip.json -U calibration:r:-:h", 0, 'e',
         "calibration:r: the 1887ВЕ4У has no calibration: skipped\n"},
        {"-p m16 --emulate=chip.json -U lfuse:w:0xE4:m -U hfuse:w:0x99:m -U lfuse:r:-:h -U hfuse:r:-:d", 0, 'o',
         "0xe4\n153\n"},
        {"-p m128 --emulate=chip.json -U efuse:w:0x01:m -U efuse:r:-:h", 0, 'o', "0xfd\n"},
        {"-p 1882ve53u --emulate=chip.json -U fuse:w:0x06:m -U fuse:r:-:h", 0, 'o', "0x16\n"},
        {"-p 1882ve53u --emulate=chip.json -U userarray:w:1,2,3:m -U userarray:r:-:h", 0, 'o', "0x01,0x02,0x03,0xff,"},
        {"-p m16 --emulate=chip.json -U lock:w:0xC8:m -U lock:r:-:h", 0, 'o', "0xc8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove(Path(QStringLiteral("chip.json")));
        const Finished run = Cli(c.line);
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        EXPECT_TRUE((c.stream == 'o' ? run.out : run.err).contains(QString::fromUtf8(c.shown)))
            << "stdout: " << run.out.toStdString() << "\nstderr: " << run.err.toStdString();
    }
}

TEST_F(CliProcess, ReadBackInAnotherProcessEqualsTheImageWritten)
{
    QByteArray flash = Random(0x20000, 11);
    flash[0x1FFFF] = 0x42;  // a read saves up to the last byte that is not 0xFF
    WriteHex(QStringLiteral("flash.bin"), QStringLiteral("flash.hex"), flash);
    const QByteArray eeprom = Random(300, 12);
    WriteFile(QStringLiteral("eeprom.bin"), eeprom);

    Finished run = Cli("-p m128 --emulate=chip.json -U flash:w:flash.hex:i -U eeprom:w:eeprom.bin:r");
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    run = Cli("-p m128 --emulate=chip.json -U flash:r:back.bin:r -U eeprom:r:back-eeprom.hex:i");
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), flash);

    // The EEPROM read back as HEX: srec_cat turns it into the binary it holds.
    ASSERT_NO_FATAL_FAILURE(SrecCat({"back-eeprom.hex", "-intel", "-o", "back-eeprom.bin", "-binary"}));
    EXPECT_EQ(ReadFile(QStringLiteral("back-eeprom.bin")), eeprom + QByteArray(4096 - eeprom.size(), '\xFF'));
}

#ifdef LIRON_AVR_OBJCOPY
// A Flash read saves what avrdude saves, up to the last byte that is not 0xFF, and its HEX is
// what avr-objcopy makes of those bytes.
TEST_F(CliProcess, AFlashReadIsSavedAsAvrdudeAndAvrObjcopyWouldSaveIt)
{
    QByteArray flash = Random(0x11000, 21);
    flash[0x10FFF] = 0x42;
    WriteFile(QStringLiteral("flash.bin"), flash + QByteArray(0x100, '\xFF'));
    ASSERT_EQ(Cli("-p m128 --emulate=chip.json -U flash:w:flash.bin:r").exit, 0);

    const Finished read = Cli("-p m128 --emulate=chip.json -U flash:r:back.hex -U flash:r:back.bin:r");
    ASSERT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_TRUE(read.err.contains(
        QStringLiteral("flash:r: 69632 bytes read to back.hex; the 61440 after them, all 0xFF, left out")))
        << read.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), flash);
    ASSERT_NO_FATAL_FAILURE(
        RunTool(QStringLiteral(LIRON_AVR_OBJCOPY), {"-I", "binary", "-O", "ihex", "back.bin", "objcopy.hex"}));
    EXPECT_EQ(ReadFile(QStringLiteral("back.hex")), ReadFile(QStringLiteral("objcopy.hex")));
}
#endif

TEST_F(CliProcess, JsonEventsParseAndEveryProgressReachesItsTotal)
{
    const Finished run = Cli("-p m16 --emulate=chip.json --json -U flash:w:app.hex -U eeprom:r:e.hex -U lfuse:r:lf.bin");
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    QStringList events;
    QStringList results;
    QMap<QString, QJsonObject> lastProgress;
    QJsonObject last;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_TRUE(document.isObject()) << line.toStdString();
        last = document.object();
        const QString event = last.value(QStringLiteral("event")).toString();
        if (!events.contains(event)) {
            events.append(event);
        }
        if (event == u"progress") {
            const QString key = last.value(QStringLiteral("operation")).toString() + QLatin1Char('/')
                                + last.value(QStringLiteral("phase")).toString();
            EXPECT_GE(last.value(QStringLiteral("done")).toInteger(),
                      lastProgress.value(key).value(QStringLiteral("done")).toInteger())
                << key.toStdString();
            lastProgress[key] = last;
        } else if (event == u"result") {
            EXPECT_TRUE(last.value(QStringLiteral("ok")).toBool()) << line.toStdString();
            results.append(last.value(QStringLiteral("operation")).toString());
        } else if (event == u"log") {
            EXPECT_TRUE(last.contains(QStringLiteral("text")) && last.contains(QStringLiteral("colour")));
        }
    }
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("log"), QStringLiteral("result"),
                                   QStringLiteral("progress"), QStringLiteral("summary")}));
    EXPECT_EQ(results, (QStringList{QStringLiteral("connect"), QStringLiteral("signature-check"), QStringLiteral("erase"),
                                    QStringLiteral("flash:w"), QStringLiteral("eeprom:r"), QStringLiteral("lfuse:r")}));
    EXPECT_EQ(lastProgress.keys(), (QStringList{QStringLiteral("eeprom:r/read"), QStringLiteral("erase/erase"),
                                                QStringLiteral("flash:w/verify"), QStringLiteral("flash:w/write")}));
    for (const QJsonObject& progress : lastProgress) {
        EXPECT_EQ(progress.value(QStringLiteral("done")), progress.value(QStringLiteral("total")));
    }
    EXPECT_EQ(last.value(QStringLiteral("event")), QStringLiteral("summary"));
    EXPECT_EQ(last.value(QStringLiteral("exit")), 0);

    const Finished mismatch = Cli("-p m16 --emulate=blank.json --json -U flash:v:app.hex");
    EXPECT_EQ(mismatch.exit, 1);
    const QStringList lines = mismatch.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2);
    const QJsonObject result = QJsonDocument::fromJson(lines[lines.size() - 2].toUtf8()).object();
    EXPECT_EQ(result.value(QStringLiteral("operation")), QStringLiteral("flash:v"));
    EXPECT_EQ(result.value(QStringLiteral("ok")), false);
    EXPECT_EQ(result.value(QStringLiteral("mismatch")).toObject(),
              (QJsonObject{{QStringLiteral("address"), 0}, {QStringLiteral("chip"), 255}, {QStringLiteral("expected"), 12}}));
}

TEST_F(CliProcess, SignatureMismatchStopsBeforeAnyWriteAndForceGoesOn)
{
    ASSERT_EQ(Cli("-p m128 --emulate=chip.json").exit, 0);
    const Streams record = Recording(QStringLiteral("record.txt"));

    const Finished stopped = Cli("-p m16 --emulate=chip.json -e -U flash:w:app.hex -U lfuse:w:0xE4:m", record);
    EXPECT_EQ(stopped.exit, 1);
    EXPECT_TRUE(stopped.err.contains(QStringLiteral(
        "signature-check: the chip's signature is 1e 97 02, the ATmega16's is 1e 94 03: the chip is not the part given "
        "with -p "
        "(-F goes on)")))
        << stopped.err.toStdString();
    const QStringList heads = RecordedHeads(QStringLiteral("record.txt"));
    EXPECT_TRUE(heads.contains(QStringLiteral("30 00")));
    EXPECT_TRUE(std::none_of(heads.begin(), heads.end(), IsWriteCommand)) << heads.join(QLatin1Char(',')).toStdString();

    const Finished forced = Cli("-p m16 --emulate=chip.json -F -U flash:w:app.hex", record);
    EXPECT_EQ(forced.exit, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.err.contains(QStringLiteral("; going on (-F)")));
    EXPECT_TRUE(RecordedHeads(QStringLiteral("record.txt")).contains(QStringLiteral("4c 40")));
}

// What the run could not do is said before any memory of the chip is read or written: the
// programmer hears at most the connect, the signature check and the lock read.
TEST_F(CliProcess, RefusalsComeBeforeAnyMemoryIsReadOrWritten)
{
    struct Case {
        const char* lock;  // the emulated chip's lock byte
        const char* line;
        const char* said;
    };
    const Case cases[] = {
        {"0xfc", "-U flash:r:out.hex",
         "lock-check: flash:r: the chip is locked (lock byte 0xfc): it answers a fixed pattern, not what it holds; a "
         "chip erase unlocks it, with -e\n"},
        {"0xcc", "-U eeprom:v:0xff:m -U flash:w:app.hex",
         "lock-check: eeprom:v: the chip is locked (lock byte 0xcc): it answers a fixed pattern, not what it holds; a "
         "chip erase unlocks it, with -e\n"},
        {"0xfe", "-D -U flash:w:app.hex",
         "lock-check: flash:w: the chip is locked against programming (lock byte 0xfe) and would take nothing; a chip "
         "erase unlocks it, with -e\n"},
        {"0xfe", "-U lfuse:w:0xE4:m",
         "lock-check: lfuse:w: the chip is locked against programming (lock byte 0xfe) and would take nothing; a chip "
         "erase unlocks it, with -e\n"},
        {"0xff", "-U lock:w:0xFC:m -U flash:w:app.hex",
         "lock-check: flash:w: lock:w writes the lock byte 0xfc before it, which locks the chip against it; write "
         "the lock last\n"},
        {"0xc0", "-U lock:w:0x3F:m",
         "lock-check: lock:w: the chip's lock byte is 0xc0, and programmed lock bits are cleared only by a chip erase "
         "(-e)\n"},
        // A dump would show the fixed pattern as the chip's, and a write of it would verify.
        {"0xfc", "-T sig",
         "lock-check: -T sig: the chip is locked (lock byte 0xfc): it answers a fixed pattern, not what it holds; a "
         "chip erase unlocks it, with -e\n"},
    };
    const Streams record = Recording(QStringLiteral("record.txt"));
    // Beside them the clock fuses (50 00, 58 08), which -B auto reads to choose the ISP clock.
    const QStringList heard = {QStringLiteral("ac 53"), QStringLiteral("30 00"), QStringLiteral("58 00"),
                               QStringLiteral("50 00"), QStringLiteral("58 08")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(QStringLiteral("locked.json"),
                  QByteArray(R"({"signature": "1e9403", "flash": "0c94", "lock": ")") + c.lock + "\"}");
        QFile::remove(Path(QStringLiteral("record.txt")));
        const Finished run = Cli(QStringLiteral("-p m16 --emulate=locked.json %1").arg(QLatin1String(c.line))
                                     .split(QLatin1Char(' ')),
                                 record);
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("0 of "))) << run.err.toStdString();
        // The connect's clocks and mode (bb, ee), programming enable, signature, lock, leave (aa).
        for (const QString& head : RecordedHeads(QStringLiteral("record.txt"))) {
            const bool connect = head.startsWith(QStringLiteral("bb")) || head.startsWith(QStringLiteral("ee")) ||
                                 head.startsWith(QStringLiteral("aa"));
            EXPECT_TRUE(connect || heard.contains(head)) << head.toStdString();
        }
    }
}

// The erase a Flash write brings comes before the run's first write of anything, as avrdude
// puts it, so that the fuse, lock and EEPROM bytes written before the Flash stay; on both
// programmers.
TEST_F(CliProcess, WritesBeforeTheFlashWriteStayOnTheChip)
{
    for (const char* programmer : {"liron", "usbasp"}) {
        SCOPED_TRACE(programmer);
        QFile::remove(Path(QStringLiteral("chip.json")));
        const Finished run = Cli(QStringLiteral("-c %1 -p m16 --emulate=chip.json -U flash:r:before.bin:r -U "
                                                "eeprom:w:0x55:m -U lock:w:0xEF:m -U lfuse:w:0xE4:m -U flash:w:app.hex "
                                                "-U eeprom:r:-:h -U lock:r:-:h -U lfuse:r:-:h")
                                     .arg(QLatin1String(programmer))
                                     .split(QLatin1Char(' ')));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("0x55,0xff,"))) << run.out.left(20).toStdString();
        EXPECT_TRUE(run.out.endsWith(QStringLiteral("\n0xef\n0xe4\n"))) << run.out.right(20).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("8 of 8 operations held"))) << run.err.toStdString();
        const QString erase = QStringLiteral("erase: erased");
        EXPECT_LT(run.err.indexOf(QStringLiteral("flash:r:")), run.err.indexOf(erase));
        EXPECT_LT(run.err.indexOf(erase), run.err.indexOf(QStringLiteral("eeprom:w:")));
    }
}

// The Liron programmer's protocol has no calibration read: the run is refused with that reason
// before a packet is sent, and neither is the chip entered for the reads beside it.
TEST_F(CliProcess, TheLironProgrammerRefusesACalibrationReadBeforeAnythingIsSent)
{
    const QStringList lines[] = {
        {"-p", "m16", "--emulate=chip.json", "-U", "signature:r:-:h", "-U", "calibration:r:-:h"},
        {"-p", "m16", "--emulate=chip.json", "-U", "signature:r:-:h", "-T", "dump calibration"},
    };
    for (const QStringList& line : lines) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        QFile::remove(Path(QStringLiteral("record.txt")));
        const Finished run = Cli(line, Recording(QStringLiteral("record.txt")));
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("calibration:r: the Liron programmer has no calibration read\n")))
            << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
        EXPECT_EQ(ReadFile(QStringLiteral("record.txt")), QByteArray());
    }
}

// A line avrdude takes runs whole: an update of a memory the part lacks is said, skipped and
// counted as skipped, and the rest of the line goes on.
TEST_F(CliProcess, AMemoryThePartLacksIsSkippedAndTheRestRuns)
{
    struct Case {
        const char* line;
        const char* skipped;
        const char* summary;
    };
    const Case cases[] = {
        {"-p m16 -U efuse:w:0xff:m -U lfuse:w:0xE4:m", "efuse:w: the ATmega16 has no efuse: skipped\n",
         "done: 1 of 2 operations held; skipped: 1 ("},
        {"-p m128 -U fuse:v:0xff:m -U userarray:r:u.bin -U eeprom:w:0x55:m",
         "userarray:r: the ATmega128 has no userarray: skipped\n", "done: 1 of 3 operations held; skipped: 2 ("},
        {"-p 1882ve53u -U hfuse:r:-:h", "hfuse:r: the 1882ВЕ53У has no hfuse: skipped\n",
         "done: 0 of 1 operation held; skipped: 1 ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove(Path(QStringLiteral("chip.json")));
        const Finished run = Cli(QStringLiteral("--emulate=chip.json %1").arg(QLatin1String(c.line)).split(QLatin1Char(' ')));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.skipped))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.summary))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("u.bin"))));
    }
}

// avrdude 8's :I, Intel HEX with comments, is read as Intel HEX and written as plain Intel HEX.
TEST_F(CliProcess, CapitalIIsIntelHex)
{
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex:I").exit, 0);
    const Finished read = Cli("-p m16 --emulate=chip.json -U flash:r:back.hex:I");
    EXPECT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("back.hex")).left(9), QByteArray(":10000000"));
    SrecCat({QStringLiteral("back.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), QStringLiteral("back.bin"),
             QStringLiteral("-binary")});
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), application);
}

// An erase unlocks the chip, and a run that erases first may then do anything with it.
TEST_F(CliProcess, AnEraseUnlocksTheChip)
{
    WriteFile(QStringLiteral("locked.json"), R"({"signature": "1e9403", "lock": "0xc0"})");
    const Finished run =
        Cli("-p m16 --emulate=locked.json -e -U flash:w:app.hex -U lock:w:0x3F:m -U flash:r:back.bin:r -U lock:r:-:h");
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("0xff\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), application);
}

TEST_F(CliProcess, PortReachesTheChosenOneOfTwoProgrammers)
{
    const Streams two = WithVariable(QStringLiteral("LIRON_EMULATED_PROGRAMMERS=001:002=%1;001:003=%2")
                                         .arg(Path(QStringLiteral("a.json")), Path(QStringLiteral("b.json"))));
    const Finished list = Cli("--list --emulate", two);
    EXPECT_EQ(list.exit, 0);
    EXPECT_EQ(list.out, QStringLiteral("usb:001:002\nusb:001:003\n"));

    ASSERT_EQ(Cli("-p m16 --emulate -P usb:001:003 -U eeprom:w:0x55:m", two).exit, 0);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("a.json"))));
    const Finished chosen = Cli("-p m16 --emulate -P usb:001:003 -U eeprom:r:-:h", two);
    EXPECT_TRUE(chosen.out.startsWith(QStringLiteral("0x55,0xff,"))) << chosen.out.left(40).toStdString();
    const Finished first = Cli("-p m16 --emulate -P usb -U eeprom:r:-:h", two);
    EXPECT_TRUE(first.out.startsWith(QStringLiteral("0xff,0xff,"))) << first.out.left(40).toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("connect: ATmega16 at usb:001:002")));
}

TEST_F(CliProcess, NoWriteSendsNoWriteCommand)
{
    const Streams record = Recording(QStringLiteral("record.txt"));
    const Finished run = Cli("-p m128 --emulate=chip.json -n -e -U flash:w:app.hex -U eeprom:w:app.bin -U lfuse:w:0xE4:m "
                        "-U efuse:w:0xFF:m -U lock:w:0xC0:m -U flash:r:read.hex",
                        record);
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("flash:w: app.hex read; not written (-n)")));
    const QStringList heads = RecordedHeads(QStringLiteral("record.txt"));
    EXPECT_TRUE(heads.contains(QStringLiteral("28 00")));  // the read ran
    EXPECT_TRUE(std::none_of(heads.begin(), heads.end(), IsWriteCommand)) << heads.join(QLatin1Char(',')).toStdString();
}

// A memory of the emulated chip kept in a chip file.
QByteArray ChipMemory(const QString& chipFile, const char* memory)
{
    QFile file(chipFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QByteArray::fromHex(
        QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(memory)).toString().toLatin1());
}

TEST_F(CliProcess, AnUpdateChangesOnlyWhatItNamesAndReadsBeforeTheErase)
{
    // Two pieces with a hole between them and around them, as srec_cat writes them.
    WriteFile(QStringLiteral("a.bin"), QByteArray("\x01\x02\x03", 3));
    WriteFile(QStringLiteral("b.bin"), QByteArray("\xAA", 1));
    ASSERT_NO_FATAL_FAILURE(SrecCat(
        {"a.bin", "-binary", "-offset", "0x10", "b.bin", "-binary", "-offset", "0x40", "-o", "holes.hex", "-intel"}));
    const QByteArray fives(512, '\x55');
    const QString chip = QStringLiteral(R"({"signature": "1e9403", "eeprom": "%1"})").arg(QString::fromLatin1(fives.toHex()));

    struct Case {
        const char* line;
        QByteArray eeprom;  // the first 0x48 bytes after the run
        const char* shown;
    };
    const QByteArray fives48(0x48, '\x55');
    const Case cases[] = {
        {"-U eeprom:w:0xAA:m", QByteArray("\xAA", 1) + fives48.mid(1), "eeprom:w: 1 byte written and verified"},
        {"-U eeprom:w:1,2,3:m", QByteArray("\x01\x02\x03", 3) + fives48.mid(3), "eeprom:w: 3 bytes written"},
        {"-U eeprom:w:holes.hex", fives48.left(0x10) + "\x01\x02\x03" + fives48.mid(0x13, 0x2D) + "\xAA" + fives48.mid(0x41),
         "eeprom:w: 4 bytes written and verified"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteFile(QStringLiteral("chip.json"), chip.toLatin1());
        const Finished run = Cli((QStringLiteral("-p m16 --emulate=chip.json ") + QLatin1String(c.line)).toUtf8().constData());
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.shown))) << run.err.toStdString();
        const QByteArray eeprom = ChipMemory(Path(QStringLiteral("chip.json")), "eeprom");
        EXPECT_EQ(eeprom.left(0x48).toHex(' '), c.eeprom.toHex(' '));
        EXPECT_EQ(eeprom.mid(0x48, 512 - 0x48), fives.mid(0x48));
    }

    // Reads named before the first Flash write keep what the chip held before its erase.
    QFile::remove(Path(QStringLiteral("chip.json")));
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex -U eeprom:w:7,8:m").exit, 0);
    WriteFile(QStringLiteral("new.bin"), QByteArray(100, '\x42'));
    const Finished backup =
        Cli("-p m16 --emulate=chip.json -U flash:r:backup.bin:r -U eeprom:r:ee.bin:r -U flash:w:new.bin:r");
    ASSERT_EQ(backup.exit, 0) << backup.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("backup.bin")).left(application.size()), application);
    EXPECT_EQ(ReadFile(QStringLiteral("ee.bin")).left(2), QByteArray("\x07\x08"));
    EXPECT_EQ(ChipMemory(Path(QStringLiteral("chip.json")), "flash").left(101), QByteArray(100, '\x42') + '\xFF');
}

TEST_F(CliProcess, WithoutAnEraseAWriteVerifiesWhatItNamesAsARealChipProgramsIt)
{
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    // Programmed bits are only cleared by an erase: a patch over the program would be old AND
    // new, so it is refused before any page is sent.
    WriteFile(QStringLiteral("patch.bin"), QByteArray("\x12\x34", 2));
    const Finished patched = Cli("-p m16 --emulate=chip.json -D -U flash:w:patch.bin:r -U flash:v:app.hex");
    EXPECT_EQ(patched.exit, 1);
    EXPECT_TRUE(patched.err.contains(QStringLiteral(
        "flash:w: the chip is not erased: it holds bits there that programming cannot turn back, so nothing was "
        "written; erase it with -e")))
        << patched.err.toStdString();
    EXPECT_EQ(ChipMemory(Path(QStringLiteral("chip.json")), "flash").left(application.size()), application);

    ASSERT_NO_FATAL_FAILURE(SrecCat({"patch.bin", "-binary", "-offset", "0x3000", "-o", "far.hex", "-intel"}));
    // A patch into blank Flash beside the program: -D keeps the program, both verifies hold.
    ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
    const Finished far = Cli("-p m16 --emulate=chip.json -D -U flash:w:far.hex -U flash:v:app.hex:i");
    EXPECT_EQ(far.exit, 0) << far.err.toStdString();
    EXPECT_TRUE(far.err.contains(QStringLiteral("flash:w: 2 bytes written and verified"))) << far.err.toStdString();
    const QByteArray flash = ChipMemory(Path(QStringLiteral("chip.json")), "flash");
    EXPECT_EQ(flash.mid(0x3000, 3), QByteArray("\x12\x34\xFF", 3));
}

// A Flash write with no erase since the last Flash write reads the chip where its pages go and
// is refused before any page when the chip cannot take every byte; the refusal names -e.
TEST_F(CliProcess, AFlashWriteWithoutAnEraseGoesOnlyWhereTheChipCanTakeIt)
{
    WriteFile(QStringLiteral("other.bin"), Random(512, 8));
    ASSERT_NO_FATAL_FAILURE(SrecCat({"app.bin", "-binary", "-offset", "0x3800", "-o", "boot.hex", "-intel"}));
    ASSERT_NO_FATAL_FAILURE(SrecCat({"-generate", "0", "0x10", "-constant", "0xFF", "-o", "ff.hex", "-intel"}));
    const QString refusal = QStringLiteral(
        "flash:w: the chip is not erased: it holds bits there that programming cannot turn back, so nothing was "
        "written; erase it with -e");
    const struct {
        const char* line;
        int exit;
        bool refused;
    } cases[] = {
        {"-D -U flash:w:other.bin:r", 1, true},
        {"-U flash:w:app.hex -U flash:w:other.bin:r", 1, true},
        {"-e -U flash:w:app.hex -U flash:w:other.bin:r", 1, true},
        // A page of nothing but named FF over the program is no page to skip.
        {"-D -U flash:w:ff.hex", 1, true},
        {"-U flash:w:app.hex -U flash:w:ff.hex", 1, true},
        {"--serial flash:0x10:2 --serial-file serial.txt --serial-start 7", 1, true},
        {"-D -U flash:w:app.hex", 0, false},
        {"-D -U flash:w:boot.hex", 0, false},
        {"-U flash:w:other.bin:r", 0, false},
        {"-e -D -U flash:w:other.bin:r", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QFile::remove(Path(QStringLiteral("chip.json")));
        ASSERT_EQ(Cli("-p m16 --emulate=chip.json -U flash:w:app.hex").exit, 0);
        const Finished run = Cli(QStringLiteral("-p m16 --emulate=chip.json %1").arg(QLatin1String(c.line)).split(QLatin1Char(' ')),
                                 Recording(QStringLiteral("record.txt")));
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        EXPECT_EQ(run.err.contains(refusal), c.refused) << run.err.toStdString();
        // The window's line, which names its check box, is not the command line's.
        EXPECT_FALSE(run.err.contains(QStringLiteral("Erase before writing"))) << run.err.toStdString();
        if (c.refused) {
            const QStringList heads = RecordedHeads(QStringLiteral("record.txt"));
            // The run's last packets: the check's reads, then leaving programming mode, no page.
            const qsizetype check = heads.lastIndexOf(QStringLiteral("ac 53"));
            EXPECT_EQ(heads.mid(check + 1, 2), (QStringList{"20 00", "28 00"}));
            EXPECT_EQ(heads.back(), QStringLiteral("aa aa"));
            EXPECT_TRUE(std::none_of(heads.begin() + check, heads.end(), IsWriteCommand)) << heads.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(ChipMemory(Path(QStringLiteral("chip.json")), "flash").left(application.size()), application);
        }
    }
}

TEST_F(CliProcess, AnEarlyBatchChipThatWasNotErasedIsNotProgrammed)
{
    // Signature 1E 95 0F, clocked from an external source (CKSEL=15): its erase sends nothing.
    WriteFile(QStringLiteral("early.json"), R"({"signature": "1e950f", "fuseLow": "0x0f", "flash": "0102"})");
    const Streams record = Recording(QStringLiteral("record.txt"));
    const Finished run = Cli("-p 1887ve4u --emulate=early.json -U flash:w:app.hex", record);
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral(
        "The chip was not erased: signature 1E 95 0F (not 1E 93 08), clock source CKSEL=15 (not the calibrated RC "
        "oscillator 1..4)")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        QStringLiteral("erase: the chip was not erased (see the lines above); nothing is written over it")));
    EXPECT_FALSE(run.err.contains(QStringLiteral("flash:w")));
    const QStringList heads = RecordedHeads(QStringLiteral("record.txt"));
    EXPECT_TRUE(std::none_of(heads.begin(), heads.end(), IsWriteCommand)) << heads.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(ChipMemory(Path(QStringLiteral("early.json")), "flash").left(3), QByteArray("\x01\x02\x00", 3));
}

#ifdef LIRON_FORMATS_DIR
TEST_F(CliProcess, ElfAndSRecordFilesAsTheToolChainWroteThem)
{
    const QString formats = QStringLiteral(LIRON_FORMATS_DIR);
    const QString elf = formats + QStringLiteral("/atmega16.elf");
    const Finished written = Cli(QStringList{"-p", "m16", "--emulate=chip.json", "-U", "flash:w:" + elf + ":e", "-U",
                                             "eeprom:w:" + elf + ":e", "-U", "lfuse:w:" + elf + ":e"});
    ASSERT_EQ(written.exit, 0) << written.err.toStdString();

    const Finished read = Cli("-p m16 --emulate=chip.json -U flash:r:back.s19:s -U eeprom:r:back.bin:r -U lfuse:r:-:h");
    ASSERT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_EQ(read.out, "0xe4\n");
    ASSERT_NO_FATAL_FAILURE(SrecCat({"back.s19", "-motorola", "-o", "flash.bin", "-binary"}));
    QFile flash(formats + QStringLiteral("/atmega16.bin"));
    QFile eeprom(formats + QStringLiteral("/atmega16-eeprom.bin"));
    ASSERT_TRUE(flash.open(QIODevice::ReadOnly) && eeprom.open(QIODevice::ReadOnly));
    const QByteArray program = flash.readAll();
    const QByteArray data = eeprom.readAll();
    EXPECT_EQ(ReadFile(QStringLiteral("flash.bin")).left(program.size()), program);
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")).left(data.size()), data);

#ifdef LIRON_AVR_OBJCOPY
    // An ELF with no .eeprom section holds nothing for the EEPROM: refused, the EEPROM kept.
    ASSERT_NO_FATAL_FAILURE(RunTool(QStringLiteral(LIRON_AVR_OBJCOPY), {"-R", ".eeprom", elf, "no-eeprom.elf"}));
    const QByteArray eepromBefore = ChipMemory(Path(QStringLiteral("chip.json")), "eeprom");
    const Finished noEeprom = Cli("-p m16 --emulate=chip.json -U eeprom:w:no-eeprom.elf");
    EXPECT_EQ(noEeprom.exit, 1);
    EXPECT_TRUE(noEeprom.err.contains(QStringLiteral("eeprom:w: no-eeprom.elf has no eeprom data")))
        << noEeprom.err.toStdString();
    EXPECT_EQ(ChipMemory(Path(QStringLiteral("chip.json")), "eeprom"), eepromBefore);
#endif

    // Records before names: a HEX, an S-record or an ELF file named as raw bytes is read for what
    // it holds; only :r writes a file's own bytes, as the user named them.
    const QByteArray hexText = liron::testing::ReadAll(formats + QStringLiteral("/atmega16.hex"));
    const struct {
        const char* source;
        const char* name;
        const char* format;
        int exit;
        QByteArray flashBegins;
        const char* shown;
    } named[] = {
        {"atmega16.hex", "fw.bin", "", 0, program.left(64), "fw.bin is read as Intel HEX: its first record begins with ':'"},
        {"atmega16.hex", "fw.raw", ":a", 0, program.left(64), nullptr},
        {"atmega16.s19", "fw.bin", "", 0, program.left(64),
         "fw.bin is read as S-records: its first record begins with S and a digit"},
        {"atmega16.s19", "fw.raw", "", 0, program.left(64), nullptr},
        {"atmega16.elf", "fw.bin", "", 0, program.left(64), "fw.bin is read as ELF: it begins with the ELF magic number"},
        {"atmega16.elf", "fw.raw", "", 0, program.left(64), nullptr},
        {"atmega16.s19", "fw.raw", ":r", 0, QByteArray("S0"), nullptr},
        {"atmega16.elf", "fw.bin", ":r", 0, QByteArray("\x7f" "ELF"), nullptr},
        {"atmega16.hex", "fw.bin", ":r", 1, {}, "flash:w: fw.bin holds 17952 bytes, and the flash only 16384"},
        {"damaged", "fw.bin", "", 1, {}, "flash:w: fw.bin: line 2: checksum 0x"},
    };
    for (const auto& c : named) {
        SCOPED_TRACE(std::string(c.source) + " as " + c.name + c.format);
        QByteArray bytes = hexText;
        if (QByteArray(c.source) == "damaged") {
            const qsizetype second = bytes.indexOf('\n') + 1;
            bytes[second + 12] = bytes[second + 12] == '0' ? '1' : '0';  // a data digit: the checksum no longer holds
        } else {
            bytes = liron::testing::ReadAll(formats + QLatin1Char('/') + QLatin1String(c.source));
        }
        WriteFile(QLatin1String(c.name), bytes);
        QFile::remove(Path(QStringLiteral("named.json")));
        const Finished run = Cli(QStringList{"-v", "-p", "m16", "--emulate=named.json", "-U",
                                             QStringLiteral("flash:w:%1%2").arg(QLatin1String(c.name), QLatin1String(c.format))});
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        if (c.shown != nullptr) {
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
        }
        const QByteArray flash = ChipMemory(Path(QStringLiteral("named.json")), "flash");
        if (c.exit == 0) {
            EXPECT_EQ(flash.left(c.flashBegins.size()).toHex(' '), c.flashBegins.toHex(' '));
        } else {
            EXPECT_TRUE(flash.isEmpty() || flash.count('\xFF') == flash.size()) << "the chip was written";
        }
    }

    // Told apart by their content; an ELF is never written.
    EXPECT_EQ(Cli(QStringList{"-p", "m16", "--emulate=chip.json", "-U", "flash:v:" + formats + "/atmega16.s19"}).exit, 0);
    const Finished refused = Cli("-p m16 --emulate=chip.json -U flash:r:x.elf:e");
    EXPECT_EQ(refused.exit, 2);
    EXPECT_TRUE(refused.err.contains("ELF (e) is an input format only: read into i, s or r")) << refused.err.toStdString();
}
#endif

}  // namespace
