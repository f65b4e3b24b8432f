/*
 * Runs host commands through the link and the fault layer into the emulated programmer, then
 * checks the emulated chip's memory, the packet record and the log. The fixture connects first and
 * clears the record and log, so counts in a test start from that test's own traffic. Commands go
 * down as packets and their replies come back the same way; tests also write chip memory directly
 * to set a starting state without traffic. Mode, chip contents and armed faults last from one
 * command to the next, so the order of steps inside a test matters. The last two tests skip the
 * link and check finding, opening and closing a device.
 */
#include "programmers/liron/EmulatorFixture.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace liron::testing {
namespace {

using Direction = RecordedPacket::Direction;

class EmulatorTest : public EmulatorFixture {
protected:
    void SetUp() override { ConnectQuietly(); }

    // Every Flash byte distinct enough to catch a wrong offset or half.
    void FillFlashWithPattern()
    {
        // The factor 7 makes all bytes of a 256-byte run differ, and i >> 8 shifts each run so
        // that it does not repeat the one before. Byte 0x280 gets 0x80 + 2 = 0x82, byte 0x281 gets
        // 0x89 and byte 0x140 gets 0xC1.
        for (std::size_t i = 0; i < programmer.chip().flash.size(); ++i) {
            programmer.chip().flash[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
        }
    }

    // A page with no blank byte in it.
    static std::vector<std::uint8_t> Page(int size)
    {
        std::vector<std::uint8_t> page(static_cast<std::size_t>(size));
        for (std::size_t i = 0; i < page.size(); ++i) {
            // The mask keeps values at 0x7F or below. Without it byte 255 of a 256-byte page would
            // be 0xFF, and the tests that count 0xFF bytes would be off by one.
            page[i] = static_cast<std::uint8_t>(i & 0x7F);
        }
        return page;
    }
};

// --- Flash pages ------------------------------------------------------------------------

struct PageCase {
    std::uint8_t kind;
    // Matters for the boot rows, kind 8; the other rows all hold 0xD9.
    std::uint8_t fuseHigh;
    std::uint16_t pageNumber;
    // Expected byte address of the page's first byte: page number times size, plus the boot
    // section's start for kind 8. Page 300 of 256 bytes gives 0x12C00.
    std::uint32_t address;
    int size;
};

TEST_F(EmulatorTest, CommitsEachPageKindAtItsAddress)
{
    // Bits 2 and 1 of the high fuse choose the boot start: 00 gives 0x1E000, 01 gives 0x1F000, 10
    // gives 0x1F800 and 11 gives 0x1FC00. With fuse 0x06, page 15 lands at 0x1FC00 + 15 * 64 =
    // 0x1FFC0.
    const PageCase cases[] = {
        {0, 0xD9, 3, 0xC0, 64},          {1, 0xD9, 2, 0x100, 128},        {2, 0xD9, 5, 0x140, 64},
        {3, 0xD9, 300, 0x12C00, 256},    {5, 0xD9, 7, 0x1C0, 64},         {7, 0xD9, 479, 0x1DF00, 256},
        // Boot pages restart at 0 at the boot section the high fuse chooses.
        {8, 0xD9, 0, 0x1E000, 64},       {8, 0x02, 1, 0x1F040, 64},       {8, 0x04, 2, 0x1F880, 64},
        {8, 0x06, 15, 0x1FFC0, 64},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " page " << c.pageNumber);
        // Blanks the chip directly, so the page of the row before neither counts below nor
        // combines with the new one.
        std::fill(programmer.chip().flash.begin(), programmer.chip().flash.end(), std::uint8_t{0xFF});
        programmer.chip().fuseHigh = c.fuseHigh;
        const std::vector<std::uint8_t> page = Page(c.size);

        // The load carries the page kind and the write carries just a number, so the write's
        // address depends on the load before it.
        commands.LoadFlashPage(c.kind, page);
        commands.WriteFlashPage(c.pageNumber);

        const auto& flash = programmer.chip().flash;
        EXPECT_TRUE(std::equal(page.begin(), page.end(), flash.begin() + c.address));
        // No row starts at address 0, so the index cannot wrap below zero.
        EXPECT_EQ(flash[c.address - 1], 0xFF);
        // The last row ends at 0x1FFC0 + 64 = 0x20000; the guard keeps the index inside the array
        // when the Flash ends there.
        if (c.address + c.size < flash.size()) {
            EXPECT_EQ(flash[c.address + c.size], 0xFF);
        }
        // The neighbour checks would miss a stray write elsewhere; this count covers the whole
        // chip.
        EXPECT_EQ(std::count(flash.begin(), flash.end(), std::uint8_t{0xFF}),
                  static_cast<long>(flash.size()) - c.size);
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

// Until an erase, programming only moves bits away from the erased state: over a chip that
// erases to 0xFF a byte becomes old AND new, over one that erases to 0x00 old OR new.
TEST_F(EmulatorTest, APageWrittenOverProgrammedFlashOnlyMovesBitsAwayFromTheBlankValue)
{
    struct Case {
        std::uint8_t chipCode;
        std::uint8_t before;
        std::uint8_t written;
        std::uint8_t after;
    };
    // With code 1 the bits combine as 0xF0 AND 0x3C = 0x30; with code 0 as 0x0F OR 0x3C = 0x3F.
    // The rows that start blank show that the written value then arrives unchanged.
    const Case cases[] = {{1, 0xF0, 0x3C, 0x30}, {1, 0xFF, 0x3C, 0x3C}, {0, 0x0F, 0x3C, 0x3F}, {0, 0x00, 0x3C, 0x3C}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "erase code " << int(c.chipCode) << " over " << int(c.before));
        // The erase sets which way later programming moves bits. It has to precede the fill, which
        // it would otherwise wipe out.
        commands.ChipErase(c.chipCode);
        std::fill(programmer.chip().flash.begin(), programmer.chip().flash.begin() + 64, c.before);
        commands.LoadFlashPage(0, std::vector<std::uint8_t>(64, c.written));
        commands.WriteFlashPage(0);
        EXPECT_EQ(programmer.chip().flash[0], c.after);
        EXPECT_EQ(programmer.chip().flash[63], c.after);
    }
    // A new chip is erased as its model erases.
    EXPECT_EQ(EmulatedChipFor(ChipModel::Ve7t1887).flash[0x1FFFF], 0x00);
    EXPECT_EQ(EmulatedChipFor(ChipModel::Ve7t1887).blankValue, 0x00);
    EXPECT_EQ(EmulatedChipFor(ChipModel::Atmega128).flash[0x1FFFF], 0xFF);
}

TEST_F(EmulatorTest, PageDataIsNeverTakenForACommand)
{
    // Data that reads as ChipErase and as a fuse write.
    std::vector<std::uint8_t> page(64, 0);
    page[0] = 0xAC;
    page[1] = 0x80;
    // A marker outside the loaded page: an erase triggered by the data would wipe it.
    programmer.chip().flash[0x1000] = 0x55;
    commands.LoadFlashPage(0, page);
    EXPECT_EQ(programmer.chip().flash[0x1000], 0x55);
    EXPECT_EQ(CountRecorded(Direction::In), 2);
}

// --- Reads ------------------------------------------------------------------------------

TEST_F(EmulatorTest, FlashReadsWordPairsInAvrModeAndBytesIn1882Mode)
{
    FillFlashWithPattern();
    const auto& flash = programmer.chip().flash;
    // In AVR mode this is a word address and the flag picks the odd byte, so low[0] is
    // flash[0x280] and high[0] is flash[0x281]. In 1882 mode the same number is a byte address,
    // and the reply starts at flash[0x140].
    const std::uint16_t address = 0x0140;

    const ReplyPacket low = commands.ReadFlashBlock(address, false);
    const ReplyPacket high = commands.ReadFlashBlock(address, true);
    for (std::size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(low[i], flash[(address + i) * 2]) << i;
        EXPECT_EQ(high[i], flash[(address + i) * 2 + 1]) << i;
    }

    commands.SelectSeries1882Mode();
    const ReplyPacket bytes = commands.ReadFlashBlock(address, false);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), flash.begin() + address));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(EmulatorTest, ReadsFusesLockBitsAndSignature)
{
    EmulatedChip& chip = programmer.chip();
    // Each value differs from the others, so a read answered from the wrong register shows up.
    chip.fuseLow = 0x11;
    chip.fuseHigh = 0x22;
    chip.fuseExtended = 0x33;
    chip.lockBits = 0x44;
    chip.signature = {0x1E, 0x95, 0x02};
    EXPECT_EQ(commands.ReadFuseLow(), 0x11);
    EXPECT_EQ(commands.ReadFuseHigh(), 0x22);
    EXPECT_EQ(commands.ReadFuseExtended(), 0x33);
    EXPECT_EQ(commands.ReadLockBits(), 0x44);
    EXPECT_EQ(commands.ReadSignature(), (Signature{0x1E, 0x95, 0x02}));

    // 0x44 locks the chip against programming: the writes go to an unlocked one.
    chip.lockBits = 0xFF;
    commands.WriteFuseLow(0xA1);
    commands.WriteFuseHigh(0xA2);
    commands.WriteFuseExtended(0xA3);
    // Lock bits go last: 0xA4 ends in two zero bits, as 0x44 does, and would lock the chip against
    // the fuse writes.
    commands.WriteLockBits(0xA4);
    EXPECT_EQ(chip.fuseLow, 0xA1);
    EXPECT_EQ(chip.fuseHigh, 0xA2);
    EXPECT_EQ(chip.fuseExtended, 0xA3);
    EXPECT_EQ(chip.lockBits, 0xA4);
}

