// liron-cli.exe as a Windows user runs it: files under a folder with a Cyrillic name, avr-gcc's
// HEX and ELF files, the Russian run, the version line.
#include "CliFixture.h"

#include <QDir>
#include <QRegularExpression>

namespace liron::testing {
namespace {

class WindowsCli : public CliFixture {
protected:
    // A folder as Windows names a user's: C:\Users\Пользователь\Документы.
    QString CyrillicFolder() const
    {
        const QString folder = Path(QStringLiteral("Пользователь/Документы"));
        EXPECT_TRUE(QDir().mkpath(folder));
        return folder;
    }
};

TEST_F(WindowsCli, PrintsItsVersion)
{
    const Finished run = Cli("--version");
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, "liron-cli 1.7\n");
}

#ifdef LIRON_FORMATS_DIR
TEST_F(WindowsCli, WritesAndReadsBackAvrGccFilesInACyrillicFolder)
{
    const QString folder = CyrillicFolder();
    for (const char* name : {"atmega16.hex", "atmega16.elf"}) {
        ASSERT_TRUE(QFile::copy(FormatFile(name), folder + QLatin1Char('/') + QLatin1String(name))) << name;
    }
    const QString chip = folder + QStringLiteral("/микросхема.json");
    const QString back = folder + QStringLiteral("/прочитано.bin");
    for (const char* file : {"atmega16.hex", "atmega16.elf"}) {
        SCOPED_TRACE(file);
        const Finished write = Cli({"-p", "m16", "--emulate=" + chip, "-U",
                                    "flash:w:" + folder + QLatin1Char('/') + QLatin1String(file)});
        EXPECT_EQ(write.exit, 0) << write.err.toStdString();
        EXPECT_TRUE(write.err.contains(QStringLiteral("liron-cli: flash:w: 6376 bytes written and verified")))
            << write.err.toStdString();
    }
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
    lines.replace(QRegularExpression(QStringLiteral(" \\([0-9.]+ ms\\)")), QString());
    EXPECT_EQ(lines,
              "USB programmer connected\n"
              "liron-cli: connect: ATmega16 at usb:001:001\n"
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
    QProcessEnvironment russian = EnglishEnvironment();
    russian.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    const Finished run = Cli({"-c", "dryrun", "-p", "m16", "-U", "flash:w:main.hex"}, {}, russian);
    EXPECT_EQ(run.exit, 0);
    EXPECT_TRUE(run.err.contains(QStringLiteral("USB программатор подключен"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Совпадение"))) << run.err.toStdString();
}
#endif

}  // namespace
}  // namespace liron::testing
