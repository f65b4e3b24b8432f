// The work every programmer does behind the seam, run the same way over the emulator of every
// row in the list of programmers: the Liron programmer's packets, the USBasp's control
// transfers, the ArduinoISP sketch's STK500v1 on a pseudo-terminal (and whatever a new
// programmer sends) reach the same chip model, and each must leave it as the calls say. A
// programmer joins the suite by its row.
#include "emulator/EmulatedSerialBoard.h"
#include "emulator/ProgrammerEmulator.h"
#include "programmers/ProgrammerList.h"
#include "programmers/usbasp/EmulatedUsbasp.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <QFile>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numeric>
#include <vector>

namespace liron {
namespace {

struct Wire {
    const char* programmer;  // its name in the list of programmers
    ChipModel model;
    bool inProcess = false;  // a serial board behind a line inside the process, not a pseudo-terminal
};

// Every row of the list with each of the models, those of the 1882 series where the row's
// programmer programs them; a row on a serial port once more behind a line inside the process,
// as on Windows.
std::vector<Wire> EveryRowWith(std::initializer_list<ChipModel> models)
{
    std::vector<Wire> wires;
    for (const ProgrammerEntry& entry : Programmers()) {
        for (const ChipModel model : models) {
            if (FamilyOf(model) != Family::Series1882 || entry.abilities().series1882) {
                wires.push_back({entry.name, model});
            }
        }
        if (entry.OnSerialPort()) {
            wires.push_back({entry.name, *models.begin(), true});
        }
    }
    return wires;
}

std::string WireName(const ::testing::TestParamInfo<Wire>& info)
{
    return std::string(info.param.programmer) + "_" + Chip(info.param.model).partId
           + (info.param.inProcess ? "_in_process" : "");
}

// One emulated programmer of a row's kind with its chip, made by the row.
struct Bench {
    explicit Bench(const Wire& wire)
    {
        const ProgrammerEntry& entry = *ProgrammerNamed(wire.programmer);
        if (entry.OnSerialPort()) {
            // The board behind its line; the USB backend reaches nothing.
            QString error;
            board = entry.emulateSerial(wire.model, EmulatedChipFor(wire.model),
                                        wire.inProcess ? QStringLiteral("in-process") : QString(), error);
            EXPECT_EQ(board->Start(), QString());
            chip = &board->chip();
            emulator = DefaultProgrammer().emulate(wire.model, EmulatedChip{});
        } else {
            emulator = entry.emulate(wire.model, EmulatedChipFor(wire.model));
            chip = &emulator->Chip();
        }
        link = std::make_unique<ProgrammerLink>(emulator->Backend(), log, view);
        if (board) {
            link->ChooseSerialPort(board->PortName(), 0);
            link->SetSerialPorts(board->Ports());
        }
        programmer = MakeProgrammer(entry, *link);
    }
    std::unique_ptr<EmulatedSerialBoard> board;
    std::unique_ptr<ProgrammerEmulator> emulator;
    EmulatedChip* chip = nullptr;
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    std::unique_ptr<ProgrammerLink> link;
    std::unique_ptr<Programmer> programmer;
};

class ProgrammerSuite : public ::testing::TestWithParam<Wire> {};

TEST_P(ProgrammerSuite, EveryPieceOfWorkLeavesTheChipAsAsked)
{
    const ChipModel model = GetParam().model;
    Bench bench(GetParam());
    Programmer& programmer = *bench.programmer;
    programmer.Connect(false);
    ASSERT_EQ(bench.link->State(), LinkState::Connected);
    programmer.ChipChosen(model);
    ASSERT_TRUE(programmer.EnterProgramming(RefusalOrder::LeaveThenReport));
    const Signature signature = programmer.ReadSignature();
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bench.chip->signature.begin()));

    bench.chip->flash[0x10] = 0x00;
    programmer.ChipErase(model);
    EXPECT_EQ(bench.chip->flash[0x10], 0xFF);
    ASSERT_TRUE(programmer.EnableProgramming());

