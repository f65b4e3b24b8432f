// Every line of a run in one language: English for LANG=C, Russian for LANG=ru_RU.UTF-8, the
// core's status lines included. Whole runs pinned line by line; durations vary and are masked.
#include "CliFixture.h"

#include <QRegularExpression>

namespace {

using liron::testing::CliHexFixture;
using liron::testing::Finished;

class CliLanguage : public CliHexFixture {
protected:
    void MakeFiles() override
    {
        QByteArray program(32, '\0');
        for (int k = 0; k < program.size(); ++k) {
            program[k] = static_cast<char>(0x10 + k);
        }
        WriteHex(QStringLiteral("app.bin"), QStringLiteral("app.hex"), program);
        // The second record's checksum one too small.
        QByteArray damaged = ReadFile(QStringLiteral("app.hex"));
        const QList<QByteArray> lines = damaged.split('\n');
        ASSERT_GE(lines.size(), 3);
        QByteArray record = lines[1].trimmed();
        const int checksum = record.right(2).toInt(nullptr, 16);
        record = record.left(record.size() - 2) + QByteArray::number((checksum + 0xFF) & 0xFF, 16).rightJustified(2, '0').toUpper();
        damaged.replace(lines[1].trimmed(), record);
        WriteFile(QStringLiteral("bad.hex"), damaged);
        // 16 bytes just past the 16 KiB of an ATmega16's Flash.
        ASSERT_NO_FATAL_FAILURE(SrecCat({Path(QStringLiteral("app.bin")), QStringLiteral("-binary"), QStringLiteral("-crop"),
                                         QStringLiteral("0"), QStringLiteral("16"), QStringLiteral("-offset"),
                                         QStringLiteral("0x4000"), QStringLiteral("-o"), Path(QStringLiteral("far.hex")),
                                         QStringLiteral("-intel")}));
    }

    // The run's standard error in the language of `lang`, each "(12.3 ms)" of English and each
    // "(12,3 мс)" of Russian as "(T)": a duration with the other language's decimal sign stays.
    QString Run(const char* lang, const char* line)
    {
        QProcessEnvironment environment = liron::testing::EnglishEnvironment();
        environment.insert(QStringLiteral("LANG"), QLatin1String(lang));
        const Finished run = Cli(QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts), {}, environment);
        static const QRegularExpression english(QStringLiteral(" \\([0-9]+\\.[0-9]+ (ms|s)\\)"));
        static const QRegularExpression russian(QStringLiteral(" \\([0-9]+,[0-9]+ (мс|с)\\)"));
        const bool inRussian = QLatin1String(lang).startsWith(QLatin1String("ru"));
        return QString(run.err).replace(inRussian ? russian : english, QStringLiteral(" (T)"))
               + QStringLiteral("exit %1\n").arg(run.exit);
    }
};

