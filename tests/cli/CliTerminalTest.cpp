// liron-cli with its standard error on a terminal of a given width (a pseudo-terminal, as a
// terminal window gives one): the bars fit the width and are redrawn in place, in both
// languages, and the help fits 80 columns.
#include "CliFixture.h"

#include <QRegularExpression>

namespace {

using liron::testing::CliFixture;
using liron::testing::EnglishEnvironment;
using liron::testing::Finished;
using liron::testing::TerminalRun;

QProcessEnvironment Language(const char* lang)
{
    QProcessEnvironment environment = EnglishEnvironment();
    environment.insert(QStringLiteral("LANG"), QLatin1String(lang));
    environment.remove(QStringLiteral("COLUMNS"));
    return environment;
}

// The longest line of the text, a redraw after a carriage return counted as a line of its own.
qsizetype LongestLine(const QString& text)
{
    qsizetype longest = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
        longest = std::max(longest, line.size());
    }
    return longest;
}

class CliTerminal : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        WriteFile(QStringLiteral("app.bin"), Random(16 * 1024, 26));
    }
};

// A write and verify: three bars (erase, write, verify), each on its own line and redrawn in
// place there, the lines of its phase after it; no line wider than the terminal, and a bar never
// reaches its last column (a terminal that wraps there would put the next draw on a new line).
TEST_F(CliTerminal, BarsFitTheTerminalAndStayOnTheirLines)
{
    struct Case {
        const char* lang;
        const char* columns;  // COLUMNS, or nullptr: the terminal's own 80
        int width;
        const char* time;   // how a bar's time ends its line
        const char* shown;  // the screen once every bar is drawn, times as T
    };
    const Case cases[] = {
        {"C", nullptr, 80, "[0-9]\\.[0-9]{2} s$",
         "USB programmer connected\n"
         "liron-cli: connect: ATmega16 at usb:001:001 (T)\n"
         "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
         "liron-cli: signature-check: 1e 94 03, the ATmega16 (T)\n"
         "Erasing...\n"
         "chip      erase  | ############################################ | 100% T\n"
         "Erasing done\n"
         "liron-cli: erase: erased (T)\n"
         "Programming...\n"
         "flash     write  | ############################################ | 100% T\n"
         "Programming done\n"
         "Comparing...\n"
         "flash     verify | ############################################ | 100% T\n"
         "Match\n"
         "liron-cli: flash:w: 16384 bytes written and verified (T)\n"
         "liron-cli: done: 1 of 1 operation held (T)\n"},
        {"ru_RU.UTF-8", nullptr, 80, "[0-9],[0-9]{2} с$",
         "USB программатор подключен\n"
         "liron-cli: подключение: ATmega16, usb:001:001 (T)\n"
         "liron-cli: частота ISP 250 кГц: по конфигурации микросхема на RC 1 МГц\n"
         "liron-cli: проверка сигнатуры: 1e 94 03, ATmega16 (T)\n"
         "Стирание...\n"
         "стирание  микросхемы | ######################################## | 100% T\n"
         "Стирание выполнено\n"
         "liron-cli: стирание: микросхема стерта (T)\n"
         "Программирование...\n"
         "запись    flash      | ######################################## | 100% T\n"
         "Программирование выполнено\n"
         "Сравнение..\n"
         "сравнение flash      | ######################################## | 100% T\n"
         "Совпадение\n"
         "liron-cli: flash:w: 16384 байта записаны и совпадают (T)\n"
         "liron-cli: готово: выполнено операций: 1 из 1 (T)\n"},
        // COLUMNS is the user's own width, over the terminal's.
        {"C", "70", 70, "[0-9]\\.[0-9]{2} s$",
         "USB programmer connected\n"
         "liron-cli: connect: ATmega16 at usb:001:001 (T)\n"
         "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
         "liron-cli: signature-check: 1e 94 03, the ATmega16 (T)\n"
         "Erasing...\n"
         "chip      erase  | ################################## | 100% T\n"
         "Erasing done\n"
         "liron-cli: erase: erased (T)\n"
         "Programming...\n"
         "flash     write  | ################################## | 100% T\n"
         "Programming done\n"
         "Comparing...\n"
         "flash     verify | ################################## | 100% T\n"
         "Match\n"
         "liron-cli: flash:w: 16384 bytes written and verified (T)\n"
         "liron-cli: done: 1 of 1 operation held (T)\n"},
    };
    static const QRegularExpression durations(QStringLiteral("[0-9]+[.,][0-9]+ (ms|s|мс|с)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.width));
        QFile::remove(Path(QStringLiteral("chip.json")));
        QProcessEnvironment environment = Language(c.lang);
        if (c.columns != nullptr) {
            environment.insert(QStringLiteral("COLUMNS"), QLatin1String(c.columns));
        }
        const TerminalRun run =
            OnTerminal({"-p", "m16", "--emulate=chip.json", "-U", "flash:w:app.bin:r"}, environment, 80);
        EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
        EXPECT_LE(LongestLine(run.screen), c.width) << run.screen.toStdString();
        QStringList lines = run.screen.split(QLatin1Char('\n'));
        int bars = 0;
        int redrawn = 0;
        for (QString& line : lines) {
            if (!line.contains(QLatin1Char('\r'))) {
                continue;
            }
            ++bars;
            const QStringList draws = line.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
            redrawn += draws.size() > 1 ? 1 : 0;
            for (const QString& draw : draws) {
                EXPECT_LT(draw.size(), c.width) << draw.toStdString();
            }
            line = draws.last();
            EXPECT_TRUE(line.contains(QRegularExpression(QString::fromUtf8(c.time)))) << line.toStdString();
        }
        EXPECT_EQ(bars, 3);
        EXPECT_GE(redrawn, 2);  // the erase may jump to its end at once
        EXPECT_EQ(lines.join(QLatin1Char('\n')).replace(durations, QStringLiteral("T")), QString::fromUtf8(c.shown));
    }
}

// A log that is not a terminal gets the lines and no bar.
TEST_F(CliTerminal, APipeGetsNoBar)
{
    const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-U", "flash:w:app.bin:r"});
    EXPECT_EQ(run.exit, 0);
    EXPECT_FALSE(run.err.contains(QLatin1Char('\r'))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QLatin1Char('#'))) << run.err.toStdString();
}

