// Every caption the window shows, stated here once, letter for letter: a changed, lost or
// added caption fails here.
#include "WindowFixture.h"

#include "app/Gestures.h"
#include "app/HexBufferForm.h"
#include "support/PerModel.h"

#include <QAbstractButton>
#include <QTabWidget>

#include <map>

namespace liron::testing {
namespace {

using CaptionMap = std::map<QString, QString>;

// objectName -> what the user reads on it; a list's entries are joined by '\n'.
CaptionMap Captions(const QWidget& window)
{
    // The window is not among its own children, so its title goes in by hand under a key of its
    // own.
    CaptionMap captions{{"window title", window.windowTitle()}};
    // The search goes through every level and does not look at visibility, so captions on hidden
    // widgets and on tabs in the background are compared as well. The object name is the key: of
    // two widgets with the same name, only the one visited last would be kept.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        QString text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // The base class covers push buttons, tool buttons and check boxes alike, so one
            // branch reads them all.
            text = button->text();
        } else if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(widget)) {
            QStringList titles;
            for (int i = 0; i < tabs->count(); ++i) {
                // Titles are taken untrimmed and in tab order; the spaces in " Flash" and "
                // Установки " are part of what is compared.
                titles.append(tabs->tabText(i));
            }
            text = titles.join('\n');
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) {
                // All entries are read, whichever is selected. A lost, added or moved entry
                // changes the joined text and so fails the comparison.
                entries.append(list->itemText(i));
            }
            text = entries.join('\n');
        }
        // A widget without text gets no entry. A caption that becomes empty is therefore reported
        // as missing, and a widget meant to be blank must not be listed in the table.
        if (!text.isEmpty()) {
            captions[widget->objectName()] = text;
        }
        // The tip has its own key, so a widget can have both entries or just this one, as
        // SpeedButton1 does in the table below.
        if (!widget->toolTip().isEmpty()) {
            captions[widget->objectName() + " tip"] = widget->toolTip();
        }
    }
    return captions;
}