TEST_F(CliLanguage, AWholeRunSpeaksTheLanguageOfTheLocale)
{
    struct Case {
        const char* lang;
        const char* line;
        const char* shown;  // standard error, then the exit status
    };
    const Case cases[] = {
        {"C", "-C avrdude.conf -p m16 --emulate=chip.json -U flash:w:app.hex -U flash:r:back.hex",
         "liron-cli: -C avrdude.conf: ignored: liron-cli knows its parts without a configuration file\n"
         "USB programmer connected\n"
         "liron-cli: connect: ATmega16 at usb:001:001 (T)\n"
         "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
         "liron-cli: signature-check: 1e 94 03, the ATmega16 (T)\n"
         "Erasing...\n"
         "Erasing done\n"
         "liron-cli: erase: erased (T)\n"
         "Programming...\n"
         "Programming done\n"
         "Comparing...\n"
         "Match\n"
         "liron-cli: flash:w: 32 bytes written and verified (T)\n"
         "Reading...\n"
         "Reading done\n"
         "liron-cli: flash:r: 32 bytes read to back.hex; the 16352 after them, all 0xFF, left out (T)\n"
         "liron-cli: done: 2 of 2 operations held (T)\n"
         "exit 0\n"},
        {"ru_RU.UTF-8", "-C avrdude.conf -p m16 --emulate=chip.json -U flash:w:app.hex -U flash:r:back.hex",
         "liron-cli: -C avrdude.conf: игнорируется: liron-cli знает свои микросхемы без файла конфигурации\n"
         "USB программатор подключен\n"
         "liron-cli: подключение: ATmega16, usb:001:001 (T)\n"
         "liron-cli: частота ISP 250 кГц: по конфигурации микросхема на RC 1 МГц\n"
         "liron-cli: проверка сигнатуры: 1e 94 03, ATmega16 (T)\n"
         "Стирание...\n"
         "Стирание выполнено\n"
         "liron-cli: стирание: микросхема стерта (T)\n"
         "Программирование...\n"
         "Программирование выполнено\n"
         "Сравнение..\n"
         "Совпадение\n"
         "liron-cli: flash:w: 32 байта записаны и совпадают (T)\n"
         "Чтение...\n"
         "Чтение выполнено\n"
         "liron-cli: flash:r: 32 байта прочитаны в back.hex; следующие за ними 16352, все 0xFF, опущены (T)\n"
         "liron-cli: готово: выполнено операций: 2 из 2 (T)\n"
         "exit 0\n"},
        // The command line's own lines at -v: no word said twice, frequencies with the decimal
        // comma and Russian units.
        {"ru_RU.UTF-8", "-p m16 --emulate=chip.json -v -e -B 100kHz -U eeprom:w:0x55,0xAA:m -U lock:v:0xFF:m",
         "liron-cli: микросхема m16 (ATmega16), порт usb, 2 операции\n"
         "liron-cli: eeprom:w:0x55,0xAA:m прочитан\n"
         "liron-cli: lock:v:0xFF:m прочитан\n"
         "USB программатор подключен\n"
         "liron-cli: -B 100kHz: частота ISP 62,5 кГц\n"
         "liron-cli: подключение: ATmega16, usb:001:001 (T)\n"
         "liron-cli: проверка сигнатуры: 1e 94 03, ATmega16 (T)\n"
         "Стирание...\n"
         "Стирание выполнено\n"
         "liron-cli: стирание: микросхема стерта (T)\n"
         "Программирование...\n"
         "Программирование выполнено\n"
         "Сравнение...\n"
         "Совпадение\n"
         "liron-cli: eeprom:w: 2 байта записаны и совпадают (T)\n"
         "Сравнение...\n"
         "Совпадение\n"
         "liron-cli: lock:v: Совпадение: 0xff (T)\n"
         "liron-cli: готово: выполнено операций: 2 из 2 (T)\n"
         "exit 0\n"},
        // Data beyond the memory: the first address as the command line writes addresses.
        {"C", "-p m16 --emulate=chip.json -U flash:w:far.hex",
         "liron-cli: flash:w: far.hex: Data beyond the chip's memory: 16 bytes, the first at 0x4000\n"
         "liron-cli: stopped at flash:w; 0 of 1 operation held\n"
         "exit 1\n"},
        {"ru_RU.UTF-8", "-p m16 --emulate=chip.json -U flash:w:far.hex",
         "liron-cli: flash:w: far.hex: Данные за пределами памяти микросхемы: 16 байт, первый адрес: 0x4000\n"
         "liron-cli: остановлено: flash:w; выполнено операций: 0 из 1\n"
         "exit 1\n"},
        // A mismatch on a clean line: the address and both bytes, no advice to lower the clock.
        {"C", "-p m16 --emulate=blank.json -U flash:v:app.hex",
         "USB programmer connected\n"
         "liron-cli: connect: ATmega16 at usb:001:001 (T)\n"
         "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
         "liron-cli: signature-check: 1e 94 03, the ATmega16 (T)\n"
         "Comparing...\n"
         "Mismatch at address 0h\n"
         "liron-cli: flash:v: verify mismatch at 0x0000: the chip holds 0xff, expected 0x10\n"
         "liron-cli: stopped at flash:v; 0 of 1 operation held\n"
         "exit 1\n"},
        {"ru_RU.UTF-8", "-p m16 --emulate=blank.json -U flash:v:app.hex",
         "USB программатор подключен\n"
         "liron-cli: подключение: ATmega16, usb:001:001 (T)\n"
         "liron-cli: частота ISP 250 кГц: по конфигурации микросхема на RC 1 МГц\n"
         "liron-cli: проверка сигнатуры: 1e 94 03, ATmega16 (T)\n"
         "Сравнение..\n"
         "Ошибка сравнения по адресу: 0h\n"
         "liron-cli: flash:v: Ошибка сравнения по адресу: 0x0000: в микросхеме 0xff, ожидалось 0x10\n"
         "liron-cli: остановлено: flash:v; выполнено операций: 0 из 1\n"
         "exit 1\n"},
        // -qq: errors and the summary only.
        {"C", "-p m16 --emulate=chip.json -qq -U flash:w:app.hex", "liron-cli: done: 1 of 1 operation held (T)\nexit 0\n"},
        {"C", "-p m16 --emulate=blank.json -qq -U flash:v:app.hex",
         "liron-cli: flash:v: verify mismatch at 0x0000: the chip holds 0xff, expected 0x10\n"
         "liron-cli: stopped at flash:v; 0 of 1 operation held\n"
         "exit 1\n"},
        // Files that cannot be used say why, before the programmer is touched.
        {"C", "-p m16 --emulate=chip.json -U flash:w:bad.hex -U eeprom:w:missing.hex",
         "liron-cli: flash:w: bad.hex: line 2: checksum 0xEF in the file, 0xF0 computed\n"
         "liron-cli: stopped at flash:w; 0 of 2 operations held\n"
         "exit 1\n"},
        {"ru_RU.UTF-8", "-p m16 --emulate=chip.json -U flash:w:bad.hex",
         "liron-cli: flash:w: bad.hex: строка 2: контрольная сумма в файле 0xEF, вычислена 0xF0\n"
         "liron-cli: остановлено: flash:w; выполнено операций: 0 из 1\n"
         "exit 1\n"},
        {"C", "-p m16 --emulate=chip.json -U eeprom:w:missing.hex",
         "liron-cli: eeprom:w: cannot open \"missing.hex\": No such file or directory\n"
         "liron-cli: stopped at eeprom:w; 0 of 1 operation held\n"
         "exit 1\n"},
        {"ru_RU.UTF-8", "-p m16 --emulate=chip.json -U eeprom:w:missing.hex",
         "liron-cli: eeprom:w: Невозможно открыть файл: \"missing.hex\" (Нет такого файла или каталога)\n"
         "liron-cli: остановлено: eeprom:w; выполнено операций: 0 из 1\n"
         "exit 1\n"},
        // No -U: the programmer and the chip are asked, and nothing else is done.
        {"C", "-p m16 --emulate=chip.json -q",
         "USB programmer connected\n"
         "liron-cli: connect: ATmega16 at usb:001:001 (T)\n"
         "liron-cli: ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"
         "liron-cli: signature-check: 1e 94 03, the ATmega16 (T)\n"
         "liron-cli: nothing to do: no -U given; the programmer and the chip answered (T)\n"
         "exit 0\n"},
        {"ru_RU.UTF-8", "-p m16 --emulate=chip.json -c stk500v2",
         "liron-cli: -c stk500v2: liron-cli работает с программатором Liron (-c liron, USB 03eb:2050), с USBasp "
         "(-c usbasp) и с Arduino as ISP (-c arduino_as_isp, на последовательном порту); -c dryrun — эмулятор "
         "программатора Liron\n"
         "exit 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + ": " + c.line);
        QFile::remove(Path(QStringLiteral("chip.json")));
        QFile::remove(Path(QStringLiteral("blank.json")));
        EXPECT_EQ(Run(c.lang, c.line), QString::fromUtf8(c.shown));
    }
}

// The terminal in Russian: what its commands print on standard output and the lines that say
// why a command did not run, each in the run's language.
TEST_F(CliLanguage, TheTerminalSpeaksTheLanguageOfTheLocale)
{
    QProcessEnvironment environment = liron::testing::EnglishEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    liron::testing::Streams streams;
    streams.input = "sig\nverbose\nquell 2\nfoo\ndump eprom\nwrite eeprom 0x1fe 3 1 ...\nsave eeprom x.bin:q\nsck fast\n"
                    "write eeprom 0 2 0x41 ...\ndump eeprom 0 2\nconfig eesave=ee_preserved\nconfig eesave\n"
                    "include none.txt\n";
    const Finished run = Cli({"-p", "m16", "--emulate=chip.json", "-qq", "-t"}, streams, environment);
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out.toStdString(), "Сигнатура микросхемы = 0x1e9403\n"
                                     "Уровень подробности: 0\n"
                                     "Новый уровень тишины: 2\n"
                                     "0000  41 41                                             |AA              |\n"
                                     "config eesave=ee_preserved # 0\n");
    static const QRegularExpression duration(QStringLiteral(" \\([0-9]+,[0-9]+ (мс|с)\\)"));
    EXPECT_EQ(QString(run.err).replace(duration, QStringLiteral(" (T)")).toStdString(),
              "liron-cli: foo: неизвестная команда (help перечисляет команды)\n"
              "liron-cli: eprom: такой памяти у ATmega16 нет (part перечисляет их)\n"
              "liron-cli: 3: длина должна быть от 1 до 2, байты от 0x01fe до конца eeprom\n"
              "liron-cli: x.bin:q: «q» — не формат (a, i, s, r, e, m, h, d)\n"
              "liron-cli: fast: неизвестная частота ISP (2MHz, 1MHz, 500kHz, 250kHz, 125kHz, 62.5kHz, 5kHz)\n"
              "liron-cli: include none.txt: невозможно открыть none.txt: Нет такого файла или каталога\n"
              "liron-cli: готово: выполнено операций: 1 из 1 (T)\n");
}

// The help in the language of the locale, its lists from the program's tables.
TEST_F(CliLanguage, HelpSpeaksTheLanguageOfTheLocale)
{
    QProcessEnvironment russian = liron::testing::EnglishEnvironment();
    russian.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    const Finished help = Cli(QStringList{QStringLiteral("--help")}, {}, russian);
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.startsWith(
        QStringLiteral("использование: liron-cli -p МИКРОСХЕМА [параметры]\n"
                       "                         [-U память:операция:файл[:формат]]...\n")))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral(
        "  -p МИКРОСХЕМА        микросхема: 1887ve4u, m16, m8535, m128, 1887ve7t,\n"
        "                       1882ve53u, 1882vm1t или ее название, как в окне программы\n")))
        << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral(
        "                                 fuse         конфигурационный байт (серия 1882)\n")))
        << help.out.toStdString();

    // LANGUAGE names the first language before LANG.
    QProcessEnvironment first = liron::testing::EnglishEnvironment();
    first.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    first.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en_GB:ru"));
    EXPECT_TRUE(Cli(QStringList{QStringLiteral("--help")}, {}, first).out.startsWith(QStringLiteral("usage: liron-cli")));
}

}  // namespace
