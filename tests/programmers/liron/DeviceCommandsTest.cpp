// The Liron programmer's commands as packets, byte by byte, against its emulator: what each
// sends, with its time-outs, and how a failed exchange is reported.
#include "programmers/liron/EmulatorFixture.h"
#include "programmers/liron/LironProgrammer.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace liron::testing {
namespace {

using Direction = RecordedPacket::Direction;

// Each test gets a fresh fixture and begins once ConnectQuietly has run.
class CommandTest : public EmulatorFixture {
protected:
    void SetUp() override { ConnectQuietly(); }
};

// With times at 0 the result is an empty list, which the cases that expect no log line rely on.
QStringList Repeated(const QStringList& lines, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i) {
        all += lines;
    }
    return all;
}

// Bytes not named stay zero, so comparing with the result checks the whole packet and not just its
// opening bytes. The copy does not check the length, so the list must fit in a packet.
CommandPacket Packet(std::initializer_list<std::uint8_t> firstBytes)
{
    CommandPacket packet{};
    std::copy(firstBytes.begin(), firstBytes.end(), packet.begin());
    return packet;
}

const CommandPacket kSetTargetClock1MHz = Packet({0xBB, 0xCC, 0xB1});
const CommandPacket kSetIspClock125kHz = Packet({0xBB, 0xBB, 0xA5});
// SelectSeries1882Mode sends only the first two EE bytes, so the third and fourth are all that
// tell the two modes apart.
const CommandPacket kSelectAvrMode = Packet({0xEE, 0xEE, 0xEE, 0xEE});
const std::vector<CommandPacket> kPostConnectCommands = {kSetTargetClock1MHz, kSetIspClock125kHz, kSelectAvrMode};

// --- Packets ----------------------------------------------------------------------------

struct PacketCase {
    const char* name;
    std::function<void(DeviceCommands&)> run;
    CommandPacket packet;
    int sendTimeout;
    // Kept apart from the send time-out because ExtendedErase sends within 5000 ms but waits
    // 300000 ms for its reply.
    int receiveTimeout;
};