TEST_F(EmulatorTest, ProgrammingEnableAnswersUnlessTheChipRefuses)
{
    EXPECT_TRUE(commands.ProgrammingEnable());
    programmer.chip().refusesProgramming = true;
    EXPECT_FALSE(commands.ProgrammingEnable());
    // A refusal is an answer from the chip and not a failed transfer, so nothing is logged.
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(EmulatorTest, ModeAndClockCommandsAreKept)
{
    commands.SelectSeries1882Mode();
    commands.SetIspClock(0xA6);
    commands.SetTargetClock(0xB0);
    EXPECT_TRUE(programmer.Is1882Mode());
    EXPECT_EQ(programmer.IspClockCode(), 0xA6);
    EXPECT_EQ(programmer.TargetClockCode(), 0xB0);
    commands.SelectAvrMode();
    EXPECT_FALSE(programmer.Is1882Mode());
}

// --- EEPROM and user array --------------------------------------------------------------

TEST_F(EmulatorTest, EepromWriteIsAByteInAvrModeAndABlockIn1882Mode)
{
    auto& eeprom = programmer.chip().eeprom;
    std::array<std::uint8_t, 32> block{};
    // The block runs from 0x40 to 0x5F, so a shifted copy would not compare equal.
    std::iota(block.begin(), block.end(), std::uint8_t{0x40});

    commands.WriteEepromByte(0x0010, 0x5A);
    EXPECT_EQ(eeprom[0x10], 0x5A);
    // Exactly one byte has left the blank state, so the AVR write did not spill into its
    // neighbours.
    EXPECT_EQ(std::count(eeprom.begin(), eeprom.end(), std::uint8_t{0xFF}), static_cast<long>(eeprom.size()) - 1);

    commands.SelectSeries1882Mode();
    commands.WriteEepromBlock(0x0020, block);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), eeprom.begin() + 0x20));
    EXPECT_EQ(eeprom[0x1F], 0xFF);
    EXPECT_EQ(eeprom[0x40], 0xFF);

    // Starting at 0x10 takes in both writes: the single byte 0x5A comes first and the block begins
    // 16 bytes later.
    const ReplyPacket read = commands.ReadEepromBlock(0x0010);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), eeprom.begin() + 0x10));
}

