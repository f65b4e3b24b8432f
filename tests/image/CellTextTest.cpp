/*
 * Pins down how bytes and addresses become cell text and how typed text becomes a byte again.
 * Validity and value are asked separately: IsInvalidCellText judges a text, while CellTextToByte
 * returns a byte even for a text judged invalid. The tests share no state and can run in any
 * order.
 */
#include "image/CellText.h"

#include <gtest/gtest.h>

namespace liron {
namespace {

TEST(CellText, RowAddressesKeepFiveLowerCaseDigits)
{
    const struct {
        std::uint32_t address;
        const char* text;
    } cases[] = {
        {0x0, "0x00000"},     {0x10, "0x00010"},      {0xa0, "0x000a0"},         {0x10000, "0x10000"},
        {0x1fff0, "0x1fff0"}, {0xfffff, "0xfffff"},   {0x100000, "0x100000"}, {0xfffffff0, "0xfffffff0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatRowAddress(c.address), QString::fromLatin1(c.text)) << c.address;
    }
}

TEST(CellText, ByteTextIsTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteToCellText(0x00), "00");
    EXPECT_EQ(ByteToCellText(0x0a), "0A");
    EXPECT_EQ(ByteToCellText(0xff), "FF");
    EXPECT_EQ(ByteToCellText(0x3c), "3C");
    for (int value = 0; value < 256; ++value) {
        const QString text = ByteToCellText(static_cast<std::uint8_t>(value));
        EXPECT_FALSE(IsInvalidCellText(text));
        EXPECT_EQ(CellTextToByte(text), value);
    }
}

TEST(CellText, ValidityAndByteValueOfTypedTexts)
{
    // A character that is no hex digit still leaves a value. In front it counts as 0, so "G1"
    // gives 0x01; behind a digit it repeats that digit, so "1G" gives 0x11. More than two
    // characters give 0.
    const struct {
        const char16_t* text;
        bool invalid;
        std::uint8_t value;
    } cases[] = {
        {u"", false, 0x00},   {u"7", false, 0x07},  {u"a", false, 0x0a},  {u"ab", false, 0xab},
        {u"Ab", false, 0xab}, {u"0x", true, 0x00},  {u"1G", true, 0x11},  {u"G1", true, 0x01},
        {u"GG", true, 0x00},  {u"G", true, 0x00},   {u" 1", true, 0x01},  {u"f ", true, 0xff},
        {u"123", true, 0x00}, {u"ABC", true, 0x00}, {u"Жa", true, 0x0a},  {u"aЖ", true, 0xaa},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IsInvalidCellText(text), c.invalid) << text.toStdString();
        EXPECT_EQ(CellTextToByte(text), c.value) << text.toStdString();
    }
}

TEST(CellText, AddressTextIsLowerCaseWithoutLeadingZeros)
{
    EXPECT_EQ(AddressText(0), "0");
    EXPECT_EQ(AddressText(0x1a3), "1a3");
    EXPECT_EQ(AddressText(0x10000), "10000");
    EXPECT_EQ(AddressText(0xffffffff), "ffffffff");
}

}  // namespace
}  // namespace liron
