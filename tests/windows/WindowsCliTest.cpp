// liron-cli.exe as a Windows user runs it: files under a folder with a Cyrillic name, avr-gcc's
// HEX and ELF files, the Russian run, the version line.
#include "CliFixture.h"

#include <QDir>
#include <QRegularExpression>

namespace liron::testing {
namespace {

// Each test starts liron-cli as a process of its own and judges it by exit code, output and the
// files it leaves. WindowsCli runs it through the fixture's Cli; InstalledCli copies the program
// into a Liron folder and starts that copy itself, so that a test decides whether libusb0.dll lies
// beside it. What must last from one run to the next, such as an emulated chip's contents, passes
// through files, so the order of runs within a test matters.
class WindowsCli : public CliFixture {
protected:
    // A folder as Windows names a user's: C:\Users\Пользователь\Документы.
    QString CyrillicFolder() const
    {
        const QString folder = Path(QStringLiteral("Пользователь/Документы"));
        // EXPECT, because ASSERT returns without a value and so cannot stand in a function that
        // returns one. mkpath makes both levels at once.
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
};

TEST_F(WindowsCli, PrintsItsVersion)
{
    const Finished run = Cli("--version");
    EXPECT_EQ(run.exit, 0);
    // The whole output is compared, so a new version number has to be entered here as well.
    EXPECT_EQ(run.out, "liron-cli 1.7\n");
}

#ifdef LIRON_FORMATS_DIR
TEST_F(WindowsCli, WritesAndReadsBackAvrGccFilesInACyrillicFolder)
{
    const QString folder = CyrillicFolder();
    for (const char* name : {"atmega16.hex", "atmega16.elf"}) {
        ASSERT_TRUE(QFile::copy(FormatFile(name), folder + QLatin1Char('/') + QLatin1String(name))) << name;
    }
    // One chip file serves all three runs below: each is a new process and finds there what the
    // last one left.
    const QString chip = folder + QStringLiteral("/микросхема.json");
    const QString back = folder + QStringLiteral("/прочитано.bin");
    // The ELF file goes onto a chip that already holds the HEX file's program; both must report
    // the same 6376 bytes.
    for (const char* file : {"atmega16.hex", "atmega16.elf"}) {
        SCOPED_TRACE(file);
        const Finished write = Cli({"-p", "m16", "--emulate=" + chip, "-U",
                                    "flash:w:" + folder + QLatin1Char('/') + QLatin1String(file)});
        EXPECT_EQ(write.exit, 0) << write.err.toStdString();
        EXPECT_TRUE(write.err.contains(QStringLiteral("liron-cli: flash:w: 6376 bytes written and verified")))
            << write.err.toStdString();
    }
    // Reads the chip as the last write, from the ELF file, left it. The r at the end asks for raw
    // bytes, which can be compared directly with the .bin file.
    const Finished read = Cli({"-p", "m16", "--emulate=" + chip, "-U", "flash:r:" + back + ":r"});
    EXPECT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_EQ(ReadAll(back), ReadAll(FormatFile("atmega16.bin")));
}

TEST_F(WindowsCli, ADryRunPrintsWhatItPrintsOnLinux)
{
    ASSERT_TRUE(QFile::copy(FormatFile("atmega16.hex"), Path(QStringLiteral("main.hex"))));
    const Finished run = Cli("-c dryrun -p m16 -U flash:w:main.hex");
    EXPECT_EQ(run.exit, 0);
    QString lines = run.err;
    // Durations differ from run to run, so each is cut out with the space before it: " (12.5 ms)"
    // leaves nothing behind. The rest can then be compared exactly, including the order: signature
    // check, erase, programming, comparison.
    lines.replace(QRegularExpression(QStringLiteral(" \\([0-9.]+ ms\\)")), QString());
    EXPECT_EQ(lines,
              "USB programmer connected\n"
              "liron-cli: connect: ATmega16 at usb:001:001\n"
              "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
              "liron-cli: signature-check: 1e 94 03, the ATmega16\n"
              "Erasing...\n"
              "Erasing done\n"
              "liron-cli: erase: erased\n"
              "Programming...\n"
              "Programming done\n"
              "Comparing...\n"
              "Match\n"
              "liron-cli: flash:w: 6376 bytes written and verified\n"
              "liron-cli: done: 1 of 1 operation held\n");
}

TEST_F(WindowsCli, TheRussianRunIsInRussian)
{
    ASSERT_TRUE(QFile::copy(FormatFile("atmega16.hex"), Path(QStringLiteral("main.hex"))));
    // A copy of the English environment with only LANG replaced, so the language is the one thing
    // that differs.
    QProcessEnvironment russian = EnglishEnvironment();
    russian.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    const Finished run = Cli({"-c", "dryrun", "-p", "m16", "-U", "flash:w:main.hex"}, {}, russian);
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("USB программатор подключен"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Совпадение"))) << run.err.toStdString();
}

// liron-cli.exe as installed, in a folder of its own: with the USB library beside it, or none.
class InstalledCli : public WindowsCli {
protected:
    // The Liron folder is made before the program is copied, as QFile::copy creates no folders. No
    // libusb0.dll is put there; a test that wants one calls PutLibraryBeside before its first Run.
    void SetUp() override
    {
        WindowsCli::SetUp();
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Liron"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LIRON_CLI), Program()));
        ASSERT_TRUE(QFile::copy(FormatFile("atmega16.hex"), Path(QStringLiteral("main.hex"))));
    }
    QString Program() const { return Path(QStringLiteral("Liron/liron-cli.exe")); }
    void PutLibraryBeside() const
    {
        // The copy is named libusb0.dll whatever the built file is called, since the program looks
        // for that name.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LIRON_FAKE_LIBUSB0), Path(QStringLiteral("Liron/libusb0.dll"))));
    }
    Finished Run(const QStringList& arguments, const QStringList& environment = {}) const
    {
        QProcess process;
        // The folder above Liron, so main.hex and back.bin can be named without a path while the
        // program lies elsewhere.
        process.setWorkingDirectory(directory.path());
        QProcessEnvironment variables = EnglishEnvironment();
        for (const QString& variable : environment) {
            // Splits NAME=value at the first equals sign only.
            // LIRON_EMULATED_PROGRAMMERS=001:001=a.json gives the name LIRON_EMULATED_PROGRAMMERS
            // and the value 001:001=a.json, its own equals sign kept.
            variables.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        }
        process.setProcessEnvironment(variables);
        process.start(Program(), arguments);
        process.waitForFinished(60000);
        // A crash becomes -1, so it cannot pass for an exit code that a test expects.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }
};

TEST_F(InstalledCli, WithoutTheUsbLibraryItSaysWhatToInstall)
{
    const Finished run = Run({"-p", "m16", "-U", "flash:w:main.hex"});
    EXPECT_EQ(run.exit, 1);
    // The hint about the driver comes between the usual not-connected line and the failed connect
    // step, and the write is counted as not held: 0 of 1.
    EXPECT_EQ(run.err,
              "USB programmer not connected! Check the connection\n"
              "The USB driver is missing (no libusb0.dll): install libusb-win32, e.g. with Zadig, choosing "
              "libusb-win32 there, not WinUSB\n"
              "liron-cli: connect: no programmer found\n"
              "liron-cli: stopped at connect; 0 of 1 operation held\n");
}

TEST_F(InstalledCli, BothProgrammersAreDrivenThroughTheUsbLibrary)
{
    PutLibraryBeside();
    // Each programmer has a chip file of its own, so neither finds the other's program on its
    // chip. Both paths go into one arg call, which fills %1 and %2 together and leaves any percent
    // sign within a path alone.
    const QString programmers = QStringLiteral("LIRON_EMULATED_PROGRAMMERS=001:001=%1;usbasp:001:002=%2")
                                    .arg(QDir::toNativeSeparators(Path(QStringLiteral("liron.json"))),
                                         QDir::toNativeSeparators(Path(QStringLiteral("usbasp.json"))));
    // Neither chip file exists yet, so the model has to be named; otherwise the library would take
    // the first of the chip list.
    const QStringList environment{programmers, QStringLiteral("LIRON_EMULATED_PART=m16")};
    const Finished list = Run({"--list"}, environment);
    EXPECT_EQ(list.exit, 0) << list.err.toStdString();
    // A Liron programmer is listed by its place alone, a usbasp with its name in front.
    EXPECT_EQ(list.out, "usb:001:001\nusbasp usb:001:002\n");
    for (const char* programmer : {"liron", "usbasp"}) {
        SCOPED_TRACE(programmer);
        // Writes and reads back in one run, the operations in the order given.
        const Finished write = Run({"-c", programmer, "-p", "m16", "-U", "flash:w:main.hex", "-U", "flash:r:back.bin:r"},
                                   environment);
        EXPECT_EQ(write.exit, 0) << write.err.toStdString();
        EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), ReadAll(FormatFile("atmega16.bin")));
        // Removed so that the second programmer's comparison cannot succeed on the file the first
        // one left.
        QFile::remove(Path(QStringLiteral("back.bin")));
    }
}
#endif

}  // namespace
}  // namespace liron::testing
