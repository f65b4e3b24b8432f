#include "OperationsFixture.h"

#include "link/TransferFailureWatch.h"

namespace liron::testing {
namespace {

struct Operation {
    const char* name;
    void (MemoryOperations::*run)();
    OperationButton button;
    QStringList linesBeforeRefusal;
};

const Operation kOperations[] = {
    {"Flash write", &MemoryOperations::FlashWrite, OperationButton::FlashWrite, {"Программирование..."}},
    {"Flash verify", &MemoryOperations::FlashVerify, OperationButton::FlashVerify, {}},
    {"Flash read", &MemoryOperations::FlashRead, OperationButton::FlashRead, {"Чтение..."}},
    {"chip erase", &MemoryOperations::ChipErase, OperationButton::ChipErase, {"Стирание..."}},
    {"EEPROM write", &MemoryOperations::EepromWrite, OperationButton::EepromWrite, {"Программирование..."}},
    {"EEPROM verify", &MemoryOperations::EepromVerify, OperationButton::EepromVerify, {"Сравнение..."}},
    {"EEPROM read", &MemoryOperations::EepromRead, OperationButton::EepromRead, {"Чтение..."}},
};

class OperationFrameTest : public OperationsTest {
protected:
    void SetUp() override
    {
        Select(1);
        PrepareFlash([](std::uint32_t) -> std::uint8_t { return 0x00; });
        PrepareEeprom(Chip(1).eepromSize, [](std::uint32_t) -> std::uint8_t { return 0x00; });
        host.verifyAfterWrite = true;
    }
};

TEST_F(OperationFrameTest, WithoutProgrammerOnlyTheGuardSpeaks)
{
    link.CloseProgrammerLink();
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        log.lines = QStringList{"earlier"};
        log.colour = LogColour::Black;
        host.buttonChanges.clear();

        (operations.*operation.run)();

        EXPECT_EQ(log.lines, QStringList{LogText::notConnected});
        EXPECT_EQ(log.colour, LogColour::Red);
        EXPECT_TRUE(host.buttonChanges.empty());
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OperationFrameTest, RefusedProgrammingLeavesAndReportsWithoutNestedRuns)
{
    programmer.chip().refusesProgramming = true;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        programmer.ClearRecord();
        log.lines.clear();
        host.buttonChanges.clear();

        (operations.*operation.run)();

        EXPECT_EQ(CommandHeads(Sent()), (QStringList{"AC53", "AAAA"}));
        EXPECT_EQ(log.lines, operation.linesBeforeRefusal + RefusalLines());
        EXPECT_EQ(host.buttonChanges,
                  (std::vector<std::pair<OperationButton, bool>>{{operation.button, false}, {operation.button, true}}));
    }
    EXPECT_FALSE(host.flashWindow.shows || host.eepromWindow.shows);
}

TEST_F(OperationFrameTest, FailedTransfersAreClearedAwayButTheResultIsFollowedByAWarning)
{
    // The EEPROM write leaves programming mode after its result line, so its ERR stays.
    const QString warning = TransferFailureWarning(1);
    const QStringList results[] = {{"Программирование выполнено", warning},
                                   {"Совпадение", warning},
                                   {"Чтение выполнено", warning},
                                   {"Стирание выполнено", warning},
                                   {"Программирование выполнено", "ERR\n", warning},
                                   {"Совпадение", warning},
                                   {"Чтение выполнено", warning}};
    host.verifyAfterWrite = false;
    for (std::size_t i = 0; i < std::size(kOperations); ++i) {
        SCOPED_TRACE(kOperations[i].name);
        programmer.ClearFaults();
        (operations.*kOperations[i].run)();  // brings chip and image level
        programmer.FailOpcode(0xAA);         // LeaveProgrammingMode
        log.appended.clear();

        (operations.*kOperations[i].run)();

        EXPECT_EQ(log.appended.count("ERR\n"), 1);
        EXPECT_EQ(log.lines, results[i]);
    }
}

}  // namespace
}  // namespace liron::testing
