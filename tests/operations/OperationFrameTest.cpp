/*
 * Checks what the seven memory operations have in common around their actual work: the connection
 * guard, the refusal to enter programming mode, the button changes, the log and the outcome given
 * to the host. Most tests run the table kOperations in order on one shared fixture, so what one
 * operation leaves in chip and image is there for the next. Faults are set on the link, the
 * emulated chip or the USB layer before a run.
 */
#include "OperationsFixture.h"

#include "link/TransferFailureWatch.h"

namespace liron::testing {
namespace {

// run is a plain function pointer, so the lambdas in the table cannot capture anything and get the
// operations object as an argument. linesBeforeRefusal holds what is already in the log when the
// chip refuses; for the Flash verify that is nothing.
struct Operation {
    const char* name;
    void (*run)(MemoryOperations& operations);
    OperationKind button;
    QStringList linesBeforeRefusal;
};

// The order matters: the results in the failed-transfer test are matched by index, and each verify
// follows the write that makes chip and image equal.
const Operation kOperations[] = {
    {"Flash write", [](MemoryOperations& o) { o.FlashWrite(); }, OperationKind::FlashWrite, {"Программирование..."}},
    {"Flash verify", [](MemoryOperations& o) { o.FlashVerify(); }, OperationKind::FlashVerify, {}},
    {"Flash read", [](MemoryOperations& o) { o.FlashRead(); }, OperationKind::FlashRead, {"Чтение..."}},
    {"chip erase", [](MemoryOperations& o) { o.ChipErase(); }, OperationKind::ChipErase, {"Стирание..."}},
    {"EEPROM write", [](MemoryOperations& o) { o.EepromWrite(EepromArea::Eeprom); }, OperationKind::EepromWrite, {"Программирование..."}},
    {"EEPROM verify", [](MemoryOperations& o) { o.EepromVerify(EepromArea::Eeprom); }, OperationKind::EepromVerify, {"Сравнение..."}},
    {"EEPROM read", [](MemoryOperations& o) { o.EepromRead(EepromArea::Eeprom); }, OperationKind::EepromRead, {"Чтение..."}},
};

class OperationFrameTest : public OperationsTest {
protected:
    void SetUp() override
    {
        Select(ChipModel::Atmega16);
        PrepareFlash([](std::uint32_t) -> std::uint8_t { return 0x00; });
        PrepareEeprom(Chip(ChipModel::Atmega16).eepromSize, [](std::uint32_t) -> std::uint8_t { return 0x00; });
        // Switched on so that a nested verify would show up in the packets and button changes if a
        // failed write still started one.
        host.verifyAfterWrite = true;
    }
};

TEST_F(OperationFrameTest, WithoutProgrammerOnlyTheGuardSpeaks)
{
    link.CloseProgrammerLink();
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        // The old line and colour must both be replaced, which shows that the guard clears the log
        // instead of adding to it.
        log.lines = QStringList{"earlier"};
        log.colour = LogColour::Black;
        host.buttonChanges.clear();

        operation.run(operations);

        EXPECT_EQ(log.lines, QStringList{"USB программатор не подключен! Проверьте подключение"});
        EXPECT_EQ(log.colour, LogColour::Red);
        // The guard answers before the button is switched off, so there is nothing to switch back
        // on.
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

        operation.run(operations);

        // Even after a refusal the leaving command is sent, and nothing else reaches the chip in
        // between.
        EXPECT_EQ(CommandHeads(Sent()), (QStringList{"AC53", "AAAA"}));
        EXPECT_EQ(log.lines, operation.linesBeforeRefusal + RefusalLines());
        EXPECT_EQ(host.buttonChanges,
                  (std::vector<std::pair<OperationKind, bool>>{{operation.button, false}, {operation.button, true}}));
    }
    EXPECT_FALSE(host.flashWindow.shows || host.eepromWindow.shows);
}

TEST_F(OperationFrameTest, FailedTransfersAreClearedAwayButTheResultIsFollowedByAWarning)
{
    // The EEPROM write leaves programming mode after its result line, so its ERR stays.
    const QString warning = "Внимание: ошибок обмена с программатором - 1. Результат не подтвержден, повторите операцию";
    const QStringList results[] = {{"Программирование выполнено", warning},
                                   {"Совпадение", warning},
                                   {"Чтение выполнено", warning},
                                   {"Стирание выполнено", warning},
                                   {"Программирование выполнено", "ERR\n", warning},
                                   {"Совпадение", warning},
                                   {"Чтение выполнено", warning}};
    // A nested verify would send its own AA, fail a second time and break the count of one ERR.
    host.verifyAfterWrite = false;
    for (std::size_t i = 0; i < std::size(kOperations); ++i) {
        SCOPED_TRACE(kOperations[i].name);
        // A fault set for 0xAA lasts beyond one run, so it is removed before the run that has to
        // succeed.
        usb.ClearFaults();
        kOperations[i].run(operations);  // brings chip and image level
        usb.FailOpcode(0xAA);            // LeaveProgrammingMode
        // Leaves only the second run's lines to be counted.
        log.appended.clear();

        kOperations[i].run(operations);

        EXPECT_EQ(log.appended.count("ERR\n"), 1);
        EXPECT_EQ(log.lines, results[i]);
    }
}

// What each operation tells the host at its end, nested ones first.
TEST_F(OperationFrameTest, EveryWayOutTellsTheHostHowTheOperationEnded)
{
    using Status = OperationOutcome::Status;
    // Reduces the outcomes to button and status and empties the list, so each call covers just the
    // operations since the one before.
    const auto statuses = [this] {
        std::vector<std::pair<OperationKind, Status>> seen;
        for (const auto& [button, outcome] : host.outcomes) {
            seen.emplace_back(button, outcome.status);
        }
        host.outcomes.clear();
        return seen;
    };
    host.eraseBeforeWrite = true;
    operations.FlashWrite();
    EXPECT_EQ(statuses(), (std::vector<std::pair<OperationKind, Status>>{{OperationKind::ChipErase, Status::Done},
                                                                           {OperationKind::FlashVerify, Status::Done},
                                                                           {OperationKind::FlashWrite, Status::Done}}));

    programmer.chip().flash[0x1234] = 0x5A;
    // The image is all 00 but this test has not written the EEPROM, so the chip is levelled first.
    // Then 0x1FF, the last of 512 bytes, is the single difference.
    std::fill(programmer.chip().eeprom.begin(), programmer.chip().eeprom.end(), std::uint8_t{0x00});
    programmer.chip().eeprom[0x1FF] = 0xA5;
    operations.FlashVerify();
    operations.EepromVerify(host.Area());
    // Asserted because the outcomes are taken by index below. The two references point into the
    // list and must not be used once it is cleared.
    ASSERT_EQ(host.outcomes.size(), 2U);
    const OperationOutcome& flash = host.outcomes[0].second;
    EXPECT_EQ(flash.status, Status::Mismatch);
    EXPECT_EQ(flash.address, 0x1234U);
    EXPECT_EQ(flash.chipByte, 0x5A);
    EXPECT_EQ(flash.imageByte, 0x00);
    const OperationOutcome& eeprom = host.outcomes[1].second;
    EXPECT_EQ(eeprom.status, Status::Mismatch);
    EXPECT_EQ(eeprom.address, 0x1FFU);
    EXPECT_EQ(eeprom.chipByte, 0xA5);
    host.outcomes.clear();

    // The obstacles pile up. The read is refused although the image is marked empty, as a read
    // needs no image. The last operation ends as NotConnected although the chip still refuses,
    // since the connection is checked first.
    images.flashArrayEmpty = true;
    operations.FlashVerify();
    programmer.chip().refusesProgramming = true;
    operations.FlashRead();
    link.CloseProgrammerLink();
    operations.EepromRead(host.Area());
    EXPECT_EQ(statuses(), (std::vector<std::pair<OperationKind, Status>>{{OperationKind::FlashVerify, Status::Stopped},
                                                                           {OperationKind::FlashRead, Status::Refused},
                                                                           {OperationKind::EepromRead,
                                                                            Status::NotConnected}}));
}

}  // namespace
}  // namespace liron::testing
