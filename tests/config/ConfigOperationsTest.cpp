/*
 * Runs the fuse and lock operations against an emulated programmer and checks the packets sent,
 * the status log, and what the editors and the chip hold afterwards. Packets pass from the
 * programmer object through the link and a fault-injecting USB layer to the emulator, which
 * records them. A test selects a model, which lays out both editors, then sets entries or chip
 * bytes and runs the operation. The packet record grows until it is cleared, so it has to be
 * cleared between operations whose packets are compared separately, while the log ends up with the
 * latest operation's lines alone.
 */
#include "config/FuseOperations.h"
#include "config/LockOperations.h"

#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/liron/DeviceCommands.h"
#include "link/ProgrammerLink.h"
#include "programmers/liron/LironProgrammer.h"
#include "link/TransferFailureWatch.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"
#include "SentPackets.h"

#include <gtest/gtest.h>

#include <functional>

namespace liron {
namespace {

using testing::RecordingConnectionView;
using testing::RecordingStatusLog;
using testing::RefusalLines;

// The operations ask this host for the model and for whether to verify after a write. The answers
// are plain fields, so a test can change them between two operations.
class TestHost final : public ConfigurationHost {
public:
    ChipModel SelectedModel() const override { return model; }
    bool VerifyAfterWrite() const override { return verifyAfterWrite; }
    void RunVerify() override
    {
        // Counted even with no hook set, so a test can see that a verify was requested without
        // running one and adding its packets to the record.
        ++verifies;
        if (verify) {
            verify();
        }
    }

    ChipModel model = ChipModel::Ve4u1887;
    bool verifyAfterWrite = false;
    int verifies = 0;
    std::function<void()> verify;
};

// A run that succeeds ends with the result line alone; the progress line is expected only ahead of
// a refusal.
const QString kWriting = QStringLiteral("Программирование...");
const QString kWritten = QStringLiteral("Программирование выполнено");
const QStringList kMismatch = {QStringLiteral("Ошибка сравнения"),
                               QStringLiteral("Рекомендация: уменьшите скорость работы в меню \"Установки\"")};

// The log of a refused operation: its progress line stays first and the refusal lines follow it.
QStringList WithRefusal(const QString& first)
{
    return QStringList{first} + RefusalLines();
}

class ConfigOperationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The target is set before the link opens. What opening sent or logged is then cleared, so
        // each test starts from an empty record and an empty log.
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.Clear();
    }
    // Sets the host's model and both editor layouts together, so that they agree. The emulated
    // chip is left alone: its bytes and refusesProgramming carry over from one Select to the next
    // within a test.
    void Select(ChipModel model)
    {
        host.model = model;
        LayoutFuseEditor(model, fuses);
        LayoutProtectionTab(FamilyOf(model), lock);
    }
    // The first four bytes of every packet sent, as "AC 53 00 00".
    QStringList Sent() const { return testing::SentHeads(programmer); }

    // The order of these members matters: usb refers to programmer, link to usb, log and
    // connectionView, and liron to link. C++ constructs them in this order and destroys them in
    // reverse, so whatever is referred to must be declared first.
    EmulatedProgrammer programmer;
    testing::FaultyUsb usb{programmer};
    RecordingStatusLog log;
    RecordingConnectionView connectionView;
    ProgrammerLink link{usb, log, connectionView};
    LironProgrammer liron{link};
    TestHost host;
    FuseEditorState fuses;
    LockEditorState lock;
};

// These two packets frame an operation. A lock write is the exception: it ends with its write
// packet and sends no kLeave.
const QString kEnable = QStringLiteral("AC 53 00 00");
const QString kLeave = QStringLiteral("AA AA 00 00");

TEST_F(ConfigOperationsTest, FuseWriteSendsTheModelsBytesInOrder)
{
    Select(ChipModel::Atmega8535);
    FuseWrite(liron, fuses, host);
    // No entry is changed after Select, so these bytes are what a fresh layout encodes. The
    // Atmega128 below adds a third, extended byte.
    EXPECT_EQ(Sent(), QStringList({kEnable, "AC A0 00 E1", "AC A8 00 D9", kLeave}));
    EXPECT_EQ(log.lines, QStringList{kWritten});

    programmer.ClearRecord();
    Select(ChipModel::Atmega128);
    FuseWrite(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "AC A0 00 E1", "AC A8 00 D9", "AC A4 00 FD", kLeave}));
    EXPECT_EQ(programmer.chip().fuseExtended, 0xFD);
    EXPECT_EQ(host.verifies, 0);
}