// The help in 80 columns in both languages, a long row of a table carried on under its text;
// liron-cli alone says how it is called.
TEST_F(CliTerminal, HelpAndUsageFitEightyColumns)
{
    struct Case {
        const char* lang;
        const char* line;       // a line the help holds
        const char* following;  // the line after it
    };
    const Case cases[] = {
        {"C", "  -p PART              the chip: 1887ve4u, m16, m8535, m128, 1887ve7t,",
         "                       1882ve53u, 1882vm1t, or its name as the window shows it"},
        {"ru_RU.UTF-8", "                                 efuse        расширенный конфигурационный байт",
         "                                              (m128, 1887ve7t)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const Finished help = Cli({"--help"}, {}, Language(c.lang));
        EXPECT_EQ(help.exit, 0);
        EXPECT_LE(LongestLine(help.out), 80) << help.out.toStdString();
        const QStringList lines = help.out.split(QLatin1Char('\n'));
        const qsizetype at = lines.indexOf(QString::fromUtf8(c.line));
        ASSERT_GE(at, 0) << help.out.toStdString();
        EXPECT_EQ(lines.value(at + 1), QString::fromUtf8(c.following));
    }

    const Finished english = Cli(QStringList{}, {}, Language("C"));
    EXPECT_EQ(english.exit, 0);
    EXPECT_EQ(english.out, QString());
    EXPECT_EQ(english.err, QStringLiteral("usage: liron-cli -p PART [options] [-U memory:op:file[:format]]...\n"
                                          "       liron-cli --list | --help | --version\n"
                                          "liron-cli --help lists the options, liron-cli -p ? the parts.\n"));
    const Finished russian = Cli(QStringList{}, {}, Language("ru_RU.UTF-8"));
    EXPECT_EQ(russian.exit, 0);
    EXPECT_EQ(russian.err, QStringLiteral("использование: liron-cli -p МИКРОСХЕМА [параметры]\n"
                                          "                         [-U память:операция:файл[:формат]]...\n"
                                          "               liron-cli --list | --help | --version\n"
                                          "liron-cli --help выводит список параметров, liron-cli -p ? — микросхем.\n"));
}

// A count takes its language's form: one, and the others (Russian has three).
TEST_F(CliTerminal, CountsTakeThePluralFormsOfTheirLanguage)
{
    struct Case {
        const char* lang;
        int count;
        const char* shown;  // the result line, without its time
    };
    const Case cases[] = {
        {"C", 1, "liron-cli: eeprom:w: 1 byte written and verified"},
        {"C", 2, "liron-cli: eeprom:w: 2 bytes written and verified"},
        {"C", 5, "liron-cli: eeprom:w: 5 bytes written and verified"},
        {"C", 11, "liron-cli: eeprom:w: 11 bytes written and verified"},
        {"C", 21, "liron-cli: eeprom:w: 21 bytes written and verified"},
        {"ru_RU.UTF-8", 1, "liron-cli: eeprom:w: 1 байт записан и совпадает"},
        {"ru_RU.UTF-8", 2, "liron-cli: eeprom:w: 2 байта записаны и совпадают"},
        {"ru_RU.UTF-8", 5, "liron-cli: eeprom:w: 5 байт записаны и совпадают"},
        {"ru_RU.UTF-8", 11, "liron-cli: eeprom:w: 11 байт записаны и совпадают"},
        {"ru_RU.UTF-8", 21, "liron-cli: eeprom:w: 21 байт записан и совпадает"},
    };
    static const QRegularExpression duration(QStringLiteral(" \\([0-9]+[.,][0-9]+ (ms|s|мс|с)\\)$"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.count));
        QStringList values;
        for (int k = 0; k < c.count; ++k) {
            values << QString::number(k);
        }
        const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-U", QStringLiteral("eeprom:w:%1:m").arg(values.join(QLatin1Char(',')))},
                                 {}, Language(c.lang));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        QStringList lines = run.err.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            line.remove(duration);
        }
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.shown))) << run.err.toStdString();
    }
}

