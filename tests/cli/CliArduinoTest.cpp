// liron-cli as an Arduino owner coming from avrdude runs it: -c arduino_as_isp against the
// emulated ArduinoISP sketch behind a pseudo-terminal, the real serial path, its chip kept in a
// file; and the boards and lines that go wrong.
#include "CliFixture.h"

#include "emulator/EmulatedChipFile.h"
#include "programmers/liron/EmulatedProgrammer.h"

#include <gtest/gtest.h>

namespace liron::testing {
namespace {

struct PartCase {
    const char* part;
    ChipModel model;
    std::uint32_t flashSize;
};

QByteArray Pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, '\0');
    for (qsizetype index = 0; index < size; ++index) {
        bytes[index] = static_cast<char>((index * 7 + seed + index / 251) & 0xFF);
    }
    return bytes;
}

// The board's waits shortened (an EEPROM byte, a page's commit); every time-out of the host stays.
const QString kQuickBoard = QStringLiteral("LIRON_EMULATED_SERIAL=eeprom-ms=2,commit-ms=0");

class CliArduino : public CliHexFixture {
protected:
    void MakeFiles() override
    {
        // Data at the start and, on the ATmega128, in the pages above 64 KiB as well.
        image = Pattern(static_cast<qsizetype>(FlashSize()) - 512, 5);
        WriteHex(QStringLiteral("image.bin"), QStringLiteral("image.hex"), image);
    }
    virtual const char* Part() const { return "m16"; }
    virtual std::uint32_t FlashSize() const { return 0x4000; }

    Finished Run(const QStringList& arguments, const QString& board = kQuickBoard) const
    {
        Streams streams;
        streams.environment = QStringList{board};
        return Cli(QStringList{QStringLiteral("-c"), QStringLiteral("arduino_as_isp"), QStringLiteral("--emulate=chip.json"),
                               QStringLiteral("-p"), QString::fromLatin1(Part())}
                       + arguments,
                   streams);
    }

    EmulatedChip Chip() const
    {
        EmulatedChip chip;
        EXPECT_EQ(LoadEmulatedChip(Path(QStringLiteral("chip.json")), chip), QString());
        return chip;
    }

    QByteArray image;
};

class CliArduinoPart : public CliArduino, public ::testing::WithParamInterface<PartCase> {
protected:
    const char* Part() const override { return GetParam().part; }
    std::uint32_t FlashSize() const override { return GetParam().flashSize; }
};

TEST_P(CliArduinoPart, WritesVerifiesAndReadsBackInEveryFormat)
{
    const Finished write = Run({QStringLiteral("-U"), QStringLiteral("flash:w:image.hex")});
    ASSERT_EQ(write.exit, 0) << write.err.toStdString();
    EXPECT_TRUE(write.err.contains(QStringLiteral("Arduino as ISP programmer (ArduinoISP sketch) connected\n")));
    EXPECT_TRUE(write.err.contains(
        QStringLiteral("Warning: the port's DTR/RTS lines cannot be set; the Arduino board was not reset\n")));
    EXPECT_TRUE(write.err.contains(QStringLiteral("flash:w: %1 bytes written and verified").arg(image.size())));
    const EmulatedChip chip = Chip();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(chip.flash.data()), image.size()), image);
    EXPECT_EQ(chip.flash[GetParam().flashSize - 1], 0xFF);

    const Finished read = Run({QStringLiteral("-U"), QStringLiteral("flash:r:back.bin:r"), QStringLiteral("-U"),
                               QStringLiteral("flash:r:back.hex:i"), QStringLiteral("-U"),
                               QStringLiteral("flash:r:back.srec:s")});
    ASSERT_EQ(read.exit, 0) << read.err.toStdString();
    EXPECT_EQ(ReadFile(QStringLiteral("back.bin")).left(image.size()), image);
    SrecCat({QStringLiteral("back.hex"), QStringLiteral("-intel"), QStringLiteral("-o"), QStringLiteral("hex.bin"),
             QStringLiteral("-binary")});
    SrecCat({QStringLiteral("back.srec"), QStringLiteral("-motorola"), QStringLiteral("-o"), QStringLiteral("srec.bin"),
             QStringLiteral("-binary")});
    EXPECT_EQ(ReadFile(QStringLiteral("hex.bin")), image);
    EXPECT_EQ(ReadFile(QStringLiteral("srec.bin")), image);
}

