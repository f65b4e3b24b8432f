/*
 * Exercises the configuration byte tab through its real widgets, found by object name, with an
 * emulated programmer behind the read and write buttons. Choices in the lists and boxes recompose
 * the hexadecimal fields at once. Typed text only marks the field's label until a click on that
 * label or Enter applies it, which then sets the lists and may correct the text. Writing depends
 * on that state: a value still marked stops the write, and an applied one is what gets sent.
 */
#include "app/ConfigurationTab.h"

#include "TabFixture.h"
#include "programmers/liron/EmulatedProgrammer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace liron {
namespace {

class ConfigurationTabTest : public testing::TabTest<ConfigurationTab> {
protected:
    // The caption is read whole, colon and all, and ends before its field begins.
    void ExpectWholeBeforeField(const char* labelName, const char* fieldName) const
    {
        const QLabel* label = Child<QLabel>(labelName);
        // Compares the width of the drawn text with the room inside the label, since a caption
        // that is too long would be cut off without changing text().
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << labelName;
        // right() is the last pixel column inside the label, so strictly less means that the two
        // widgets do not share a column.
        EXPECT_LT(label->geometry().right(), Child<QLineEdit>(fieldName)->x()) << labelName;
    }
};

TEST_F(ConfigurationTabTest, StartsInTheFirstModelsLayout)
{
    EXPECT_EQ(tab.objectName(), "Panel6");
    for (const char* field : {"Edit3", "Edit4", "Edit8"}) {
        EXPECT_EQ(Child<QLineEdit>(field)->text(), "0xFF");
    }
    for (const char* hidden : {"Label7", "Edit8", "CheckBox12", "CheckBox13", "ComboBox11", "ComboBox12"}) {
        // isHidden() reports the widget's own hidden flag, whereas isVisible() would also be false
        // whenever the window itself is not shown.
        EXPECT_TRUE(Child<QWidget>(hidden)->isHidden()) << hidden;
    }
    // A hidden box still has a state, and this one starts ticked.
    EXPECT_TRUE(Child<QCheckBox>("CheckBox12")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_EQ(Child<QCheckBox>("CheckBox1")->text(), "S8535C");
    EXPECT_EQ(Child<QCheckBox>("CheckBox3")->y(), 14);
    EXPECT_EQ(Child<QCheckBox>("CheckBox7")->pos(), QPoint(222, 40));
    EXPECT_EQ(Child<QLabel>("Label2")->y(), 42);
    const struct {
        const char* name;
        int count;
        int selected;
    } lists[] = {{"ComboBox1", 4, 0}, {"ComboBox2", 3, 2}, {"ComboBox3", 13, 1}, {"ComboBox11", 2, 0}, {"ComboBox12", 2, 0}};
    for (const auto& list : lists) {
        QComboBox* box = Child<QComboBox>(list.name);
        EXPECT_EQ(box->count(), list.count) << list.name;
        EXPECT_EQ(box->currentIndex(), list.selected) << list.name;
        EXPECT_FALSE(box->isEditable());
    }
    EXPECT_EQ(Child<QComboBox>("ComboBox1")->itemText(0), "Объем области загрузчика - 1024 слова");
}

TEST_F(ConfigurationTabTest, KeyReleaseMarksTheLabelAndAClickApplies)
{
    QLineEdit* edit4 = Child<QLineEdit>("Edit4");
    edit4->selectAll();
    // The typed text equals what the field already showed at the start, and the label still turns
    // red: typing sets the mark, not a different value.
    QTest::keyClicks(edit4, "0xFF");
    EXPECT_EQ(TextColour("Label2"), QColor(255, 0, 0));
    QTest::mouseClick(Child<QLabel>("Label2"), Qt::LeftButton);
    // Applying clears bit 5, so 0xFF becomes 0xDF. Bits 2 and 1 give the entry of ComboBox1: both
    // are set in 0xDF, hence entry 3.
    EXPECT_EQ(edit4->text(), "0xDF");
    EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentIndex(), 3);
    EXPECT_EQ(TextColour("Label2"), QColor(0, 0, 0));

    // The mark is gone: another click applies nothing.
    edit4->setText("0x00");
    // setText() involves no key release, so the label stays unmarked. Had 0x00 been applied, its
    // clear bits 2 and 1 would have moved the list to entry 0.
    QTest::mouseClick(Child<QLabel>("Label2"), Qt::LeftButton);
    EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentIndex(), 3);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ConfigurationTabTest, EnterInAFieldAppliesAsAClickOnItsLabelDoes)
{
    // Both Enter keys, pressed on the window as the window system delivers them.
    tab.activateWindow();
    QLineEdit* edit4 = Child<QLineEdit>("Edit4");
    edit4->setFocus();
    // Each case holds the key, the text typed, the text expected after applying and the entry
    // expected in ComboBox1. 0xD9 already has bit 5 clear, so it stays as typed, and its clear
    // bits 2 and 1 select entry 0.
    const struct {
        Qt::Key key;
        const char* typed;
        const char* shown;
        int bootEntry;
    } cases[] = {{Qt::Key_Return, "0xFF", "0xDF", 3}, {Qt::Key_Enter, "0xD9", "0xD9", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        edit4->selectAll();
        QTest::keyClicks(edit4, c.typed);
        ASSERT_EQ(edit4->text(), c.typed);
        EXPECT_EQ(TextColour("Label2"), QColor(255, 0, 0));
        QTest::keyClick(tab.windowHandle(), c.key);
        EXPECT_EQ(edit4->text(), c.shown);
        EXPECT_EQ(Child<QComboBox>("ComboBox1")->currentIndex(), c.bootEntry);
        EXPECT_EQ(TextColour("Label2"), QColor(0, 0, 0));  // applied: no longer marked
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ConfigurationTabTest, RefusedTypedValueLeavesALine)
{
    // The fixture's model is set together with the layout so that both name the same chip.
    model = ChipModel::Atmega128;
    tab.LayoutConfigurationTab(ChipModel::Atmega128);
    QLineEdit* edit8 = Child<QLineEdit>("Edit8");
    edit8->selectAll();
    QTest::keyClicks(edit8, "0xZZ");
    EXPECT_EQ(TextColour("Label7"), QColor(128, 0, 0));
    QTest::mouseClick(Child<QLabel>("Label7"), Qt::LeftButton);
    EXPECT_EQ(log.lines, QStringList{"Некорректное значение в поле расширенного конфигурационного байта"});
    // The refused text stays in the field, where the user can correct it.
    EXPECT_EQ(edit8->text(), "0xZZ");
}

TEST_F(ConfigurationTabTest, LayoutsPlaceAndNameTheControls)
{
    tab.LayoutConfigurationTab(ChipModel::Atmega128);
    EXPECT_EQ(Child<QCheckBox>("CheckBox1")->text(), "OCDEN");
    EXPECT_EQ(Child<QCheckBox>("CheckBox2")->text(), "JTAGEN");
    EXPECT_EQ(Child<QCheckBox>("CheckBox3")->y(), 8);
    EXPECT_EQ(Child<QCheckBox>("CheckBox5")->y(), 30);
    EXPECT_EQ(Child<QCheckBox>("CheckBox7")->pos(), QPoint(160, 52));
    EXPECT_EQ(Child<QLabel>("Label2")->y(), 37);
    EXPECT_EQ(Child<QLineEdit>("Edit4")->y(), 33);
    EXPECT_EQ(Child<QLabel>("Label3")->text(), "Младший байт:");
    ExpectWholeBeforeField("Label3", "Edit3");
    ExpectWholeBeforeField("Label2", "Edit4");
    ExpectWholeBeforeField("Label7", "Edit8");

    // Going back from the ATmega128 layout must restore captions and positions, so a layout has to
    // set everything that another one changes.
    tab.LayoutConfigurationTab(ChipModel::Atmega8535);
    EXPECT_EQ(Child<QCheckBox>("CheckBox1")->text(), "S8535C");
    EXPECT_EQ(Child<QCheckBox>("CheckBox2")->text(), "WDTON");
    EXPECT_EQ(Child<QCheckBox>("CheckBox7")->pos(), QPoint(222, 40));
    EXPECT_EQ(Child<QLabel>("Label2")->y(), 42);
}

TEST_F(ConfigurationTabTest, ListAndBoxChoicesRecompose)
{
    // Entry 12 refills ComboBox2 with eight entries and selects the first. Entries 0 and 7 give
    // 0xCE and 0xFF, which differ in bits 5, 4 and 0, the three bits that eight choices need.
    Choose("ComboBox3", 12);
    EXPECT_EQ(Child<QComboBox>("ComboBox2")->count(), 8);
    EXPECT_EQ(Child<QComboBox>("ComboBox2")->currentIndex(), 0);
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0xCE");
    Choose("ComboBox2", 7);
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0xFF");
    // Ticking a box clears its bit: CheckBox5 stands for bit 7, so 0xFF becomes 0x7F.
    QTest::mouseClick(Child<QCheckBox>("CheckBox5"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0x7F");
    QTest::mouseClick(Child<QCheckBox>("CheckBox3"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("Edit4")->text(), "0xC9");
    // Entry 2 is binary 10 in bits 2 and 1, so only bit 2 is added and 0xC9 becomes 0xCD.
    Choose("ComboBox1", 2);
    EXPECT_EQ(Child<QLineEdit>("Edit4")->text(), "0xCD");
}

TEST_F(ConfigurationTabTest, SeriesLayoutShowsItsListsAndComposesTwoDigits)
{
    model = ChipModel::Ve53u1882;
    tab.LayoutConfigurationTab(ChipModel::Ve53u1882);
    EXPECT_FALSE(Child<QWidget>("ComboBox11")->isHidden());
    EXPECT_FALSE(Child<QWidget>("ComboBox11")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("ComboBox12")->isHidden());
    EXPECT_TRUE(Child<QWidget>("CheckBox1")->isHidden());
    EXPECT_TRUE(Child<QWidget>("Edit4")->isHidden());
    EXPECT_EQ(Child<QLabel>("Label3")->text(), "Значение байта:");
    ExpectWholeBeforeField("Label3", "Edit3");
    EXPECT_EQ(Child<QComboBox>("ComboBox2")->itemText(0), "Страница пользователя запрещена");
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0x04");  // what the controls of the new layout compose
    // Entry 1 of ComboBox12 sets bit 1, turning 0x04 into 0x06.
    Choose("ComboBox12", 1);
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0x06");
}

TEST_F(ConfigurationTabTest, ReadButtonFillsTheFieldsAndControls)
{
    programmer.chip().fuseLow = 0x0E;
    programmer.chip().fuseHigh = 0x99;
    QTest::mouseClick(Child<QPushButton>("Button14"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("Edit3")->text(), "0x0E");
    EXPECT_EQ(Child<QLineEdit>("Edit4")->text(), "0x99");
    // The low four bits of 0x0E are the same as those of 0xCE, which entry 12 composes, so the
    // read finds that entry again. Bit 7 is clear, which shows as a tick in CheckBox5.
    EXPECT_EQ(Child<QComboBox>("ComboBox3")->currentIndex(), 12);
    EXPECT_EQ(Child<QComboBox>("ComboBox2")->count(), 8);
    EXPECT_TRUE(Child<QCheckBox>("CheckBox5")->isChecked());
    EXPECT_TRUE(Child<QPushButton>("Button14")->isEnabled());
    EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
}

// The bytes a write sends, as the fields show them: "0x" and the low, high (and extended) byte.
QStringList SentFuses(const EmulatedProgrammer& programmer)
{
    QStringList sent;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        // Keeps only the packets that write a configuration byte, in the order sent; the value is
        // their fourth byte.
        if (packet[0] == 0xAC && (packet[1] == 0xA0 || packet[1] == 0xA8 || packet[1] == 0xA4)) {
            // toUpper() also raises the x of the prefix, which replace() puts back: 0x0e becomes
            // 0X0E and then 0x0E, the spelling the fields use.
            sent << QStringLiteral("0x%1").arg(packet[3], 2, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
        }
    }
    return sent;
}

TEST_F(ConfigurationTabTest, AWriteSendsWhatTheFieldsShowOrRefuses)
{
    // A read, then the layout laid out afresh (a reconnect, or the same chip picked again).
    programmer.chip().fuseLow = 0x0E;
    programmer.chip().fuseHigh = 0x99;
    QTest::mouseClick(Child<QPushButton>("Button14"), Qt::LeftButton);
    tab.LayoutConfigurationTab(ChipModel::Ve4u1887);
    // Captured before the write, so that the packets are compared with what the user saw at the
    // time. The new layout changes the low byte from 0x0E to 0x21, keeping bits 7 and 6 clear, and
    // leaves the high byte at 0x99.
    const QStringList shown{Child<QLineEdit>("Edit3")->text(), Child<QLineEdit>("Edit4")->text()};
    programmer.ClearRecord();
    QTest::mouseClick(Child<QPushButton>("Button12"), Qt::LeftButton);
    EXPECT_EQ(shown, QStringList({"0x21", "0x99"}));
    EXPECT_EQ(SentFuses(programmer), shown);
    EXPECT_EQ(log.lines.first(), "Программирование выполнено");

    // A typed value not applied: the write is refused and names the byte.
    QLineEdit* edit3 = Child<QLineEdit>("Edit3");
    edit3->selectAll();
    QTest::keyClicks(edit3, "0xE4");
    programmer.ClearRecord();
    QTest::mouseClick(Child<QPushButton>("Button12"), Qt::LeftButton);
    EXPECT_TRUE(programmer.SentPackets().empty());
    EXPECT_EQ(log.lines, QStringList{"Значение в поле младшего конфигурационного байта не применено: щелкните по "
                                     "надписи поля, чтобы применить его, и повторите запись"});

    // Applied, it is what the write sends, and the field shows the bytes sent.
    QTest::mouseClick(Child<QLabel>("Label3"), Qt::LeftButton);
    // The record needs no clearing here, because the refused write sent nothing; what follows
    // comes from this write alone.
    QTest::mouseClick(Child<QPushButton>("Button12"), Qt::LeftButton);
    EXPECT_EQ(SentFuses(programmer), QStringList({"0xE4", "0x99"}));
    EXPECT_EQ(edit3->text(), "0xE4");
}

}  // namespace
}  // namespace liron