    // The first page and the last, above 64 KiB on the ATmega128.
    const auto pageSize = static_cast<std::size_t>(Chip(model).PageSize());
    const auto lastPage = static_cast<std::uint32_t>(Chip(model).flashSize - pageSize);
    std::vector<std::uint8_t> page(pageSize);
    std::iota(page.begin(), page.end(), std::uint8_t{1});
    programmer.WriteFlashPage(model, 0, 0, page);
    programmer.WriteFlashPage(model, 0, lastPage, page);
    std::vector<std::uint8_t> read(pageSize);
    programmer.ReadFlash(model, lastPage, read);
    EXPECT_EQ(read, page);
    programmer.ReadFlash(model, 0, read);
    EXPECT_EQ(read, page);
    EXPECT_EQ(bench.chip->flash[lastPage + pageSize - 1], page.back());

    programmer.WriteEepromByte(5, 0x42);
    programmer.WriteEepromByte(6, 0x43);
    std::vector<std::uint8_t> eeprom(64);
    programmer.ReadEeprom(model, 0, eeprom);
    EXPECT_EQ(eeprom[5], 0x42);
    EXPECT_EQ(eeprom[6], 0x43);
    EXPECT_EQ(eeprom[7], 0xFF);

    programmer.WriteFuse(FuseByte::Low, 0xE4);
    EXPECT_EQ(programmer.ReadFuse(FuseByte::Low), 0xE4);
    programmer.WriteLockBits(0xFC);
    ASSERT_TRUE(programmer.EnableProgramming());
    EXPECT_EQ(programmer.ReadLockBits(), 0xFC);
    programmer.LeaveProgrammingMode();
    programmer.Close();

    EXPECT_EQ(bench.link->FailedTransfers(), 0);
    EXPECT_EQ(bench.chip->fuseLow, 0xE4);
    EXPECT_EQ(bench.chip->lockBits, 0xFC);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, ProgrammerSuite,
                         ::testing::ValuesIn(EveryRowWith({ChipModel::Atmega16, ChipModel::Atmega128,
                                                           ChipModel::Atmega8535})),
                         WireName);

// A locked chip answers as an unlocked one does, so only what it holds afterwards tells: each
// lock value against the reads and writes of serial programming, and the erase that unlocks.
struct LockCase {
    const char* name;
    std::uint8_t lock;
    bool writesTaken;  // Flash, EEPROM and fuse writes
    bool readsTrue;    // Flash and EEPROM reads give the contents
};

class LockedChip : public ::testing::TestWithParam<Wire> {};

