// Fuse and lock bytes given as values, as a command line gives them: the tab's compose rules
// decide what is written and what is refused; the exchanges are the window's.
#include "config/FuseOperations.h"
#include "config/LockOperations.h"

#include "programmers/liron/EmulatedProgrammer.h"
#include "link/ProgrammerLink.h"
#include "programmers/liron/LironProgrammer.h"
#include "support/ChipModelPrinter.h"
#include "support/FaultyUsb.h"
#include "support/RecordingStatusLog.h"
#include "SentPackets.h"

#include <gtest/gtest.h>

namespace liron {
namespace {

using Status = ConfigOutcome::Status;

// Each row gives a byte to write, the byte the rules would write for it and the reason to refuse
// it, if there is one. A changed byte is not in itself a refusal: 0x0E for Ve53u1882 becomes 0x1E
// with None.
TEST(ConfigValues, FuseValuesGoThroughTheTabsComposeRules)
{
    struct Case {
        ChipModel model;
        FuseByte byte;
        std::uint8_t value;
        // Filled in for refused values too: 0x31 is refused and still gives 0x01, so a message can
        // name the byte that would have been written.
        std::uint8_t written;
        ValueRefusal refusal;
    };
    // 0x31 is 0011 0001, and clearing bits 5..4 gives 0x01. 0xF9 turns into 0xD9 by losing bit 5,
    // and 0x1F into 0x1E by losing bit 0; a 1 in those bits is what the DisablesSerialProgramming
    // rows refuse.
    const Case cases[] = {
        {ChipModel::Atmega16, FuseByte::Low, 0xE1, 0xE1, ValueRefusal::None},
        {ChipModel::Atmega16, FuseByte::Low, 0xFF, 0xFF, ValueRefusal::None},
        {ChipModel::Atmega16, FuseByte::Low, 0x0E, 0x0E, ValueRefusal::None},
        // Start-up bits 11 name no entry for the calibrated RC oscillator.
        {ChipModel::Atmega16, FuseByte::Low, 0x31, 0x01, ValueRefusal::NotSettable},
        {ChipModel::Atmega8535, FuseByte::High, 0xD9, 0xD9, ValueRefusal::None},
        {ChipModel::Atmega8535, FuseByte::High, 0x99, 0x99, ValueRefusal::None},
        {ChipModel::Atmega8535, FuseByte::High, 0xF9, 0xD9, ValueRefusal::DisablesSerialProgramming},
        {ChipModel::Atmega128, FuseByte::Extended, 0xFD, 0xFD, ValueRefusal::None},
        // Bits 7..2 are not used: written as the tab writes them.
        {ChipModel::Atmega128, FuseByte::Extended, 0x01, 0xFD, ValueRefusal::None},
        {ChipModel::Ve53u1882, FuseByte::Low, 0x1E, 0x1E, ValueRefusal::None},
        {ChipModel::Ve53u1882, FuseByte::Low, 0x0E, 0x1E, ValueRefusal::None},
        {ChipModel::Vm1t1882, FuseByte::Low, 0x00, 0x10, ValueRefusal::None},
        {ChipModel::Vm1t1882, FuseByte::Low, 0x1F, 0x1E, ValueRefusal::DisablesSerialProgramming},
    };
    for (const Case& c : cases) {
        // Without the cast a std::uint8_t would print as a character, not as a number.
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " value " << int(c.value));
        const ValueToWrite check = FuseValueToWrite(c.model, c.byte, c.value);
        EXPECT_EQ(check.written, c.written);
        EXPECT_EQ(check.refusal, c.refusal);
    }
}

// Whatever the window composes passes the value rules unchanged: the window never writes a
// byte a caller with values would be refused.
TEST(ConfigValues, EveryByteTheTabComposesPassesAsItIs)
{
    for (const ChipModel model : kChipModels) {
        for (FuseByte byte : {FuseByte::Low, FuseByte::High, FuseByte::Extended}) {
            if (!HasFuseByte(model, byte)) {
                continue;
            }
            // The counter is an int because a std::uint8_t wraps from 255 to 0 and would never end
            // the loop.
            for (int value = 0; value < 256; ++value) {
                // The first pass may refuse the raw value; only its composed byte goes on. 0xF9
                // for the high byte of Atmega8535 composes to 0xD9, and 0xD9 must then come back
                // unchanged and accepted.
                const std::uint8_t composed = FuseValueToWrite(model, byte, static_cast<std::uint8_t>(value)).written;
                const ValueToWrite again = FuseValueToWrite(model, byte, composed);
                ASSERT_EQ(again.refusal, ValueRefusal::None) << model << " " << value;
                ASSERT_EQ(again.written, composed) << model << " " << value;
            }
        }
        const Family family = FamilyOf(model);
        for (int value = 0; value < 256; ++value) {
            const std::uint8_t composed = LockValueToWrite(family, static_cast<std::uint8_t>(value)).written;
            // The lock rules take the family, not the model. Only the absence of a refusal is
            // checked here, not that the byte stays the same.
            ASSERT_EQ(LockValueToWrite(family, composed).refusal, ValueRefusal::None) << model << " " << value;
        }
    }
}

TEST(ConfigValues, LockValuesWithoutAnEntryAreRefused)
{
    struct Case {
        Family family;
        std::uint8_t value;
        std::uint8_t written;
        ValueRefusal refusal;
    };
    // High bits that are not used are filled with ones and cause no refusal: 0x3C becomes 0xFC,
    // and 0x06 becomes 0xE6. A refusal comes when the mode bits themselves would change, as when
    // 0x05 (bits 1..0 are 01) becomes 0xE7 (bits 11).
    const Case cases[] = {
        {Family::Avr, 0xFF, 0xFF, ValueRefusal::None},
        {Family::Avr, 0xC0, 0xC0, ValueRefusal::None},
        {Family::Avr, 0x3C, 0xFC, ValueRefusal::None},
        // Mode bits 01 have no entry: the lists would write no protection at all.
        {Family::Avr, 0xFD, 0xFF, ValueRefusal::NotSettable},
        {Family::Series1882, 0x06, 0xE6, ValueRefusal::None},
        {Family::Series1882, 0xE4, 0xE4, ValueRefusal::None},
        {Family::Series1882, 0x05, 0xE7, ValueRefusal::NotSettable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << int(c.value));
        const ValueToWrite check = LockValueToWrite(c.family, c.value);
        EXPECT_EQ(check.written, c.written);
        EXPECT_EQ(check.refusal, c.refusal);
    }
}

TEST(ConfigValues, ValuesMatchAsTheTabsCompareMatches)
{
    EXPECT_TRUE(FuseValueMatches(ChipModel::Atmega16, FuseByte::Low, 0xE1, 0xE1));
    EXPECT_FALSE(FuseValueMatches(ChipModel::Atmega16, FuseByte::Low, 0xE1, 0xE4));
    // The compare skips what the decode does not use.
    EXPECT_TRUE(FuseValueMatches(ChipModel::Atmega128, FuseByte::Extended, 0xFD, 0x01));
    // 0x0E and 0x1E differ in bit 4 alone, which the compare skips for this model. 0x0E and 0x0F
    // differ in bit 0, which it does not skip.
    EXPECT_TRUE(FuseValueMatches(ChipModel::Ve53u1882, FuseByte::Low, 0x0E, 0x1E));
    EXPECT_FALSE(FuseValueMatches(ChipModel::Ve53u1882, FuseByte::Low, 0x0E, 0x0F));
    EXPECT_TRUE(LockValueMatches(Family::Series1882, 0x06, 0xE6));
    // The difference is in bits 1..0, the mode bits, so it counts.
    EXPECT_FALSE(LockValueMatches(Family::Avr, 0xFC, 0xFF));
}

// Plays the window's part for the operations: the model and the verify setting are plain fields a
// test sets, and a verify asked for by a write runs the test's own callback.
class ValueHost final : public ConfigurationHost {
public:
    ChipModel SelectedModel() const override { return model; }
    bool VerifyAfterWrite() const override { return verifyAfterWrite; }
    void RunVerify() override
    {
        // An empty std::function throws when called, so a test that sets no callback gets no
        // verify and verifyOutcome keeps its initial value.
        if (verify) {
            verifyOutcome = verify();
        }
    }