TEST_P(CliArduinoPart, EepromPatchesFusesAndLock)
{
    const Finished patch = Run({QStringLiteral("-U"), QStringLiteral("eeprom:w:0x11,0x22,0x33:m"), QStringLiteral("-U"),
                                QStringLiteral("lfuse:w:0xE4:m"), QStringLiteral("-U"), QStringLiteral("lfuse:r:-:h")});
    ASSERT_EQ(patch.exit, 0) << patch.err.toStdString();
    EXPECT_EQ(patch.out, QStringLiteral("0xe4\n"));
    EmulatedChip chip = Chip();
    EXPECT_EQ(chip.eeprom[0], 0x11);
    EXPECT_EQ(chip.eeprom[2], 0x33);
    EXPECT_EQ(chip.eeprom[3], 0xFF);
    EXPECT_EQ(chip.fuseLow, 0xE4);

    // A patch at an odd address keeps the byte before it, which the sketch's word address takes along.
    ASSERT_EQ(Run({QStringLiteral("-U"), QStringLiteral("eeprom:w:0x44:m")}).exit, 0);
    const Finished odd = Run({QStringLiteral("-T"), QStringLiteral("write eeprom 3 0x55")});
    ASSERT_EQ(odd.exit, 0) << odd.err.toStdString();
    chip = Chip();
    EXPECT_EQ(chip.eeprom[0], 0x44);
    EXPECT_EQ(chip.eeprom[1], 0x22);
    EXPECT_EQ(chip.eeprom[2], 0x33);
    EXPECT_EQ(chip.eeprom[3], 0x55);

    const Finished lock = Run({QStringLiteral("-U"), QStringLiteral("eeprom:r:ee.bin:r"), QStringLiteral("-U"),
                               QStringLiteral("lock:w:0xFC:m"), QStringLiteral("-U"), QStringLiteral("lock:r:-:h")});
    ASSERT_EQ(lock.exit, 0) << lock.err.toStdString();
    EXPECT_EQ(lock.out, QStringLiteral("0xfc\n"));
    EXPECT_EQ(ReadFile(QStringLiteral("ee.bin")).left(4), QByteArray("\x44\x22\x33\x55"));
    EXPECT_EQ(Chip().lockBits, 0xFC);
}

INSTANTIATE_TEST_SUITE_P(Parts, CliArduinoPart,
                         ::testing::Values(PartCase{"m16", ChipModel::Atmega16, 0x4000},
                                           PartCase{"m8535", ChipModel::Atmega8535, 0x2000},
                                           PartCase{"m128", ChipModel::Atmega128, 0x20000}),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.part); });

// Boards and lines that go wrong: each run fails with its line, never "done".
TEST_F(CliArduino, EachFailureHasItsLineAndFailsTheRun)
{
    struct Case {
        const char* name;
        QString board;
        QStringList arguments;
        const char* line;
    };
    const QStringList write = {QStringLiteral("-U"), QStringLiteral("flash:w:image.hex")};
    const std::vector<Case> cases = {
        {"a sketch that never syncs", QStringLiteral("LIRON_EMULATED_SERIAL=silent"), write,
         "The ArduinoISP sketch does not answer: check the port, the baud rate (-b) and the sketch uploaded"},
        {"a boot loader without the sketch's sign-on", QStringLiteral("LIRON_EMULATED_SERIAL=boot-loader"), write,
         "What answers on the port is not the ArduinoISP sketch (no \"AVR ISP\" sign-on) but most likely the board's "
         "own boot loader"},
        {"a port that vanishes in the middle of the write", QStringLiteral("LIRON_EMULATED_SERIAL=commit-ms=0,vanish=40"),
         write, "The exchange with the ArduinoISP sketch broke down: the operation was stopped\nSerial port "},
        {"a port that does not exist", kQuickBoard,
         {QStringLiteral("-P"), Path(QStringLiteral("ttyACM7")), QStringLiteral("-U"), QStringLiteral("flash:w:image.hex")},
         "not found: check the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = Run(c.arguments, c.board);
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.line))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QStringLiteral("liron-cli: done"))) << run.err.toStdString();
    }
}

// A board that is still starting answers the first syncs with nothing: the host syncs again,
// and the run goes on as if the first sync had been answered.
TEST_F(CliArduino, SyncsAgainUntilTheBoardHasStarted)
{
    const Finished run = Run({QStringLiteral("-U"), QStringLiteral("signature:r:-:h")},
                             QStringLiteral("LIRON_EMULATED_SERIAL=starts-after=800"));
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("0x1e,0x94,0x03\n"));
}

