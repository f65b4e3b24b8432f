// liron-cli as a USBasp owner coming from avrdude runs it: the avrdude line with only the
// program's name changed, against an emulated USBasp whose chip is kept in a file.
#include "CliFixture.h"

#include "emulator/EmulatedChipFile.h"
#include "programmers/liron/EmulatedProgrammer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace liron::testing {
namespace {

struct PartCase {
    const char* part;
    ChipModel model;
    std::uint32_t flashSize;
    std::uint32_t eepromSize;
};

QByteArray Pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype index = 0; index < size; ++index) {
        bytes[index] = static_cast<char>((index * 7 + seed + index / 251) & 0xFF);
    }
    return bytes;
}

class CliUsbasp : public CliHexFixture, public ::testing::WithParamInterface<PartCase> {
protected:
    void MakeFiles() override
    {
        // Data at the start and, on the ATmega128, in the pages above 64 KiB as well.
        image = Pattern(static_cast<qsizetype>(GetParam().flashSize) - 512, 3);
        WriteHex(QStringLiteral("image.bin"), QStringLiteral("image.hex"), image);
    }

    Finished Run(const QStringList& arguments) const
    {
        return Cli(QStringList{QStringLiteral("-c"), QStringLiteral("usbasp"), QStringLiteral("--emulate=chip.json"),
                               QStringLiteral("-p"), QString::fromLatin1(GetParam().part)}
                   + arguments);
    }

    EmulatedChip Chip() const
    {
        EmulatedChip chip;
        EXPECT_EQ(LoadEmulatedChip(Path(QStringLiteral("chip.json")), chip), QString());
        return chip;
    }

    QByteArray image;
};

TEST_P(CliUsbasp, WritesVerifiesAndReadsBackInEveryFormat)
{
    const Finished write = Run({QStringLiteral("-U"), QStringLiteral("flash:w:image.hex")});
    ASSERT_EQ(write.exit, 0) << write.err.toStdString();
    EXPECT_TRUE(write.err.contains(QStringLiteral("USBasp programmer connected\n")));
    EXPECT_TRUE(write.err.contains(
        QStringLiteral("flash:w: %1 bytes written and verified").arg(image.size())));
    const EmulatedChip chip = Chip();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chip.flash.data()), image.size()), image);
    EXPECT_EQ(chip.flash[GetParam().flashSize - 1], 0xFF);

    const Finished read = Run({QStringLiteral("-U"), QStringLiteral("flash:r:back.bin:r"), QStringLiteral("-U"),
                               QStringLiteral("flash:r:back.hex:i"), QStringLiteral("-U"),
                               QStringLiteral("flash:r:back.srec:s")});
    ASSERT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")), image);
    SrecCat({QStringLiteral("back.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), QStringLiteral("hex.bin"),
             QStringLiteral("-binary")});
    SrecCat({QStringLiteral("back.srec"), QStringLiteral("-motorola"), QStringLiteral("-o"), QStringLiteral("srec.bin"),
             QStringLiteral("-binary")});
    EXPECT_EQ(ReadFile(QStringLiteral("hex.bin")), image);
    EXPECT_EQ(ReadFile(QStringLiteral("srec.bin")), image);
}

TEST_P(CliUsbasp, EepromPatchesFusesLockAndErase)
{
    ASSERT_EQ(Run({QStringLiteral("-U"), QStringLiteral("flash:w:image.hex")}).exit, 0);
    const Finished patch = Run({QStringLiteral("-U"), QStringLiteral("eeprom:w:0x11,0x22,0x33:m"), QStringLiteral("-U"),
                                QStringLiteral("lfuse:w:0xE4:m"), QStringLiteral("-U"), QStringLiteral("lfuse:r:-:h")});
    ASSERT_EQ(patch.exit, 0) << patch.err.toStdString();
    EXPECT_EQ(patch.out, QStringLiteral("0xe4\n"));
    EmulatedChip chip = Chip();
    EXPECT_EQ(chip.eeprom[0], 0x11);
    EXPECT_EQ(chip.eeprom[2], 0x33);
    EXPECT_EQ(chip.eeprom[3], 0xFF);
    EXPECT_EQ(chip.fuseLow, 0xE4);

    // A second patch keeps the bytes it does not name.
    ASSERT_EQ(Run({QStringLiteral("-U"), QStringLiteral("eeprom:w:0x44:m")}).exit, 0);
    EXPECT_EQ(Chip().eeprom[0], 0x44);
    EXPECT_EQ(Chip().eeprom[1], 0x22);

    const Finished lock = Run({QStringLiteral("-U"), QStringLiteral("lock:w:0xFC:m"), QStringLiteral("-U"),
                               QStringLiteral("lock:r:-:h")});
    ASSERT_EQ(lock.exit, 0) << lock.err.toStdString();
    EXPECT_EQ(lock.out, QStringLiteral("0xfc\n"));
    EXPECT_EQ(Chip().lockBits, 0xFC);

    // Locked against programming and reading, the chip would take nothing: the patch is refused.
    const Finished locked = Run({QStringLiteral("-U"), QStringLiteral("eeprom:w:0x55:m")});
    EXPECT_EQ(locked.exit, 1);
    EXPECT_TRUE(locked.err.contains(QStringLiteral(
        "lock-check: eeprom:w: the chip is locked against programming (lock byte 0xfc) and would take nothing; a chip "
        "erase unlocks it, with -e\n")))
        << locked.err.toStdString();
    EXPECT_EQ(Chip().eeprom[0], 0x44);
    const Finished verify = Run({QStringLiteral("-U"), QStringLiteral("flash:v:image.hex")});
    EXPECT_EQ(verify.exit, 1);
    EXPECT_TRUE(verify.err.contains(QStringLiteral(
        "lock-check: flash:v: the chip is locked (lock byte 0xfc): it answers a fixed pattern, not what it holds; a "
        "chip erase unlocks it, with -e\n")))
        << verify.err.toStdString();

    const Finished erase = Run({QStringLiteral("-e")});
    ASSERT_EQ(erase.exit, 0) << erase.err.toStdString();
    chip = Chip();
    EXPECT_EQ(chip.flash[0], 0xFF);
    EXPECT_EQ(chip.flash[image.size() - 1], 0xFF);
    EXPECT_EQ(chip.lockBits, 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Parts, CliUsbasp,
                         ::testing::Values(PartCase{"m16", ChipModel::Atmega16, 0x4000, 512},
                                           PartCase{"m8535", ChipModel::Atmega8535, 0x2000, 512},
                                           PartCase{"m128", ChipModel::Atmega128, 0x20000, 4096}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.part); });