TEST_F(ConfigOperationsTest, FuseWriteOfTheSeriesSetsBit4AndClearsBit0)
{
    Select(ChipModel::Ve53u1882);
    fuses.clockEntry = 1;
    fuses.startupEntry = 0;
    fuses.frequencyDoublingEntry = 1;
    fuses.serialProgrammingEntry = 0;  // shows "forbidden" but is no input of the write
    FuseWrite(liron, fuses, host);
    // 1E is 0001 1110 and the 10 below is 0001 0000. They differ only in bits 3..1, which the
    // three flipped entries fill; bit 4 stays set and bit 0 clear. The start-up entry runs the
    // other way from its neighbours: entry 0 goes with the set bits.
    EXPECT_EQ(Sent(), QStringList({kEnable, "AC A0 00 1E", kLeave}));

    programmer.ClearRecord();
    fuses.clockEntry = 0;
    fuses.startupEntry = 1;
    fuses.frequencyDoublingEntry = 0;
    FuseWrite(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "AC A0 00 10", kLeave}));
}

TEST_F(ConfigOperationsTest, RefusedFuseWriteReportsAndDoesNotVerify)
{
    Select(ChipModel::Ve4u1887);
    // Verification is switched on so that the zero count below shows the refusal itself held it
    // back.
    host.verifyAfterWrite = true;
    programmer.chip().refusesProgramming = true;
    FuseWrite(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, kLeave}));
    EXPECT_EQ(log.lines, WithRefusal(kWriting));
    EXPECT_EQ(host.verifies, 0);
}

TEST_F(ConfigOperationsTest, FuseWriteThenVerifyMatches)
{
    Select(ChipModel::Ve7t1887);
    host.verifyAfterWrite = true;
    // Runs a real verify from inside the write, so its result is the line left in the log.
    host.verify = [this] { FuseVerify(liron, fuses, host); };
    fuses.SetChecked(FuseCheckBox::Wdton, true);
    fuses.clockEntry = 12;
    // Assigning clockEntry does not refill the start-up list, so the crystal list is put in place
    // before entry 5 is picked from it.
    RefillStartupList(ClockGroup::Crystal, fuses);
    fuses.startupEntry = 5;
    FuseWrite(liron, fuses, host);
    EXPECT_EQ(host.verifies, 1);
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});
    // Start-up entry 5 is binary 101: its top bit goes to bit 0 and the lower 01 to bits 5..4,
    // which gives 1101 1111, or DF. By the same rule 0E reads back as entry 0 and FF as entry 7.
    EXPECT_EQ(programmer.chip().fuseLow, 0xDF);
    EXPECT_EQ(programmer.chip().fuseExtended, 0xFC);
}

TEST_F(ConfigOperationsTest, FuseReadShowsTwoDigitsAndDecodes)
{
    Select(ChipModel::Atmega16);
    programmer.chip().fuseLow = 0x0E;
    programmer.chip().fuseHigh = 0x99;
    FuseRead(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "50 00 00 00", "58 08 00 00", kLeave}));
    EXPECT_EQ(fuses.Text(FuseByte::Low), "0x0E");
    EXPECT_EQ(fuses.Text(FuseByte::High), "0x99");
    EXPECT_EQ(fuses.clockEntry, 12);
    EXPECT_EQ(fuses.startupList, StartupList::Crystal);
    EXPECT_EQ(fuses.startupEntry, 0);
    // A checked box stands for a cleared bit: 0E has bits 7 and 6 at 0, so both brown-out boxes
    // come out checked.
    EXPECT_TRUE(fuses.Checked(FuseCheckBox::Bodlevel));
    EXPECT_TRUE(fuses.Checked(FuseCheckBox::Boden));
    EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
}

