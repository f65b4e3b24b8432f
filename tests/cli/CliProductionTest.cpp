// Production runs against emulated programmers: a serial number per chip, never twice, a
// record line per chip, and the loop over chips taken out and put in.
#include "CliFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <array>

#include <csignal>

namespace liron::testing {
namespace {

class CliProduction : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        WriteFile(QStringLiteral("fw.bin"), Random(1024, 20));
    }
    // The EEPROM of the chip kept in a chip file of the folder.
    QByteArray Eeprom(const QString& chipFile) const
    {
        return QByteArray::fromHex(QJsonDocument::fromJson(ReadFile(chipFile))
                                       .object()
                                       .value(QStringLiteral("eeprom"))
                                       .toString()
                                       .toLatin1());
    }
    QList<QByteArray> RecordLines() const
    {
        QList<QByteArray> lines = ReadFile(QStringLiteral("record.csv")).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }
};

TEST_F(CliProduction, TwoProgrammersSideBySideNeverShareANumberAndRecordEveryChip)
{
    const QStringList socket{QStringLiteral("LIRON_EMULATED_SOCKET=out=1,fast")};
    std::array<QProcess, 2> lines;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        QProcess& process = lines[index];
        process.setWorkingDirectory(directory.path());
        process.setEnvironment(QProcess::systemEnvironment() + socket);
        process.start(QStringLiteral(LIRON_CLI),
                      {"-qq", "-p", "m16", QStringLiteral("--emulate=chip%1.json").arg(index), "-U", "flash:w:fw.bin:r",
                       "--serial", "eeprom:0x20:4:be", "--serial-file", "serial.txt", "--serial-start", "5000",
                       "--record", "record.csv", "--loop=50"});
    }
    QSet<QString> serials;
    for (QProcess& process : lines) {
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    const QList<QByteArray> record = RecordLines();
    ASSERT_EQ(record.size(), 101);
    EXPECT_EQ(record.front(), "time,programmer,chip,signature,files,sha256,serial,configuration,operations,result,seconds");
    for (const QByteArray& line : record.mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        ASSERT_EQ(fields.size(), 11) << line.toStdString();
        EXPECT_EQ(fields[2], "ATmega16");
        EXPECT_EQ(fields[4], "fw.bin");
        EXPECT_EQ(fields[5].size(), 64);
        EXPECT_EQ(fields[9], "OK");
        serials.insert(QString::fromLatin1(fields[6]));
    }
    EXPECT_EQ(serials.size(), 100);
    EXPECT_TRUE(serials.contains(QStringLiteral("0x00001388")));
    EXPECT_TRUE(serials.contains(QStringLiteral("0x000013EB")));
    EXPECT_EQ(ReadFile(QStringLiteral("serial.txt")), "next=5100\nstep=1\n");
    // The last chip of each line holds its number, big-endian at 0x20.
    for (const char* chip : {"chip0.json", "chip1.json"}) {
        const QString held = QStringLiteral("0x") + QString::fromLatin1(Eeprom(QString::fromLatin1(chip)).mid(0x20, 4).toHex().toUpper());
        EXPECT_TRUE(serials.contains(held)) << held.toStdString();
    }
}

// Two emulated programmers at ports of their own, one process each: each socket counts its own
// chips, so every fifth chip of each fails, and the record tells the programmers apart.
TEST_F(CliProduction, EachEmulatedSocketCountsItsOwnChips)
{
    std::array<QProcess, 2> lines;
    const QStringList ports{QStringLiteral("usb:001:002"), QStringLiteral("usb:001:003")};
    for (std::size_t index = 0; index < lines.size(); ++index) {
        QProcess& process = lines[index];
        process.setWorkingDirectory(directory.path());
        process.setEnvironment(QProcess::systemEnvironment()
                               + QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=2,fail=5,fast"),
                                             QStringLiteral("LIRON_EMULATED_PROGRAMMERS=001:002=a.json;001:003=b.json")});
        process.start(QStringLiteral(LIRON_CLI), {"-qq", "-p", "m16", "--emulate", "-P", ports[static_cast<int>(index)], "-U",
                                                  "flash:w:fw.bin:r", "--record", "record.csv", "--loop=10"});
    }
    for (QProcess& process : lines) {
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
    }
    QMap<QString, QStringList> results;
    for (const QByteArray& line : RecordLines().mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        ASSERT_GE(fields.size(), 11) << line.toStdString();
        results[QString::fromLatin1(fields[1])].append(QString::fromLatin1(fields[9]).section(QLatin1Char(':'), 0, 0));
    }
    const QStringList expected{"OK", "OK", "OK", "OK", "\"FAILED", "OK", "OK", "OK", "OK", "\"FAILED"};
    EXPECT_EQ(results.value(QStringLiteral("usb:001:002")), expected);
    EXPECT_EQ(results.value(QStringLiteral("usb:001:003")), expected);
}

