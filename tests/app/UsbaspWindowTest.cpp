#include "WindowFixture.h"

#include "emulator/EmulatedBus.h"
#include "programmers/usbasp/EmulatedUsbasp.h"
#include "support/ChipModelPrinter.h"

#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace liron::testing {
namespace {

const QString kUsbaspConnected = QStringLiteral("USB программатор USBasp подключен");
const QString kNo1882 = QStringLiteral("Программатор USBasp не программирует микросхемы серии 1882");

// The real main window over an emulated USBasp with an ATmega16, chosen in the chip list.
class UsbaspWindowTest : public WindowTest {
protected:
    // The window closes its programmer before the emulated one it was opened on goes.
    ~UsbaspWindowTest() override { form.reset(); }
    void StartOnUsbasp()
    {
        form = std::make_unique<TForm1>(usbasp, dialogs);
        form->show();
    }
    void StartOnAtmega16()
    {
        StartOnUsbasp();
        Choose("ComboBox7", 1);
        form->Log().Clear();
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    QStringList ListItems(const char* list) const
    {
        QStringList items;
        const auto* box = Find<QComboBox>(list);
        for (int index = 0; index < box->count(); ++index) {
            items << box->itemText(index);
        }
        return items;
    }
    // Whether the controls of what only the Liron programmer does are offered.
    bool LironControlsEnabled() const
    {
        return Find<QComboBox>("ComboBox9")->isEnabled() || Find<QToolButton>("SpeedButton2")->isEnabled();
    }
    QByteArray ChipFlash(std::size_t size) const
    {
        return {reinterpret_cast<const char*>(usbasp.chip().flash.data()), static_cast<qsizetype>(size)};
    }

    EmulatedUsbasp usbasp{ChipModel::Atmega16};
};

TEST_F(UsbaspWindowTest, StartsWithoutTheTargetClockAndResetAndKeepsThemOffForEveryChip)
{
    StartOnUsbasp();
    EXPECT_EQ(LogLines(), (QStringList{kUsbaspConnected, "Частота ISP программатора USBasp: 93750 Гц"}));
    EXPECT_EQ(form->ConnectionPictureIndex(), 1);
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>("SpeedButton2")->isEnabled());
    EXPECT_TRUE(Find<QComboBox>("ComboBox8")->isEnabled());
    // Disabled, the maroon button is drawn in the style's grey, and the list still shows its entry.
    const QPalette reset = Find<QToolButton>("SpeedButton2")->palette();
    EXPECT_EQ(reset.color(QPalette::Active, QPalette::ButtonText), QColor(128, 0, 0));
    EXPECT_NE(reset.color(QPalette::Disabled, QPalette::ButtonText), QColor(128, 0, 0));
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("1МГц"));

    for (const ChipModel model : kChipModels) {
        SCOPED_TRACE(model);
        Choose("ComboBox7", ListIndex(model));
        EXPECT_FALSE(LironControlsEnabled());
        EXPECT_EQ(Find<QComboBox>("ComboBox8")->isEnabled(), !Is1882(model));
    }
    Choose("ComboBox7", 1);
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("93,75кГц"));
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("1МГц"));
    EXPECT_FALSE(LironControlsEnabled());
}

TEST_F(UsbaspWindowTest, IspListAsksTheUsbaspForTheFrequency)
{
    StartOnAtmega16();
    usbasp.ClearRecord();
    auto* list = Find<QComboBox>("ComboBox8");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentText(), QStringLiteral("187,5кГц"));
    EXPECT_EQ(usbasp.SckCode(), 9);
    EXPECT_EQ(LogLines(), QStringList{"Частота ISP программатора USBasp: 187500 Гц"});
}

// The list is the USBasp's own settings (its firmware here offers no 3 MHz), and the entry shown
// is the one the log names.
TEST_F(UsbaspWindowTest, IspListShowsTheUsbaspsOwnSettings)
{
    StartOnUsbasp();
    EXPECT_EQ(ListItems("ComboBox8"), (QStringList{"1,5МГц", "750кГц", "375кГц", "187,5кГц", "93,75кГц", "32кГц",
                                                    "16кГц", "8кГц", "4кГц", "2кГц", "1кГц", "500Гц"}));
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("93,75кГц"));
    usbasp.ClearRecord();
    form->Log().Clear();
    Choose("ComboBox8", 11);
    EXPECT_EQ(usbasp.SckCode(), 1);
    EXPECT_EQ(LogLines(), QStringList{"Частота ISP программатора USBasp: 500 Гц"});
}