TEST_P(LockedChip, HonoursEachLockModeUntilAnErase)
{
    const ChipModel model = GetParam().model;
    const bool series1882 = FamilyOf(model) == Family::Series1882;
    const std::vector<LockCase> cases =
        series1882 ? std::vector<LockCase>{{"level 7", 0xE7, true, true},
                                           {"level 6", 0xE6, false, true},
                                           {"level 4", 0xE4, false, false},
                                           {"level 0", 0xE0, false, false}}
                   : std::vector<LockCase>{{"mode 1", 0xFF, true, true},
                                           {"mode 2", 0xFE, false, true},
                                           {"mode 3", 0xFC, false, false},
                                           {"boot and application locks only", 0xC3, true, true}};
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(GetParam());
        EmulatedChip& chip = *bench.chip;
        chip.flash[0x100] = 0x5A;
        chip.eeprom[4] = 0xA5;
        chip.lockBits = c.lock;
        Programmer& programmer = *bench.programmer;
        programmer.Connect(false);
        programmer.ChipChosen(model);
        ASSERT_TRUE(programmer.EnterProgramming(RefusalOrder::LeaveThenReport));

        // Signature, fuses and the lock byte stay readable in every mode.
        const Signature signature = programmer.ReadSignature();
        EXPECT_TRUE(std::equal(signature.begin(), signature.end(), chip.signature.begin()));
        EXPECT_EQ(programmer.ReadFuse(FuseByte::Low), chip.fuseLow);
        EXPECT_EQ(programmer.ReadLockBits(), c.lock);

        std::vector<std::uint8_t> flash(64);
        programmer.ReadFlash(model, 0x100, flash);
        EXPECT_EQ(flash[0], c.readsTrue ? 0x5A : 0x00);
        std::vector<std::uint8_t> eeprom(8);
        programmer.ReadEeprom(model, 0, eeprom);
        EXPECT_EQ(eeprom[4], c.readsTrue ? 0xA5 : 0x00);

        const auto pageSize = static_cast<std::size_t>(Chip(model).PageSize());
        programmer.WriteFlashPage(model, 0, 0, std::vector<std::uint8_t>(pageSize, 0x12));
        if (series1882) {
            std::array<std::uint8_t, 32> chunk{};
            chunk.fill(0x34);
            programmer.WriteEepromChunk(0x20, chunk);
        } else {
            programmer.WriteEepromByte(0x20, 0x34);
        }
        programmer.WriteFuse(FuseByte::Low, 0x00);
        EXPECT_EQ(chip.flash[0], c.writesTaken ? 0x12 : chip.blankValue);
        EXPECT_EQ(chip.eeprom[0x20], c.writesTaken ? 0x34 : 0xFF);
        EXPECT_EQ(chip.fuseLow == 0x00, c.writesTaken);

        // Lock bits go from 1 to 0 only; the erase alone takes them back. A lock write is the
        // last of its operation (the USBasp leaves programming mode after it).
        programmer.WriteLockBits(0xFF);
        EXPECT_EQ(chip.lockBits, c.lock);
        ASSERT_TRUE(programmer.EnableProgramming());
        programmer.WriteLockBits(static_cast<std::uint8_t>(c.lock & 0xFE));
        EXPECT_EQ(chip.lockBits, c.lock & 0xFE);
        ASSERT_TRUE(programmer.EnableProgramming());
        programmer.ChipErase(model);
        EXPECT_EQ(chip.lockBits, 0xFF);
        programmer.WriteFlashPage(model, 0, 0, std::vector<std::uint8_t>(pageSize, 0x12));
        programmer.ReadFlash(model, 0, flash);
        EXPECT_EQ(flash[0], 0x12);
        programmer.Close();
        EXPECT_EQ(bench.link->FailedTransfers(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRow, LockedChip,
                         ::testing::ValuesIn(EveryRowWith({ChipModel::Atmega16, ChipModel::Atmega128,
                                                           ChipModel::Ve53u1882})),
                         WireName);

// The udev rule the package installs gives access to every programmer of the list, each by its
// row's line.
TEST(ProgrammerRows, TheUdevRuleHoldsEveryRowsLine)
{
    QFile rules(QStringLiteral(LIRON_UDEV_RULES));
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = rules.readAll().split('\n');
    for (const ProgrammerEntry& entry : Programmers()) {
        for (const QByteArray& line : QByteArray(entry.udevLine).split('\n')) {
            EXPECT_TRUE(lines.contains(line)) << entry.name;
        }
    }
    EXPECT_TRUE(lines.contains(R"(SUBSYSTEM=="usb", ATTR{idVendor}=="16c0", ATTR{idProduct}=="05dc", ATTR{manufacturer}=="www.fischl.de", ATTR{product}=="USBasp", TAG+="uaccess", MODE="0660")"));
}

// -c takes a row's aliases as its name, as avrdude spells them.
TEST(ProgrammerRows, AnAliasNamesItsRow)
{
    ASSERT_NE(ProgrammerNamed("usbasp-clone"), nullptr);
    EXPECT_STREQ(ProgrammerNamed("usbasp-clone")->name, "usbasp");
    EXPECT_EQ(ProgrammerNamed("usbasp-clones"), nullptr);
}

// The USBasp is let go on close: it holds the target in reset from CONNECT to DISCONNECT.
TEST(UsbaspProgrammer, ClosingLetsTheTargetGo)
{
    Bench bench({"usbasp", ChipModel::Atmega16});
    bench.programmer->Connect(false);
    bench.programmer->ChipChosen(ChipModel::Atmega16);
    ASSERT_TRUE(bench.programmer->EnableProgramming());
    auto& usbasp = static_cast<EmulatedUsbasp&>(bench.emulator->Backend());
    EXPECT_TRUE(usbasp.HoldsTargetInReset());
    bench.programmer->Close();
    EXPECT_FALSE(usbasp.HoldsTargetInReset());
}

}  // namespace
}  // namespace liron
