/*
 * Runs the whole main window on an emulated programmer and checks what a user would notice,
 * together with the packets sent and the number of times the device is opened and closed.
 * Start(present) builds the window with or without the programmer and comes first in every window
 * test. Clicks and choices go to widgets found by name, and their effect is read from the log, the
 * widgets or the programmer's record. Tests that look at a single action clear the record after
 * the start, since starting with a programmer already sends three packets.
 */
#include "WindowFixture.h"

#include "app/Gestures.h"
#include "app/HexBufferForm.h"
#include "programmers/liron/DeviceCommands.h"
#include "support/RecordingStatusLog.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace liron::testing {
namespace {

TEST_F(WindowTest, StartsWithoutProgrammerWithOneRedLineAndTheStartStates)
{
    Start(false);
    EXPECT_EQ(LogLines(), QStringList{"USB программатор не подключен! Проверьте подключение"});
    EXPECT_EQ(form->Log().Colour(), LogColour::Red);
    EXPECT_EQ(form->ConnectionPictureIndex(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Программатор Лирон (версия 1.7)"));
    // The program's icon, from the 128 px picture the menu shows, on every window.
    for (const QWidget* window : std::initializer_list<const QWidget*>{form.get(), &form->Form2(), &form->Form3()}) {
        EXPECT_EQ(window->windowIcon().availableSizes(), QList<QSize>{QSize(128, 128)})
            << window->objectName().toStdString();
    }
    EXPECT_EQ(Find<QLabel>("Label15")->text(), QStringLiteral("1887ВЕ4У"));
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->currentIndex(), 0);
    EXPECT_EQ(Find<QTabWidget>("PageControl1")->count(), 5);
    EXPECT_FALSE(form->Form2().isVisible());
    EXPECT_FALSE(form->Form3().isVisible());
    EXPECT_FALSE(Find<QPushButton>("Button15")->isEnabled());
    for (const char* field : {"Edit3", "Edit4", "Edit6"}) {
        EXPECT_EQ(Find<QLineEdit>(field)->text(), QStringLiteral("0xFF")) << field;
    }
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("125кГц"));
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("1МГц"));
    EXPECT_TRUE(Find<QCheckBox>("CheckBox11")->isHidden());
    EXPECT_TRUE(programmer.SentPackets().empty());

    // Every guarded button replaces the log with the same red line.
    form->Log().Clear();
    Find<QPushButton>("Button5")->click();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор не подключен! Проверьте подключение"});
}

TEST_F(WindowTest, StartsWithProgrammerAndSendsTheStartClocksAndMode)
{
    Start(true);
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
    EXPECT_EQ(form->Log().Colour(), LogColour::Black);
    EXPECT_EQ(form->ConnectionPictureIndex(), 1);
    // The start sends the target clock, then the programming clock, then the mode, whereas a chip
    // selection sends the programming clock first. Since the vectors are compared whole, order
    // counts.
    const std::vector<CommandPacket> expected = {MakePacket(0xBB, 0xCC, 0xB1), MakePacket(0xBB, 0xBB, 0xA5),
                                                 MakePacket(0xEE, 0xEE, 0xEE, 0xEE)};
    EXPECT_EQ(programmer.SentPackets(), expected);
}