TEST_F(EmulatorTest, UserArrayHalvesLandInTheirHalf)
{
    std::array<std::uint8_t, 32> first{};
    std::array<std::uint8_t, 32> second{};
    first.fill(0x11);
    second.fill(0x22);
    // Halves are numbered from 1. Writing the second one first shows that byte 31 stays untouched,
    // and the final read shows that writing the first leaves the second as it was.
    commands.WriteUserArrayHalf(2, second);
    EXPECT_EQ(programmer.chip().userArray[31], 0x00);
    commands.WriteUserArrayHalf(1, first);

    const ReplyPacket read = commands.ReadUserArray();
    EXPECT_TRUE(std::all_of(read.begin(), read.begin() + 32, [](std::uint8_t b) { return b == 0x11; }));
    EXPECT_TRUE(std::all_of(read.begin() + 32, read.end(), [](std::uint8_t b) { return b == 0x22; }));
}

// --- Erase ------------------------------------------------------------------------------

struct EraseCase {
    std::uint8_t chipCode;
    bool extended;
    std::uint8_t fuseHigh;
    std::uint8_t flashAfter;
    std::uint8_t eepromAfter;
};

TEST_F(EmulatorTest, EraseBlanksFlashForTheChipCodeAndHonoursEepromSave)
{
    // Codes 0 and 4 blank Flash to 0x00, and 1, 3 and 5 to 0xFF, while erased EEPROM reads 0xFF in
    // either case. 0xD1 is 0xD9 with bit 3 cleared; a fuse bit counts as programmed when it is 0,
    // so that row keeps its EEPROM.
    const EraseCase cases[] = {
        {0, false, 0xD9, 0x00, 0xFF}, {4, false, 0xD9, 0x00, 0xFF}, {1, false, 0xD9, 0xFF, 0xFF},
        {5, false, 0xD9, 0xFF, 0xFF}, {3, false, 0xD1, 0xFF, 0x5A},  // EESAVE programmed
        {0, true, 0xD9, 0x00, 0xFF},
    };
    for (const EraseCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "code " << int(c.chipCode) << (c.extended ? " extended" : ""));
        EmulatedChip& chip = programmer.chip();
        // 0x5A is neither blank value, so a byte the erase missed cannot pass for an erased one.
        std::fill(chip.flash.begin(), chip.flash.end(), std::uint8_t{0x5A});
        std::fill(chip.eeprom.begin(), chip.eeprom.end(), std::uint8_t{0x5A});
        // The erase has to work on a locked chip and to release the lock, which the 0xFF below
        // shows.
        chip.lockBits = 0xC0;
        chip.fuseHigh = c.fuseHigh;

        c.extended ? commands.ExtendedErase(c.chipCode) : commands.ChipErase(c.chipCode);

        EXPECT_EQ(std::count(chip.flash.begin(), chip.flash.end(), c.flashAfter), static_cast<long>(chip.flash.size()));
        EXPECT_EQ(std::count(chip.eeprom.begin(), chip.eeprom.end(), c.eepromAfter),
                  static_cast<long>(chip.eeprom.size()));
        EXPECT_EQ(chip.lockBits, 0xFF);
    }
}

