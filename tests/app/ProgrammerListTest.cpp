// The settings tab's programmer list: offered once more than the Liron programmer is possible,
// chosen through the window system's events, and remembered for the next run.
#include "WindowFixture.h"

#include "emulator/EmulatedBus.h"
#include "programmers/usbasp/EmulatedUsbasp.h"

#include <QAbstractItemView>
#include <QToolButton>

namespace liron::testing {
namespace {

class ProgrammerListTest : public WindowTest {
protected:
    ProgrammerListTest()
    {
        lironProgrammer.SetPlace({"001", "003"});
        usbasp.SetPlace({"001", "002"});
    }
    ~ProgrammerListTest() override { form.reset(); }
    void StartOn(UsbBackend& backend, WindowProgrammerOptions options = {})
    {
        form = std::make_unique<TForm1>(backend, dialogs, std::move(options));
        form->show();
        startLog = LogLines();  // the tab change below clears the log
        Find<QTabWidget>("PageControl1")->setCurrentIndex(4);
    }
    void AttachBoth()
    {
        bus.Attach(lironUsb);
        bus.Attach(usbasp);
    }
    QComboBox* ProgrammerList() const { return form->findChild<QComboBox*>(QStringLiteral("ProgrammerList")); }
    // Opens the list with a click and takes the entry below the current one with the keys.
    void ChooseNextProgrammerAsTheUserDoes()
    {
        QComboBox* list = ProgrammerList();
        QTest::mouseClick(list, Qt::LeftButton);
        QAbstractItemView* popup = list->view();
        ASSERT_TRUE(popup->isVisible());
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    }

    EmulatedProgrammer lironProgrammer;
    FaultyUsb lironUsb{lironProgrammer};
    EmulatedUsbasp usbasp{ChipModel::Atmega16};
    EmulatedBus bus;
    QStringList startLog;
};

TEST_F(ProgrammerListTest, OnlyTheLironProgrammerPossibleOffersNoList)
{
    StartOn(usb);
    EXPECT_EQ(ProgrammerList(), nullptr);
    EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("PortList")), nullptr);
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(ProgrammerList(), nullptr);
}

TEST_F(ProgrammerListTest, AnotherKindAttachedIsChosenFromTheListAndRemembered)
{
    AttachBoth();
    StartOn(bus);
    QComboBox* list = ProgrammerList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->geometry(), QRect(130, 156, 150, 22));
    EXPECT_FALSE(Find<QComboBox>("PortList")->isVisible());
    QStringList entries;
    for (int index = 0; index < list->count(); ++index) {
        entries << list->itemText(index);
    }
    EXPECT_EQ(entries.mid(0, 2), (QStringList{"Лирон", "USBasp"}));
    EXPECT_EQ(list->currentText(), QStringLiteral("Лирон"));
    EXPECT_EQ(startLog, QStringList{"USB программатор подключен"});
    // The tab's own controls stay where they are.
    EXPECT_EQ(Find<QComboBox>("ComboBox7")->geometry(), QRect(130, 8, 150, 22));
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->geometry(), QRect(130, 64, 150, 22));
    EXPECT_EQ(Find<QToolButton>("SpeedButton1")->geometry(), QRect(372, 8, 64, 64));

    ChooseNextProgrammerAsTheUserDoes();
    EXPECT_EQ(list->currentText(), QStringLiteral("USBasp"));
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    EXPECT_EQ(LogLines(), (QStringList{"USB программатор USBasp подключен", "Частота ISP программатора USBasp: 93750 Гц"}));
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/kind")).toString(), QStringLiteral("usbasp"));

    // The choice holds at a reconnect, though the Liron programmer is attached and comes first.
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    EXPECT_EQ(LogLines().value(0), QStringLiteral("USB программатор USBasp подключен"));
}

TEST_F(ProgrammerListTest, TheRememberedKindIsDrivenAtStartAndItsListShown)
{
    AttachBoth();
    QSettings().setValue(QStringLiteral("programmer/kind"), QStringLiteral("usbasp"));
    StartOn(bus);
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    EXPECT_EQ(startLog.value(0), QStringLiteral("USB программатор USBasp подключен"));
    ASSERT_NE(ProgrammerList(), nullptr);
    EXPECT_EQ(ProgrammerList()->currentText(), QStringLiteral("USBasp"));

    // Alone on its bus the Liron programmer is not taken in its place: the list, shown for the
    // choice remembered, is where the user changes it.
    form.reset();
    StartOn(usb);
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    EXPECT_FALSE(form->Link().connected());
    ASSERT_NE(ProgrammerList(), nullptr);
    QComboBox* list = ProgrammerList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_STREQ(form->ChosenProgrammer().name, "liron");
    EXPECT_TRUE(form->Link().connected());
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/kind")).toString(), QStringLiteral("liron"));
}

TEST_F(ProgrammerListTest, AGivenKindIsDrivenAndARunThatKeepsNothingLeavesTheRememberedChoiceAlone)
{
    AttachBoth();
    StartOn(bus, {.given = &Programmers()[1], .givenPort = {}, .showChoice = true, .remember = false, .serialPorts = {}});
    EXPECT_STREQ(form->ChosenProgrammer().name, "usbasp");
    ASSERT_NE(ProgrammerList(), nullptr);
    EXPECT_EQ(ProgrammerList()->currentText(), QStringLiteral("USBasp"));
    Choose("ProgrammerList", 0);
    EXPECT_STREQ(form->ChosenProgrammer().name, "liron");
    EXPECT_EQ(LogLines().value(0), QStringLiteral("USB программатор подключен"));
    QSettings().setValue(QStringLiteral("programmer/kind"), QStringLiteral("usbasp"));
    Choose("ProgrammerList", 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/kind")).toString(), QStringLiteral("usbasp"));
}

// A programmer on a serial port chosen before any port is named says what is missing, not an
// empty port's name.
TEST_F(ProgrammerListTest, ASerialProgrammerWithNoPortAsksForOne)
{
    StartOn(usb, {.given = ProgrammerNamed("arduino_as_isp"), .givenPort = {}, .showChoice = true, .remember = false,
                  .serialPorts = {}});
    EXPECT_FALSE(form->Link().connected());
    EXPECT_TRUE(startLog.contains(QStringLiteral(
        "Последовательный порт программатора не выбран: укажите его (например, /dev/ttyACM0 или COM3)")))
        << startLog.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ProgrammerListTest, TheListGoesWithTheOtherKindAndComesBackAsItWas)
{
    FaultyUsb usbaspUsb{usbasp};
    bus.Attach(lironUsb);
    bus.Attach(usbaspUsb);
    StartOn(bus);
    QComboBox* list = ProgrammerList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());

    usbaspUsb.SetPresent(false);
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(Find<QLabel>("ProgrammerLabel")->isVisible());
    EXPECT_EQ(list->currentText(), QStringLiteral("Лирон"));

    usbaspUsb.SetPresent(true);
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentText(), QStringLiteral("Лирон"));

    // Once the user has chosen, the list stays, whatever the bus holds.
    Choose("ProgrammerList", 0);
    usbaspUsb.SetPresent(false);
    QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_TRUE(list->isVisible());
}

}  // namespace
}  // namespace liron::testing
