/*
 * Checks a sparse grid of 16 text cells per row, addressed by a 32-bit byte address. Cells hold
 * text as typed, and reading a byte, testing validity and comparing with a byte are separate views
 * of that text. The row count limits only what is shown: a cell beyond the last row can be written
 * and keeps its text. Each test builds its own image, so none depends on another.
 */
#include "image/HexArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace liron {
namespace {

TEST(HexArray, StartsWithHeaderAnd127EmptyRows)
{
    HexArray image;
    EXPECT_EQ(image.RowCount(), 128);
    EXPECT_EQ(image.DataRowCount(), 127);
    EXPECT_EQ(image.RowLabel(1), "");
    EXPECT_EQ(image.CellText(0), "");
    EXPECT_EQ(image.ByteAt(0), 0);
    // An unset cell reads as byte 0 but is not the text "00", so it does not match; nor does it
    // count as invalid.
    EXPECT_FALSE(image.CellMatchesByte(0, 0));
    EXPECT_FALSE(image.FirstInvalidCell(0, 0xffffffff));
}

TEST(HexArray, RowsBeyondTheRowCountKeepTheirText)
{
    HexArray image;
    image.SetRowCount(65);
    EXPECT_EQ(image.DataRowCount(), 64);
    // With 64 data rows the last shown address is 1023, so this is the first hidden cell.
    image.PutByte(1024, 0xab);
    image.SetCellText(5000, "xyz");
    image.SetRowCount(2);
    image.SetRowCount(1000);
    EXPECT_EQ(image.CellText(1024), "AB");
    EXPECT_EQ(image.CellText(5000), "xyz");
}

TEST(HexArray, LabelsPersistForRowsShownLater)
{
    HexArray image;
    image.LabelRows(4096 * 2);
    image.LabelRows(3);  // a smaller image does not take labels away
    EXPECT_EQ(image.RowLabel(1), "0x00000");
    EXPECT_EQ(image.RowLabel(11), "0x000a0");
    // Row n carries the address (n - 1) * 16, as row 0 is the header: 4097 gives 4096 * 16 =
    // 0x10000.
    EXPECT_EQ(image.RowLabel(4097), "0x10000");
    EXPECT_EQ(image.RowLabel(8192), "0x1fff0");
    EXPECT_EQ(image.RowLabel(8193), "");
    EXPECT_EQ(image.RowLabel(0), "");
}

TEST(HexArray, FillUpperCasesAndReplacesTypedTexts)
{
    HexArray image;
    image.SetCellText(17, "zz");
    image.PutByte(16 * 10, 0x12);  // beyond the fill: untouched
    // Ten rows are addresses 0 to 159, which include the bad text at 17.
    image.FillRows(10, "ff");
    for (std::uint32_t address = 0; address < 160; ++address) {
        ASSERT_EQ(image.CellText(address), "FF") << address;
    }
    EXPECT_EQ(image.CellText(160), "12");
    EXPECT_FALSE(image.FirstInvalidCell(0, 1000));

    image.FillRows(2, "q");  // any text goes, as typed
    EXPECT_EQ(image.CellText(31), "Q");
    EXPECT_EQ(image.FirstInvalidCell(0, 1000), 0u);
}

TEST(HexArray, TypedTextsAreKeptRawAndComparedAsTheOperationsNeed)
{
    HexArray image;
    image.SetCellText(0, "ab");
    image.SetCellText(1, "AB");
    image.SetCellText(2, "7");
    image.SetCellText(3, "123");
    image.SetCellText(4, "");
    EXPECT_EQ(image.CellText(0), "ab");
    EXPECT_EQ(image.CellText(1), "AB");
    EXPECT_EQ(image.CellText(2), "7");
    EXPECT_EQ(image.CellText(4), "");

    EXPECT_TRUE(image.CellMatchesByte(0, 0xab));  // compared after upper-casing
    EXPECT_FALSE(image.CellTextIs(0, 0xab));      // raw text compared
    EXPECT_TRUE(image.CellTextIs(1, 0xab));
    EXPECT_FALSE(image.CellMatchesByte(2, 0x07));  // "7" is not "07"
    EXPECT_EQ(image.ByteAt(2), 0x07);
    EXPECT_EQ(image.ByteAt(3), 0);
    // The range is half open: 3 to 4 looks at cell 3 alone, and 2 to 3 does not reach it.
    EXPECT_EQ(image.FirstInvalidCell(3, 4), 3u);
    EXPECT_FALSE(image.FirstInvalidCell(2, 3));

    EXPECT_EQ(image.FirstInvalidCell(0, 100), 3u);
    EXPECT_FALSE(image.FirstInvalidCell(0, 3));
    EXPECT_FALSE(image.FirstInvalidCell(4, 100));

    image.PutByte(3, 0x10);  // a byte replaces the bad text
    EXPECT_FALSE(image.FirstInvalidCell(0, 100));
}

TEST(HexArray, MemoryFollowsTheBytesHeldNotTheirAddresses)
{
    HexArray image;
    image.PutByte(0, 1);
    image.PutByte(0xfffffff0, 2);
    image.PutByte(0x80000000, 3);
    // Three bytes spread over the address space must stay small in memory, whatever the distance
    // between them.
    EXPECT_LT(image.StorageBytes(), 64u * 1024);
    EXPECT_EQ(image.CellText(0xfffffff0), "02");

    // 16 MiB of bytes: about a byte and a quarter each.
    std::vector<std::uint8_t> bytes(16u << 20);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // The cast keeps the low byte of k * 7, so the value at an address can be computed again
        // for the check.
        bytes[k] = static_cast<std::uint8_t>(k * 7);
    }
    HexArray big;
    big.PutBytes(0, bytes.data(), bytes.size());
    EXPECT_LT(big.StorageBytes(), bytes.size() * 3 / 2);
    EXPECT_EQ(big.ByteAt(0xabcdef), static_cast<std::uint8_t>(0xabcdef * 7));
}

TEST(HexArray, PutBytesAcrossTheTopOfTheAddressSpaceWraps)
{
    HexArray image;
    const std::uint8_t bytes[] = {1, 2, 3, 4};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> told;
    // Only the first callback is given. Its range is inclusive, so a write that wraps from
    // 0xffffffff to 0 cannot be told as one range and arrives as two.
    image.SetObserver({[&](std::uint32_t first, std::uint32_t last) { told.emplace_back(first, last); }, {}, {}});
    image.PutBytes(0xfffffffe, bytes, 4);
    EXPECT_EQ(image.ByteAt(0xffffffff), 2);
    EXPECT_EQ(image.ByteAt(1), 4);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{0xfffffffe, 0xffffffff}, {0, 1}};
    EXPECT_EQ(told, expected);
}

}  // namespace
}  // namespace liron