TEST_F(WindowTest, ConnectButtonReconnectsAndRunsTheChipSelection)
{
    Start(true);
    // Entry 5 is a series model, whose clocks and mode differ from those of the start, so the two
    // halves of the reconnect can be told apart.
    Choose("ComboBox7", 5);
    programmer.ClearRecord();
    form->Log().Append(QStringLiteral("old line"));
    Find<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
    EXPECT_EQ(usb.CloseCount(), 1);
    // One open belongs to the start and one to the reconnect, which also accounts for the single
    // close.
    EXPECT_EQ(usb.OpenCount(), 2);
    // The first three packets are the same as at the start; the last three come from selecting the
    // current chip again and replace those settings with the ones it needs.
    const std::vector<CommandPacket> expected = {
        MakePacket(0xBB, 0xCC, 0xB1), MakePacket(0xBB, 0xBB, 0xA5), MakePacket(0xEE, 0xEE, 0xEE, 0xEE),
        MakePacket(0xBB, 0xBB, 0xA6), MakePacket(0xBB, 0xCC, 0xB0), MakePacket(0xEE, 0xEE)};
    EXPECT_EQ(programmer.SentPackets(), expected);

    usb.SetPresent(false);
    Find<QToolButton>("SpeedButton1")->click();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор не подключен! Проверьте подключение"});
    EXPECT_EQ(form->ConnectionPictureIndex(), 0);
    EXPECT_FALSE(form->Link().connected());
    // The old connection is closed even though no programmer is found to replace it.
    EXPECT_EQ(usb.CloseCount(), 2);
}

TEST_F(WindowTest, ClosingTheWindowClosesTheDeviceOnce)
{
    Start(true);
    form->close();
    // Closing the window and then destroying it are two chances to close the device; the count
    // shows that only one of them does.
    form.reset();
    EXPECT_EQ(usb.CloseCount(), 1);
}

TEST_F(WindowTest, TabChangeClearsTheLogTurnsItBlackAndHidesTheBuffers)
{
    Start(false);
    form->Form2().ShowBesideMainWindow();
    form->Form3().ShowBesideMainWindow();
    // The tab must really change for the window to react. It starts at 0, and 4 is the last of the
    // five tabs.
    Find<QTabWidget>("PageControl1")->setCurrentIndex(4);
    EXPECT_TRUE(LogLines().isEmpty());
    EXPECT_EQ(form->Log().Colour(), LogColour::Black);
    EXPECT_FALSE(form->Form2().isVisible());
    EXPECT_FALSE(form->Form3().isVisible());
}

TEST_F(WindowTest, GesturesMoveBetweenTabsAndStillClearAtTheEdges)
{
    Start(false);
    auto* tabs = Find<QTabWidget>("PageControl1");
    struct Step {
        const char* gesture;
        int tab;
    };
    // Left on the first tab and right on the last one stay where they are instead of wrapping
    // round. Down jumps to the last tab and up to the first. sgiUpLeft has no action.
    const Step steps[] = {{"sgiLeft", 0}, {"sgiRight", 1}, {"sgiDown", 4}, {"sgiRight", 4}, {"sgiUp", 0},
                          {"sgiUpLeft", 0}};
    for (const Step& step : steps) {
        // One line is added before each gesture. A single line is left at the end, so sgiUp
        // cleared what stood there before and sgiUpLeft cleared nothing.
        form->Log().Append(QStringLiteral("line"));
        form->FormGesture(QString::fromLatin1(step.gesture));
        EXPECT_EQ(tabs->currentIndex(), step.tab) << step.gesture;
    }
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("line")});  // the unknown name changed nothing
    // This gesture closes the window, so it has to come last.
    form->FormGesture(QStringLiteral("sgiDownRight"));
    EXPECT_FALSE(form->isVisible());
}

TEST(Gestures, SwipeDirectionsMapToTheStandardNames)
{
    EXPECT_EQ(GestureName(SwipeHorizontal::Left, SwipeVertical::None), QStringLiteral("sgiLeft"));
    // The vertical part comes first in a combined name, and a swipe with no direction has no name
    // at all.
    EXPECT_EQ(GestureName(SwipeHorizontal::Right, SwipeVertical::Down), QStringLiteral("sgiDownRight"));
    EXPECT_EQ(GestureName(SwipeHorizontal::None, SwipeVertical::Up), QStringLiteral("sgiUp"));
    EXPECT_FALSE(GestureName(SwipeHorizontal::None, SwipeVertical::None).has_value());
    EXPECT_EQ(ActionOfGesture(QStringLiteral("sgiDownLeft")), GestureAction::Minimise);
    EXPECT_EQ(ActionOfGesture(QStringLiteral("sgiUpLeft")), GestureAction::None);
    EXPECT_TRUE(Recognises(GestureSource::StatusLog, QStringLiteral("sgiLeft")));
    // The log accepts fewer gestures than the window: the one that closes the window is not
    // recognised over it.
    EXPECT_FALSE(Recognises(GestureSource::StatusLog, QStringLiteral("sgiDownRight")));
    EXPECT_TRUE(Recognises(GestureSource::Window, QStringLiteral("sgiDownRight")));
}