// What the window reads right after the start, with 1887ВЕ4У chosen. The keys are object names,
// plus "window title" and names ending in " tip". Each key may stand here only once, since a map
// keeps a single entry for it; the order of the rows has no effect.
const CaptionMap kStartCaptions = {
    {"window title", "Программатор Лирон (версия 1.7)"},
    {"PageControl1", " Flash\nEEPROM\nКонфигурация\nЗащита памяти\n Установки "},
    // Flash tab
    {"Label21", "Имя файла"},
    {"Button1", "Открыть"},
    {"Button2", "Сохранить"},
    {"Button19", "Буфер"},
    {"Label22", "Действия"},
    {"SpeedButton2", "Сброс МК"},
    {"Button3", "Запись"},
    {"Button4", "Сравнение"},
    {"Button5", "Чтение"},
    {"Button6", "Стирание"},
    // EEPROM tab
    {"Label4", "Имя файла"},
    {"Button7", "Открыть"},
    {"Button8", "Сохранить"},
    {"Button18", "Буфер"},
    {"Label11", "Действия"},
    {"Label13", "Массив пользователя"},
    {"Button9", "Запись"},
    {"Button10", "Сравнение"},
    {"Button11", "Чтение"},
    // Configuration tab
    {"Label3", "Младший байт:"},
    {"Label2", "Старший байт:"},
    {"Label7", "Расширенный байт:"},
    {"CheckBox1", "S8535C"},
    {"CheckBox2", "WDTON"},
    {"CheckBox3", "CKOPT"},
    {"CheckBox4", "EESAVE"},
    {"CheckBox5", "BODLEVEL"},
    {"CheckBox6", "BODEN"},
    {"CheckBox7", "BOOTRST"},
    {"CheckBox12", "M103"},
    {"CheckBox13", "WDTON"},
    {"ComboBox1",
     "Объем области загрузчика - 1024 слова\nОбъем области загрузчика - 512 слов\n"
     "Объем области загрузчика - 256 слов\nОбъем области загрузчика - 128 слов"},
    {"ComboBox2",
     "Задержка после сброса отсутствует. Задержка по пробуждении - 6 СК\n"
     "Задержка после сброса 4.1 мс. Задержка по пробуждении - 6 СК\n"
     "Задержка после сброса 65 мс. Задержка по пробуждении - 6 СК"},
    {"ComboBox3",
     "Внешний тактовый сигнал\nКалиброванный внутренний RC-генератор: 1 МГц\n"
     "Калиброванный внутренний RC-генератор: 2 МГц\nКалиброванный внутренний RC-генератор: 4 МГц\n"
     "Калиброванный внутренний RC-генератор: 8 МГц\nВнешний RC-генератор: 0 - 0.9 МГц\n"
     "Внешний RC-генератор: 0.9 - 3.0 МГц\nВнешний RC-генератор: 3.0 - 8.0 МГц\n"
     "Внешний RC-генератор: 8.0 - 12.0 МГц\nВнешний низкочастотный кварцевый резонатор\n"
     "Внешний кварцевый резонатор: 0.4 - 0.9 МГц\nВнешний кварцевый резонатор: 0.9 - 3.0 МГц\n"
     "Внешний кварцевый резонатор: 3.0 - 8.0 МГц"},
    {"ComboBox11", "Запрет последовательного программирования\nРазрешение последовательного программирования"},
    {"ComboBox12", "Удвоение частоты разрешено (x2)\nУдвоение частоты отсутствует"},
    {"Button12", "Запись"},
    {"Button13", "Сравнение"},
    {"Button14", "Чтение"},
    // Protection tab
    {"Label1", "Значение байта:"},
    {"ComboBox4",
     "Блокировка памяти программ и данных отсутствует\nДальнейшее программирование запрещено\n"
     "Дальнейшее программирование и чтение запрещены"},
    {"ComboBox5",
     "Нет ограничений SPM и LPM для доступа к области приложений\n"
     "SPM не разрешена для записи в область приложений\n"
     "SPM не разрешена для записи в область приложений. LPM не читает из области приложений\n"
     "LPM не читает данные, находящиеся в области приложений"},
    {"ComboBox6",
     "Нет ограничений SPM и LPM для доступа к области загрузчика\n"
     "SPM не разрешена для записи в область загрузчика\n"
     "SPM не разрешена для записи в область загрузчика. LPM не читает из области загрузчика\n"
     "LPM не читает данные, находящиеся в области загрузчика"},
    {"Label27", "Разрешение записи"},
    {"Button15", "Запись"},
    {"Button16", "Сравнение"},
    {"Button17", "Чтение"},
    // Settings tab
    {"Label10", "Выбор микросхемы:"},
    {"ComboBox7", "1887ВЕ4У\nAtmega16\nAtmega8535\nAtmega128\n1887ВЕ7Т\n1882ВЕ53У\n1882ВМ1Т"},
    {"Label6", "Частота ISP:"},
    {"ComboBox8", "2МГц\n1МГц\n500кГц\n250кГц\n125кГц\n62,5кГц\n5кГц"},
    {"Label9", "Частота CLK:"},
    {"ComboBox9", "4МГц\n2МГц\n1МГц\n500кГц\n250кГц\n32кГц"},
    {"Label8", "Автоматический контроль после программирования"},
    {"Label12", "Стирание перед записью"},
    {"SpeedButton1 tip", "Подключить"},
    // Below the tabs
    {"Label5", "Микросхема:"},
    {"Label15", "1887ВЕ4У"},
};

// Replaces the list of ComboBox1 for the chips with larger boot areas: each size is four times the
// one at the same position in the start table, 4096 against 1024 down to 512 against 128.
const QString kLargeBootSizes = "Объем области загрузчика - 4096 слова\nОбъем области загрузчика - 2048 слов\n"
                                "Объем области загрузчика - 1024 слов\nОбъем области загрузчика - 512 слов";
// Replaces the list of ComboBox4 for the 1882 series. It has a fourth entry, and its first one is
// worded differently from the first one in the start table.
const QString kSeries1882Lock = "Защита внутренней памяти программ и данных отсутствует\n"
                                "Дальнейшее программирование запрещено\nДальнейшее программирование и чтение запрещены\n"
                                "Запрещено выполнение программ из внешнего ПЗУ";

