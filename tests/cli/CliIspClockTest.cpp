// -B auto as a user meets it on the emulated chips, which refuse programming mode at an ISP
// clock above a quarter of their own: the clock the fuses allow is said once, a fuse write that
// slows the chip slows the clock, and each chip of a loop gets its own.
#include "CliFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace liron::testing {
namespace {

class CliIspClock : public CliFixture {
protected:
    void SetUp() override
    {
        CliFixture::SetUp();
        WriteFile(QStringLiteral("fw.bin"), Random(2048, 36));
    }
    // A chip file of an ATmega16 with its low fuse byte and, where a board gives one, its crystal.
    void ChipFile(const char* name, const char* lowFuse, const char* pinsClock = nullptr) const
    {
        QByteArray text = QByteArray(R"({"signature": "1e9403", "fuseLow": ")") + lowFuse + '"';
        if (pinsClock != nullptr) {
            text += QByteArray(R"(, "pinsClockHz": )") + pinsClock;
        }
        WriteFile(QString::fromLatin1(name), text + '}');
    }
};

// A factory ATmega16 on a USBasp: no -B, and the run goes at 187.5 kHz, where avrdude's 375 kHz
// gets no answer; once the fuses select the 8 MHz RC oscillator, 1.5 MHz.
TEST_F(CliIspClock, AFactoryChipOnAUsbaspIsProgrammedWithoutBAndTheFusesRaiseTheClock)
{
    const Finished factory = Cli("-c usbasp -p m16 --emulate=chip.json -U flash:w:fw.bin:r");
    EXPECT_EQ(factory.exit, 0) << factory.err.toStdString();
    EXPECT_TRUE(factory.err.contains(QStringLiteral("liron-cli: ISP clock 187.5kHz: by its fuses, the chip runs at 1MHz (RC)\n")))
        << factory.err.toStdString();
    const Finished fixed = Cli("-c usbasp -p m16 --emulate=chip.json -B 375kHz -U flash:v:fw.bin:r");
    EXPECT_EQ(fixed.exit, 1);
    EXPECT_FALSE(fixed.err.contains(QStringLiteral("ISP clock 1"))) << fixed.err.toStdString();

    const Finished fused = Cli("-c usbasp -p m16 --emulate=chip.json -U lfuse:w:0xE4:m");
    EXPECT_EQ(fused.exit, 0) << fused.err.toStdString();
    EXPECT_TRUE(fused.err.contains(QStringLiteral("liron-cli: lfuse:w: 0xe4 written and verified")));
    EXPECT_TRUE(fused.err.contains(QStringLiteral("liron-cli: ISP clock 1.5MHz: by its fuses, the chip runs at 8MHz (RC)\n")))
        << fused.err.toStdString();
    const Finished next = Cli("-c usbasp -p m16 --emulate=chip.json --json -U flash:v:fw.bin:r");
    EXPECT_EQ(next.exit, 0) << next.err.toStdString();
    const QJsonObject connect = QJsonDocument::fromJson(next.out.split(QLatin1Char('\n')).filter(QStringLiteral("\"connect\"")).filter(QStringLiteral("result")).value(0).toUtf8()).object();
    const QJsonObject clock = connect.value(QStringLiteral("isp_clock")).toObject();
    EXPECT_EQ(clock.value(QStringLiteral("hz")).toDouble(), 1500000.0) << next.out.toStdString();
    EXPECT_EQ(clock.value(QStringLiteral("chip_hz")).toDouble(), 8000000.0);
    EXPECT_EQ(clock.value(QStringLiteral("status")).toString(), QStringLiteral("changed"));
    EXPECT_EQ(clock.value(QStringLiteral("text")).toString(),
              QStringLiteral("ISP clock 1.5MHz: by its fuses, the chip runs at 8MHz (RC)"));
}

// A run that moves the chip from 8 MHz to 1 MHz goes on at the slower chip's clock: the Liron
// programmer enters programming mode for every operation, and a chip at 1 MHz would not answer
// at 2 MHz.
TEST_F(CliIspClock, AFuseWriteThatSlowsTheChipSlowsTheClockForTheRestOfTheRun)
{
    ChipFile("chip.json", "0xe4");
    const Finished run = Cli("-p m16 --emulate=chip.json -U lfuse:w:0xE1:m -U flash:w:fw.bin:r -U eeprom:r:e.hex:i");
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    const qsizetype fast = run.err.indexOf(QStringLiteral("ISP clock 2MHz: by its fuses, the chip runs at 8MHz (RC)\n"));
    const qsizetype slow = run.err.indexOf(QStringLiteral("ISP clock 250kHz: by its fuses, the chip runs at 1MHz (RC)\n"));
    EXPECT_GE(fast, 0) << run.err.toStdString();
    EXPECT_GT(slow, run.err.indexOf(QStringLiteral("lfuse:w: 0xe1 written"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("flash:w: 2048 bytes written and verified"))) << run.err.toStdString();

    // The terminal's sck is obeyed: no fuse write raises the clock over it.
    const Finished held = Cli({"-p", "m16", "--emulate=chip.json", "-T", "sck 62.5kHz", "-U", "lfuse:w:0xE4:m"});
    EXPECT_EQ(held.exit, 0) << held.err.toStdString();
    EXPECT_FALSE(held.err.contains(QStringLiteral("ISP clock 2MHz"))) << held.err.toStdString();
}

// A crystal below the range its fuses name: the raised clock gets no answer, one line says so,
// and the write goes on at the safe clock.
TEST_F(CliIspClock, AChipThatDoesNotAnswerAtTheRaisedClockIsProgrammedAtTheSafeOne)
{
    ChipFile("usbasp.json", "0xff", "1500000");
    const Finished usbasp = Cli("-c usbasp -p m16 --emulate=usbasp.json -U flash:w:fw.bin:r");
    EXPECT_EQ(usbasp.exit, 0) << usbasp.err.toStdString();
    EXPECT_TRUE(usbasp.err.contains(
        QStringLiteral("liron-cli: ISP clock 93.75kHz: the chip did not answer at 750kHz; back to the safe clock\n")))
        << usbasp.err.toStdString();
    EXPECT_TRUE(usbasp.err.contains(QStringLiteral("flash:w: 2048 bytes written and verified")));
    ChipFile("liron.json", "0xff", "1500000");
    const Finished liron = Cli("-p m16 --emulate=liron.json -U flash:w:fw.bin:r");
    EXPECT_EQ(liron.exit, 0) << liron.err.toStdString();
    EXPECT_TRUE(liron.err.contains(
        QStringLiteral("liron-cli: ISP clock 125kHz: the chip did not answer at 500kHz; back to the safe clock\n")))
        << liron.err.toStdString();
}

// The first chip of the loop runs at 8 MHz; the next comes fresh from the factory at 1 MHz and
// would not answer at the first one's clock.
TEST_F(CliIspClock, EachChipOfALoopGetsTheClockOfItsOwnFuses)
{
    ChipFile("chip.json", "0xe4");
    Streams streams;
    streams.environment = QStringList{QStringLiteral("LIRON_EMULATED_SOCKET=out=1,fast")};
    const Finished run = Cli({"-c", "usbasp", "-p", "m16", "--emulate=chip.json", "-U", "flash:w:fw.bin:r", "--loop=2"}, streams);
    EXPECT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("2 chips: 2 good, 0 failed"))) << run.err.toStdString();
    const qsizetype fast = run.err.indexOf(QStringLiteral("ISP clock 1.5MHz: by its fuses, the chip runs at 8MHz (RC)\n"));
    EXPECT_GE(fast, 0) << run.err.toStdString();
    EXPECT_GT(run.err.indexOf(QStringLiteral("ISP clock 187.5kHz: by its fuses, the chip runs at 1MHz (RC)\n")), fast)
        << run.err.toStdString();
}

}  // namespace
}  // namespace liron::testing