TEST_F(UsbaspWindowTest, FlashAndEepromWritesReadsAndEraseOnAnAtmega16)
{
    StartOnAtmega16();
    ClickLabel("Label8");  // verify after write
    ASSERT_TRUE(Find<QCheckBox>("CheckBox9")->isChecked());

    dialogs.answers.enqueue(WriteFile(QStringLiteral("program.hex"), ":100000000C0D0E0F101112131415161718191A1BB8\r\n"
                                                                     ":043F0000DEADBEEF85\r\n"
                                                                     ":00000001FF\r\n"));
    Click("Button1");
    Click("Button3");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    EXPECT_EQ(ChipFlash(16).toHex(), "0c0d0e0f101112131415161718191a1b");
    EXPECT_EQ(ChipFlash(0x4000).mid(0x3F00, 5).toHex(), "deadbeefff");
    EXPECT_TRUE(std::all_of(usbasp.chip().flash.begin() + 16, usbasp.chip().flash.begin() + 0x3F00,
                            [](std::uint8_t byte) { return byte == 0xFF; }));

    usbasp.chip().flash[2] = 0x5A;
    Click("Button5");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(form->Images().flash.CellText(2), QStringLiteral("5A"));
    EXPECT_EQ(form->Images().flash.CellText(0x3F03), QStringLiteral("EF"));

    Click("Button6");
    EXPECT_EQ(LogLines(), QStringList{"Стирание выполнено"});
    EXPECT_EQ(ChipFlash(0x4000), QByteArray(0x4000, '\xFF'));

    Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    dialogs.answers.enqueue(WriteFile(QStringLiteral("data.eep"), ":040010001122334442\r\n:00000001FF\r\n"));
    Click("Button7");
    Click("Button9");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    const std::vector<std::uint8_t>& eeprom = usbasp.chip().eeprom;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(eeprom.data()) + 14, 8).toHex(), "ffff11223344ffff");

    usbasp.chip().eeprom[0x1FF] = 0x77;
    Click("Button11");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(form->Images().eeprom.CellText(0x11), QStringLiteral("22"));
    EXPECT_EQ(form->Images().eeprom.CellText(0x1FF), QStringLiteral("77"));
}

TEST_F(UsbaspWindowTest, FusesAndLockOfAnAtmega16AreWrittenAndReadBack)
{
    StartOnAtmega16();
    Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    Choose("ComboBox1", 1);
    QTest::mouseClick(Find<QCheckBox>("CheckBox5"), Qt::LeftButton);
    Click("Button12");
    EXPECT_EQ(LogLines(), QStringList{"Программирование выполнено"});
    EXPECT_EQ(usbasp.chip().fuseLow, 0x61);
    EXPECT_EQ(usbasp.chip().fuseHigh, 0xDB);

    Choose("ComboBox1", 0);
    Click("Button14");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(Find<QComboBox>("ComboBox1")->currentIndex(), 1);
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), QStringLiteral("0x61"));
    Click("Button13");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});

    Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    Choose("ComboBox4", 1);
    ClickLabel("Label27");
    Click("Button15");
    EXPECT_EQ(LogLines(), QStringList{"Программирование выполнено"});
    EXPECT_EQ(usbasp.chip().lockBits, 0xFE);
    Choose("ComboBox4", 0);
    Click("Button17");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(Find<QComboBox>("ComboBox4")->currentIndex(), 1);
    Click("Button16");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    // The chip is let go after the lock write: the USBasp no longer holds it in reset.
    EXPECT_FALSE(usbasp.HoldsTargetInReset());
}