TEST_F(ConfigOperationsTest, FailedTransfersAreFollowedByAWarningAfterTheResult)
{
    struct Case {
        const char* name;
        std::function<void()> fault;
        std::function<void()> run;
        QStringList lines;
    };
    const QString read = QStringLiteral("Чтение выполнено");
    const QString warning = "Внимание: ошибок обмена с программатором - 1. Результат не подтвержден, повторите операцию";
    // AA is the first byte of the leave packet, so that fault strikes once, after the real work,
    // and the warning counts exactly 1. A lock write sends no leave packet, so its case fails a
    // transfer by number instead.
    const Case cases[] = {
        {"fuse write", [this] { usb.FailOpcode(0xAA); }, [this] { FuseWrite(liron, fuses, host); },
         {kWritten, warning}},
        {"fuse read", [this] { usb.FailOpcode(0xAA); }, [this] { FuseRead(liron, fuses, host); },
         {read, warning}},
        {"fuse verify", [this] { usb.FailOpcode(0xAA); }, [this] { FuseVerify(liron, fuses, host); },
         {QStringLiteral("Совпадение"), warning}},
        {"lock read", [this] { usb.FailOpcode(0xAA); }, [this] { LockRead(liron, lock, host); },
         {read, warning}},
        // Model 1 writes the lock byte with ProgrammingEnable and WriteLockBits: its reply fails.
        {"lock write", [this] { usb.FailTransferAt(3); }, [this] { LockWrite(liron, lock, host); },
         {kWritten, warning}},
    };
    Select(ChipModel::Atmega16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fault left over from the case before would raise the count in the warning above 1.
        usb.ClearFaults();
        c.fault();
        c.run();
        EXPECT_EQ(log.lines, c.lines);
    }
}

TEST_F(ConfigOperationsTest, FuseVerifyAfterReadMatchesAndSkipsAStartUpEntryTheByteLacks)
{
    for (ChipModel model : {ChipModel::Ve4u1887, ChipModel::Atmega128, ChipModel::Vm1t1882}) {
        Select(model);
        // The pair 11 names no start-up time for this clock, so the read has no entry to select,
        // and the verify must not take that for a mismatch.
        programmer.chip().fuseLow = 0xF1;  // calibrated RC with bits 5..4 = 11
        programmer.chip().fuseHigh = 0x1B;
        programmer.chip().fuseExtended = 0xFE;
        FuseRead(liron, fuses, host);
        FuseVerify(liron, fuses, host);
        EXPECT_EQ(log.lines, QStringList{"Совпадение"}) << model;
    }
    // The loop ends on Vm1t1882, which has a single fuse byte, so this verify reads only the low
    // one.
    programmer.ClearRecord();
    FuseVerify(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "50 00 00 00", kLeave}));
}

TEST_F(ConfigOperationsTest, FuseVerifyFindsADifferentStartUpEntry)
{
    Select(ChipModel::Atmega128);
    FuseRead(liron, fuses, host);
    programmer.ClearRecord();
    // The start-up entry belongs to the low byte, yet the high and extended bytes are still read:
    // a difference does not cut the packet sequence short. The test relies on the chip's initial
    // fuses not decoding to entry 1.
    fuses.startupEntry = 1;
    FuseVerify(liron, fuses, host);
    EXPECT_EQ(log.lines, kMismatch);
    EXPECT_EQ(Sent(), QStringList({kEnable, "50 00 00 00", "58 08 00 00", "50 08 00 00", kLeave}));
}

TEST_F(ConfigOperationsTest, RefusedFuseVerifyAndReadStillLeaveProgramming)
{
    Select(ChipModel::Atmega128);
    programmer.chip().refusesProgramming = true;
    FuseVerify(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, kLeave}));
    EXPECT_EQ(log.lines, WithRefusal("Сравнение..."));

    programmer.ClearRecord();
    FuseRead(liron, fuses, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, kLeave}));
    EXPECT_EQ(log.lines, WithRefusal("Чтение..."));
    // A refused read does not keep the old editor contents: the fields and lists take the values
    // of FF bytes, with no box checked.
    for (const QString& text : fuses.fieldText) {
        EXPECT_EQ(text, "0xFF");
    }
    EXPECT_EQ(fuses.bootEntry, 3);
    EXPECT_EQ(fuses.clockEntry, 12);
    EXPECT_EQ(fuses.startupEntry, 7);
    EXPECT_EQ(fuses.checked, decltype(fuses.checked){});

    // The chip still refuses here. With bits 3..1 all set, the start-up list shows 0 while the
    // other lists show 1.
    Select(ChipModel::Ve53u1882);
    FuseRead(liron, fuses, host);
    EXPECT_EQ(fuses.serialProgrammingEntry, 0);
    EXPECT_EQ(fuses.frequencyDoublingEntry, 1);
    EXPECT_EQ(fuses.startupEntry, 0);
    EXPECT_EQ(fuses.clockEntry, 1);
}

