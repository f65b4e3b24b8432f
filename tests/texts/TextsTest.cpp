// Every text the core shows, stated here once, letter for letter: a changed text fails here.
// The window's own captions have their table in the window's tests (CaptionsTest). Other
// tests compare against literals too, never against these constants.
#include "config/ValueToWrite.h"
#include "image/ImageFiles.h"
#include "image/ImageSegments.h"
#include "link/Messages.h"
#include "link/ProgrammerClocks.h"
#include "link/TransferFailureWatch.h"
#include "operations/ChipReading.h"
#include "support/QtPrinters.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace liron {
namespace {

struct Text {
    const char* name;
    QString shown;
    const char* literal;
};

TEST(Texts, EveryTextReadsLetterForLetter)
{
    const Text texts[] = {
        {"notConnected", Message::notConnected, "USB программатор не подключен! Проверьте подключение"},
        {"connected", Message::connected, "USB программатор подключен"},
        {"transferFailure", Message::transferFailure, "ERR\n"},
        {"configurationFailure", Message::configurationFailure, "Ошибка конфигурации\n"},
        {"claimFailure", Message::claimFailure, "Ошибка установки связи\n"},
        {"errorBox", Message::errorBox, "Программатор не подключен"},
        {"programming", Message::programming, "Программирование..."},
        {"programmingDone", Message::programmingDone, "Программирование выполнено"},
        {"comparing", Message::comparing, "Сравнение..."},
        {"flashComparing", Message::flashComparing, "Сравнение.."},
        {"reading", Message::reading, "Чтение..."},
        {"readingDone", Message::readingDone, "Чтение выполнено"},
        {"erasing", Message::erasing, "Стирание..."},
        {"erasingDone", Message::erasingDone, "Стирание выполнено"},
        {"signatureHeading", Message::signatureHeading, "Сигнатура микросхемы:"},
        {"arrayEmpty", Message::arrayEmpty, "HEX-массив пуст"},
        {"noFileNamed", Message::noFileNamed, "HEX-файл не выбран"},
        {"match", Message::match, "Совпадение"},
        {"mismatch", Message::mismatch, "Ошибка сравнения"},
        {"difference at", DifferenceAtLine(0x1A2), "Ошибка сравнения по адресу: 1a2h"},
        {"slowDown", Message::slowDown, "Рекомендация: уменьшите скорость работы в меню \"Установки\""},
        {"slowDownSpi", Message::slowDownSpi, "Рекомендация: уменьшите скорость работы SPI \"Установки\""},
        {"lockWarning1443", Message::lockWarning1443,
         "В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
         "режиме тактирования от внутреннего RC генератора"},
        {"lowFuseRefused", Message::lowFuseRefused, "Некорректное значение в поле младшего конфигурационного байта"},
        {"highFuseRefused", Message::highFuseRefused, "Некорректное значение в поле старшего конфигурационного байта"},
        {"extendedFuseRefused", Message::extendedFuseRefused,
         "Некорректное значение в поле расширенного конфигурационного байта"},
        {"transfer warning", TransferFailureWarning(3),
         "Внимание: ошибок обмена с программатором - 3. Результат не подтвержден, повторите операцию"},
        {"halt: no answer", HaltLine(Halt::NoAnswer), "Программатор не отвечает: операция остановлена"},
        {"halt: user", HaltLine(Halt::ByUser), "Операция остановлена пользователем"},
        {"disables serial programming", ValueRefusalLine(0xF9, {0xD9, ValueRefusal::DisablesSerialProgramming}),
         "Значение 0xF9 запрещает последовательное программирование: запись отменена"},
        {"not settable", ValueRefusalLine(0x31, {0x01, ValueRefusal::NotSettable}),
         "Значение 0x31 не задается настройками микросхемы (было бы записано 0x01): запись отменена"},
        {"hex read error", kHexReadErrorLine, "Ошибка в читаемом HEX-файле"},
        {"no file chosen", kNoFileChosenLine, "Файл не выбран"},
        {"cannot open", CannotOpenFileLine("c:/x.hex"), "Невозможно открыть файл: \"c:/x.hex\""},
        {"invalid cell", InvalidCellLine(0x1A3), "Ошибка в HEX-массиве по адресу: 1a3h"},
        {"S-record read error", kSRecordReadErrorLine, "Ошибка в читаемом S-record файле"},
        {"file line", FileLineNumberLine(7), "Строка 7"},
        {"ELF read error", kElfReadErrorLine, "Ошибка в читаемом ELF-файле"},
        {"not ELF", kElfNotElfLine, "Файл не в формате ELF"},
        {"not 32-bit", kElfNot32BitLine, "ELF-файл не 32-разрядный"},
        {"big-endian", kElfBigEndianLine, "ELF-файл с порядком байтов big-endian, не как у AVR"},
        {"not AVR", ElfNotAvrLine(40), "ELF-файл собран не для AVR (машина 40)"},
        {"truncated", kElfTruncatedLine, "ELF-файл обрезан"},
        {"damaged headers", kElfDamagedLine, "Заголовки ELF-файла повреждены"},
        {"nothing loadable", kElfNoLoadableLine, "В ELF-файле нет загружаемых сегментов"},
        {"beyond addresses", kElfBeyondAddressesLine, "Сегмент ELF-файла выходит за 32-разрядные адреса"},
    };
    for (const Text& text : texts) {
        EXPECT_EQ(text.shown, QString::fromUtf8(text.literal)) << text.name;
    }
}

TEST(Texts, TheRefusalReportHasEightLines)
{
    QStringList shown;
    for (const QString& line : Message::refusal) {
        shown << line;
    }
    EXPECT_EQ(shown, testing::RefusalLines());  // the eight lines, written out once in tests/support
}

TEST(Texts, ClockListsReadAsTheWindowShowsThem)
{
    QStringList isp;
    for (const ClockEntry& clock : kIspClocks) {
        isp << QString::fromUtf8(clock.text);
    }
    QStringList target;
    for (const ClockEntry& clock : kTargetClocks) {
        target << QString::fromUtf8(clock.text);
    }
    EXPECT_EQ(isp, (QStringList{"2МГц", "1МГц", "500кГц", "250кГц", "125кГц", "62,5кГц", "5кГц"}));
    EXPECT_EQ(target, (QStringList{"4МГц", "2МГц", "1МГц", "500кГц", "250кГц", "32кГц"}));
}

}  // namespace
}  // namespace liron
