/*
 * Checks how Flash is read back from an emulated chip, either to compare it with the image grid or
 * to copy it there. Chip and image are filled from one pattern, single bytes or cells are changed,
 * and the operation is judged by its log lines, grid shape, bar positions and read commands. The
 * grid takes the row count of the selected model even when the operation stops early, so the tests
 * check rows and cell contents separately.
 */
#include "OperationsFixture.h"

#include "image/CellText.h"
#include "image/HexArray.h"

namespace liron::testing {
namespace {

// Gives 0x45 at 0x40 and 0x68 at 0x2F, so the zeros that a verify case puts there are real
// differences.
std::uint8_t Pattern(std::uint32_t address) { return static_cast<std::uint8_t>(address * 13 + 5); }

// Both lists are laid over an image and a chip already filled with Pattern, so whatever a case
// does not list stays equal.
struct VerifyCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, const char*>> cells;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> chipBytes;
    std::optional<QString> reported;  // the address text, nullopt for a match
};

TEST_F(OperationsTest, FlashVerifyReportsTheFirstDifferenceOnly)
{
    // The compare ignores letter case but wants two digits: ab matches AB, while 7 fails against
    // 07 and an empty cell fails against 00. The differences at 0x40 and 0x2F are listed out of
    // order to show that the lower address wins.
    const VerifyCase cases[] = {
        {"equal", {}, {}, std::nullopt},
        {"first of two differences", {}, {{0x40, 0x00}, {0x2F, 0x00}}, "2f"},
        {"lower-case cell matches its byte", {{0x100, "ab"}}, {{0x100, 0xAB}}, std::nullopt},
        {"lower-case cell of another byte", {{0x100, "ab"}}, {{0x100, 0xAC}}, "100"},
        {"empty cell never matches", {{0x3FFF, ""}}, {{0x3FFF, 0x00}}, "3fff"},
        {"one-digit cell never matches", {{0x7, "7"}}, {{0x7, 0x07}}, "7"},
    };
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(ChipModel::Atmega16);
        PrepareFlash(Pattern);
        // Fewer rows do not limit the cells: text set at 0x3FFF below still takes part in the
        // compare.
        images.flash.SetRowCount(2);  // the verify shows the chip's rows again
        for (std::uint32_t a = 0; a < 0x4000; ++a) {
            programmer.chip().flash[a] = Pattern(a);
        }
        for (const auto& [address, text] : c.cells) {
            images.flash.SetCellText(address, QString::fromUtf8(text));
        }
        for (const auto& [address, byte] : c.chipBytes) {
            programmer.chip().flash[address] = byte;
        }
        host.flashBar = FakeProgress{};

        operations.FlashVerify();

        if (c.reported) {
            EXPECT_EQ(log.lines, (QStringList{"Ошибка сравнения по адресу: " + *c.reported + "h",
                                              "Рекомендация: уменьшите скорость работы SPI \"Установки\""}));
        } else {
            EXPECT_EQ(log.lines, QStringList{"Совпадение"});
        }
        EXPECT_EQ(images.flash.RowCount(), 1025);
        EXPECT_EQ(host.flashBar.maximum, 128);
        // A leading 0, one position for each of the 128 blocks and a closing 0. The count holds
        // for the mismatch cases too, so an early difference does not cut the run short.
        EXPECT_EQ(host.flashBar.positions.size(), 130u);
        EXPECT_EQ(host.flashBar.positions.back(), 0);
        // A 128-byte block takes two commands, 20 for the low bytes and 28 for the high bytes.
        // Their address counts words, so the second block is at 0x40.
        EXPECT_EQ(CommandHeads(Sent(), 3).mid(0, 5), (QStringList{"AC5300", "200000", "280000", "200040", "280040"}));
        EXPECT_EQ(Sent().size(), 1u + 2 * 128 + 1);
    }
}

// The stop comes before programming mode is entered, yet the rows already fit the model: 12288
// bytes give 768 rows and the header.
TEST_F(OperationsTest, FlashVerifyOfAnEmptyArraySendsNothingButShapesTheGrid)
{
    Select(ChipModel::Ve53u1882);
    images.flashArrayEmpty = true;

    operations.FlashVerify();

    EXPECT_EQ(log.lines, QStringList{"HEX-массив пуст"});
    EXPECT_EQ(images.flash.RowCount(), 769);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(OperationsTest, FlashReadCopiesTheChipWordsLowByteFirst)
{
    struct ReadCase {
        ChipModel model;
        int rows;
        const char* lastLabel;
        QStringList firstRequests;
    };
    // The 1882 model reads with 20 alone and counts bytes, where the AVR also needs 28 and counts
    // words. The last label is the address of the last row: 1023 * 16 is 0x3ff0 and 767 * 16 is
    // 0x2ff0.
    const ReadCase cases[] = {
        {ChipModel::Atmega16, 1025, "0x03ff0", {"AC5300", "200000", "280000", "200040"}},
        {ChipModel::Ve53u1882, 769, "0x02ff0", {"AC5300", "200000", "200040", "200080"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.model);
        Select(c.model);
        host.flashWindow.shown = false;
        images.flashArrayEmpty = true;
        for (std::uint32_t a = 0; a < programmer.chip().flash.size(); ++a) {
            programmer.chip().flash[a] = Pattern(a);
        }
        // These two bytes leave the pattern so that swapped halves of a word would show. The
        // comparison loop starts at 2 because of them.
        programmer.chip().flash[0] = 0x0C;  // the word 0x940C
        programmer.chip().flash[1] = 0x94;

        operations.FlashRead();

        EXPECT_EQ(images.flash.CellText(0), "0C");
        EXPECT_EQ(images.flash.CellText(1), "94");
        const int size = (c.rows - 1) * 16;  // the header row, then 16 bytes a row
        for (std::uint32_t a = 2; a < static_cast<std::uint32_t>(size); ++a) {
            ASSERT_EQ(images.flash.CellText(a), ByteToCellText(Pattern(a))) << a;
        }
        EXPECT_EQ(images.flash.RowCount(), c.rows);
        EXPECT_EQ(images.flash.RowLabel(c.rows - 1), c.lastLabel);
        EXPECT_EQ(CommandHeads(Sent(), 3).mid(0, 4), c.firstRequests);
        EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
        EXPECT_FALSE(images.flashArrayEmpty);
        EXPECT_TRUE(host.flashWindow.shown);
    }
}

TEST_F(OperationsTest, RefusedFlashReadReshapesTheGridButKeepsItsCells)
{
    Select(ChipModel::Ve53u1882);
    // No chip byte could produce this text, so finding it afterwards shows that the cell was not
    // overwritten.
    images.flash.SetCellText(0x10, "xyz");
    programmer.chip().refusesProgramming = true;

    operations.FlashRead();

    EXPECT_EQ(images.flash.RowCount(), 769);
    EXPECT_EQ(images.flash.RowLabel(768), "0x02ff0");
    EXPECT_EQ(images.flash.CellText(0x10), "xyz");
    // A refused read must neither mark the image as filled nor open its window.
    EXPECT_TRUE(images.flashArrayEmpty);
    EXPECT_EQ(host.flashWindow.shows, 0);
}

}  // namespace
}  // namespace liron::testing