    ChipModel model = ChipModel::Atmega16;
    bool verifyAfterWrite = false;
    // Set by the test body, since the callback needs the fixture's programmer and this host.
    std::function<ConfigOutcome()> verify;
    ConfigOutcome verifyOutcome;
};

class ConfigValueOperations : public ::testing::Test {
protected:
    // Connects before each test, then drops the packets and log lines of the connection, so that a
    // test sees only what its own operation sends and reports.
    void SetUp() override
    {
        link.SetTarget(LironProgrammer::DeviceTarget());
        link.OpenProgrammerLink(false);
        programmer.ClearRecord();
        log.Clear();
    }
    QStringList Sent() const { return testing::SentHeads(programmer); }

    // The order of these members matters: usb wraps programmer, link holds usb, log and view, and
    // liron holds link. Each must be built after what it refers to and destroyed before it.
    EmulatedProgrammer programmer;
    testing::FaultyUsb usb{programmer};
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    ProgrammerLink link{usb, log, view};
    LironProgrammer liron{link};
    ValueHost host;
};

// Programming enable, the packet that opens each session in the expected exchanges; kLeave closes
// it.
const QString kEnable = QStringLiteral("AC 53 00 00");
const QString kLeave = QStringLiteral("AA AA 00 00");

TEST_F(ConfigValueOperations, OneFuseByteIsWrittenWithTheOthersAsTheChipHoldsThem)
{
    host.model = ChipModel::Atmega128;
    programmer.chip().fuseLow = 0x3F;  // a byte the tab could not compose: kept as it is
    programmer.chip().fuseExtended = 0xFF;
    host.verifyAfterWrite = true;
    // Must be set before the write, which asks the host to verify at its end when verifyAfterWrite
    // is on.
    host.verify = [this] { return FuseVerifyValue(liron, FuseByte::High, 0x99, host); };

    const ConfigOutcome outcome = FuseWriteValue(liron, FuseByte::High, 0x99, host);

    EXPECT_EQ(outcome.status, Status::Done);
    EXPECT_EQ(outcome.written, 0x99);
    // Fuse bytes are written as a set, so the write first reads all three. 3F and FF go back as
    // they were read, and only the high byte, AC A8, carries the new 0x99. Each of the three steps
    // enables and leaves programming on its own.
    EXPECT_EQ(Sent(), QStringList({kEnable, "50 00 00 00", "58 08 00 00", "50 08 00 00", kLeave,  // the read
                                   kEnable, "AC A0 00 3F", "AC A8 00 99", "AC A4 00 FF", kLeave,  // the write
                                   kEnable, "50 00 00 00", "58 08 00 00", "50 08 00 00", kLeave}));
    // The verify's result reaches the host, apart from the outcome the write returns.
    EXPECT_EQ(host.verifyOutcome.status, Status::Done);
    EXPECT_EQ(host.verifyOutcome.chipValue, 0x99);
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Совпадение")});
}

TEST_F(ConfigValueOperations, RefusedValuesTouchNothing)
{
    // 0xF9 has bit 5 set, which would turn serial programming off for this model, so the check
    // ends the operation before the link is used.
    EXPECT_EQ(FuseWriteValue(liron, FuseByte::High, 0xF9, host).status, Status::ValueRefused);
    EXPECT_EQ(log.lines, QStringList{
                             QStringLiteral("Значение 0xF9 запрещает последовательное программирование: запись отменена")});
    EXPECT_EQ(LockWriteValue(liron, 0xFD, host).status, Status::ValueRefused);
    // One line again: the first refusal's message is gone, so lines do not pile up from one
    // operation to the next. This message also names the byte the settings would give, 0xFF.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral(
                             "Значение 0xFD не задается настройками микросхемы (было бы записано 0xFF): запись отменена")});
    // Not even the enable packet goes out for a refused value.
    EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ConfigValueOperations, AFailedReadOfTheBytesToKeepStopsTheWrite)
{
    usb.FailOpcode(0x58, true);  // the high byte's reply is lost: it would be written as 0
    EXPECT_EQ(FuseWriteValue(liron, FuseByte::Low, 0xE4, host).status, Status::TransfersFailed);
    // Writing the low byte would send the high byte along with it, so a failed read has to stop
    // both; the chip keeps the 0xD9 it started with.
    EXPECT_FALSE(Sent().contains(QStringLiteral("AC A0 00 E4")));
    EXPECT_EQ(programmer.chip().fuseHigh, 0xD9);
}