// --- Faults of the layer around it, and the record ---------------------------------------

TEST_F(EmulatorTest, FailedWriteNeverReachesTheProgrammer)
{
    usb.FailOpcode(0xAC);
    commands.WriteFuseLow(0x00);
    // 0xE1 is the value the emulated chip starts with.
    EXPECT_EQ(programmer.chip().fuseLow, 0xE1);
    EXPECT_TRUE(programmer.Record().empty());
    EXPECT_EQ(FailedTransfers(), QStringList{"out 0 ac"});
}

TEST_F(EmulatorTest, FailedReplyFollowsAnExecutedWrite)
{
    // The second argument moves the fault from the command packet to its reply, so the fuse
    // changes although the host sees an error.
    usb.FailOpcode(0xAC, true);
    commands.WriteFuseLow(0x00);
    EXPECT_EQ(programmer.chip().fuseLow, 0x00);
    // The programmer answered; its reply was lost on the bus.
    ASSERT_EQ(programmer.Record().size(), 2u);
    EXPECT_EQ(programmer.Record()[1].direction, Direction::In);
    EXPECT_EQ(FailedTransfers(), QStringList{"in 1"});
    // Other opcodes' replies are not touched.
    EXPECT_EQ(commands.ReadFuseLow(), 0x00);
    // A failed read also gives 0x00, so the value above proves little alone. The single line
    // belongs to the lost reply and shows that the read after it succeeded.
    EXPECT_EQ(log.lines, QStringList{"ERR\n"});
}

// Page data is not a command, whatever its first byte: the page goes through whole.
TEST_F(EmulatorTest, AnOpcodeFaultPassesOverPageData)
{
    usb.FailOpcode(0x11);
    commands.LoadFlashPage(3, std::vector<std::uint8_t>(256, 0x11));
    EXPECT_TRUE(FailedTransfers().isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
    // One command packet and 256 / 64 = 4 data packets.
    EXPECT_EQ(CountRecorded(Direction::Out), 5);
}

TEST_F(EmulatorTest, FailTransferAtCountsWritesAndReads)
{
    // Transfers count from 0, two to an exchange: 0 and 1 serve the low fuse, 2 and 3 the high
    // fuse. The fault strikes once, so the lock bits read normally.
    usb.FailTransferAt(3);  // the read of the second exchange
    EXPECT_EQ(commands.ReadFuseLow(), 0xE1);
    EXPECT_EQ(commands.ReadFuseHigh(), 0x00);
    EXPECT_EQ(commands.ReadLockBits(), 0xFF);
    // The programmer did answer the second exchange, so its lost reply is still in the record.
    EXPECT_EQ(programmer.Record().size(), 6u);
    EXPECT_EQ(FailedTransfers(), QStringList{"in 3"});
}

TEST_F(EmulatorTest, UnpluggedProgrammerFailsEveryTransferAndIsNotFound)
{
    // Two transfers make one full exchange, so the first read succeeds and the next two give 0x00
    // with one log line each.
    usb.UnplugAfter(2);
    EXPECT_EQ(commands.ReadFuseLow(), 0xE1);
    EXPECT_EQ(commands.ReadFuseLow(), 0x00);
    EXPECT_EQ(commands.ReadFuseLow(), 0x00);
    EXPECT_EQ(log.lines.size(), 2);
    FindFailure failure = FindFailure::None;
    EXPECT_EQ(usb.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure), nullptr);
    EXPECT_EQ(failure, FindFailure::NotFound);
    EXPECT_TRUE(usb.ListProgrammers(Usb::kVendorId, Usb::kProductId).empty());
    EXPECT_EQ(programmer.Record().size(), 2u);  // nothing after the unplug reached it

    // The link works again without being reopened.
    usb.ClearFaults();
    EXPECT_EQ(commands.ReadFuseLow(), 0xE1);
}

