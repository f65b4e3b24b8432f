// Every example of the manual page, the README and --help runs as it is written: each command
// line goes to sh as it stands, with liron-cli there the program against emulated programmers.
#include "CliFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

using liron::testing::CliHexFixture;
using liron::testing::Finished;

struct Example {
    const char* line;
    const char* before;  // a command line run first, or nullptr
    const char* shown;   // a text standard output or error shows, or nullptr
};

// The examples as the documents write them.
const Example kExamples[] = {
    {"liron-cli -p m128 -U flash:w:firmware.hex", nullptr, "flash:w: 2048 bytes written and verified"},
    {"liron-cli -c liron -p m16 -U flash:w:main.hex", nullptr, "flash:w: 1000 bytes written and verified"},
    {"liron-cli -c usbasp -p m16 -U flash:w:main.hex", nullptr, "connect: ATmega16 at usbasp usb:001:006"},
    {"liron-cli -c dryrun -p m16 -l run.log -U main.hex", nullptr, "done: 1 of 1 operation held"},
    {"liron-cli -p m16 -U flash:r:flash.hex:i -U eeprom:r:eeprom.bin:r", "liron-cli -p m16 -U main.hex",
     "flash:r: 1000 bytes read to flash.hex; the 15384 after them, all 0xFF, left out"},
    {"liron-cli -p m8535 -B 8 -U lfuse:w:0xE1:m -U hfuse:w:0xD9:m", nullptr, "hfuse:w: 0xd9 written and verified"},
    {"liron-cli --emulate -p m128 -U signature:r:-:h", nullptr, "0x1e,0x97,0x02\n"},
    {"liron-cli -p 1882ve53u -U flash:v:firmware.hex", "liron-cli -p 1882ve53u -U flash:w:firmware.hex",
     "flash:v: 2048 bytes verified"},
    {"cat main.bin | liron-cli -p m16 -U flash:w:-:r", nullptr, "flash:w: 1000 bytes written and verified"},
    {"liron-cli --list", nullptr, "usb:001:001\nusb:001:004\nusb:001:005\nusb:001:007\n"},
    {"liron-cli -P usb:1:7 -p m16 -U flash:w:main.hex", nullptr, "connect: ATmega16 at usb:001:007"},
    {"liron-cli -p m128 -U flash:w:firmware.hex:i", nullptr, "flash:w: 2048 bytes written and verified"},
    {"liron-cli -p m128 -U flash:r:backup.hex:i", "liron-cli -p m128 -U flash:w:firmware.hex",
     "flash:r: 2048 bytes read to backup.hex"},
    {"liron-cli -p m16 -U lfuse:w:0xE4:m", nullptr, "lfuse:w: 0xe4 written and verified"},
    {"liron-cli -p m16 -U hfuse:r:-:h", nullptr, "0xd9\n"},
    {"echo sig | liron-cli -c dryrun -p m16 -t", nullptr, "Device signature = 0x1e9403\n"},
    {"liron-cli -c dryrun -p m16 -T \"write eeprom 0 0x55 0xaa\" -T \"dump eeprom 0 16\"", nullptr,
     "0000  55 aa ff ff ff ff ff ff  ff ff ff ff ff ff ff ff  |U...............|\n"},
    {"liron-cli -p m16 -P usb:1:4 -U flash:w:main.hex &", nullptr, "connect: ATmega16 at usb:001:004"},
    {"liron-cli -p m16 -P usb:1:5 -U flash:w:main.hex &", nullptr, "connect: ATmega16 at usb:001:005"},
    {"liron-cli --json -p m128 -U flash:w:firmware.hex:i | python3 -c '\n"
     "import json, sys\n"
     "for line in sys.stdin:\n"
     "    event = json.loads(line)\n"
     "    if event[\"event\"] == \"progress\":\n"
     "        print(event[\"operation\"], event[\"phase\"], 100 * event[\"done\"] // event[\"total\"], \"%\")\n"
     "    elif event[\"event\"] == \"summary\":\n"
     "        print(\"exit status\", event[\"exit\"])\n"
     "'",
     nullptr, "flash:w write 100 %\nflash:w verify 0 %\nflash:w verify 1 %\nflash:w verify 100 %\nexit status 0\n"},
    {"liron-cli -c dryrun -p m16 -U main.hex", nullptr, "flash:w: 1000 bytes written and verified"},
    {"liron-cli --json --loop=3 -p m16 -U flash:w:firmware.hex | python3 -c '\n"
     "import json, sys\n"
     "for line in sys.stdin:\n"
     "    event = json.loads(line)\n"
     "    if event[\"event\"] == \"chip\":\n"
     "        print(event[\"text\"])\n"
     "    elif event[\"event\"] == \"batch\":\n"
     "        sys.exit(event[\"exit\"])\n"
     "'",
     nullptr, "(good 3, failed 0)\n"},
};