TEST_F(CliProduction, AFailingChipKeepsItsNumberAndItsLineAndTheLoopGoesOn)
{
    Streams streams;
    streams.environment = QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=2,fail=3,fast")};
    const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--serial", "eeprom:0:2",
                              "--serial-file", "serial.txt", "--serial-start", "7", "--record", "record.csv", "--loop=4"},
                             streams);
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("#2 OK 0x0008 "))) << run.err.toStdString();
    // The faulty chip's first byte the write changes stays blank.
    EXPECT_TRUE(run.err.contains(QStringLiteral("#3 FAILED 0x0009: flash:w: verify mismatch at 0x0000: the chip holds "
                                                "0xff, expected ")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("(good 3, failed 1)")));
    EXPECT_TRUE(run.err.contains(QStringLiteral("4 chips: 3 good, 1 failed")));
    const QList<QByteArray> record = RecordLines();
    ASSERT_EQ(record.size(), 5);
    EXPECT_TRUE(record[3].contains(",0x0009,")) << record[3].toStdString();
    EXPECT_TRUE(record[3].contains("\"FAILED: flash:w: verify mismatch at 0x0000")) << record[3].toStdString();
    EXPECT_TRUE(record[4].contains(",0x000A,")) << record[4].toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("serial.txt")), "next=11\nstep=1\n");
    EXPECT_EQ(Eeprom(QStringLiteral("chip.json")).left(2), QByteArray("\x0A\x00", 2));
}

// With --json, a batch ends with an event of its own after the chips' events; between chips
// the emulated socket is looked at four times a second, as a real one is.
TEST_F(CliProduction, AJsonBatchEndsWithItsCountsAndExitStatus)
{
    QElapsedTimer timer;
    timer.start();
    const Finished run = Cli({"--json", "-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--loop=2"},
                             {{}, {}, false, {QStringLiteral("LIRON_EMULATED_SOCKET=out=1,fail=2")}});
    // One look finds the socket empty, one finds the next chip: two pauses of a quarter second.
    EXPECT_GE(timer.elapsed(), 500);
    EXPECT_EQ(run.exit, 1);
    QStringList chips;
    QJsonObject last;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        last = QJsonDocument::fromJson(line.toUtf8()).object();
        if (last.value(QStringLiteral("event")) == QStringLiteral("chip")) {
            chips << (last.value(QStringLiteral("ok")).toBool() ? QStringLiteral("ok") : QStringLiteral("failed"));
        }
    }
    EXPECT_EQ(chips, (QStringList{"ok", "failed"}));
    EXPECT_EQ(QJsonDocument(last).toJson(QJsonDocument::Compact),
              R"({"chips":2,"event":"batch","exit":1,"failed":1,"good":1,"text":"2 chips: 1 good, 1 failed"})");
}

// The input is read once for the batch: the later chips get the bytes the first one got, from
// standard input too, and the record names their digest.
TEST_F(CliProduction, EveryChipOfALoopIsProgrammedFromTheInputAsTheFirstReadIt)
{
    const QByteArray image(256, '\x5A');
    Streams streams{image, {}, false, {QStringLiteral("LIRON_EMULATED_SOCKET=out=1,fast")}};
    const Finished run =
        Cli({"-p", "m16", "--emulate=chip.json", "-U", "flash:w:-:r", "--record", "record.csv", "--loop=3"}, streams);
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("3 chips: 3 good, 0 failed"))) << run.err.toStdString();
    const QList<QByteArray> record = RecordLines();
    ASSERT_EQ(record.size(), 4);
    for (const QByteArray& line : record.mid(1)) {
        const QList<QByteArray> fields = line.split(',');
        ASSERT_EQ(fields.size(), 11) << line.toStdString();
        EXPECT_EQ(fields[4], "-");
        EXPECT_EQ(fields[5], "8bfe96b7ab7217459a0d2f0b4b020a21e5976fec991eba4803711536093ca1b2");
        EXPECT_EQ(fields[9], "OK");
    }
}