TEST_F(ConfigValueOperations, ReadAndVerifyGiveTheChipsByte)
{
    host.model = ChipModel::Ve53u1882;
    programmer.SetRecording(false);
    programmer.chip().fuseLow = 0x1A;
    programmer.chip().lockBits = 0xE4;
    EXPECT_EQ(FuseReadValue(liron, FuseByte::Low, host).chipValue, 0x1A);
    // 0x1A and 0x1E differ in bit 2. A mismatch still returns the chip's byte, so the caller can
    // show it.
    const ConfigOutcome mismatch = FuseVerifyValue(liron, FuseByte::Low, 0x1E, host);
    EXPECT_EQ(mismatch.status, Status::Mismatch);
    EXPECT_EQ(mismatch.chipValue, 0x1A);
    EXPECT_EQ(LockReadValue(liron, host).chipValue, 0xE4);
    // 0x04 matches the chip's 0xE4 because bits 7..5 are skipped.
    EXPECT_EQ(LockVerifyValue(liron, 0x04, host).status, Status::Done);

    // Stays on for the rest of the test, so the checks that need a working chip come before it.
    programmer.chip().refusesProgramming = true;
    EXPECT_EQ(LockReadValue(liron, host).status, Status::ProgrammingRefused);
    EXPECT_EQ(FuseWriteValue(liron, FuseByte::Low, 0x1E, host).status, Status::ProgrammingRefused);
}

TEST_F(ConfigValueOperations, LockWriteOfAnEarly1887ChipOffItsRcOscillatorIsDenied)
{
    host.model = ChipModel::Ve4u1887;
    // Set by hand because the denial depends on the state of the chip and not on the value: the
    // status is WriteDenied, not ValueRefused, and the lock byte stays at 0xFF.
    programmer.chip().signature = {0x1E, 0x95, 0x01};
    programmer.chip().fuseLow = 0xEE;
    EXPECT_EQ(LockWriteValue(liron, 0xFC, host).status, Status::WriteDenied);
    EXPECT_EQ(programmer.chip().lockBits, 0xFF);
}

}  // namespace
}  // namespace liron
