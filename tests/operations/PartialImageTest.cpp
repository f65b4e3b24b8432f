// An image that names only some bytes (a command line's file or list): a write and a verify
// touch those bytes, and the chip keeps every other one.
#include "OperationsFixture.h"

#include "image/HexArray.h"

#include <algorithm>

namespace liron::testing {
namespace {

struct MemoryCase {
    const char* name;
    ChipModel model;
    bool userArray;
    int size;
};

// The chip holds 0x55 everywhere; the image names four bytes; the write (verify on) changes
// exactly those.
TEST_F(OperationsTest, EepromWriteOfAPartialImageKeepsEveryByteItDoesNotName)
{
    const MemoryCase cases[] = {
        {"AVR EEPROM, byte by byte", ChipModel::Atmega16, false, 512},
        {"1882 EEPROM, in 32-byte chunks", ChipModel::Vm1t1882, false, 4096},
        {"1882 user array, in halves", ChipModel::Ve53u1882, true, 64},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.model);
        host.coverage = ImageCoverage::NamedBytes;
        host.userArray = c.userArray;
        host.verifyAfterWrite = true;
        host.eepromWindow.shown = true;
        host.outcomes.clear();
        std::fill(programmer.chip().eeprom.begin(), programmer.chip().eeprom.end(), 0x55);
        programmer.chip().userArray.fill(0x55);
        const std::uint8_t bytes[] = {0x01, 0x02, 0x03};
        // A fresh image holding only the named cells.
        MemoryImages partial;
        partial.eeprom.SetRowCount(DataRows(c.size) + 1);
        partial.eeprom.PutBytes(0, bytes, 3);
        partial.eeprom.PutByte(40, 0xAA);
        partial.eepromArrayEmpty = false;
        MemoryOperations partialOperations(liron, partial, host);
        host.operations = &partialOperations;

        partialOperations.EepromWrite(host.Area());
        host.operations = &operations;

        std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.size), 0x55);
        expected[0] = 0x01;
        expected[1] = 0x02;
        expected[2] = 0x03;
        expected[40] = 0xAA;
        const std::vector<std::uint8_t> chip =
            c.userArray ? std::vector<std::uint8_t>(programmer.chip().userArray.begin(), programmer.chip().userArray.end())
                        : std::vector<std::uint8_t>(programmer.chip().eeprom.begin(),
                                                    programmer.chip().eeprom.begin() + c.size);
        EXPECT_EQ(chip, expected);
        ASSERT_FALSE(host.outcomes.empty());
        EXPECT_EQ(host.outcomes.front().second.status, OperationOutcome::Status::Done);  // the verify
        EXPECT_EQ(log.lines, QStringList{"Совпадение"});
    }
}

// Without an erase, a partial page goes out with the blank value where the image names
// nothing; programming leaves those bytes as the chip holds them.
TEST_F(OperationsTest, FlashWriteOfAPartialImageSendsOnlyItsPagesAndKeepsTheirOtherBytes)
{
    Select(ChipModel::Atmega128);
    host.coverage = ImageCoverage::NamedBytes;
    host.verifyAfterWrite = true;
    std::fill(programmer.chip().flash.begin(), programmer.chip().flash.end(), 0xFF);
    programmer.chip().flash[10] = 0x12;
    programmer.chip().flash[0x1FFFF] = 0x34;
    images.flash.SetRowCount(DataRows(0x20000) + 1);
    const std::uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF};
    images.flash.PutBytes(0, bytes, 4);
    images.flash.PutBytes(0x1000, bytes, 4);
    images.flashArrayEmpty = false;
    host.flashWindow.shown = true;

    operations.FlashWrite();

    const std::vector<WrittenPage> pages = WrittenPages(Sent());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].number, 0);
    EXPECT_EQ(pages[1].number, 16);
    const std::vector<std::uint8_t>& flash = programmer.chip().flash;
    EXPECT_EQ(std::vector<std::uint8_t>(flash.begin(), flash.begin() + 12),
              (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0xFF}));
    EXPECT_EQ(flash[0x1FFFF], 0x34);
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});
}

// A verify reads back the blocks that hold the image's bytes, not the whole chip, and
// compares those bytes alone.
TEST_F(OperationsTest, VerifyOfAPartialImageReadsAndComparesOnlyItsBytes)
{
    Select(ChipModel::Atmega128);
    host.coverage = ImageCoverage::NamedBytes;
    std::fill(programmer.chip().flash.begin(), programmer.chip().flash.end(), 0x00);
    images.flash.SetRowCount(DataRows(0x20000) + 1);
    for (std::uint32_t address = 0x400; address < 0x1400; ++address) {
        images.flash.PutByte(address, 0x00);
    }
    images.flashArrayEmpty = false;

    operations.FlashVerify();
    const QStringList heads = CommandHeads(Sent(), 1);
    EXPECT_EQ(heads.count(QStringLiteral("28")) + heads.count(QStringLiteral("20")), 2 * 32);  // 4 KiB in word pairs
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});

    programmer.chip().flash[0x13FF] = 0x01;
    programmer.chip().flash[0x1400] = 0x02;  // beyond the image: not compared
    Select(ChipModel::Atmega128);
    operations.FlashVerify();
    EXPECT_EQ(log.lines, (QStringList{"Ошибка сравнения по адресу: 13ffh",
                                      "Рекомендация: уменьшите скорость работы SPI \"Установки\""}));
}

}  // namespace
}  // namespace liron::testing