TEST_F(WindowTest, ClockListsSendTheirCodesAndNeedAConnection)
{
    Start(true);
    programmer.ClearRecord();
    form->Log().Clear();
    Choose("ComboBox9", 1);
    Choose("ComboBox8", 5);
    // Codes do not follow the entry numbers: entry 1 of the target clock is sent as 0xB4, while
    // entry 0 goes out as 0xB0 for a series chip.
    const std::vector<CommandPacket> expected = {MakePacket(0xBB, 0xCC, 0xB4), MakePacket(0xBB, 0xBB, 0xA6)};
    EXPECT_EQ(programmer.SentPackets(), expected);
    EXPECT_TRUE(LogLines().isEmpty());

    // Both clock commands share this first byte, so the next choice is refused while the link
    // stays open.
    usb.FailOpcode(0xBB);
    Choose("ComboBox9", 2);
    EXPECT_EQ(LogLines(), RefusalLines());

    form->Link().CloseProgrammerLink();
    programmer.ClearRecord();
    Choose("ComboBox8", 0);
    EXPECT_EQ(LogLines(), QStringList{"USB программатор не подключен! Проверьте подключение"});
    // The list keeps the user's choice although nothing could be sent.
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentIndex(), 0);
    EXPECT_TRUE(programmer.SentPackets().empty());
}

TEST_F(WindowTest, TargetResetSendsOneExchangeAndLeavesTheLog)
{
    Start(true);
    programmer.ClearRecord();
    Find<QToolButton>("SpeedButton2")->click();
    EXPECT_EQ(programmer.SentPackets(), std::vector<CommandPacket>{MakePacket(0xAA, 0xBB)});
    // The single packet takes up two entries in the full record, which together are the one
    // exchange.
    EXPECT_EQ(programmer.Record().size(), 2u);
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
}

TEST_F(WindowTest, LabelsToggleTheirBoxesLikeAClickOnTheBox)
{
    Start(false);
    auto* erase = Find<QCheckBox>("CheckBox10");
    // Clicked twice, because a label that could only tick its box would pass the first check.
    ClickLabel("Label12");
    EXPECT_TRUE(erase->isChecked());
    ClickLabel("Label12");
    EXPECT_FALSE(erase->isChecked());
    ClickLabel("Label8");
    EXPECT_TRUE(Find<QCheckBox>("CheckBox9")->isChecked());
    ClickLabel("Label27");
    EXPECT_TRUE(Find<QCheckBox>("CheckBox8")->isChecked());
    // This button is disabled at the start and becomes available once CheckBox8 is ticked.
    EXPECT_TRUE(Find<QPushButton>("Button15")->isEnabled());
}

TEST_F(WindowTest, ChoosingASeriesChipLocksTheClocksAndOffersTheUserArray)
{
    Start(true);
    Choose("ComboBox7", 6);
    EXPECT_EQ(Find<QLabel>("Label15")->text(), QStringLiteral("1882ВМ1Т"));
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("62,5кГц"));
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("4МГц"));
    EXPECT_FALSE(Find<QComboBox>("ComboBox8")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("CheckBox11")->isHidden());
    // Coming from a locked series chip, the lists are enabled and also reset; otherwise the target
    // clock would stay at the 4МГц forced by the previous model.
    Choose("ComboBox7", 3);
    EXPECT_TRUE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("1МГц"));
    EXPECT_EQ(Find<QLabel>("Label15")->text(), QStringLiteral("ATmega128"));
}

}  // namespace
}  // namespace liron::testing
