/*
 * Runs one fuse and lock round trip per entry of kChipModels through the main window: controls are
 * set and written, moved away, read back and compared with the emulated chip. Fuses come first,
 * then the lock bits, and one window and one emulated chip serve all the rounds.
 */
#include "WindowFixture.h"

#include "support/ChipModelPrinter.h"

#include <QTabWidget>

namespace liron::testing {
namespace {

// For every chip: fuse and lock controls set, written, turned to something else, read back.
TEST_F(WindowTest, FusesAndLockOfEveryChipComeBackAsWritten)
{
    Start(true);
    for (const ChipModel model : kChipModels) {
        SCOPED_TRACE(model);
        Choose("ComboBox7", ListIndex(model));
        const bool series = Is1882(model);
        // The 1882 models take the fuse choice from ComboBox12 and skip CheckBox5 and the Edit3
        // comparison.
        const char* fuseList = series ? "ComboBox12" : "ComboBox1";
        Choose(fuseList, 1);
        if (!series) {
            Find<QCheckBox>("CheckBox5")->click();
        }
        Find<QPushButton>("Button12")->click();
        const QString written = Find<QLineEdit>("Edit3")->text();

        // Moved off the written values, so entry 1 can only return through the read.
        Choose(fuseList, 0);
        if (!series) {
            Find<QCheckBox>("CheckBox5")->click();
        }
        Find<QPushButton>("Button14")->click();
        EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Чтение выполнено")});
        EXPECT_EQ(Find<QComboBox>(fuseList)->currentIndex(), 1);
        if (!series) {
            EXPECT_EQ(Find<QLineEdit>("Edit3")->text().toUpper(), written.toUpper());
        }
        Find<QPushButton>("Button13")->click();
        EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Совпадение")});

        Choose("ComboBox4", 1);
        ClickLabel("Label27");
        Find<QPushButton>("Button15")->click();
        EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Программирование выполнено")});
        // A finished lock write unticks CheckBox8, so the next round's click on Label27 ticks it
        // again.
        EXPECT_FALSE(Find<QPushButton>("Button15")->isEnabled());
        EXPECT_FALSE(Find<QCheckBox>("CheckBox8")->isChecked());
        Choose("ComboBox4", 0);
        Find<QPushButton>("Button17")->click();
        EXPECT_EQ(Find<QComboBox>("ComboBox4")->currentIndex(), 1);
        Find<QPushButton>("Button16")->click();
        EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Совпадение")});
        programmer.chip().lockBits = 0xFF;  // unlocked again for the next chip
    }
}

}  // namespace
}  // namespace liron::testing