TEST_F(ConfigOperationsTest, NotConnectedSendsNothing)
{
    link.CloseProgrammerLink();
    programmer.ClearRecord();
    Select(ChipModel::Ve4u1887);
    // With the permission given, only the missing connection can stop the lock write. The
    // permission survives, unlike after a refused write, which withdraws it.
    lock.writePermission = lock.writeEnabled = true;
    const auto operations = std::initializer_list<std::function<void()>>{
        [&] { FuseWrite(liron, fuses, host); }, [&] { FuseVerify(liron, fuses, host); },
        [&] { FuseRead(liron, fuses, host); },  [&] { LockWrite(liron, lock, host); },
        [&] { LockVerify(liron, lock, host); }, [&] { LockRead(liron, lock, host); }};
    for (const auto& operation : operations) {
        operation();
        EXPECT_EQ(log.lines, QStringList{"USB программатор не подключен! Проверьте подключение"});
        EXPECT_EQ(log.colour, LogColour::Red);
    }
    EXPECT_TRUE(Sent().isEmpty());
    EXPECT_TRUE(lock.writeEnabled);
    EXPECT_EQ(fuses.Text(FuseByte::Low), "0xFF");
}

const QString kSignature = QStringLiteral("30 00 00 00");
const QString kReadLow = QStringLiteral("50 00 00 00");
const QString kWarning = QStringLiteral(
    "В микросхемах с маркировкой 1443 (партия 8) и ранее, запись блокировочной информации возможна только в "
    "режиме тактирования от внутреннего RC генератора");

// One lock write: the chip's state before it, and the packets and log lines it must give. The
// written flag also decides the expected verify count and final lock byte.
struct LockWriteCase {
    const char* name;
    ChipModel model;
    Signature signature;
    std::uint8_t fuseLow;
    bool refuses;
    QStringList sent;
    QStringList lines;
    bool written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LockWriteCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const LockWriteCase& c, std::ostream* out) { *out << c.name; }

class LockWriteTest : public ConfigOperationsTest, public ::testing::WithParamInterface<LockWriteCase> {};

TEST_P(LockWriteTest, ChecksTheChipWritesOnceAndWithdrawsThePermission)
{
    const LockWriteCase& c = GetParam();
    Select(c.model);
    lock.lockModeEntry = 1;
    programmer.chip().signature = c.signature;
    programmer.chip().fuseLow = c.fuseLow;
    programmer.chip().refusesProgramming = c.refuses;
    // Starts at FF so that a write shows: entry 1 clears bit 0 and leaves FE.
    programmer.chip().lockBits = 0xFF;
    lock.writePermission = lock.writeEnabled = true;
    // No verify hook is set, so the requested verify is counted but adds no packets to those
    // compared below.
    host.verifyAfterWrite = true;

    LockWrite(liron, lock, host);

    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(log.lines, c.lines);
    EXPECT_EQ(host.verifies, c.written ? 1 : 0);
    EXPECT_EQ(programmer.chip().lockBits, c.written ? 0xFE : 0xFF);
    EXPECT_FALSE(lock.writePermission);
    EXPECT_FALSE(lock.writeEnabled);
}

// On Ve4u1887 the first signature admits a lock write with any clock source; with the second, the
// low fuse must select the calibrated RC oscillator.
const Signature kAnyClock = {0x1E, 0x93, 0x08};
const Signature kOther = {0x1E, 0x94, 0x03};

