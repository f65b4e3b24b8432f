/*
 * Runs the link and programmer classes against an emulated programmer, with a USB layer in between
 * that can be told to fail. A test sets a fault, opens the link through Connect or through
 * SetTarget followed by OpenProgrammerLink, and then compares the status log, the picture, the
 * link state, the USB call counts and the packets the emulator recorded. The fixture's objects
 * keep their state across several connects in one test, so the counts there are running totals.
 * The closing test checks the text of trace lines and needs no device.
 */
#include "programmers/liron/EmulatorFixture.h"
#include "programmers/liron/LironProgrammer.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

namespace liron::testing {
namespace {

using Direction = RecordedPacket::Direction;

class LinkTest : public EmulatorFixture {};

QStringList Repeated(const QStringList& lines, int times)
{
    QStringList all;
    for (int i = 0; i < times; ++i) {
        all += lines;
    }
    return all;
}

// The packet starts zeroed, so bytes beyond the listed ones are 0 and whole packets can be
// compared. The list must not be longer than a packet, because std::copy checks no bounds.
CommandPacket Packet(std::initializer_list<std::uint8_t> firstBytes)
{
    CommandPacket packet{};
    std::copy(firstBytes.begin(), firstBytes.end(), packet.begin());
    return packet;
}

// The third bytes, B1 here and A5 below, come back as the emulator's clock codes after a
// successful connect.
const CommandPacket kSetTargetClock1MHz = Packet({0xBB, 0xCC, 0xB1});
const CommandPacket kSetIspClock125kHz = Packet({0xBB, 0xBB, 0xA5});
const CommandPacket kSelectAvrMode = Packet({0xEE, 0xEE, 0xEE, 0xEE});
// Compared as a whole vector, so a missing, repeated or reordered command fails the test. It
// copies the three packets above and must stay below them, since these globals are initialised in
// order of definition.
const std::vector<CommandPacket> kPostConnectCommands = {kSetTargetClock1MHz, kSetIspClock125kHz, kSelectAvrMode};

// --- Connecting -------------------------------------------------------------------------

struct ConnectCase {
    const char* name;
    std::function<void(FaultyUsb&)> fault;
    QStringList lines;
    LogColour colour;
    int picture;
    LinkState state;
    // Counts attempts: a claim that fails still counts as 1, while a failed configuration stops
    // before claiming and gives 0.
    int claims;
    // A device that was opened but could not be configured or claimed is closed again, hence 1.
    // Where the open did not succeed there is nothing to close.
    int closes;
};

TEST_F(LinkTest, ConnectAtStartUpLogsTheStateAndSendsThePostConnectCommands)
{
    // Both unusable cases expect the refusal text three times, as many times as there are
    // post-connect commands, while the emulator records no packet.
    const QStringList refusedThrice = Repeated(RefusalLines(), 3);
    const std::vector<ConnectCase> cases = {
        {"present", [](FaultyUsb&) {}, {"USB программатор подключен"}, LogColour::Black, 1, LinkState::Connected, 1, 0},
        {"absent", [](FaultyUsb& p) { p.SetPresent(false); }, {"USB программатор не подключен! Проверьте подключение"}, LogColour::Red, 0,
         LinkState::NotConnected, 0, 0},
        {"open fails", [](FaultyUsb& p) { p.SetOpenFails(true); }, {"USB программатор не подключен! Проверьте подключение"}, LogColour::Red, 0,
         LinkState::NotConnected, 0, 0},
        {"configuration fails", [](FaultyUsb& p) { p.SetConfigurationFails(true); },
         QStringList{"USB программатор подключен", "Ошибка конфигурации\n"} + refusedThrice, LogColour::Black, 1,
         LinkState::ConnectedButUnusable, 0, 1},
        {"claim fails", [](FaultyUsb& p) { p.SetClaimFails(true); },
         QStringList{"USB программатор подключен", "Ошибка установки связи\n"} + refusedThrice, LogColour::Black, 1,
         LinkState::ConnectedButUnusable, 1, 1},
    };
    for (const ConnectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // New objects for each case hide the fixture's members, so the counts and the log start
        // from nothing. The link is handed the USB layer, the log and the view, so they are
        // declared before it and outlive it.
        EmulatedProgrammer programmer;
        FaultyUsb usb(programmer);
        RecordingStatusLog log;
        RecordingConnectionView view;
        ProgrammerLink link(usb, log, view);
        LironProgrammer liron(link);
        c.fault(usb);

        liron.Connect(false);

        EXPECT_EQ(log.lines, c.lines);
        EXPECT_EQ(log.colour, c.colour);
        // Picture 1 and black text also appear when the link is unusable, so the state and the
        // extra lines are what tell it from a working one.
        EXPECT_EQ(view.picture, c.picture);
        EXPECT_EQ(link.State(), c.state);
        EXPECT_EQ(usb.ClaimCount(), c.claims);
        EXPECT_EQ(usb.CloseCount(), c.closes);
        EXPECT_TRUE(view.errorBoxes.isEmpty());
        EXPECT_EQ(usb.RescanCount(), 1);
        if (c.state == LinkState::Connected) {
            EXPECT_EQ(programmer.SentPackets(), kPostConnectCommands);
            EXPECT_EQ(liron::testing::CountRecorded(programmer, Direction::In), 3);
            EXPECT_EQ(programmer.TargetClockCode(), 0xB1);
            EXPECT_EQ(programmer.IspClockCode(), 0xA5);
            EXPECT_FALSE(programmer.Is1882Mode());
        } else {
            EXPECT_TRUE(programmer.Record().empty());
        }
    }
}

TEST_F(LinkTest, PermissionDeniedAddsAHintToTheRedLine)
{
    usb.SetOpenPermissionDenied(true);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    // Has to stop the test on failure, since the checks below index both entries.
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], "USB программатор не подключен! Проверьте подключение");
    EXPECT_FALSE(log.lines[1].isEmpty());
    EXPECT_EQ(log.colour, LogColour::Red);
    EXPECT_EQ(link.State(), LinkState::NotConnected);
}

