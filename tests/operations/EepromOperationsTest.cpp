/*
 * Exercises EEPROM write, verify and read against an emulated chip, judging them by the command
 * packets sent, the log lines, the progress bar and the contents of chip and grid. A test selects
 * a model, lays bytes into the image and where needed into the chip, runs the operations with the
 * area that host.Area() gives, then compares. That area is either the ordinary EEPROM or the
 * 64-byte user array. Bar and packet record carry over from one operation to the next, so they are
 * reset where a later run is compared.
 */
#include "OperationsFixture.h"

#include "image/CellText.h"
#include "image/HexArray.h"

#include <numeric>

namespace liron::testing {
namespace {

// The cast keeps the low byte, so values wrap from address 37 on: address 0x100 gives 1795, stored
// as 0x03.
std::uint8_t Pattern(std::uint32_t address) { return static_cast<std::uint8_t>(address * 7 + 3); }

std::vector<CommandPacket> WithOpcode(const std::vector<CommandPacket>& sent, std::uint8_t opcode)
{
    std::vector<CommandPacket> matching;
    std::copy_if(sent.begin(), sent.end(), std::back_inserter(matching),
                 [=](const CommandPacket& p) { return p[0] == opcode; });
    return matching;
}

// The end is excluded: Steps(0, 2048, 32) stops at 2016 and holds 64 values. A step of zero or
// less would not terminate properly.
std::vector<int> Steps(int first, int end, int step)
{
    std::vector<int> values;
    for (int value = first; value < end; value += step) {
        values.push_back(value);
    }
    return values;
}

struct ChangedCase {
    const char* name;
    std::vector<std::pair<std::uint32_t, const char*>> cells;
    std::vector<std::array<std::uint8_t, 4>> writes;  // C0 hi lo value
};

TEST_F(OperationsTest, AvrEepromWriteSendsTheBytesWhoseTextDiffersFromTheChip)
{
    // Pattern puts 0x73 at 0x10, so the text 12 is a change. At 0x1FF both sides hold AB, so ab
    // differs in letter case alone and still costs a write. The text 7 goes out as 07, and the
    // writes come in address order, not in the order of the cells.
    const ChangedCase cases[] = {
        {"unchanged", {}, {}},
        {"one changed cell", {{0x10, "12"}}, {{0xC0, 0x00, 0x10, 0x12}}},
        {"lower-case text of the chip's byte is written again", {{0x1FF, "ab"}, {0x100, "7"}},
         {{0xC0, 0x01, 0x00, 0x07}, {0xC0, 0x01, 0xFF, 0xAB}}},
    };
    for (const ChangedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(ChipModel::Atmega16);
        PrepareEeprom(512, Pattern);
        for (std::uint32_t a = 0; a < 512; ++a) {
            programmer.chip().eeprom[a] = Pattern(a);
        }
        // Replaces Pattern's 0xFC on both sides. Changed on the chip alone, it would make the
        // unchanged case send a write.
        programmer.chip().eeprom[0x1FF] = 0xAB;
        images.eeprom.PutByte(0x1FF, 0xAB);
        for (const auto& [address, text] : c.cells) {
            images.eeprom.SetCellText(address, QString::fromUtf8(text));
        }
        host.eepromBar = FakeProgress{};

        operations.EepromWrite(host.Area());

        const std::vector<CommandPacket> sent = Sent();
        std::vector<std::array<std::uint8_t, 4>> writes;
        for (const CommandPacket& p : WithOpcode(sent, 0xC0)) {
            writes.push_back({p[0], p[1], p[2], p[3]});
        }
        EXPECT_EQ(writes, c.writes);
        QStringList reads;
        for (int block = 0; block < 8; ++block) {
            // Block 7 starts at 448 and becomes A001C0: the opcode, then the byte address in four
            // digits. arg gives lower-case hex, hence toUpper.
            reads.append(QStringLiteral("A0%1").arg(block * 64, 4, 16, QLatin1Char('0')).toUpper());
        }
        EXPECT_EQ(CommandHeads(sent, 3).mid(1, 8), reads);  // the whole chip before any write
        // The bar goes to 0, then through all 512 byte addresses whether written or not, then back
        // to 0: 514 entries.
        std::vector<int> positions{0};
        const std::vector<int> every = Steps(0, 512, 1);
        positions.insert(positions.end(), every.begin(), every.end());
        positions.push_back(0);
        EXPECT_EQ(host.eepromBar.positions, positions);
        EXPECT_EQ(host.eepromBar.maximum, 512);
        EXPECT_EQ(CommandHeads(sent).back(), "AAAA");
        EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});
    }
}

TEST_F(OperationsTest, Series1882EepromWriteSendsEveryChunkOf32Bytes)
{
    Select(ChipModel::Ve53u1882);
    // Data fills the first two chunks only. The other 62 are plain FF and must go out all the
    // same.
    PrepareEeprom(2048, [](std::uint32_t a) { return a < 64 ? Pattern(a) : std::uint8_t{0xFF}; });

    operations.EepromWrite(host.Area());

    const std::vector<CommandPacket> chunks = WithOpcode(Sent(), 0xC0);
    ASSERT_EQ(chunks.size(), 64u);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const auto address = static_cast<std::uint32_t>(i * 32);
        // Bytes 1 and 2 hold the byte address, high byte first: chunk 63 starts at 2016 and
        // carries 07 E0.
        EXPECT_EQ(chunks[i][1] << 8 | chunks[i][2], static_cast<int>(address));
        for (std::uint32_t k = 0; k < 32; ++k) {
            ASSERT_EQ(chunks[i][32 + k], images.eeprom.ByteAt(address + k));
        }
    }
    // No read goes out, so unlike the AVR write this one does not compare with the chip first.
    EXPECT_TRUE(WithOpcode(Sent(), 0xA0).empty());
    std::vector<int> positions{0};
    const std::vector<int> steps = Steps(0, 2048, 32);
    positions.insert(positions.end(), steps.begin(), steps.end());
    positions.push_back(0);
    EXPECT_EQ(host.eepromBar.positions, positions);
}

