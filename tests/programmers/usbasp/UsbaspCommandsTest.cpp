// The USBasp's host side: its transfers byte by byte, its SCK choice, and its functions run
// against the emulated firmware.
#include "programmers/usbasp/UsbaspCommands.h"

#include "programmers/usbasp/UsbaspProgrammer.h"

#include "programmers/usbasp/EmulatedUsbasp.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <ostream>
#include <vector>

namespace liron::usbasp {

// Checks the host's USBasp commands from two sides: the exact control setups they send, and what
// those transfers do to an emulated programmer and chip. In the fixture a command passes through
// the programmer link, then the fault layer, then the emulator; the test can read the setups that
// arrived, the results the link gave back and the chip's memory. A session has to be entered
// before the commands under test run. The choice of SCK setting is tested alone, as it needs no
// device.
inline std::ostream& operator<<(std::ostream& out, const ControlSetup& setup)
{
    // The casts keep byte-wide fields from printing as characters. std::hex stays set on a stream,
    // so std::dec shows the length in decimal and also leaves the stream decimal for later output.
    return out << std::hex << "{" << int(setup.requestType) << " " << int(setup.request) << " " << setup.value << " "
               << setup.index << " " << std::dec << setup.length << "}";
}

namespace {

const UsbDeviceMatch kUsbaspMatch{0x16C0, 0x05DC, "www.fischl.de", "USBasp"};

// A USBasp with its chip, opened through a programmer link as a host finds it, with a fault
// layer between them. Every function's transfers run through the link, and `seen` holds each
// one's setup and the result the link gave for it.
struct Usbasp {
    // Members are built in declaration order, not in the order written here: the fault layer keeps
    // a reference to the emulator, and the link is given the fault layer, log and view, so the
    // link must stay declared after them.
    explicit Usbasp(ChipModel model) : emulated(model), faults(emulated), link(faults, log, view)
    {
        // On its 8 MHz RC oscillator, which takes the 375 kHz the session sets first.
        emulated.chip().fuseLow = 0xE4;
        link.SetTarget(UsbaspProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        // The lambda holds this object's address, so a fixture must stay where it was built; a
        // copy's commands would still use the first object's link.
        commands.emplace([this](const ControlSetup& setup, std::uint8_t* data) {
            const int result = link.ControlTransfer(setup, data, kTimeoutMs);
            // Recorded after the link returns, so failed transfers are kept too, with the link's
            // negative result.
            seen.emplace_back(setup, result);
            return result;
        });
    }
    // What a session does first: the clock, the reset, programming mode.
    bool Enter()
    {
        // Three transfers, stopping at the first that fails. Dereferencing the setting relies on
        // 375 kHz being in the table, where it has code 10.
        return commands->SetIspSck(*SckSettingFor(375000.0, false)) && commands->Connect()
               && commands->EnableProgramming();
    }
    std::vector<ControlSetup> Setups() const
    {
        // Taken from the emulator's own record, so a control transfer the fault layer fails is
        // missing here, though it is in `seen`.
        std::vector<ControlSetup> setups;
        for (const RecordedControlTransfer& transfer : emulated.Record()) {
            setups.push_back(transfer.setup);
        }
        return setups;
    }

    EmulatedUsbasp emulated;
    liron::testing::FaultyUsb faults;
    liron::testing::RecordingStatusLog log;
    liron::testing::RecordingConnectionView view;
    ProgrammerLink link;
    // Optional because it can only be built in the constructor body, once the link is open.
    std::optional<UsbaspCommands> commands;
    std::vector<std::pair<ControlSetup, int>> seen;
};

std::vector<std::uint8_t> Pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // As 7 is odd, i * 7 alone repeats every 256 bytes, which would make all pages alike.
        // Adding i >> 8 shifts each page by one: with seed 0, byte 0 is 0 and byte 256 is (1792 +
        // 1) & 0xFF = 1. A page stored in another page's place therefore shows.
        bytes[i] = static_cast<std::uint8_t>((i * 7 + seed + (i >> 8)) & 0xFF);
    }
    return bytes;
}

struct WireCase {
    const char* name;
    std::function<void(UsbaspCommands&)> call;
    std::vector<ControlSetup> transfers;  // request type, request, value, index, length
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const WireCase& wireCase, std::ostream* out) { *out << wireCase.name; }

class UsbaspWire : public ::testing::TestWithParam<WireCase> {};

TEST_P(UsbaspWire, EachFunctionSendsItsControlTransfers)
{
    Usbasp usbasp(ChipModel::Atmega128);
    ASSERT_TRUE(usbasp.Enter());
    // Drops the three setups of Enter, so the comparison covers the case's own transfers, whole
    // and in order.
    usbasp.emulated.ClearRecord();
    GetParam().call(*usbasp.commands);
    EXPECT_EQ(usbasp.Setups(), GetParam().transfers);
}

std::vector<std::uint8_t> g_page256(256, 0x5A);
std::vector<std::uint8_t> g_page128(128, 0x5A);
// Only a destination for reads; its content is not checked. Its 256 bytes exceed one block, so a
// full read has to be split.
std::vector<std::uint8_t> g_read(256);

// Block transfers come in pairs: request 0x09 gives the address, low 16 bits in value and the rest
// in index, then the data request follows. At 0x10000, 256 bytes go as 200 and 56, the second pair
// addressing 0x100C8. In a write's index the low byte and top four bits hold the page size, and
// the bits between hold flags, 1 for the first block and 2 for the last: 0x1100 is page size 256,
// first block, while 0x0380 is size 128 with both flags.
INSTANTIATE_TEST_SUITE_P(
    Functions, UsbaspWire,
    ::testing::Values(
        WireCase{"Capabilities", [](UsbaspCommands& c) { c.Capabilities(); }, {{0xC0, 0x7F, 0x0000, 0x0000, 4}}},
        WireCase{"SckAt100kHz", [](UsbaspCommands& c) { c.SetIspSck(*SckSettingFor(100000.0, false)); },
                 {{0xC0, 0x0A, 0x0008, 0x0000, 1}}},
        WireCase{"Connect", [](UsbaspCommands& c) { c.Connect(); }, {{0xC0, 0x01, 0x0000, 0x0000, 0}}},
        WireCase{"EnableProgramming", [](UsbaspCommands& c) { c.EnableProgramming(); },
                 {{0xC0, 0x05, 0x0000, 0x0000, 1}}},
        WireCase{"Disconnect", [](UsbaspCommands& c) { c.Disconnect(); }, {{0xC0, 0x02, 0x0000, 0x0000, 0}}},
        WireCase{"Signature", [](UsbaspCommands& c) { c.ReadSignature(); },
                 {{0xC0, 0x03, 0x0030, 0x0000, 4}, {0xC0, 0x03, 0x0030, 0x0001, 4}, {0xC0, 0x03, 0x0030, 0x0002, 4}}},
        WireCase{"Calibration",
                 [](UsbaspCommands& c) {
                     c.ReadCalibration(0);
                     c.ReadCalibration(3);
                 },
                 {{0xC0, 0x03, 0x0038, 0x0000, 4}, {0xC0, 0x03, 0x0038, 0x0003, 4}}},
        WireCase{"ReadFuses",
                 [](UsbaspCommands& c) {
                     // High fuse and lock bits share the first instruction byte 0x58, and low and
                     // extended fuse share 0x50; only the second byte, 0x08 or 0x00, tells them
                     // apart.
                     c.ReadConfiguration(ConfigurationByte::FuseLow);
                     c.ReadConfiguration(ConfigurationByte::FuseHigh);
                     c.ReadConfiguration(ConfigurationByte::FuseExtended);
                     c.ReadConfiguration(ConfigurationByte::LockBits);
                 },
                 {{0xC0, 0x03, 0x0050, 0x0000, 4},
                  {0xC0, 0x03, 0x0858, 0x0000, 4},
                  {0xC0, 0x03, 0x0850, 0x0000, 4},
                  {0xC0, 0x03, 0x0058, 0x0000, 4}}},
        WireCase{"WriteFuses",
                 [](UsbaspCommands& c) {
                     // The four instruction bytes travel low byte first in value, then index: AC
                     // A0 00 E4 becomes value 0xA0AC and index 0xE400, with the new fuse byte on
                     // top.
                     c.WriteConfiguration(ConfigurationByte::FuseLow, 0xE4);
                     c.WriteConfiguration(ConfigurationByte::FuseHigh, 0xD9);
                     c.WriteConfiguration(ConfigurationByte::FuseExtended, 0xFD);
                     c.WriteConfiguration(ConfigurationByte::LockBits, 0xFC);
                 },
                 {{0xC0, 0x03, 0xA0AC, 0xE400, 4},
                  {0xC0, 0x03, 0xA8AC, 0xD900, 4},
                  {0xC0, 0x03, 0xA4AC, 0xFD00, 4},
                  {0xC0, 0x03, 0xE0AC, 0xFC00, 4}}},
        WireCase{"ChipErase", [](UsbaspCommands& c) { c.ChipErase(); }, {{0xC0, 0x03, 0x80AC, 0x0000, 4}}},
        WireCase{"EepromBytes",
                 [](UsbaspCommands& c) {
                     // The address is split over both fields: 0x01FF puts 0x01 in the high byte of
                     // value and 0xFF in the low byte of index.
                     c.ReadEepromByte(0x01FF);
                     c.WriteEepromByte(0x0102, 0x5A);
                 },
                 {{0xC0, 0x03, 0x01A0, 0x00FF, 4}, {0xC0, 0x03, 0x01C0, 0x5A02, 4}}},
        WireCase{"ReadFlashAbove64KiB",
                 [](UsbaspCommands& c) { c.ReadFlash(0x10000, g_read); },
                 {{0xC0, 0x09, 0x0000, 0x0001, 0},
                  {0xC0, 0x04, 0x0000, 0x0000, 200},
                  {0xC0, 0x09, 0x00C8, 0x0001, 0},
                  {0xC0, 0x04, 0x00C8, 0x0000, 56}}},
        WireCase{"ReadEeprom", [](UsbaspCommands& c) { c.ReadEeprom(0x10, std::span(g_read).first(16)); },
                 {{0xC0, 0x09, 0x0010, 0x0000, 0}, {0xC0, 0x07, 0x0010, 0x0000, 16}}},
        WireCase{"WriteAtmega128Page",
                 [](UsbaspCommands& c) { c.WriteFlash(0x1FF00, g_page256, 256); },
                 {{0xC0, 0x09, 0xFF00, 0x0001, 0},
                  {0x40, 0x06, 0xFF00, 0x1100, 200},
                  {0xC0, 0x09, 0xFFC8, 0x0001, 0},
                  {0x40, 0x06, 0xFFC8, 0x1200, 56}}},
        WireCase{"WriteAtmega16Page", [](UsbaspCommands& c) { c.WriteFlash(0x0080, g_page128, 128); },
                 {{0xC0, 0x09, 0x0080, 0x0000, 0}, {0x40, 0x06, 0x0080, 0x0380, 128}}},
        WireCase{"WriteEeprom", [](UsbaspCommands& c) { c.WriteEeprom(0x20, std::span(g_page128).first(4)); },
                 {{0xC0, 0x09, 0x0020, 0x0000, 0}, {0x40, 0x08, 0x0020, 0x0300, 4}}},
        WireCase{"SlowSckCutsBlocks",
                 [](UsbaspCommands& c) {
                     // The block size depends on the SCK set before it. At 1 kHz, code 2, blocks
                     // shrink to 20 bytes, so 30 bytes go as 20 and 10, the second at address
                     // 0x14.
                     c.SetIspSck(*SckSettingFor(1000.0, false));
                     c.ReadEeprom(0, std::span(g_read).first(30));
                 },
                 {{0xC0, 0x0A, 0x0002, 0x0000, 1},
                  {0xC0, 0x09, 0x0000, 0x0000, 0},
                  {0xC0, 0x07, 0x0000, 0x0000, 20},
                  {0xC0, 0x09, 0x0014, 0x0000, 0},
                  {0xC0, 0x07, 0x0014, 0x0000, 10}}}),
    [](const ::testing::TestParamInfo<WireCase>& info) { return std::string(info.param.name); });

TEST(UsbaspSck, TheFastestSettingNotFasterThanAsked)
{
    struct Case {
        double askedHz;
        bool has3MHz;
        std::uint8_t code;
        double hz;
    };
    // 1 / 5.333e-6 is about 187512 Hz, just enough for 187500, while 374999 misses 375000 by 1 Hz
    // and falls a whole step. Asking for 8 MHz gives the top setting, which depends on has3MHz.
    const Case cases[] = {
        {100000.0, false, 8, 93750.0},       // -B 10
        {1.0 / 5.333e-6, false, 9, 187500.0},  // a period in whole-ish microseconds
        {375000.0, false, 10, 375000.0},
        {374999.0, false, 9, 187500.0},
        {8000000.0, false, 12, 1500000.0},
        {8000000.0, true, 13, 3000000.0},
        {500.0, false, 1, 500.0},
        {499.9, false, 0, 0.0},  // below every setting: none
    };
    for (const Case& item : cases) {
        const std::optional<SckSetting> setting = SckSettingFor(item.askedHz, item.has3MHz);
        // No setting is read as code 0 and 0 Hz, which is what the last case expects.
        EXPECT_EQ(setting ? setting->code : 0, item.code) << item.askedHz;
        EXPECT_EQ(setting ? setting->hz : 0.0, item.hz) << item.askedHz;
    }
}

TEST(UsbaspCommands, SignatureOfAnAtmega16)
{
    Usbasp usbasp(ChipModel::Atmega16);
    ASSERT_TRUE(usbasp.Enter());
    EXPECT_EQ(usbasp.commands->ReadSignature(), (std::array<std::uint8_t, 3>{0x1E, 0x94, 0x03}));
    EXPECT_EQ(usbasp.commands->Capabilities(), 0x01u);
    // Code 10 is the 375 kHz that Enter asked for, so the clock request reached the firmware.
    EXPECT_EQ(usbasp.emulated.SckCode(), 10);
}

TEST(UsbaspCommands, FlashWrittenIsReadBack)
{
    struct Case {
        ChipModel model;
        std::uint32_t address;
        std::size_t size;
        int pageSize;
    };
    // The second case ends at 0x10700, so its first 256 bytes lie below 64 KiB and the others
    // above it. The third ends at 0x20000, the end of the ATmega128's Flash.
    const Case cases[] = {
        {ChipModel::Atmega16, 0x0000, 0x4000, 128},    // the whole Flash
        {ChipModel::Atmega128, 0x0FF00, 0x800, 256},   // across 64 KiB
        {ChipModel::Atmega128, 0x1F000, 0x1000, 256},  // the top
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(::testing::Message() << item.model << " at " << std::hex << item.address);
        // A new fixture for each case starts with erased Flash, which the 0xFF check further down
        // relies on.
        Usbasp usbasp(item.model);
        ASSERT_TRUE(usbasp.Enter());
        const std::vector<std::uint8_t> image = Pattern(item.size, item.address);
        ASSERT_TRUE(usbasp.commands->WriteFlash(item.address, image, item.pageSize));

        std::vector<std::uint8_t> read(item.size);
        ASSERT_TRUE(usbasp.commands->ReadFlash(item.address, read));
        EXPECT_EQ(read, image);
        const auto& flash = usbasp.emulated.chip().flash;
        // Reading back would also succeed if writes and reads went to the same wrong address, so
        // the chip's memory is compared directly.
        EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin() + item.address));
        // Nothing landed 64 KiB lower.
        if (item.address >= 0x10000) {
            EXPECT_TRUE(std::all_of(flash.begin(), flash.begin() + 0x10000, [](std::uint8_t b) { return b == 0xFF; }));
        }
    }
}