// -T runs for every chip of a loop, after the -U before it: each dump shows that chip's own
// serial number, and each chip gets the terminal's write.
TEST_F(CliProduction, TerminalCommandsRunForEveryChip)
{
    WriteFile(QStringLiteral("zero.bin"), QByteArray(16, '\0'));
    Streams streams;
    streams.environment = QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=1,fast")};
    const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-U", "eeprom:w:zero.bin:r", "--serial", "eeprom:0x10:2",
                              "--serial-file", "serial.txt", "--serial-start", "7", "-T", "dump eeprom 0x10 2", "-T",
                              "write eeprom 0x12 0x55", "--loop=2"},
                             streams);
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(), "0010  07 00                                             |..              |\n"
                                     "0010  08 00                                             |..              |\n");
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 chips: 2 good, 0 failed"))) << run.err.toStdString();
    EXPECT_EQ(Eeprom(QStringLiteral("chip.json")).mid(0x10, 3), QByteArray("\x08\x00\x55", 3));
}

TEST_F(CliProduction, ASerialFieldThatCannotBeWrittenIsRefusedBeforeTheProgrammerIsTouched)
{
    WriteFile(QStringLiteral("serial.txt"), "next=300\nstep=1\n");
    struct Case {
        const char* serial;
        int exit;
        const char* shown;
    };
    const Case cases[] = {
        {"flash:0x10:4", 2,
         "--serial: the serial number's field 0x0010..0x0013 covers data of fw.bin (its bytes 0x0010..0x0013); "
         "choose a field the image leaves blank\n"},
        {"eeprom:510:4", 2, "--serial eeprom:510:4: the field ends beyond the 512 bytes of the ATmega16's eeprom"},
        {"eeprom:0:1", 1, "the serial number 300 does not fit in 1 byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--serial", c.serial,
                                  "--serial-file", "serial.txt", "--record", "record.csv"});
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("connect:"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("chip.json"))));
    }
    // The usage errors take no number; the refusal after the number was taken used it up: 300
    // is never given again.
    EXPECT_EQ(ReadFile(QStringLiteral("serial.txt")), "next=301\nstep=1\n");
    EXPECT_EQ(RecordLines().size(), 2);
}

// Signals and /bin/sh, as POSIX has them.
#ifndef _WIN32
// Ctrl-C while the loop waits for the next chip ends it with the count of the chips done.
TEST_F(CliProduction, CtrlCEndsTheLoopBetweenChips)
{
    QProcess process;
    process.setWorkingDirectory(directory.path());
    process.setEnvironment(QProcess::systemEnvironment() + QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=1000000000")});
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(LIRON_CLI), {"-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--loop"});
    QByteArray err;
    while (!err.contains("waiting for the chip to be taken out") && process.waitForReadyRead(30000)) {
        err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("#1 OK")) << err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(30000));
    err += process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(err.contains("liron-cli: stopping after this chip (Ctrl-C)")) << err.toStdString();
    EXPECT_TRUE(err.endsWith("liron-cli: 1 chip: 1 good, 0 failed\n")) << err.toStdString();
}