// A reply lost in the middle of a page: the run stops there, and the fuse and lock writes it
// named after the Flash never reach the chip, nor does an erase that was not asked for.
TEST_F(CliArduino, AReplyLostInAPageStopsTheRunBeforeAnythingElseReachesTheChip)
{
    const Finished run = Run({QStringLiteral("-D"), QStringLiteral("-U"), QStringLiteral("flash:w:image.hex"),
                              QStringLiteral("-U"), QStringLiteral("lfuse:w:0x00:m"), QStringLiteral("-U"),
                              QStringLiteral("lock:w:0xFC:m")},
                             QStringLiteral("LIRON_EMULATED_SERIAL=commit-ms=0,lose=200"));
    EXPECT_EQ(run.exit, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("The exchange with the ArduinoISP sketch broke down"))) << run.err.toStdString();
    const EmulatedChip chip = Chip();
    const EmulatedChip delivered = EmulatedChipFor(ChipModel::Atmega16);
    EXPECT_EQ(chip.fuseLow, delivered.fuseLow);
    EXPECT_EQ(chip.fuseHigh, delivered.fuseHigh);
    EXPECT_EQ(chip.lockBits, 0xFF);
    // The pages before the lost reply are written; the last ones never were.
    EXPECT_EQ(chip.flash[0], static_cast<std::uint8_t>(image[0]));
    EXPECT_EQ(chip.flash[image.size() - 1], 0xFF);
}

// What the sketch cannot program is refused with its reason: the 1882 series before anything is
// sent, an early-batch 1887ВЕ4У (known only by its signature) after the signature read, before
// anything is erased or written.
TEST_F(CliArduino, RefusesWhatTheSketchCannotProgramWithItsReason)
{
    const Finished series1882 = Cli("-c arduino_as_isp --emulate=s1882.json -p 1882ve53u -U eeprom:r:-:h");
    EXPECT_EQ(series1882.exit, 1);
    EXPECT_TRUE(series1882.err.contains(QStringLiteral("connect: Arduino as ISP does not program the 1882 series\n")))
        << series1882.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("s1882.json"))));

    EmulatedChip early = EmulatedChipFor(ChipModel::Ve4u1887);
    early.signature = {0x1E, 0x93, 0x07};
    early.flash[0] = 0x5A;
    ASSERT_EQ(SaveEmulatedChip(Path(QStringLiteral("ve4u.json")), early), QString());
    Streams streams;
    streams.environment = QStringList{kQuickBoard};
    const Finished erase = Cli("-c arduino_as_isp --emulate=ve4u.json -p 1887ve4u -U flash:w:0x0C,0x94:m", streams);
    EXPECT_EQ(erase.exit, 1);
    EXPECT_TRUE(erase.err.contains(QStringLiteral(
        "This 1887ВЕ4У (early batch) is erased only by the Liron programmer: Arduino as ISP does not do its extended "
        "erase")))
        << erase.err.toStdString();
    EmulatedChip after;
    ASSERT_EQ(LoadEmulatedChip(Path(QStringLiteral("ve4u.json")), after), QString());
    EXPECT_EQ(after.flash, early.flash);
}

// avrdude's spellings, its -c arduino, -b and -B, as a user coming from it writes them.
TEST_F(CliArduino, TakesAvrdudesSpellingsAndSaysWhatTheSketchIgnores)
{
    const Finished alias = Cli("-c stk500v1 -b 19200 --emulate=chip.json -p m16 -B 1MHz -U signature:r:-:h");
    EXPECT_EQ(alias.exit, 0) << alias.err.toStdString();
    EXPECT_EQ(alias.out, QStringLiteral("0x1e,0x94,0x03\n"));
    EXPECT_TRUE(alias.err.contains(
        QStringLiteral("The ArduinoISP sketch's ISP clock is fixed (166666 Hz): choosing a clock has no effect on it\n")))
        << alias.err.toStdString();
    EXPECT_FALSE(alias.err.contains(QStringLiteral("-b 19200: ignored")));

    const Finished bootLoader = Cli("-c arduino -P /dev/ttyACM0 -p m16");
    EXPECT_EQ(bootLoader.exit, 2);
    EXPECT_TRUE(bootLoader.err.contains(QStringLiteral(
        "-c arduino programs the Arduino board itself through its boot loader; an Arduino running the ArduinoISP "
        "sketch is -c arduino_as_isp")))
        << bootLoader.err.toStdString();

    const Finished clock = Cli("-c arduino_as_isp --emulate=chip.json -p m16 --target-clock 1MHz");
    EXPECT_EQ(clock.exit, 2);
    EXPECT_TRUE(clock.err.contains(QStringLiteral("--target-clock: Arduino as ISP gives the chip no clock\n")))
        << clock.err.toStdString();

    const Finished noPort = Cli("-c avrisp -p m16");
    EXPECT_EQ(noPort.exit, 2);
    EXPECT_TRUE(noPort.err.contains(
        QStringLiteral("-c arduino_as_isp is on a serial port: name it with -P (as -P /dev/ttyACM0 or -P COM3)")));
}

}  // namespace
}  // namespace liron::testing
