#include "WindowFixture.h"

#include <QProgressBar>
#include <QSignalSpy>

namespace liron::testing {
namespace {

// What the window's bars and grid show while a verify or a read brings the chip's bytes in.
class ReadVerifyDisplayTest : public WindowTest {
protected:
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    static QList<int> Values(const QSignalSpy& spy)
    {
        QList<int> values;
        for (const QList<QVariant>& signal : spy) {
            values.append(signal.at(0).toInt());
        }
        return values;
    }
};

TEST_F(ReadVerifyDisplayTest, TheUserArrayBarShowsItsOneBlockDoneOnAVerify)
{
    Start();
    Choose("ComboBox7", 6);  // 1882ВМ1Т
    QTest::mouseClick(Find<QCheckBox>("CheckBox11"), Qt::LeftButton);
    ASSERT_TRUE(Find<QCheckBox>("CheckBox11")->isChecked());
    form->Images().eeprom.FillRows(4, "00");
    form->Images().eepromArrayEmpty = false;
    QSignalSpy bar(Find<QProgressBar>("ProgressBar2"), &QProgressBar::valueChanged);

    Click("Button10");
    EXPECT_EQ(LogLines().last(), QStringLiteral("Совпадение"));
    EXPECT_EQ(Values(bar), (QList<int>{1, 0}));
}

TEST_F(ReadVerifyDisplayTest, AFlashReadShowsBlankCellsUntilTheChipsBytesArrive)
{
    Start();
    Choose("ComboBox7", 1);  // ATmega16: 16 KiB
    form->Images().flash.FillRows(1024, "00");
    // The grid as the user sees it when the bar first moves: the first block is in, the rest not.
    QString lastCellAtFirstStep;
    QObject::connect(Find<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, form.get(), [&](int value) {
        if (value > 0 && lastCellAtFirstStep.isEmpty()) {
            lastCellAtFirstStep = form->Images().flash.CellText(0x3FFF);
        }
    });
    programmer.chip().flash[0x3FFF] = 0x12;

    Click("Button5");
    EXPECT_EQ(lastCellAtFirstStep, QStringLiteral("FF"));
    EXPECT_EQ(form->Images().flash.CellText(0x3FFF), QStringLiteral("12"));
}

TEST_F(ReadVerifyDisplayTest, AnEepromVerifyLabelsTheGridsRowsAndAFlashVerifyLeavesTheLabels)
{
    Start();
    Choose("ComboBox7", 1);  // ATmega16: 16 KiB Flash, 512 bytes of EEPROM
    MemoryImages& images = form->Images();
    images.flash.SetRowCount(2);
    images.flash.FillRows(1, "FF");
    images.flashArrayEmpty = false;
    images.eeprom.SetRowCount(2);
    images.eeprom.FillRows(1, "FF");
    images.eepromArrayEmpty = false;

    Click("Button4");
    EXPECT_EQ(images.flash.RowCount(), 1025);
    EXPECT_EQ(images.flash.RowLabel(1024), QString());

    Click("Button10");
    EXPECT_EQ(images.eeprom.RowCount(), 33);
    EXPECT_EQ(images.eeprom.RowLabel(32), QStringLiteral("0x001f0"));
}

}  // namespace
}  // namespace liron::testing
