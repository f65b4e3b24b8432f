#include "app/ProtectionTab.h"

#include "TabFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace liron {
namespace {

class ProtectionTabTest : public testing::TabTest<ProtectionTab> {
protected:
    ProtectionTabTest() { model = ChipModel::Atmega16; }
};

TEST_F(ProtectionTabTest, StartsWithTheWriteLocked)
{
    EXPECT_EQ(tab.objectName(), "Panel7");
    EXPECT_EQ(Child<QLineEdit>("Edit6")->text(), "0xFF");
    EXPECT_FALSE(Child<QPushButton>("Button15")->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_EQ(Child<QComboBox>("ComboBox4")->count(), 3);
    EXPECT_EQ(Child<QComboBox>("ComboBox5")->count(), 4);
    EXPECT_EQ(Child<QComboBox>("ComboBox6")->currentIndex(), 0);
    EXPECT_EQ(Child<QLabel>("Label27")->palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

TEST_F(ProtectionTabTest, Label27TogglesTheBoxAndTheWriteButton)
{
    QTest::mouseClick(Child<QLabel>("Label27"), Qt::LeftButton);
    EXPECT_TRUE(Child<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_TRUE(Child<QPushButton>("Button15")->isEnabled());
    QTest::mouseClick(Child<QLabel>("Label27"), Qt::LeftButton);
    EXPECT_FALSE(Child<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_FALSE(Child<QPushButton>("Button15")->isEnabled());
    QTest::mouseClick(Child<QCheckBox>("CheckBox8"), Qt::LeftButton);
    EXPECT_TRUE(Child<QPushButton>("Button15")->isEnabled());
}

TEST_F(ProtectionTabTest, WriteUsesTheListsAndTakesThePermissionBack)
{
    Choose("ComboBox4", 1);
    Choose("ComboBox5", 2);
    Choose("ComboBox6", 3);
    EXPECT_EQ(Child<QLineEdit>("Edit6")->text(), "0xD2");
    verifyAfterWrite = true;
    QTest::mouseClick(Child<QLabel>("Label27"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>("Button15"), Qt::LeftButton);
    EXPECT_EQ(programmer.chip().lockBits, 0xD2);
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});
    EXPECT_FALSE(Child<QCheckBox>("CheckBox8")->isChecked());
    EXPECT_FALSE(Child<QPushButton>("Button15")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("Button16")->isEnabled());
}

TEST_F(ProtectionTabTest, SeriesLayoutAndRead)
{
    model = ChipModel::Vm1t1882;
    tab.LayoutProtectionTab(Family::Series1882);
    EXPECT_TRUE(Child<QWidget>("ComboBox5")->isHidden());
    EXPECT_TRUE(Child<QWidget>("ComboBox6")->isHidden());
    EXPECT_EQ(Child<QComboBox>("ComboBox4")->count(), 4);
    EXPECT_EQ(Child<QComboBox>("ComboBox4")->itemText(3), "Запрещено выполнение программ из внешнего ПЗУ");
    programmer.chip().lockBits = 0xE6;
    QTest::mouseClick(Child<QPushButton>("Button17"), Qt::LeftButton);
    EXPECT_EQ(Child<QLineEdit>("Edit6")->text(), "0x6");
    EXPECT_EQ(Child<QComboBox>("ComboBox4")->currentIndex(), 1);

    model = ChipModel::Atmega16;
    tab.LayoutProtectionTab(Family::Avr);
    EXPECT_FALSE(Child<QWidget>("ComboBox5")->isHidden());
    EXPECT_EQ(Child<QLineEdit>("Edit6")->text(), "0xFF");  // what the lists of the new layout compose
}

}  // namespace
}  // namespace liron