// Returns the first table with the entries of the second laid over it. The first comes in by
// value, so the shared tables stay as they are and calls can be nested. An entry can be replaced
// or added but not taken out: a caption that vanishes for some chip cannot be expressed this way.
CaptionMap With(CaptionMap captions, const CaptionMap& more)
{
    for (const auto& [name, text] : more) {
        captions[name] = text;
    }
    return captions;
}

// One line per caption that is not as expected, naming the widget.
QStringList Differences(const CaptionMap& shown, const CaptionMap& expected)
{
    // Two passes are needed. The first goes through the expected entries and finds lost and
    // changed captions; the second goes through the shown ones and finds those the table does not
    // know. An empty result means that both maps are equal.
    QStringList lines;
    for (const auto& [name, text] : expected) {
        const auto found = shown.find(name);
        if (found == shown.end()) {
            lines.append(name + ": missing, expected \"" + text + "\"");
        } else if (found->second != text) {
            lines.append(name + ": \"" + found->second + "\", expected \"" + text + "\"");
        }
    }
    for (const auto& [name, text] : shown) {
        // Only names absent from the table count here. A changed text was already reported by the
        // first pass and would otherwise give two lines.
        if (!expected.contains(name)) {
            lines.append(name + ": \"" + text + "\" is in no table");
        }
    }
    return lines;
}

// One chip's expected captions, as the difference from kStartCaptions and not from the row before
// it. A new chip needs only the entries that do not read as they do at the start.
struct ChipCaptions {
    int index;  // in "Выбор микросхемы:"
    CaptionMap changed;  // what differs from the start
};

TEST_F(WindowTest, EveryCaptionReadsLetterForLetter)
{
    Start();
    EXPECT_EQ(Differences(Captions(*form), kStartCaptions), QStringList{});
    // The window's texts outside its widgets.
    EXPECT_EQ(kMessageBoxTitle, "Программатор Лирон");
    EXPECT_EQ(kUnknownGestureText, "Невозможно идентифицировать жест");
    EXPECT_EQ(form->Form2().windowTitle(), "Hex-файл");
    EXPECT_EQ(form->Form3().windowTitle(), "Hex-файл");

    // Chips with these two entries show OCDEN and JTAGEN where the start table has S8535C and
    // WDTON.
    const CaptionMap jtag = {{"CheckBox1", "OCDEN"}, {"CheckBox2", "JTAGEN"}};
    const CaptionMap series1882 = {{"CheckBox1", "OCDEN"},
                                   {"CheckBox2", "JTAGEN"},
                                   {"ComboBox1", kLargeBootSizes},
                                   {"ComboBox2", "Страница пользователя запрещена\nСтраница пользователя разрешена"},
                                   {"ComboBox3", "Внешний генератор\nКварцевый резонатор"},
                                   {"ComboBox4", kSeries1882Lock},
                                   {"Label3", "Значение байта:"}};
    // The index is the position in ComboBox7, so a reordered list needs its rows renumbered. The
    // first row is empty because that chip is the one shown at the start. Label15 is spelled apart
    // from the list: the entry "Atmega16" appears there as "ATmega16".
    const auto chips = RowPerModel<ChipCaptions>({
        {0, {}},
        {1, With(jtag, {{"Label15", "ATmega16"}})},
        {2, {{"Label15", "ATmega8535"}}},
        {3, With(jtag, {{"Label15", "ATmega128"}, {"ComboBox1", kLargeBootSizes}})},
        {4, With(jtag, {{"Label15", "1887ВЕ7Т"}, {"ComboBox1", kLargeBootSizes}})},
        {5, With(series1882, {{"Label15", "1882ВЕ53У"}})},
        {6, With(series1882, {{"Label15", "1882ВМ1Т"}})},
    });
    // All chips are chosen one after another in the same window, so each choice must also undo
    // what the last one changed. After ATmega16, for example, the ATmega8535 row lists only
    // Label15, which means CheckBox1 has to read S8535C again.
    for (const ChipCaptions& chip : chips) {
        Choose("ComboBox7", chip.index);
        EXPECT_EQ(Differences(Captions(*form), With(kStartCaptions, chip.changed)), QStringList{})
            << "chip " << chip.index;
    }
}

}  // namespace
}  // namespace liron::testing