// A reader of --json that goes away mid-chip (head) or while the loop waits for the next chip
// (sed quits on that note): the chip in hand is finished and recorded, no number is taken for
// another, and the batch fails, since nobody saw its end.
TEST_F(CliProduction, AClosedOutputStopsTheLoopWithEveryTakenNumberRecorded)
{
    struct Case {
        const char* socket;
        const char* reader;
    };
    const Case cases[] = {
        {"out=1,fast", "head -c 100"},
        {"out=1000000000", "sed '/waiting for the chip to be taken out/q'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        for (const char* name : {"record.csv", "serial.txt", "status"}) {
            QFile::remove(Path(QLatin1String(name)));
        }
        QProcessEnvironment environment = EnglishEnvironment();
        environment.insert(QStringLiteral("LIRON_CLI"), QStringLiteral(LIRON_CLI));
        environment.insert(QStringLiteral("LIRON_EMULATED_SOCKET"), QLatin1String(c.socket));
        QProcess shell;
        shell.setWorkingDirectory(directory.path());
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("{ \"$LIRON_CLI\" --json -p m16 --emulate=chip.json -U flash:w:fw.bin:r --serial eeprom:0:2 "
                                    "--serial-file serial.txt --serial-start 40 --record record.csv --loop; echo $? >status; } "
                                    "| %1 >read.txt")
                         .arg(QLatin1String(c.reader))});
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(ReadFile(QStringLiteral("status")), "1\n") << shell.readAllStandardError().toStdString();
        const QList<QByteArray> record = RecordLines();
        ASSERT_EQ(record.size(), 2) << ReadFile(QStringLiteral("record.csv")).toStdString();
        EXPECT_TRUE(record[1].contains(",0x0028,")) << record[1].toStdString();
        EXPECT_TRUE(record[1].contains(",OK,")) << record[1].toStdString();
        EXPECT_EQ(ReadFile(QStringLiteral("serial.txt")), "next=41\nstep=1\n");
    }
}

// A closed terminal while the loop waits for the next chip: no new number, and a failure.
TEST_F(CliProduction, AHangUpEndsTheLoopBetweenChipsAsAFailure)
{
    QProcess process;
    process.setWorkingDirectory(directory.path());
    process.setEnvironment(QProcess::systemEnvironment() + QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=1000000000")});
    process.setReadChannel(QProcess::StandardError);
    process.start(QStringLiteral(LIRON_CLI), {"-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--serial",
                                              "eeprom:0:2", "--serial-file", "serial.txt", "--serial-start", "7",
                                              "--record", "record.csv", "--loop"});
    QByteArray err;
    while (!err.contains("waiting for the chip to be taken out") && process.waitForReadyRead(30000)) {
        err += process.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("#1 OK 0x0007")) << err.toStdString();
    ::kill(static_cast<pid_t>(process.processId()), SIGHUP);
    ASSERT_TRUE(process.waitForFinished(30000));
    err += process.readAllStandardError();
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(err.endsWith("liron-cli: 1 chip: 1 good, 0 failed\n")) << err.toStdString();
    EXPECT_EQ(RecordLines().size(), 2);
    EXPECT_EQ(ReadFile(QStringLiteral("serial.txt")), "next=8\nstep=1\n");
}
#endif

// A user's folder named in Cyrillic (C:\Users\Пользователь on Windows): every file of a run lies
// there, the input, the read-out, the log, the serial file, the record and the emulated chip.
TEST_F(CliProduction, EveryFileOfARunMayLieInAFolderWithACyrillicName)
{
    const QString folder = QStringLiteral("Пользователь");
    ASSERT_TRUE(QDir(directory.path()).mkdir(folder));
    const QByteArray image = Random(300, 21);
    WriteFile(folder + QStringLiteral("/прошивка.bin"), image);
    const auto in = [&folder](const char* name) { return folder + QLatin1Char('/') + QString::fromUtf8(name); };
    const Finished run = Cli({"-p", "m16", "--emulate=" + in("кристалл.json"), "-U", "flash:w:" + in("прошивка.bin") + ":r",
                              "-U", "flash:r:" + in("чтение.bin") + ":r", "-l", in("журнал.txt"), "--serial", "eeprom:0:2",
                              "--serial-file", in("номера.txt"), "--serial-start", "5", "--record", in("учёт.csv")});
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(ReadFile(in("чтение.bin")).left(300), image);
    EXPECT_TRUE(ReadFile(in("журнал.txt")).contains("liron-cli: flash:w: 300 bytes written and verified"))
        << ReadFile(in("журнал.txt")).toStdString();
    EXPECT_EQ(ReadFile(in("номера.txt")), "next=6\nstep=1\n");
    EXPECT_TRUE(ReadFile(in("учёт.csv")).contains(",Пользователь/прошивка.bin,")) << ReadFile(in("учёт.csv")).toStdString();
    EXPECT_TRUE(QFile::exists(Path(in("кристалл.json"))));
}

}  // namespace
}  // namespace liron::testing