class CliExamples : public CliHexFixture {
protected:
    void MakeFiles() override
    {
        WriteHex(QStringLiteral("firmware.bin"), QStringLiteral("firmware.hex"), Random(2048, 3));
        QByteArray program = Random(1000, 4);
        program[999] = 0x42;
        WriteHex(QStringLiteral("main.bin"), QStringLiteral("main.hex"), program);
        // liron-cli on the PATH of the examples: the program, with emulated programmers.
        ASSERT_TRUE(QDir(directory.path()).mkdir(QStringLiteral("bin")));
        WriteFile(QStringLiteral("bin/liron-cli"), "#!/bin/sh\nexec \"$LIRON_CLI\" --emulate \"$@\"\n");
        ASSERT_TRUE(QFile::setPermissions(Path(QStringLiteral("bin/liron-cli")),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Runs the line with sh in the folder; liron-cli there works with four emulated Liron
    // programmers, or with a USBasp for a line that names one.
    Finished Shell(const QString& line) const
    {
        QProcessEnvironment environment = liron::testing::EnglishEnvironment();
        environment.insert(QStringLiteral("LIRON_CLI"), QStringLiteral(LIRON_CLI));
        environment.insert(QStringLiteral("PATH"),
                           Path(QStringLiteral("bin")) + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
        // A USBasp owner's line finds the one USBasp attached.
        environment.insert(QStringLiteral("LIRON_EMULATED_PROGRAMMERS"),
                           line.contains(QLatin1String("-c usbasp"))
                               ? QStringLiteral("usbasp:001:006=six.json")
                               : QStringLiteral("001:001=one.json;001:004=four.json;001:005=five.json;001:007=seven.json"));
        // The chips of a batch come and go at once.
        environment.insert(QStringLiteral("LIRON_EMULATED_SOCKET"), QStringLiteral("out=1,fast"));
        QString script = line;
        // A job sent to the background is waited for: its exit status is the example's.
        if (line.endsWith(QLatin1Char('&'))) {
            script += QStringLiteral("\nwait $!");
        }
        QProcess shell;
        shell.setWorkingDirectory(directory.path());
        shell.setProcessEnvironment(environment);
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        shell.waitForFinished(60000);
        return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1,
                QString::fromUtf8(shell.readAllStandardOutput()), QString::fromUtf8(shell.readAllStandardError())};
    }
};

TEST_F(CliExamples, EveryExampleRunsAsWritten)
{
    const bool python = !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
    for (const Example& example : kExamples) {
        const QString line = QString::fromUtf8(example.line);
        SCOPED_TRACE(example.line);
        if (line.contains(QLatin1String("python3")) && !python) {
            continue;
        }
        for (const char* chip : {"one.json", "four.json", "five.json", "six.json", "seven.json"}) {
            QFile::remove(Path(QLatin1String(chip)));
        }
        if (example.before != nullptr) {
            const Finished before = Shell(QString::fromUtf8(example.before));
            ASSERT_EQ(before.exit, 0) << before.err.toStdString();
        }
        const Finished run = Shell(line);
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        if (example.shown != nullptr) {
            EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(example.shown)))
                << "stdout: " << run.out.toStdString() << "\nstderr: " << run.err.toStdString();
        }
    }
    // -l kept the lines of its run.
    EXPECT_TRUE(ReadFile(QStringLiteral("run.log")).contains("liron-cli: done: 1 of 1 operation held"));
}

// The command lines of a manual page's EXAMPLES section, as the reader sees them.
QStringList ManualExamples(const QString& page)
{
    QStringList examples;
    const qsizetype start = page.indexOf(QLatin1String("\n.SH EXAMPLES\n"));
    const QString section = page.mid(start, page.indexOf(QLatin1String("\n.SH "), start + 1) - start);
    for (QString line : section.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".B "))) {
            examples << line.mid(3).replace(QLatin1String("\\-"), QLatin1String("-")).replace(QLatin1String("\\e"),
                                                                                             QLatin1String("\\"));
        }
    }
    return examples;
}

