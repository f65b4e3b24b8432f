// Every line the program can write to the status log, laid out in the log as the window has it:
// nothing may be cut off at its edge, and the short lines stay one line each.
#include "WindowFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace liron::testing {
namespace {

struct LogLine {
    const char* text;
    bool oneLine;  // short enough that it must not wrap
};

// With the widest values each line can carry.
const LogLine kLogLines[] = {
    // The connection and the refusal report.
    {"USB программатор не подключен! Проверьте подключение", true},
    {"USB программатор подключен", true},
    {"Нет прав доступа к USB программатору: установите правило udev из README и переподключите программатор",
     false},
    {"ERR\n", true},
    {"Ошибка конфигурации\n", true},
    {"Ошибка установки связи\n", true},
    {"Проверка на разрешение программирования не пройдена.", true},
    {"Возможные причины:", true},
    {" - отсутствие микросхемы;", true},
    {" - отсутствие питания;", true},
    {" - неправильное подключение микросхемы;", true},
    {" - отсутствие подключения или проблемы коммутации USB;", true},
    {" - проблемы коммутации ISP-коннектора и микросхемы;", true},
    {" - отсутствие тактирования ИМС", true},
    // Operations and their results.
    {"Программирование...", true},
    {"Программирование выполнено", true},
    {"Программирование отменено: микросхема не стерта", true},
    {"Программирование отменено: микросхема не стерта. Включите «Стирание перед записью»", false},
    {"Программирование отменено: содержимое микросхемы не прочитано", true},
    {"Сравнение...", true},
    {"Сравнение..", true},
    {"Чтение...", true},
    {"Чтение выполнено", true},
    {"Стирание...", true},
    {"Стирание выполнено", true},
    {"Микросхема не стерта: сигнатура 1E 95 0F (не 1E 93 08), источник тактирования CKSEL=15 (не калиброванный "
     "RC-генератор 1..4)",
     false},
    {"Сигнатура микросхемы:", true},
    {"1E", true},
    {"HEX-массив пуст", true},
    {"HEX-файл не выбран", true},
    {"Совпадение", true},
    {"Ошибка сравнения", true},
    {"Ошибка сравнения по адресу: 1fff0h", true},
    {"Рекомендация: уменьшите скорость работы в меню \"Установки\"", true},
    {"Рекомендация: уменьшите скорость работы SPI \"Установки\"", true},
    {"Внимание: ошибок обмена с программатором - 1234567. Результат не подтвержден, повторите операцию", false},
    {"Программатор не отвечает: операция остановлена", true},
    {"Операция остановлена пользователем", true},
    // Fuse and lock bytes.
    {"В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
     "режиме тактирования от внутреннего RC генератора",
     false},
    {"Некорректное значение в поле младшего конфигурационного байта", true},
    {"Некорректное значение в поле старшего конфигурационного байта", true},
    {"Некорректное значение в поле расширенного конфигурационного байта", true},
    {"Значение в поле расширенного конфигурационного байта не применено: щелкните по надписи поля, чтобы "
     "применить его, и повторите запись",
     false},
    {"Значение 0xF9 запрещает последовательное программирование: запись отменена", false},
    {"Значение 0x31 не задается настройками микросхемы (было бы записано 0x01): запись отменена", false},
    // Files.
    {"Файл не выбран", true},
    {"Ошибка в HEX-массиве по адресу: 1fff0h", true},
    {"Ошибка в читаемом HEX-файле", true},
    {"Первая ошибочная строка файла: 2147483647", true},
    {"Нет записи конца файла: файл оборван", true},
    {"Файл не в формате Intel HEX: первая строка не начинается с \":\"", true},
    {"Данные за пределами памяти микросхемы: 18446744073709551615 байт, первый адрес: ffffffffffffffffh", false},
    {"Ошибка в читаемом S-record файле", true},
    {"Строка 2147483647", true},
    {"Ошибка в читаемом ELF-файле", true},
    {"Файл не в формате ELF", true},
    {"ELF-файл не 32-разрядный", true},
    {"ELF-файл с порядком байтов big-endian, не как у AVR", true},
    {"ELF-файл собран не для AVR (машина 65535)", true},
    {"ELF-файл обрезан", true},
    {"Заголовки ELF-файла повреждены", true},
    {"В ELF-файле нет загружаемых сегментов", true},
    {"Сегмент ELF-файла выходит за 32-разрядные адреса", true},
    {"Конфигурация в ELF-файле: младший 0xE4, старший 0x99, расширенный 0xFF, защита 0xFC", false},
    {"Перетащено несколько файлов: открыть можно только один", true},
    {"Перетащенный объект не является файлом на этом компьютере", true},
    // A file name without a space in it breaks where it must.
    {"Невозможно открыть файл: \"/home/пользователь/Проекты/прошивки/контроллер-насосной-станции/сборка/"
     "release/firmware-v1.7.3-atmega128-with-bootloader.hex\"",
     false},
    {"Информация сохранена в файл: \"/home/пользователь/Проекты/прошивки/контроллер-насосной-станции/сборка/"
     "release/firmware-v1.7.3-atmega128-with-bootloader.hex\"",
     false},
};

TEST_F(WindowTest, EveryLogLineIsReadWholeAtTheLogsWidth)
{
    Start(false);
    auto* memo = Find<QPlainTextEdit>("Memo1");
    const qreal width = memo->viewport()->width() - 2 * memo->document()->documentMargin();
    ASSERT_GT(width, 300);
    for (const LogLine& line : kLogLines) {
        SCOPED_TRACE(line.text);
        form->Log().Clear();
        form->Log().Append(QString::fromUtf8(line.text));
        QCoreApplication::processEvents();

        const QTextBlock block = memo->document()->firstBlock();
        ASSERT_TRUE(block.isValid());
        memo->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
        const QTextLayout* layout = block.layout();
        ASSERT_GT(layout->lineCount(), 0);
        for (int k = 0; k < layout->lineCount(); ++k) {
            EXPECT_LE(layout->lineAt(k).naturalTextWidth(), width) << "row " << k;
        }
        if (line.oneLine) {
            EXPECT_EQ(layout->lineCount(), 1);
        }
        EXPECT_EQ(memo->horizontalScrollBar()->maximum(), 0);
    }
}

}  // namespace
}  // namespace liron::testing