// On Ve4u1887 a check with its own enable comes before the write. A signature that admits goes
// straight to the second enable; otherwise the low fuse is read and programming is left first. E1
// has clock bits 0001, the calibrated RC, and passes; FF has 1111 and is denied with the warning.
// OtherModel has the signature and fuse of the denied case and still writes, since the check does
// not apply to it. Both refusals end after one enable.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockWriteTest,
    ::testing::Values(
        LockWriteCase{"OtherModel", ChipModel::Atmega16, kOther, 0xFF, false, {kEnable, "AC E0 00 FE"}, {kWritten}, true},
        LockWriteCase{"SignatureAdmits", ChipModel::Ve4u1887, kAnyClock, 0xFF, false,
                      {kEnable, kSignature, kEnable, "AC E0 00 FE"}, {kWritten}, true},
        LockWriteCase{"CalibratedRcAdmits", ChipModel::Ve4u1887, kOther, 0xE1, false,
                      {kEnable, kSignature, kReadLow, kLeave, kEnable, "AC E0 00 FE"}, {kWritten}, true},
        LockWriteCase{"CrystalDenied", ChipModel::Ve4u1887, kOther, 0xFF, false, {kEnable, kSignature, kReadLow, kLeave},
                      {kWarning}, false},
        LockWriteCase{"PreCheckRefused", ChipModel::Ve4u1887, kAnyClock, 0xFF, true, {kEnable}, WithRefusal(kWriting), false},
        LockWriteCase{"WriteRefused", ChipModel::Atmega8535, kAnyClock, 0xFF, true, {kEnable}, WithRefusal(kWriting), false}),
    [](const ::testing::TestParamInfo<LockWriteCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigOperationsTest, SeriesLockWriteSendsTheLevelWithBits7To5)
{
    Select(ChipModel::Vm1t1882);
    lock.lockModeEntry = 3;
    // Brings the shown text up to date after the entry was set by hand. The text holds only the
    // low three bits, 0 for entry 3, while the packet carries them with bits 7..5 set: E0.
    ShowLockByte(lock);
    EXPECT_EQ(lock.byteText, "0x0");
    LockWrite(liron, lock, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "AC E0 00 E0"}));
}

TEST_F(ConfigOperationsTest, LockVerifyComparesTheLists)
{
    Select(ChipModel::Ve53u1882);
    // Only the low three bits count for this model: E6 gives 6, which is entry 1.
    programmer.chip().lockBits = 0xE6;
    lock.lockModeEntry = 1;
    LockVerify(liron, lock, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "58 00 00 00", kLeave}));
    EXPECT_EQ(log.lines, QStringList{"Совпадение"});

    Select(ChipModel::Atmega16);
    programmer.chip().lockBits = 0xEF;
    LockVerify(liron, lock, host);
    EXPECT_EQ(log.lines, kMismatch);

    programmer.chip().refusesProgramming = true;
    programmer.ClearRecord();
    LockVerify(liron, lock, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, kLeave}));
    EXPECT_EQ(log.lines, WithRefusal("Сравнение..."));
}

TEST_F(ConfigOperationsTest, LockReadSelectsTheListsAndShowsTheByte)
{
    Select(ChipModel::Atmega16);
    // FD ends in bits 01, which is none of the modes in the list (11 is entry 0, 10 entry 1, 00
    // entry 2). The read therefore keeps the entry set here and still shows the byte; FC below
    // does move it to 2.
    lock.lockModeEntry = 1;
    programmer.chip().lockBits = 0xFD;
    LockRead(liron, lock, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, "58 00 00 00", kLeave}));
    EXPECT_EQ(lock.byteText, "0xFD");
    EXPECT_EQ(lock.lockModeEntry, 1);
    EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});

    programmer.chip().lockBits = 0xFC;
    LockRead(liron, lock, host);
    EXPECT_EQ(lock.byteText, "0xFC");
    EXPECT_EQ(lock.lockModeEntry, 2);

    Select(ChipModel::Ve53u1882);
    programmer.chip().lockBits = 0xE6;
    LockRead(liron, lock, host);
    EXPECT_EQ(lock.byteText, "0x6");
    EXPECT_EQ(lock.lockModeEntry, 1);
}

TEST_F(ConfigOperationsTest, RefusedLockReadTakesFf)
{
    Select(ChipModel::Atmega16);
    // Nonzero entries, so the zeros expected below prove that the refused read reset the lists.
    lock.lockModeEntry = 2;
    lock.applicationEntry = 1;
    lock.bootEntry = 3;
    programmer.chip().refusesProgramming = true;
    LockRead(liron, lock, host);
    EXPECT_EQ(Sent(), QStringList({kEnable, kLeave}));
    EXPECT_EQ(log.lines, WithRefusal("Чтение..."));
    EXPECT_EQ(lock.byteText, "0xFF");
    EXPECT_EQ(lock.lockModeEntry, 0);
    EXPECT_EQ(lock.applicationEntry, 0);
    EXPECT_EQ(lock.bootEntry, 0);

    Select(ChipModel::Vm1t1882);
    lock.lockModeEntry = 3;
    LockRead(liron, lock, host);
    // The low three bits of FF, which this model lists as entry 0.
    EXPECT_EQ(lock.byteText, "0x7");
    EXPECT_EQ(lock.lockModeEntry, 0);
}

}  // namespace
}  // namespace liron