class CliUsbaspChoice : public CliFixture {
protected:
    static Streams WithEnvironment(const QString& variable)
    {
        Streams streams;
        streams.environment = QStringList{variable};
        return streams;
    }
};

// -B asks for a frequency and the USBasp takes its own setting that is not faster, as avrdude
// does; what it chose is said with -v.
TEST_F(CliUsbaspChoice, TheClockIsTheUsbaspsOwnSettingNotFaster)
{
    const Finished ten = Cli("-c usbasp --emulate=chip.json -p m16 -B 10 -v");
    EXPECT_EQ(ten.exit, 0) << ten.err.toStdString();
    EXPECT_TRUE(ten.err.contains(QStringLiteral("-B 10: ISP clock 93.75kHz\n"))) << ten.err.toStdString();
    const Finished same = Cli("-c liron --emulate=liron.json -p m16 -B 10 -v");
    EXPECT_TRUE(same.err.contains(QStringLiteral("-B 10: ISP clock 62.5kHz\n"))) << same.err.toStdString();
    const Finished slow = Cli("-c usbasp --emulate=chip.json -p m16 -B 5000");
    EXPECT_EQ(slow.exit, 1);
    EXPECT_TRUE(slow.err.contains(QStringLiteral("-B 5000: slower than the slowest ISP clock of the programmer")));
}

// The connection's own setting comes before -B is set; only the setting -B makes is said.
TEST_F(CliUsbaspChoice, TheClockIsSaidOnce)
{
    // On its 8 MHz RC oscillator, which takes the 750 kHz asked for.
    WriteFile(QStringLiteral("chip.json"), R"({"signature": "1e9403", "fuseLow": "0xe4"})");
    const Finished fast = Cli("-c usbasp --emulate=chip.json -p m16 -B 1");
    EXPECT_EQ(fast.exit, 0) << fast.err.toStdString();
    EXPECT_EQ(fast.out.count(QStringLiteral("clock")) + fast.err.count(QStringLiteral("clock")), 1)
        << fast.out.toStdString() << "\n---\n" << fast.err.toStdString();
    EXPECT_TRUE((fast.out + fast.err).contains(QStringLiteral("USBasp ISP clock: 750000 Hz\n")));
    const Finished unknown = Cli("-c usbasp --emulate=chip.json -p m16 -B fast");
    EXPECT_EQ(unknown.exit, 2);
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("-B fast: unknown ISP clock (1.5MHz, 750kHz, 375kHz, 187.5kHz, "
                                                    "93.75kHz, 32kHz, 16kHz, 8kHz, 4kHz, 2kHz, 1kHz, 500Hz)")))
        << unknown.err.toStdString();
}

TEST_F(CliUsbaspChoice, WhatAUsbaspCannotDoIsRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char* line;
        const char* refusal;
        int exit;
    };
    const Case cases[] = {
        {"-c usbasp --emulate=chip.json -p 1882ve53u -U eeprom:r:-:h", "connect: a USBasp does not program the 1882 series", 1},
        {"-c usbasp --emulate=chip.json -p m16 --target-clock 1MHz", "--target-clock: a USBasp gives the chip no clock", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Finished run = Cli(c.line, WithEnvironment(QStringLiteral("LIRON_EMULATOR_RECORD=") + Path("record")));
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.refusal))) << run.err.toStdString();
        EXPECT_EQ(ReadFile(QStringLiteral("record")), QByteArray());
    }
}