TEST_F(UsbaspWindowTest, SeriesChipIsRefusedOnceAndNothingIsSent)
{
    StartOnAtmega16();
    usbasp.ClearRecord();
    Choose("ComboBox7", ListIndex(ChipModel::Ve53u1882));
    EXPECT_EQ(LogLines(), QStringList{kNo1882});
    EXPECT_EQ(form->Log().Colour(), LogColour::Red);
    EXPECT_EQ(Find<QLabel>("Label15")->text(), QStringLiteral("1882ВЕ53У"));
    EXPECT_FALSE(Find<QComboBox>("ComboBox8")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());

    // An operation says what it starts, then the refusal.
    const struct {
        const char* button;
        const char* start;
    } operations[] = {{"Button5", "Чтение..."}, {"Button6", "Стирание..."}};
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.button);
        Click(operation.button);
        EXPECT_EQ(LogLines(), (QStringList{operation.start, kNo1882}));
    }
    EXPECT_TRUE(usbasp.Record().empty()) << usbasp.SentTransferLines();

    // A reconnect chooses the chip again: the USBasp is prepared, then refuses it.
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(LogLines(), QStringList{kNo1882});
    usbasp.ClearRecord();
    Choose("ComboBox7", ListIndex(ChipModel::Atmega16));
    EXPECT_EQ(LogLines(), QStringList{"Частота ISP программатора USBasp: 93750 Гц"});
    EXPECT_EQ(form->Log().Colour(), LogColour::Black);
    EXPECT_TRUE(Find<QComboBox>("ComboBox8")->isEnabled());
    EXPECT_FALSE(LironControlsEnabled());
    Click("Button5");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
}

// A Liron programmer and a USBasp on one bus, the USBasp first.
class ProgrammerChoiceTest : public UsbaspWindowTest {
protected:
    ProgrammerChoiceTest()
    {
        bus.Attach(std::make_unique<EmulatedUsbasp>(ChipModel::Atmega16, EmulatedChipFor(ChipModel::Atmega16)))
            .SetPlace({"001", "002"});
        lironProgrammer.SetPlace({"001", "003"});
        lironProgrammer.chip() = EmulatedChipFor(ChipModel::Atmega16);
        bus.Attach(lironUsb);
    }
    ~ProgrammerChoiceTest() override { form.reset(); }
    void Reconnect()
    {
        QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    }

    // The Liron programmer behind a fault layer of its own, so that it alone can be unplugged.
    EmulatedProgrammer lironProgrammer;
    FaultyUsb lironUsb{lironProgrammer};
    EmulatedBus bus;
};

TEST_F(ProgrammerChoiceTest, ReconnectTakesTheLironProgrammerFirstAndTheUsbaspWhenAlone)
{
    form = std::make_unique<TForm1>(bus, dialogs);
    form->show();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
    EXPECT_STREQ(form->ChosenProgrammer().name, "liron");
    EXPECT_TRUE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("SpeedButton2")->isEnabled());
    Choose("ComboBox9", 0);

    const QStringList lironClocks{"2МГц", "1МГц", "500кГц", "250кГц", "125кГц", "62,5кГц", "5кГц"};
    EXPECT_EQ(ListItems("ComboBox8"), lironClocks);

    lironUsb.SetPresent(false);
    Reconnect();
    EXPECT_EQ(LogLines(), (QStringList{kUsbaspConnected, "Частота ISP программатора USBasp: 93750 Гц"}));
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    EXPECT_EQ(ListItems("ComboBox8").size(), 12);
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("93,75кГц"));
    EXPECT_FALSE(LironControlsEnabled());
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("4МГц"));

    // A series chip on the Liron programmer locks both lists; its own rule holds after the switch.
    lironUsb.SetPresent(true);
    Reconnect();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
    EXPECT_EQ(ListItems("ComboBox8"), lironClocks);
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("125кГц"));
    EXPECT_TRUE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("SpeedButton2")->isEnabled());
    Choose("ComboBox7", ListIndex(ChipModel::Vm1t1882));
    EXPECT_FALSE(Find<QComboBox>("ComboBox8")->isEnabled());
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_TRUE(Find<QToolButton>("SpeedButton2")->isEnabled());
}

TEST_F(WindowTest, UsbFailureWhileChoosingTheProgrammerShowsOneErrorBox)
{
    usb.SetThrowOnRescan(true);
    Start();
    EXPECT_STREQ(form->ChosenProgrammer().name, "liron");
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_FALSE(form->Link().connected());
}

}  // namespace
}  // namespace liron::testing