TEST_F(LinkTest, AUsbLibraryThatCannotBeLoadedIsNamedUnderTheRedLineAtEveryConnect)
{
    using Cause = UsbUnavailable::Cause;
    const struct {
        // The second member is the detail that ends up in the message, a function name or an error
        // code: LoadFailed with 1114 gives the text ending in "(ошибка 1114)".
        UsbUnavailable why;
        const char* line;
    } cases[] = {
        {{Cause::DriverMissing, {}},
         "Драйвер USB не установлен (нет libusb0.dll): установите libusb-win32, например программой Zadig, выбрав в "
         "ней libusb-win32, а не WinUSB"},
        {{Cause::WrongArchitecture, {}},
         "Драйвер USB не загружен: libusb0.dll другой разрядности, нужна 64-разрядная libusb0.dll"},
        {{Cause::FunctionMissing, "usb_bulk_read"}, "Драйвер USB не загружен: в libusb0.dll нет функции usb_bulk_read"},
        {{Cause::LoadFailed, "1114"}, "Драйвер USB не загружен: libusb0.dll не загружается (ошибка 1114)"},
    };
    for (const auto& [why, line] : cases) {
        SCOPED_TRACE(line);
        usb.SetUnavailable(why);
        const QStringList expected{"USB программатор не подключен! Проверьте подключение", line};
        link.SetTarget(LironProgrammer::DeviceTarget());
        // Passing true starts the log afresh, so each round expects just its own two lines
        // although all rounds share one link and one log.
        link.OpenProgrammerLink(true);
        EXPECT_EQ(log.lines, expected);
        EXPECT_EQ(log.colour, LogColour::Red);
        EXPECT_EQ(view.picture, 0);
        EXPECT_EQ(link.State(), LinkState::NotConnected);
        // RequireConnected has to leave the reason under the red line, not the red line alone.
        EXPECT_FALSE(link.RequireConnected());
        EXPECT_EQ(log.lines, expected);
    }
    // The link gives up before it tries to open a device.
    EXPECT_EQ(usb.OpenCount(), 0);
}

// The exception must not leave OpenProgrammerLink: it becomes an error box, the log stays empty,
// and the same link object can connect once the fault is gone.
TEST_F(LinkTest, AnExceptionFromTheUsbLayerShowsTheErrorBoxAndTheWindowCarriesOn)
{
    usb.SetThrowOnRescan(true);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    EXPECT_EQ(view.errorBoxes, QStringList{"Программатор не подключен"});
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(link.State(), LinkState::NotConnected);
    EXPECT_TRUE(programmer.Record().empty());

    usb.SetThrowOnRescan(false);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(true);
    EXPECT_EQ(link.State(), LinkState::Connected);
}

TEST_F(LinkTest, ReconnectFromTheButtonClosesTheOldDeviceOnceAndStartsAfresh)
{
    LironProgrammer liron(link);
    liron.Connect(false);
    log.lines.append(QStringLiteral("older line"));
    // Without this the record would hold the commands of both connects.
    programmer.ClearRecord();

    liron.Connect(true);
    EXPECT_EQ(log.lines, QStringList{"USB программатор подключен"});
    EXPECT_EQ(usb.CloseCount(), 1);
    EXPECT_EQ(usb.OpenCount(), 2);
    EXPECT_EQ(usb.RescanCount(), 2);
    EXPECT_EQ(programmer.SentPackets(), kPostConnectCommands);

    // The old device is closed even though no new one is found, which brings the closes to 2.
    usb.SetPresent(false);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(true);
    EXPECT_EQ(log.lines, QStringList{"USB программатор не подключен! Проверьте подключение"});
    EXPECT_EQ(log.colour, LogColour::Red);
    EXPECT_EQ(view.picture, 0);
    EXPECT_EQ(link.State(), LinkState::NotConnected);
    EXPECT_EQ(usb.CloseCount(), 2);
}