// The command lines of the README's code blocks that run liron-cli, without their comments; a
// line that opens a quote runs on to the line that closes it.
QStringList ReadmeExamples(const QString& readme)
{
    QStringList examples;
    QString pending;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        if (!pending.isEmpty()) {
            pending += QLatin1Char('\n') + line.mid(4);
            if (line.count(QLatin1Char('\'')) % 2 == 1) {
                examples << pending;
                pending.clear();
            }
            continue;
        }
        if (!line.startsWith(QLatin1String("    liron-cli ")) && !line.contains(QLatin1String("| liron-cli "))) {
            continue;
        }
        if (!line.startsWith(QLatin1String("    "))) {
            continue;
        }
        QString command = line.mid(4);
        command = command.left(command.indexOf(QLatin1String("  #"))).trimmed();
        if (command.count(QLatin1Char('\'')) % 2 == 1) {
            pending = command;
        } else {
            examples << command;
        }
    }
    return examples;
}

TEST_F(CliExamples, TheDocumentsShowTheseExamples)
{
    QSet<QString> table;
    for (const Example& example : kExamples) {
        table.insert(QString::fromUtf8(example.line));
    }
    const QString source = QStringLiteral(LIRON_SOURCE_DIR);
    QStringList shown = ManualExamples(QString::fromUtf8(liron::testing::ReadAll(source + "/packaging/man/liron-cli.1.in")));
    EXPECT_EQ(shown.size(), 10);
    shown << ReadmeExamples(QString::fromUtf8(liron::testing::ReadAll(source + "/README.md")));
    const Finished help = Cli(QStringList{QStringLiteral("--help")});
    static const QRegularExpression helpExample(QStringLiteral("^  (liron-cli .*?) {2,}\\S"));
    for (const QString& line : help.out.split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = helpExample.match(line); match.hasMatch()) {
            shown << match.captured(1);
        }
    }
    QSet<QString> documented;
    for (const QString& example : shown) {
        EXPECT_TRUE(table.contains(example)) << "not run by the test: " << example.toStdString();
        documented.insert(example);
    }
    for (const QString& example : table) {
        EXPECT_TRUE(documented.contains(example)) << "in no document: " << example.toStdString();
    }
}

// The transcript a document shows: the lines after "$ " up to the end of its block.
QStringList ReadmeTranscript(const QString& readme)
{
    QStringList lines;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("    $ liron-cli ")) || (!lines.isEmpty() && line.startsWith(QLatin1String("    ")))) {
            lines << line.mid(4);
        } else if (!lines.isEmpty()) {
            break;
        }
    }
    return lines;
}
QStringList ManualTranscript(const QString& page)
{
    const qsizetype start = page.indexOf(QLatin1String("\n.EX\n")) + 5;
    return page.mid(start, page.indexOf(QLatin1String("\n.EE\n"), start) - start)
        .replace(QLatin1String("\\-"), QLatin1String("-"))
        .split(QLatin1Char('\n'));
}

// The transcripts of the README and the manual page are what a terminal shows: the command run
// on a terminal of 80 columns over the program avr-gcc built, durations aside.
TEST_F(CliExamples, TheTranscriptsAreTrue)
{
#ifndef LIRON_FORMATS_DIR
    GTEST_SKIP() << "avr-gcc is needed to build the program of the transcript";
#else
    const QString source = QStringLiteral(LIRON_SOURCE_DIR);
    const QStringList transcripts[] = {
        ReadmeTranscript(QString::fromUtf8(liron::testing::ReadAll(source + "/README.md"))),
        ManualTranscript(QString::fromUtf8(liron::testing::ReadAll(source + "/packaging/man/liron-cli.1.in"))),
    };
    static const QRegularExpression durations(QStringLiteral("[0-9]+\\.[0-9]+ (ms|s)"));
    WriteFile(QStringLiteral("main.hex"), liron::testing::ReadAll(QStringLiteral(LIRON_FORMATS_DIR "/atmega16.hex")));
    QProcessEnvironment english = liron::testing::EnglishEnvironment();
    english.remove(QStringLiteral("COLUMNS"));
    for (const QStringList& transcript : transcripts) {
        ASSERT_GT(transcript.size(), 2);
        SCOPED_TRACE(transcript.first().toStdString());
        ASSERT_TRUE(transcript.first().startsWith(QLatin1String("$ liron-cli ")));
        QFile::remove(Path(QStringLiteral("chip.json")));
        const liron::testing::TerminalRun run = OnTerminal(transcript.first().mid(12).split(QLatin1Char(' ')), english, 80);
        EXPECT_EQ(run.exit, 0);
        EXPECT_EQ(Drawn(run.screen).replace(durations, QStringLiteral("T")),
                  transcript.mid(1).join(QLatin1Char('\n')).replace(durations, QStringLiteral("T")) + QLatin1Char('\n'));
    }
#endif
}

}  // namespace