// Two kinds of programmer on one host: each is listed with its kind, -c or -P picks one, and
// without either the run is refused naming both.
TEST_F(CliUsbaspChoice, ListingAndChoosingBetweenTwoKinds)
{
    const QString both = QStringLiteral("LIRON_EMULATED_PROGRAMMERS=001:004=%1;usbasp:001:005=%2")
                             .arg(Path(QStringLiteral("liron.json")), Path(QStringLiteral("usbasp.json")));
    const Finished list = Cli("--list --emulate", WithEnvironment(both));
    EXPECT_EQ(list.exit, 0);
    EXPECT_EQ(list.out, QStringLiteral("usb:001:004\nusbasp usb:001:005\n"));
    const Finished json = Cli("--list --emulate --json", WithEnvironment(both));
    EXPECT_TRUE(json.out.contains(QStringLiteral(R"({"event":"programmer","kind":"usbasp","port":"usb:001:005"})")))
        << json.out.toStdString();

    const Finished refused = Cli("--emulate -p m16", WithEnvironment(both));
    EXPECT_EQ(refused.exit, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral(
        "connect: two kinds of programmer are attached (usb:001:004, usbasp usb:001:005): choose one with -c liron "
        "or -c usbasp")))
        << refused.err.toStdString();

    for (const char* line : {"--emulate -p m16 -c usbasp --json", "--emulate -p m16 -P usb:001:005 --json"}) {
        SCOPED_TRACE(line);
        const Finished run = Cli(line, WithEnvironment(both));
        EXPECT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral(R"("programmer":"usbasp")"))) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("ATmega16 at usbasp usb:001:005"))) << run.out.toStdString();
    }
}

// -P usb:SERIAL takes the programmer whose serial-number string ends with SERIAL, of either
// kind; --list names a serial number only where the descriptor has one.
TEST_F(CliUsbaspChoice, ChoosingByTheEndOfTheSerialNumber)
{
    const QString three =
        QStringLiteral("LIRON_EMULATED_PROGRAMMERS=001:004=%1,serial=LR-0042;usbasp:001:005=%2,serial=AB0042;"
                       "usbasp:001:006=%3")
            .arg(Path(QStringLiteral("liron.json")), Path(QStringLiteral("serial.json")),
                 Path(QStringLiteral("stock.json")));
    const Finished list = Cli("--list --emulate", WithEnvironment(three));
    EXPECT_EQ(list.exit, 0);
    EXPECT_EQ(list.out, QStringLiteral("usb:001:004 serial LR-0042\nusbasp usb:001:005 serial AB0042\nusbasp usb:001:006\n"));
    const Finished json = Cli("--list --emulate --json", WithEnvironment(three));
    EXPECT_TRUE(json.out.contains(
        QStringLiteral(R"({"event":"programmer","kind":"usbasp","port":"usb:001:005","serial":"AB0042"})")))
        << json.out.toStdString();
    EXPECT_TRUE(json.out.contains(QStringLiteral(R"({"event":"programmer","kind":"usbasp","port":"usb:001:006"})")))
        << json.out.toStdString();

    struct Case {
        const char* line;
        int exit;
        const char* said;
    };
    const Case cases[] = {
        {"--emulate -p m16 -P usb:B0042", 0, "ATmega16 at usbasp usb:001:005"},
        {"--emulate -p m16 -P usb:LR-0042", 0, "ATmega16 at usb:001:004"},
        {"--emulate -p m16 -c usbasp -P usb:42", 0, "ATmega16 at usbasp usb:001:005"},
        {"--emulate -p m16 -P usb:0043", 1,
         "-P usb:0043: no programmer's serial number ends with 0043 (attached: usb:001:004 serial LR-0042, usbasp "
         "usb:001:005 serial AB0042, usbasp usb:001:006)"},
        {"--emulate -p m16 -P usb:0042", 1,
         "-P usb:0042: the serial numbers of 2 programmers end with 0042 (usb:001:004 serial LR-0042, usbasp "
         "usb:001:005 serial AB0042): give more of it"},
        {"--emulate -p m16 -P usb:1:6", 0, "ATmega16 at usbasp usb:001:006"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Finished run = Cli(c.line, WithEnvironment(three));
        EXPECT_EQ(run.exit, c.exit) << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(QString::fromUtf8(c.said))) << run.err.toStdString();
    }
}

// The production record names a USBasp with its kind, in the column that names the Liron
// programmer by its port alone.
TEST_F(CliUsbaspChoice, TheRecordNamesTheUsbaspWithItsKind)
{
    WriteFile(QStringLiteral("serials"), "next=1\n");
    const Finished run = Cli(QStringList{QStringLiteral("-c"), QStringLiteral("usbasp"), QStringLiteral("--emulate=chip.json"),
                                         QStringLiteral("-p"), QStringLiteral("m16"), QStringLiteral("--serial"),
                                         QStringLiteral("eeprom:0:2"), QStringLiteral("--serial-file"),
                                         QStringLiteral("serials"), QStringLiteral("--record"), QStringLiteral("chips.csv")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    const QList<QByteArray> lines = ReadFile(QStringLiteral("chips.csv")).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains(",usbasp usb:001:001,")) << lines[1].toStdString();
}

}  // namespace
}  // namespace liron::testing