TEST_F(EmulatorTest, ReadWithNothingPendingGivesZeros)
{
    ReplyPacket reply;
    // A non-zero fill shows that the zeros were really delivered. The call also returns a full
    // packet's length, so an idle read does not count as a failure.
    reply.fill(0x77);
    EXPECT_EQ(link.ReceivePacket(reply, Timeout::kShort), kPacketSize);
    EXPECT_EQ(reply, ReplyPacket{});
}

TEST_F(EmulatorTest, RecordingOffKeepsNoRecordButStillExecutes)
{
    programmer.SetRecording(false);
    commands.WriteFuseHigh(0x99);
    EXPECT_TRUE(programmer.Record().empty());
    EXPECT_EQ(programmer.chip().fuseHigh, 0x99);
}

TEST_F(EmulatorTest, TransferDelayMakesTransfersBlocking)
{
    // Without a delay transfers do not block; setting one changes the timing but not the answers.
    EXPECT_FALSE(programmer.TransfersBlock());
    programmer.SetTransferDelay(std::chrono::microseconds(50));
    EXPECT_TRUE(programmer.TransfersBlock());
    EXPECT_EQ(commands.ReadFuseLow(), 0xE1);
}

struct FindCase {
    const char* name;
    // The setter that arms the fault, or null for the row where the device is absent.
    void (FaultyUsb::*fault)(bool);
    FindFailure failure;
};

TEST(EmulatorFindTest, ConnectionFaultsTellWhyNoDeviceWasFound)
{
    const FindCase cases[] = {
        {"absent", nullptr, FindFailure::NotFound},
        {"open fails", &FaultyUsb::SetOpenFails, FindFailure::OpenFailed},
        {"permission", &FaultyUsb::SetOpenPermissionDenied, FindFailure::PermissionDenied},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new programmer and fault layer for each row keep one row's fault out of the next.
        EmulatedProgrammer programmer;
        FaultyUsb usb(programmer);
        if (c.fault != nullptr) {
            (usb.*c.fault)(true);
        } else {
            usb.SetPresent(false);
        }
        FindFailure failure = FindFailure::None;
        EXPECT_EQ(usb.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure), nullptr);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(usb.OpenCount(), 0);
        // A device that cannot be opened is still listed; just the absent one drops out.
        EXPECT_EQ(usb.ListProgrammers(Usb::kVendorId, Usb::kProductId).empty(), c.fault == nullptr);
    }
}

TEST(EmulatorFindTest, DeviceClosesOnceWhenDestroyedAndItsSetUpCanFail)
{
    EmulatedProgrammer programmer;
    FaultyUsb usb(programmer);
    // Starts at a failure value, so the later check for None shows that a successful find resets
    // it.
    FindFailure failure = FindFailure::NotFound;
    auto device = usb.FindProgrammer(0x1234, Usb::kProductId, failure);
    EXPECT_EQ(device, nullptr);
    device = usb.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(failure, FindFailure::None);
    EXPECT_EQ(device->SetConfiguration(Usb::kConfiguration), 0);
    EXPECT_EQ(device->ClaimInterface(Usb::kInterface), 0);
    // These faults also reach a device that is already open, and they come back as negative
    // results.
    usb.SetConfigurationFails(true);
    usb.SetClaimFails(true);
    EXPECT_LT(device->SetConfiguration(Usb::kConfiguration), 0);
    EXPECT_LT(device->ClaimInterface(Usb::kInterface), 0);
    // A failed set-up call leaves the device open; closing waits until the owner destroys it.
    EXPECT_EQ(usb.CloseCount(), 0);
    device.reset();
    // The lookup with the wrong vendor id opened nothing, so one open matches one close.
    EXPECT_EQ(usb.OpenCount(), 1);
    EXPECT_EQ(usb.CloseCount(), 1);
    EXPECT_EQ(programmer.OpenCount(), 1);

    usb.SetThrowOnRescan(true);
    EXPECT_THROW(usb.Rescan(Usb::kDebugLevel), std::runtime_error);
    // The rescan is counted even though it threw.
    EXPECT_EQ(usb.RescanCount(), 1);
}

}  // namespace
}  // namespace liron::testing