TEST_F(CommandTest, EachCommandSendsItsBytesWithItsTimeOuts)
{
    // Left at zero so that the block commands' packets equal their header bytes followed by zeros.
    // The next test checks where the data goes.
    std::array<std::uint8_t, 32> block{};
    // Arguments of more than one byte show the byte order: page 300 is 0x012C and goes out as 01
    // 2C, and address 0x1234 as 12 34.
    const std::vector<PacketCase> cases = {
        {"ProgrammingEnable", [](DeviceCommands& c) { c.ProgrammingEnable(); }, Packet({0xAC, 0x53}), 5000, 5000},
        {"LeaveProgrammingMode", [](DeviceCommands& c) { c.LeaveProgrammingMode(); }, Packet({0xAA, 0xAA}), 5000, 5000},
        {"ResetTarget", [](DeviceCommands& c) { c.ResetTarget(); }, Packet({0xAA, 0xBB}), 5000, 5000},
        {"SetIspClock", [](DeviceCommands& c) { c.SetIspClock(0xA3); }, Packet({0xBB, 0xBB, 0xA3}), 5000, 5000},
        {"SetTargetClock", [](DeviceCommands& c) { c.SetTargetClock(0xB1); }, kSetTargetClock1MHz, 5000, 5000},
        {"SelectSeries1882Mode", [](DeviceCommands& c) { c.SelectSeries1882Mode(); }, Packet({0xEE, 0xEE}), 1000, 1000},
        {"SelectAvrMode", [](DeviceCommands& c) { c.SelectAvrMode(); }, kSelectAvrMode, 1000, 1000},
        {"ReadFuseLow", [](DeviceCommands& c) { c.ReadFuseLow(); }, Packet({0x50, 0x00}), 1000, 1000},
        {"ReadFuseHigh", [](DeviceCommands& c) { c.ReadFuseHigh(); }, Packet({0x58, 0x08}), 1000, 1000},
        {"ReadFuseExtended", [](DeviceCommands& c) { c.ReadFuseExtended(); }, Packet({0x50, 0x08}), 1000, 1000},
        {"ReadLockBits", [](DeviceCommands& c) { c.ReadLockBits(); }, Packet({0x58, 0x00}), 1000, 1000},
        {"ReadSignature", [](DeviceCommands& c) { c.ReadSignature(); }, Packet({0x30}), 1000, 1000},
        {"WriteFuseLow", [](DeviceCommands& c) { c.WriteFuseLow(0x12); }, Packet({0xAC, 0xA0, 0x00, 0x12}), 1000, 1000},
        {"WriteFuseHigh", [](DeviceCommands& c) { c.WriteFuseHigh(0x34); }, Packet({0xAC, 0xA8, 0x00, 0x34}), 1000, 1000},
        {"WriteFuseExtended", [](DeviceCommands& c) { c.WriteFuseExtended(0x56); }, Packet({0xAC, 0xA4, 0x00, 0x56}),
         1000, 1000},
        {"ChipErase", [](DeviceCommands& c) { c.ChipErase(3); }, Packet({0xAC, 0x80, 0x00, 0x00, 0x03}), 5000, 5000},
        {"WriteEepromByte", [](DeviceCommands& c) { c.WriteEepromByte(0x01FF, 0x5A); }, Packet({0xC0, 0x01, 0xFF, 0x5A}),
         1000, 1000},
        {"WriteFlashPage", [](DeviceCommands& c) { c.WriteFlashPage(300); }, Packet({0x4C, 0x40, 0x01, 0x2C}), 30000,
         30000},
        {"ReadFlashBlock low", [](DeviceCommands& c) { c.ReadFlashBlock(0x1234, false); }, Packet({0x20, 0x12, 0x34}),
         5000, 5000},
        {"ReadFlashBlock high", [](DeviceCommands& c) { c.ReadFlashBlock(0x0100, true); }, Packet({0x28, 0x01, 0x00}),
         5000, 5000},
        {"ExtendedErase", [](DeviceCommands& c) { c.ExtendedErase(0); }, Packet({0xCC, 0xCC, 0xCC, 0x00}), 5000, 300000},
        {"ReadEepromBlock", [](DeviceCommands& c) { c.ReadEepromBlock(0x07E0); }, Packet({0xA0, 0x07, 0xE0}), 5000, 5000},
        {"WriteEepromBlock", [&](DeviceCommands& c) { c.WriteEepromBlock(0x0020, block); }, Packet({0xC0, 0x00, 0x20}),
         1000, 1000},
        {"ReadUserArray", [](DeviceCommands& c) { c.ReadUserArray(); }, Packet({0x32}), 5000, 5000},
        {"WriteUserArrayHalf", [&](DeviceCommands& c) { c.WriteUserArrayHalf(2, block); }, Packet({0x52, 0x02}), 1000,
         1000},
        {"WriteLockBits", [](DeviceCommands& c) { c.WriteLockBits(0xE7); }, Packet({0xAC, 0xE0, 0x00, 0xE7}), 1000, 1000},
    };
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The record must hold this command's packets alone, because the checks below index it
        // from 0.
        programmer.ClearRecord();
        c.run(commands);
        const auto& record = programmer.Record();
        // One packet out and one in. A different count ends the test, since the entries are
        // indexed next.
        ASSERT_EQ(record.size(), 2u);
        EXPECT_EQ(record[0].direction, Direction::Out);
        EXPECT_EQ(record[0].bytes, c.packet);
        EXPECT_EQ(record[0].timeoutMs, c.sendTimeout);
        EXPECT_EQ(record[1].direction, Direction::In);
        EXPECT_EQ(record[1].timeoutMs, c.receiveTimeout);
    }
    // Checked once after the loop: no successful command in the table may write to the log.
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(CommandTest, BlockCommandsCarryTheirDataInTheUpperHalf)
{
    std::array<std::uint8_t, 32> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        // The values run from 0x80 to 0x9F, all different and none zero, so a shifted, cut or
        // swapped block fails the comparison.
        block[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    commands.WriteEepromBlock(0x07E0, block);
    commands.WriteUserArrayHalf(1, block);
    for (const CommandPacket& packet : programmer.SentPackets()) {
        // The check starts at byte 3 because the EEPROM command uses bytes 0 to 2 for C0 and the
        // address. Bytes 3 to 31 must stay zero, and the data fills bytes 32 to 63.
        EXPECT_TRUE(std::all_of(packet.begin() + 3, packet.begin() + 32, [](std::uint8_t b) { return b == 0; }));
        EXPECT_TRUE(std::equal(block.begin(), block.end(), packet.begin() + 32));
    }
    // The second packet is the user array's, and its byte 1 is the number of the half.
    EXPECT_EQ(programmer.SentPackets()[1][1], 1);
}

// --- LoadFlashPage ----------------------------------------------------------------------

TEST_F(CommandTest, LoadFlashPageSendsTheHeaderAndOneDataPacketPer64Bytes)
{
    // Each pair is a page kind and its packet count with the header included, so kind 1 with 3
    // packets is a page of 128 bytes and kind 3 with 5 is one of 256.
    const std::pair<std::uint8_t, int> cases[] = {{0, 2}, {1, 3}, {2, 2}, {3, 5}, {5, 2}, {7, 5}, {8, 2}};
    for (const auto& [kind, packets] : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(kind));
        programmer.ClearRecord();
        std::vector<std::uint8_t> page(static_cast<std::size_t>((packets - 1) * 64), 0x00);
        page[0] = 0x0C;
        page[1] = 0x94;
        page[2] = 0x2A;
        // The last byte of the page must arrive as byte 63 of the last packet, which shows that
        // the page is sent to its end. For the 64-byte kinds that packet is also the first data
        // packet.
        page.back() = 0x77;
        commands.LoadFlashPage(kind, page);

        EXPECT_EQ(CountRecorded(Direction::Out), packets);
        // The header and each data packet have a reply of their own, so reads and writes are equal
        // in number.
        EXPECT_EQ(CountRecorded(Direction::In), packets);
        const std::vector<CommandPacket> sent = programmer.SentPackets();
        EXPECT_EQ(sent[0], Packet({0x48, 0x40, kind}));
        EXPECT_EQ(sent[1][0], 0x0C);
        EXPECT_EQ(sent[1][1], 0x94);
        EXPECT_EQ(sent[1][2], 0x2A);
        EXPECT_EQ(sent.back()[63], 0x77);
        // The record holds both directions, so the reads are held to the short time-out as well.
        for (const RecordedPacket& packet : programmer.Record()) {
            EXPECT_EQ(packet.timeoutMs, Timeout::kShort);
        }
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(CommandTest, LoadFlashPageGoesOnAfterAFailedHeaderOrDataPacket)
{
    const std::vector<std::uint8_t> page(256, 0x11);
    // Transfers count from 0. The header's write fails as 0, the first data packet takes 1 and 2,
    // the second fails at 3, and the last two take 4 to 7. That leaves three writes that arrived
    // and three reads.
    usb.FailOpcode(0x48);
    usb.FailTransferAt(3);  // the write of the second data packet (the failed header has no read)
    commands.LoadFlashPage(3, page);

    // Every data packet is sent: the three that reached the programmer, each with its read.
    EXPECT_EQ(CountRecorded(Direction::Out), 3);
    EXPECT_EQ(CountRecorded(Direction::In), 3);
    EXPECT_EQ(FailedTransfers(), (QStringList{"out 0 48", "out 3 11"}));
    // One line for each failed packet: going on after a failure does not silence the next report.
    EXPECT_EQ(log.lines, Repeated({"ERR\n"}, 2));
}

// --- Packet trace -----------------------------------------------------------------------

// The bytes of a trace line after its direction: the given ones, then zeros up to 64.
QString TracedBytes(const QString& first, int count)
{
    return first + QStringLiteral(" 00").repeated(64 - count);
}

TEST_F(CommandTest, ThePacketTraceShowsEveryTransferWithItsDirectionAndResult)
{
    QStringList lines;
    // The callback holds a reference to the local list, so it is removed again before the test
    // ends.
    link.SetPacketTrace([&lines](const QString& line) { lines.append(line); });
    programmer.chip().signature = {0x1E, 0x97, 0x02};
    commands.ReadSignature();
    // With true as the second argument the request goes out and its reply fails, so the trace has
    // an out line with 64 and an in line with -1.
    usb.FailOpcode(0x50, true);
    commands.ReadFuseLow();
    // A stopped operation sends nothing more; the trace says so.
    link.BeginOperation();
    // The stop is requested inside an operation. The next command then leaves a single out line
    // and no in line, because nothing was sent that could be answered.
    link.RequestStop();
    commands.ReadLockBits();
    link.EndOperation();
    link.SetPacketTrace({});
    // Runs with the trace removed and must add no line to the five expected below.
    commands.ReadLockBits();

    EXPECT_EQ(lines, (QStringList{
                         "out" + TracedBytes(" 30", 1) + " -> 64",
                         "in " + TracedBytes(" 1E 97 02", 3) + " -> 64",
                         "out" + TracedBytes(" 50", 1) + " -> 64",
                         "in " + TracedBytes("", 0) + " -> -1 failed",
                         "out" + TracedBytes(" 58", 1) + " -> -1 not sent: the operation is halted",
                     }));
}

// --- Exchange failures ------------------------------------------------------------------

struct ReportCase {
    const char* name;
    std::function<void(DeviceCommands&)> run;
    // True where a failure logs the lines of RefusalLines() in place of the single "ERR\n". In the
    // table these are the two clock commands and the two mode commands.
    bool refusalReport;
};

TEST_F(CommandTest, AFailedExchangeReportsOnceWhetherTheSendOrTheReadFailed)
{
    const std::vector<ReportCase> cases = {
        {"SetIspClock", [](DeviceCommands& c) { c.SetIspClock(0xA5); }, true},
        {"SetTargetClock", [](DeviceCommands& c) { c.SetTargetClock(0xB1); }, true},
        {"SelectSeries1882Mode", [](DeviceCommands& c) { c.SelectSeries1882Mode(); }, true},
        {"SelectAvrMode", [](DeviceCommands& c) { c.SelectAvrMode(); }, true},
        {"LeaveProgrammingMode", [](DeviceCommands& c) { c.LeaveProgrammingMode(); }, false},
        {"ResetTarget", [](DeviceCommands& c) { c.ResetTarget(); }, false},
        {"ReadSignature", [](DeviceCommands& c) { c.ReadSignature(); }, false},
        {"WriteFlashPage", [](DeviceCommands& c) { c.WriteFlashPage(1); }, false},
        {"ExtendedErase", [](DeviceCommands& c) { c.ExtendedErase(0); }, false},
        {"ReadUserArray", [](DeviceCommands& c) { c.ReadUserArray(); }, false},
    };
    for (const ReportCase& c : cases) {
        const QStringList expected = c.refusalReport ? RefusalLines() : QStringList{"ERR\n"};
        // Transfer 0 is the command's write and 1 is its read, counted from the moment the failure
        // is set.
        for (const int failingTransfer : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << (failingTransfer == 0 ? " send" : " read") << " fails");
            log.lines.clear();
            // The count runs on through all the cases, so only the difference belongs to this
            // command.
            const long long before = usb.TransferCount();
            usb.FailTransferAt(failingTransfer);
            c.run(commands);
            // Comparing the whole list also proves that the failure is reported once, and that
            // send and read failures read the same.
            EXPECT_EQ(log.lines, expected);
            // A failed send skips the read.
            EXPECT_EQ(usb.TransferCount() - before, failingTransfer == 0 ? 1 : 2);
            EXPECT_EQ(log.colour, LogColour::Black);
        }
    }
}

TEST_F(CommandTest, BlockReadsWaitForNoReplyAfterAFailedRequest)
{
    // Both failures are set by opcode, so each hits the write of its own block read, 0x20 for
    // Flash and 0xA0 for EEPROM.
    usb.FailOpcode(0x20);
    usb.FailOpcode(0xA0);
    // The result is a packet of zeros, the same as a block that really holds zeros, so the value
    // alone does not show the failure.
    EXPECT_EQ(commands.ReadFlashBlock(0, false), ReplyPacket{});
    EXPECT_EQ(commands.ReadEepromBlock(0), ReplyPacket{});
    EXPECT_EQ(CountRecorded(Direction::In), 0);
    EXPECT_EQ(log.lines, QStringList({"ERR\n", "ERR\n"}));
}

TEST_F(CommandTest, AFailedReadGivesZeros)
{
    // A value other than zero, so that the 0x00 below can only come from the failed read.
    programmer.chip().fuseLow = 0x3F;
    usb.FailTransferAt(1);
    EXPECT_EQ(commands.ReadFuseLow(), 0x00);
    EXPECT_EQ(log.lines, QStringList{"ERR\n"});
    // A caller tells a failed read from a fuse byte that is really 0x00 by this result, which is
    // negative after a failure and the packet size after a success.
    EXPECT_LT(link.lastTransferResult(), 0);
    // The failure set above applies to one transfer, so the same command now gets through.
    EXPECT_EQ(commands.ReadFuseLow(), 0x3F);
    EXPECT_EQ(link.lastTransferResult(), kPacketSize);
}

TEST_F(CommandTest, ProgrammingEnableIsTrueOnlyFor0x53)
{
    struct Case {
        const char* name;
        // -1 means that no transfer fails; 0 fails the write and 1 the read.
        int failingTransfer;
        bool refuses;
        bool result;
        // A refusal is a completed exchange with the wrong answer, so it returns false and logs
        // nothing. Only a failed transfer adds a line.
        int lines;
    };
    const Case cases[] = {
        {"answers", -1, false, true, 0},
        {"refuses", -1, true, false, 0},
        {"send fails", 0, false, false, 1},
        {"read fails", 1, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.lines.clear();
        // Set in every case, because the chip keeps the flag and the refusal would otherwise carry
        // over into the cases after it.
        programmer.chip().refusesProgramming = c.refuses;
        if (c.failingTransfer >= 0) {
            usb.FailTransferAt(c.failingTransfer);
        }
        EXPECT_EQ(commands.ProgrammingEnable(), c.result);
        EXPECT_EQ(log.lines, Repeated({"ERR\n"}, c.lines));
    }
}

TEST_F(CommandTest, WithoutADeviceEveryCommandFailsAtItsWriteWithoutTouchingTheBackend)
{
    link.CloseProgrammerLink();
    // Taken after the link is closed, so that whatever closing transfers is not counted.
    const long long transfers = usb.TransferCount();
    commands.SetIspClock(0xA5);
    commands.ReadFuseHigh();
    // A kind 1 page of 128 bytes is a header and two data packets, and all three are tried and
    // reported although the first has already failed.
    commands.LoadFlashPage(1, std::vector<std::uint8_t>(128, 0));
    EXPECT_FALSE(commands.ProgrammingEnable());
    QStringList expected = RefusalLines();
    // One line for ReadFuseHigh, three for the packets of LoadFlashPage and one for
    // ProgrammingEnable. SetIspClock accounts for the refusal lines before them.
    expected += Repeated({"ERR\n"}, 1 + 3 + 1);
    EXPECT_EQ(log.lines, expected);
    // The failures come from the link itself: the count stands still, so no command reached the
    // USB backend.
    EXPECT_EQ(usb.TransferCount(), transfers);
}

}  // namespace
}  // namespace liron::testing