// A failed claim already closes the device, so the reconnect must leave the count at 1. The second
// close belongs to the device that the reconnect opened.
TEST_F(LinkTest, ReconnectFromAnUnusableLinkNeverClosesTwice)
{
    usb.SetClaimFails(true);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    ASSERT_EQ(link.State(), LinkState::ConnectedButUnusable);
    usb.ClearFaults();
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(true);
    EXPECT_EQ(link.State(), LinkState::Connected);
    EXPECT_EQ(usb.CloseCount(), 1);
    link.CloseProgrammerLink();
    EXPECT_EQ(usb.CloseCount(), 2);
}

TEST_F(LinkTest, CloseProgrammerLinkClosesOnce)
{
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    link.CloseProgrammerLink();
    link.CloseProgrammerLink();
    EXPECT_EQ(usb.CloseCount(), 1);
    EXPECT_EQ(link.State(), LinkState::NotConnected);
    EXPECT_FALSE(link.connected());
}

TEST_F(LinkTest, RequireConnectedReplacesTheLogWithTheRedLineWhenNotConnected)
{
    usb.SetPresent(false);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);
    log.lines.append(QStringLiteral("older line"));
    // Set back to black so that the red checked below can come only from RequireConnected.
    log.colour = LogColour::Black;

    EXPECT_FALSE(link.RequireConnected());
    EXPECT_EQ(log.lines, QStringList{"USB программатор не подключен! Проверьте подключение"});
    EXPECT_EQ(log.colour, LogColour::Red);
    EXPECT_TRUE(programmer.Record().empty());

    usb.SetPresent(true);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(true);
    // With a working link RequireConnected must leave the log as it is.
    log.lines = QStringList{QStringLiteral("kept")};
    EXPECT_TRUE(link.RequireConnected());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("kept")});
}

// A runner that hands each transfer to a thread of its own and waits for it, as a front end
// that keeps painting while the device blocks.
class ThreadTransferRunner final : public TransferRunner {
public:
    // The join comes before result is read, so the caller sees a plain blocking call and the two
    // threads do not touch result or the list at the same time.
    int Run(TransferCall transfer) override
    {
        int result = 0;
        std::thread worker([&] {
            threads.push_back(std::this_thread::get_id());
            result = transfer();
        });
        worker.join();
        return result;
    }

    // One entry per transfer. An id may repeat, because a finished thread's id can be used again,
    // so the size counts transfers but distinct ids would not.
    std::vector<std::thread::id> threads;
};

TEST_F(LinkTest, TransfersThatBlockStillRunInOrder)
{
    ThreadTransferRunner runner;
    link.SetTransferRunner(&runner);
    programmer.SetTransferDelay(std::chrono::microseconds(200));
    LironProgrammer liron(link);
    liron.Connect(false);
    // The runner is a local that dies before the fixture's link, so the link must let go of it
    // first.
    link.SetTransferRunner(nullptr);

    EXPECT_EQ(programmer.SentPackets(), kPostConnectCommands);
    EXPECT_TRUE(log.lines == QStringList{"USB программатор подключен"});
    // Each command is a write and a read, every one of them on the runner's thread.
    EXPECT_EQ(runner.threads.size(), 2 * kPostConnectCommands.size());
    EXPECT_TRUE(std::none_of(runner.threads.begin(), runner.threads.end(),
                             [](std::thread::id id) { return id == std::this_thread::get_id(); }));
}

}  // namespace
}  // namespace liron::testing

namespace liron {
namespace {

// A control transfer is traced as it is sent: its setup, the bytes it carried and its result.
TEST(ControlTrace, NamesTheSetupTheBytesAndTheResult)
{
    const std::array<std::uint8_t, 4> answer{0x00, 0xAC, 0x53, 0x00};
    EXPECT_EQ(ControlTraceLine({0xC0, 0x03, 0x53AC, 0x0000, 4}, answer, 4, false),
              QStringLiteral("control C0 03 53AC 0000 4: 00 AC 53 00 -> 4"));
    // With no bytes to show, the colon and the byte list are left out.
    EXPECT_EQ(ControlTraceLine({0xC0, 0x09, 0x0000, 0x0001, 0}, {}, 0, false),
              QStringLiteral("control C0 09 0000 0001 0 -> 0"));
    // A negative result adds "failed", and the bytes are still shown.
    EXPECT_EQ(ControlTraceLine({0x40, 0x06, 0x0080, 0x0380, 1}, std::array<std::uint8_t, 1>{0x5A}, -71, false),
              QStringLiteral("control 40 06 0080 0380 1: 5A -> -71 failed"));
    // The last argument marks a transfer held back by a halt, and its wording replaces "failed"
    // although the result is negative too.
    EXPECT_EQ(ControlTraceLine({0xC0, 0x02, 0x0000, 0x0000, 0}, {}, -1, true),
              QStringLiteral("control C0 02 0000 0000 0 -> -1 not sent: the operation is halted"));
}

}  // namespace
}  // namespace liron
