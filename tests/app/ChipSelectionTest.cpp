/*
 * Drives SelectChip against a recording view and an emulated programmer, and checks both the
 * control changes and the packets that result. Commands pass from LironProgrammer through
 * ProgrammerLink and FaultyUsb to EmulatedProgrammer, whose record Sent() reads back. Each test
 * calls Connect first, because it opens the link and then empties the record and the log, so that
 * what is compared afterwards comes from the selection alone.
 */
#include "app/ChipLayout.h"

#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/liron/DeviceCommands.h"
#include "programmers/liron/LironProgrammer.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace liron {
namespace {

using testing::RecordingConnectionView;
using testing::RecordingStatusLog;

// Records the control changes in the order they are made.
class RecordingSelectionView final : public ChipSelectionView {
public:
    void ShowUserArrayOption(bool shown) override { calls << QStringLiteral("userArray %1").arg(shown); }
    void SetChipLabel(const QString& label) override { calls << QStringLiteral("label ") + label; }
    void LayoutProtectionTab(Family family) override
    {
        calls << QStringLiteral("lock %1").arg(family == Family::Avr ? "avr" : "1882");
    }
    void LayoutConfigurationTab(ChipModel model) override { calls << QStringLiteral("fuses %1").arg(ListIndex(model)); }
    void SetIspClockList(int index, bool enabled) override
    {
        calls << QStringLiteral("isp %1 %2").arg(index).arg(enabled);
        // Keeps the lock as real lists would, so a second SelectChip sees what the first one did.
        // With a constant here, an AVR model chosen after a series model could not be told from
        // one chosen after another AVR model.
        locked = !enabled;
    }
    void SetTargetClockList(int index, bool enabled) override
    {
        calls << QStringLiteral("target %1 %2").arg(index).arg(enabled);
    }
    bool ClockListsLocked() const override { return locked; }

    QStringList calls;
    bool locked = false;
};

class ChipSelectionTest : public ::testing::Test {
protected:
    void Connect(bool present)
    {
        usb.SetPresent(present);
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.Clear();
    }
    std::vector<CommandPacket> Sent() const { return programmer.SentPackets(); }

    // Members are built in this order and destroyed in reverse. Each object holding a reference
    // must therefore stand below the one it refers to: usb below programmer, link below usb, liron
    // below link.
    EmulatedProgrammer programmer;
    testing::FaultyUsb usb{programmer};
    RecordingStatusLog log;
    RecordingConnectionView connectionView;
    ProgrammerLink link{usb, log, connectionView};
    LironProgrammer liron{link};
    RecordingSelectionView view;
};

TEST_F(ChipSelectionTest, SeriesModelSendsSlowClocksThenItsModeAndLocksTheLists)
{
    Connect(true);
    SelectChip(ChipModel::Ve53u1882, liron, view);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[0], MakePacket(0xBB, 0xBB, 0xA6));
    EXPECT_EQ(Sent()[1], MakePacket(0xBB, 0xCC, 0xB0));
    EXPECT_EQ(Sent()[2], MakePacket(0xEE, 0xEE));
    EXPECT_EQ(view.calls, (QStringList{"userArray 1", "label 1882ВЕ53У", "lock 1882", "fuses 5", "isp 5 0",
                                       "target 0 0"}));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(ChipSelectionTest, AvrModelAfterASeriesModelUnlocksAndResetsTheLists)
{
    Connect(true);
    // This first selection is only there to lock the lists, which makes the next one reset them to
    // entries 4 and 2.
    SelectChip(ChipModel::Vm1t1882, liron, view);
    programmer.ClearRecord();
    view.calls.clear();
    SelectChip(ChipModel::Atmega128, liron, view);
    ASSERT_EQ(Sent().size(), 3u);
    EXPECT_EQ(Sent()[0], MakePacket(0xBB, 0xBB, 0xA5));
    EXPECT_EQ(Sent()[1], MakePacket(0xBB, 0xCC, 0xB1));
    EXPECT_EQ(Sent()[2], MakePacket(0xEE, 0xEE, 0xEE, 0xEE));
    EXPECT_EQ(view.calls, (QStringList{"userArray 0", "isp 4 1", "target 2 1", "lock avr", "fuses 3",
                                       "label ATmega128"}));
}

TEST_F(ChipSelectionTest, AvrModelAfterAnAvrModelKeepsTheUsersClockChoices)
{
    Connect(true);
    SelectChip(ChipModel::Atmega16, liron, view);
    // The index is -1 when the lists were not locked beforehand, against 4 and 2 after a series
    // model.
    EXPECT_TRUE(view.calls.contains(QStringLiteral("isp -1 1")));
    EXPECT_TRUE(view.calls.contains(QStringLiteral("target -1 1")));
}

TEST_F(ChipSelectionTest, WithoutProgrammerEveryModelLeavesOneRedLineAndAllControlChanges)
{
    Connect(false);
    for (const ChipModel model : kChipModels) {
        view.calls.clear();
        log.colour = LogColour::Black;
        SelectChip(model, liron, view);
        // The log is not cleared between models, so a single line on every pass means that each
        // selection replaces the earlier text.
        EXPECT_EQ(log.lines, QStringList{"USB программатор не подключен! Проверьте подключение"}) << model;
        EXPECT_EQ(log.colour, LogColour::Red);
        EXPECT_TRUE(view.calls.contains(QStringLiteral("label ") + ChipLabel(model)));
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ChipSelectionTest, FailedClockCommandsReportRefusalAndSelectionCompletes)
{
    Connect(true);
    // Both clock commands start with 0xBB and fail, giving the refusal twice; the mode command
    // starts with 0xEE and is not affected.
    usb.FailOpcode(0xBB);
    SelectChip(ChipModel::Atmega8535, liron, view);
    const QStringList refusal = testing::RefusalLines();
    EXPECT_EQ(log.lines, refusal + refusal);
    EXPECT_TRUE(view.calls.contains(QStringLiteral("label ATmega8535")));
}

}  // namespace
}  // namespace liron