TEST(UsbaspCommands, EepromInBlocksAndByBytes)
{
    Usbasp usbasp(ChipModel::Atmega16);
    ASSERT_TRUE(usbasp.Enter());
    const std::vector<std::uint8_t> image = Pattern(512, 3);
    ASSERT_TRUE(usbasp.commands->WriteEeprom(0, image));
    std::vector<std::uint8_t> read(512);
    ASSERT_TRUE(usbasp.commands->ReadEeprom(0, read));
    EXPECT_EQ(read, image);

    // The last byte of the 512 held 0xFD from the pattern, (511 * 7 + 3 + 1) & 0xFF, so finding
    // 0xA5 shows that the single write changed it.
    ASSERT_TRUE(usbasp.commands->WriteEepromByte(0x1FF, 0xA5));
    EXPECT_EQ(usbasp.commands->ReadEepromByte(0x1FF), 0xA5);
    EXPECT_EQ(usbasp.emulated.chip().eeprom[0x1FF], 0xA5);
}

TEST(UsbaspCommands, FusesAndLockWrittenAreReadBackAndTheEraseClearsTheLock)
{
    Usbasp usbasp(ChipModel::Atmega128);
    ASSERT_TRUE(usbasp.Enter());
    UsbaspCommands& commands = *usbasp.commands;
    // The four values all differ, so a write or read that picked the wrong byte would show up
    // below.
    ASSERT_TRUE(commands.WriteConfiguration(ConfigurationByte::FuseLow, 0xE4));
    ASSERT_TRUE(commands.WriteConfiguration(ConfigurationByte::FuseHigh, 0x99));
    ASSERT_TRUE(commands.WriteConfiguration(ConfigurationByte::FuseExtended, 0xFD));
    ASSERT_TRUE(commands.WriteConfiguration(ConfigurationByte::LockBits, 0xFC));
    EXPECT_EQ(commands.ReadConfiguration(ConfigurationByte::FuseLow), 0xE4);
    EXPECT_EQ(commands.ReadConfiguration(ConfigurationByte::FuseHigh), 0x99);
    EXPECT_EQ(commands.ReadConfiguration(ConfigurationByte::FuseExtended), 0xFD);
    EXPECT_EQ(commands.ReadConfiguration(ConfigurationByte::LockBits), 0xFC);

    const std::vector<std::uint8_t> page(256, 0x00);
    ASSERT_TRUE(commands.WriteFlash(0, page, 256));
    ASSERT_TRUE(commands.ChipErase());
    ASSERT_TRUE(commands.EnableProgramming());
    // A programmed lock bit reads as 0, so 0xFF means that none is set.
    EXPECT_EQ(commands.ReadConfiguration(ConfigurationByte::LockBits), 0xFF);
    std::vector<std::uint8_t> read(256);
    ASSERT_TRUE(commands.ReadFlash(0, read));
    EXPECT_EQ(read, std::vector<std::uint8_t>(256, 0xFF));
    ASSERT_TRUE(commands.Disconnect());
    // Disconnecting has to release the reset line, or the chip would stay stopped.
    EXPECT_FALSE(usbasp.emulated.HoldsTargetInReset());
}

