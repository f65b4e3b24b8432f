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
        QStringList arguments;
        const char* lang;
        const char* line;       // a line the help holds
        const char* following;  // the line after it
    };
    const QStringList terminal = {"-p", "m16", "--emulate=chip.json", "-q", "-T", "help"};
    const Case cases[] = {
        {{"--help"}, "C", "  -p PART              the chip: 1887ve4u, m16, m8535, m128, 1887ve7t,",
         "                       1882ve53u, 1882vm1t, or its name as the window shows it"},
        {{"--help"}, "ru_RU.UTF-8", "                                 efuse        расширенный конфигурационный байт",
         "                                              (m128, 1887ve7t)"},
        // The terminal's help as well: a long description goes on under itself.
        {terminal, "C", "  save     write a memory to a file, raw binary unless a format letter follows:",
         "           save MEMORY [ADDRESS LENGTH] FILE[:FORMAT]"},
        {terminal, "ru_RU.UTF-8", "  dump     показать память в шестнадцатеричном виде и ASCII: dump ПАМЯТЬ [АДРЕС",
         "           [ДЛИНА]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        const Finished help = Cli(c.arguments, {}, Language(c.lang));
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
    EXPECT_EQ(read.out, QStringLiteral("0000  55 ff                                             |U.              |\n"));
}

// A Flash byte that needs an erase is a question at a terminal: a no keeps the byte cached (the
// dump still shows it, the chip is not touched), and quit asks again; a yes saves the chip,
// erases it and writes it back, every byte not named as it was.
TEST_F(CliTerminal, AFlashPatchThatNeedsAnEraseIsAskedFirst)
{
    QByteArray program = Random(1024, 44);
    program[0] = 0x0c;
    WriteFile(QStringLiteral("program.bin"), program);
    const QByteArray eeprom("Liron\0", 6);
    WriteFile(QStringLiteral("eeprom.bin"), eeprom);
    const Finished programmed = Cli({"-p", "m16", "--emulate=chip.json", "-q", "-U", "flash:w:program.bin:r", "-U",
                                     "eeprom:w:eeprom.bin:r"});
    ASSERT_EQ(programmed.exit, 0) << programmed.err.toStdString();
    // 0x1c over 0x0c: bit 4 from 0 to 1.
    const TerminalRun run = Typing({"-p", "m16", "--emulate=chip.json", "-q", "-t"},
                                   {{"liron-cli> ", "write flash 0 0x1c\r"},
                                    {"\nliron-cli> ", "flush\r"},
                                    {"[y/N] ", "n\r", true},
                                    {"\nliron-cli> ", "dump flash 0 2\r"},
                                    {"\nliron-cli> ", "quit\r"},
                                    {"[y/N] ", "y\r", true}});
    EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
    // In the terminal's 80 columns.
    const QString question = QStringLiteral(
        "the flash bytes written need a chip erase: all of the flash (16384 bytes) and\r\n"
        "the eeprom (512 bytes) are read, saved to a backup file, erased and written\r\n"
        "back; go on? [y/N] ");
    EXPECT_EQ(run.screen.count(question), 2) << run.screen.toStdString();
    EXPECT_TRUE(run.screen.contains(QStringLiteral(
        "liron-cli: flush: not written; the bytes stay cached (flush asks again, abort drops them)")))
        << run.screen.toStdString();
    EXPECT_TRUE(run.screen.contains(QStringLiteral("0000  1c %1  ").arg(static_cast<std::uint8_t>(program[1]), 2, 16, QLatin1Char('0'))))
        << run.screen.toStdString();
    // Saved only after the yes.
    const qsizetype saved = run.screen.indexOf(QStringLiteral("the chip's contents are saved to liron-backup-m16-"));
    EXPECT_GT(saved, run.screen.lastIndexOf(question)) << run.screen.toStdString();

    ASSERT_EQ(Cli({"-p", "m16", "--emulate=chip.json", "-q", "-U", "flash:r:flash.read:r", "-U", "eeprom:r:eeprom.read:r"}).exit, 0);
    // The raw read ends at the last byte that is not blank.
    QByteArray patched = program + QByteArray(16384 - program.size(), '\xff');
    patched[0] = 0x1c;
    const QByteArray flash = ReadFile(QStringLiteral("flash.read"));
    EXPECT_EQ(flash.left(1), QByteArray("\x1c"));
    EXPECT_EQ(flash, patched.left(flash.size()));
    EXPECT_EQ(ReadFile(QStringLiteral("eeprom.read")).left(eeprom.size()), eeprom);
}

// Ctrl-C at the question is a no: the byte stays cached, and the terminal goes on.
TEST_F(CliTerminal, CtrlCAtTheQuestionIsANo)
{
    QByteArray program = Random(64, 45);
    program[0] = 0x0c;
    WriteFile(QStringLiteral("program.bin"), program);
    ASSERT_EQ(Cli({"-p", "m16", "--emulate=chip.json", "-q", "-U", "flash:w:program.bin:r"}).exit, 0);
    const TerminalRun run = Typing({"-p", "m16", "--emulate=chip.json", "-q", "-t"},
                                   {{"liron-cli> ", "write flash 0 0x1c\r"},
                                    {"\nliron-cli> ", "flush\r"},
                                    {"[y/N] ", "\x03", true},
                                    {"\nliron-cli> ", "abort\r"},
                                    {"\nliron-cli> ", "quit\r"}});
    EXPECT_EQ(run.exit, 0) << run.screen.toStdString();
    EXPECT_TRUE(run.screen.contains(QStringLiteral(
        "liron-cli: flush: not written; the bytes stay cached (flush asks again, abort drops them)")))
        << run.screen.toStdString();
    EXPECT_FALSE(run.screen.contains(QStringLiteral("contents are saved"))) << run.screen.toStdString();
    ASSERT_EQ(Cli({"-p", "m16", "--emulate=chip.json", "-q", "-U", "flash:r:flash.read:r"}).exit, 0);
    EXPECT_EQ(ReadFile(QStringLiteral("flash.read")).left(program.size()), program);
}

// Ctrl-C while the chip is erased and written back waits for the rewrite to end (each transfer
// slowed so that the key lands in it): the terminal echoes it while the writes go on, both are
// written and verified, and only then does the signal end the program.
TEST_F(CliTerminal, CtrlCDuringTheRewriteWaitsForItsEnd)
{
    QByteArray program = Random(64, 46);
    program[0] = 0x0c;
    WriteFile(QStringLiteral("program.bin"), program);
    ASSERT_EQ(Cli({"-p", "m16", "--emulate=chip.json", "-q", "-U", "flash:w:program.bin:r"}).exit, 0);
    const TerminalRun run = Typing({"-p", "m16", "--emulate=chip.json", "-t"},
                                   {{"liron-cli> ", "write flash 0 0x1c\r"},
                                    {"\nliron-cli> ", "flush\r"},
                                    {"[y/N] ", "y\r", true},
                                    {"Reading", "\x03", true}},
                                   {QStringLiteral("LIRON_EMULATED_TRANSFER_TIME=300")});
    EXPECT_EQ(run.exit, -1) << run.screen.toStdString();  // ended by the signal
    const qsizetype pressed = run.screen.indexOf(QStringLiteral("^C"));
    ASSERT_GE(pressed, 0) << run.screen.toStdString();
    const qsizetype eeprom = run.screen.indexOf(QStringLiteral("liron-cli: eeprom:w: 512 bytes written and verified"));
    EXPECT_GT(eeprom, pressed) << run.screen.toStdString();
    EXPECT_GT(run.screen.indexOf(QStringLiteral("liron-cli: flash:w: 16384 bytes written and verified")), pressed)
        << run.screen.toStdString();
    EXPECT_FALSE(run.screen.mid(pressed).contains(QStringLiteral("liron-cli> "))) << run.screen.toStdString();
}

}  // namespace