// -t at a terminal: a prompt, libedit's editing and history, and Ctrl-C dropping the line being
// typed and nothing else: the cached EEPROM byte is still there for the recalled dump, and
// written at quit.
TEST_F(CliTerminal, ThePromptEditsRecallsAndCancelsLines)
{
    const TerminalRun run = Typing({"-p", "m16", "--emulate=chip.json", "-q", "-t"},
                                   {{"liron-cli> ", "sig\r"},
                                    {"\nliron-cli> ", "write eeprom 0 0x55\r"},
                                    {"\nliron-cli> ", "dumq\x7fp eeprom 0 16\r"},
                                    {"\nliron-cli> ", "sig"},
                                    {"sig", "\x03"},
                                    {"\nliron-cli> ", "\x1b[A"},
                                    {"dump eeprom 0 16", "\r"},
                                    {"\nliron-cli> ", "quit\r"}});
    EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
    const QString dumped = QStringLiteral("0000  55 ff ff ff ff ff ff ff  ff ff ff ff ff ff ff ff  |U...............|\r\n");
    EXPECT_TRUE(run.screen.contains(QStringLiteral("liron-cli> sig\r\nDevice signature = 0x1e9403\r\n")))
        << run.screen.toStdString();
    EXPECT_EQ(run.screen.count(QStringLiteral("Device signature")), 1) << run.screen.toStdString();
    EXPECT_EQ(run.screen.count(dumped), 2) << run.screen.toStdString();
    EXPECT_TRUE(run.screen.contains(QStringLiteral("liron-cli> quit\r\n"))) << run.screen.toStdString();

    const Finished read = Cli({"-p", "m16", "--emulate=chip.json", "-q", "-T", "dump eeprom 0 2"});
    EXPECT_EQ(read.out, QStringLiteral("0000  55 ff                                             |U.              |\n\n"));
}

}  // namespace