TEST(UsbaspCommands, AFailedAndAShortTransferAreCountedAsFailures)
{
    struct Case {
        const char* name;
        liron::testing::FaultyUsb::Fault fault;
        // What the link reports, not always what the fault layer returned: the layer gives -19 for
        // a failure, but for the short transfer it returns 3 of 4 bytes, which the link turns into
        // -71.
        int result;
    };
    const Case cases[] = {{"failed", liron::testing::FaultyUsb::Fault::Fails, -19},
                          {"short", liron::testing::FaultyUsb::Fault::Short, -71}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        Usbasp usbasp(ChipModel::Atmega16);
        // The fault hits the second signature byte.
        usbasp.faults.Inject(item.fault, 5);
        // The fault number counts from 1 since the layer was created, so these three transfers use
        // up 1 to 3 and the signature reads start at 4.
        ASSERT_TRUE(usbasp.Enter());
        EXPECT_EQ(usbasp.commands->ReadSignature(), std::nullopt);
        const auto failures = std::count_if(usbasp.seen.begin(), usbasp.seen.end(),
                                            [](const auto& entry) { return entry.second < 0; });
        EXPECT_EQ(failures, 1);
        // Three transfers from Enter and two signature reads: the third byte is not asked for once
        // the second has failed, and nothing is retried.
        ASSERT_EQ(usbasp.seen.size(), 5u);
        EXPECT_EQ(usbasp.seen[4].first, (ControlSetup{0xC0, 0x03, 0x0030, 0x0001, 4}));
        EXPECT_EQ(usbasp.seen[4].second, item.result);
    }
}

}  // namespace
}  // namespace liron::usbasp
