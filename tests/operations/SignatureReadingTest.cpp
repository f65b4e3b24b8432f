#include "OperationsFixture.h"

#include "operations/SignatureCheck.h"

namespace liron::testing {
namespace {

struct SignatureCase {
    const char* name;
    ChipModel model;
    bool connected;
    bool refuses;
    Signature signature;
    QStringList lines;  // after a log that held "earlier"
    QStringList commands;
};

TEST_F(OperationsTest, SignatureReadListsTheThreeBytesFor1887VE4UOnly)
{
    const SignatureCase cases[] = {
        {"1887ВЕ4У", ChipModel::Ve4u1887, true, false, {0x1E, 0x93, 0x08}, {"Сигнатура микросхемы:", "1E", "93", "08"},
         {"AC53", "3000", "AAAA"}},
        {"leading zeros", ChipModel::Ve4u1887, true, false, {0x00, 0x0F, 0x07}, {"Сигнатура микросхемы:", "00", "0F", "07"},
         {"AC53", "3000", "AAAA"}},
        {"refused: report below the earlier lines", ChipModel::Ve4u1887, true, true, {}, QStringList{"earlier"} + RefusalLines(),
         {"AC53", "AAAA"}},
        {"another model: silence", ChipModel::Atmega8535, true, false, {}, {"earlier"}, {}},
        {"not connected: silence", ChipModel::Ve4u1887, false, false, {}, {"earlier"}, {}},
    };
    for (const SignatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.model);
        if (!c.connected) {
            link.CloseProgrammerLink();
        }
        programmer.chip().signature = c.signature;
        programmer.chip().refusesProgramming = c.refuses;
        log.lines = QStringList{"earlier"};

        operations.SignatureRead();

        EXPECT_EQ(log.lines, c.lines);
        EXPECT_EQ(CommandHeads(Sent()), c.commands);
        EXPECT_EQ(log.colour, LogColour::Black);
        EXPECT_TRUE(host.buttonChanges.empty());
    }
}

// The emulator knows each kind of chip from its own table, and two chips may share a kind (an
// erase code): the chip it emulates for a model must still be that model, or every run against
// it stops at the signature check.
TEST_F(OperationsTest, TheEmulatedChipOfEveryModelIsThatModel)
{
    for (const ChipModel model : kChipModels) {
        SCOPED_TRACE(model);
        Select(model);
        programmer.chip() = EmulatedChipFor(model);

        const SignatureCheck check = CheckChipSignature(liron, model);

        EXPECT_EQ(check.status, Chip(model).signature ? SignatureCheck::Status::Match : SignatureCheck::Status::Unknown);
    }
}

}  // namespace
}  // namespace liron::testing