TEST_F(OperationsTest, EepromVerifyReportsTheFirstDifferenceAndReadCopiesTheChip)
{
    Select(ChipModel::Atmega128);
    for (std::uint32_t a = 0; a < 4096; ++a) {
        programmer.chip().eeprom[a] = Pattern(a);
    }
    operations.EepromRead(host.Area());
    // 4096 bytes at 16 a row make 256 rows, and the header row is counted too.
    EXPECT_EQ(images.eeprom.RowCount(), 257);
    EXPECT_EQ(images.eeprom.CellText(4095), ByteToCellText(Pattern(4095)));
    EXPECT_FALSE(images.eepromArrayEmpty);
    EXPECT_TRUE(host.eepromWindow.shown);
    EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});

    // The two differences lie on either side of a 64-byte block border. The lower address alone is
    // reported, in lower-case hex without leading zeros.
    programmer.chip().eeprom[0x1FF] ^= 0x01;
    programmer.chip().eeprom[0x200] ^= 0x01;
    operations.EepromVerify(host.Area());
    EXPECT_EQ(log.lines, (QStringList{"Ошибка сравнения по адресу: 1ffh",
                                      "Рекомендация: уменьшите скорость работы SPI \"Установки\""}));
}

TEST_F(OperationsTest, UserArrayCheckedWhileHiddenLeavesAnAvrChipOnItsEeprom)
{
    Select(ChipModel::Atmega16);  // the box is hidden for an AVR model but keeps its state
    host.userArray = true;
    PrepareEeprom(512, [](std::uint32_t a) { return a == 3 ? std::uint8_t{0x42} : std::uint8_t{0xFF}; });

    operations.EepromWrite(host.Area());
    operations.EepromVerify(host.Area());
    operations.EepromRead(host.Area());

    // 0x52 and 0x32 are the user array's write and read commands. The row count below tells the
    // areas apart as well: 512 bytes give 33 rows, the user array would give 5.
    for (const CommandPacket& packet : Sent()) {
        EXPECT_NE(packet[0], 0x52);
        EXPECT_NE(packet[0], 0x32);
    }
    EXPECT_EQ(programmer.chip().eeprom[3], 0x42);
    EXPECT_EQ(images.eeprom.RowCount(), 33);
}

TEST_F(OperationsTest, UserArrayWriteVerifyAndReadOnThe1882Series)
{
    Select(ChipModel::Ve53u1882);
    host.userArray = true;
    PrepareEeprom(2048, Pattern);
    // A hidden window and a set file name are in place to show that the user array write takes the
    // cells as they are and does not load the file.
    host.eepromWindow.shown = false;
    host.eepromFileName = "never-read.hex";

    operations.EepromWrite(host.Area());

    const std::vector<CommandPacket> sent = Sent();
    // The 64 bytes travel in two packets of 32, numbered from 1, with the data from offset 32 on.
    ASSERT_EQ(CommandHeads(sent), (QStringList{"AC53", "5201", "5202", "AAAA"}));
    for (std::uint32_t k = 0; k < 32; ++k) {
        ASSERT_EQ(sent[1][32 + k], Pattern(k));
        ASSERT_EQ(sent[2][32 + k], Pattern(32 + k));
    }
    EXPECT_EQ(host.eepromBar.positions, (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(host.eepromBar.maximum, 1);
    EXPECT_FALSE(images.eepromArrayEmpty);  // no refresh took place
    EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});

    programmer.ClearRecord();
    host.eepromBar = FakeProgress{};
    // This text lies outside the 64 bytes and is no hex number: it must neither spoil the match
    // nor get lost when the grid shrinks to 5 rows.
    images.eeprom.SetCellText(0x150, "keep");
    operations.EepromVerify(host.Area());
    EXPECT_EQ(CommandHeads(Sent()), (QStringList{"AC53", "3200", "AAAA"}));
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});
    // One block: the bar runs over it and takes its index (the window shows it otherwise).
    EXPECT_EQ(host.eepromBar.maximum, 1);
    EXPECT_EQ(host.eepromBar.positions, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(images.eeprom.RowCount(), 5);

    // Byte 63 must turn into 3C while byte 64 keeps Pattern's C3, which pins the end of the copied
    // range.
    programmer.chip().userArray.fill(0x3C);
    host.eepromBar = FakeProgress{};
    operations.EepromRead(host.Area());
    EXPECT_EQ(images.eeprom.RowCount(), 5);
    EXPECT_EQ(images.eeprom.CellText(63), "3C");
    EXPECT_EQ(images.eeprom.CellText(64), ByteToCellText(Pattern(64)));
    EXPECT_EQ(images.eeprom.CellText(0x150), "keep");
    EXPECT_EQ(host.eepromBar.positions, (std::vector<int>{0, 0}));
    EXPECT_TRUE(host.eepromFileName.isEmpty());
    EXPECT_TRUE(host.eepromWindow.shown);

    // With the name gone, a later EEPROM write from a hidden window has nothing to write.
    host.userArray = false;
    host.eepromWindow.shown = false;
    // Puts valid hex in place of "keep", so that the text cannot be what stops the write.
    images.eeprom.SetCellText(0x150, "00");
    programmer.ClearRecord();
    operations.EepromWrite(host.Area());
    EXPECT_EQ(log.lines, QStringList{"HEX-массив пуст"});
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
}  // namespace liron::testing
