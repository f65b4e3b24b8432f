// The emulated ArduinoISP sketch behind a pseudo-terminal: each of its strictnesses against the
// host fault it catches, and Arduino as ISP over it as a user meets it (the sign-on, a port
// without modem lines, a reply lost in the middle of an operation).
#include "programmers/ProgrammerList.h"
#include "programmers/arduino/Stk500Commands.h"
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace liron {
namespace {

using namespace stk500;
using Bytes = std::vector<std::uint8_t>;

// A host of its own over the sketch's port: the commands as Stk500Commands sends them, and raw
// bytes where a faulty host would send others.
struct RawHost {
    explicit RawHost(EmulatedArduinoIsp& sketch)
    {
        EXPECT_EQ(sketch.Start(), QString());
        SerialOpenFailure failure = SerialOpenFailure::None;
        SerialPorts& ports = sketch.Ports() != nullptr ? *sketch.Ports() : SystemSerialPorts();
        port = ports.Open(sketch.PortName(), kDefaultBaud, failure);
        EXPECT_TRUE(port) << static_cast<int>(failure);
    }
    SketchStream stream(int fixedTimeoutMs = 0)
    {
        return {[this, fixedTimeoutMs](std::span<const std::uint8_t> bytes, int timeoutMs) {
                    return port->Write(bytes, fixedTimeoutMs > 0 ? fixedTimeoutMs : timeoutMs);
                },
                [this, fixedTimeoutMs](std::span<std::uint8_t> bytes, int timeoutMs) {
                    return port->Read(bytes, fixedTimeoutMs > 0 ? fixedTimeoutMs : timeoutMs);
                }};
    }
    // Sends `bytes` and returns what comes back within `waitMs`.
    Bytes Raw(const Bytes& bytes, std::size_t expected, int waitMs = 500)
    {
        port->Write(bytes, 1000);
        Bytes reply(expected);
        const int got = port->Read(reply, waitMs);
        reply.resize(static_cast<std::size_t>(std::max(got, 0)));
        return reply;
    }
    std::unique_ptr<SerialPort> port;
};

constexpr DeviceParameters kAtmega16{0x82, 2, 128, 512, 0x4000, 4};

class Sketch : public ::testing::Test {
protected:
    Sketch() : sketch(ChipModel::Atmega16, EmulatedChipFor(ChipModel::Atmega16)), host(sketch), commands(host.stream()) {}
    void EnterProgramming()
    {
        ASSERT_TRUE(commands.SetDevice(kAtmega16).ok());
        ASSERT_TRUE(commands.EnterProgmode().ok());
    }
    EmulatedArduinoIsp sketch;
    RawHost host;
    Stk500Commands commands;
};

// A host that takes NOSYNC for "nothing happened" is wrong: the instruction has run.
TEST_F(Sketch, RunsAnInstructionBeforeItLooksForTheCommandsEnd)
{
    EnterProgramming();
    sketch.chip().flash[0] = 0x00;
    EXPECT_EQ(host.Raw({0x56, 0xAC, 0x80, 0x00, 0x00, 0x21}, 3), (Bytes{0x15}));
    EXPECT_EQ(sketch.chip().flash[0], 0xFF);
}

// A host that drops CRC_EOP, or whose bytes shifted by one, gets NOSYNC.
TEST_F(Sketch, AnswersACommandWithoutItsEndNosync)
{
    EXPECT_EQ(host.Raw({0x30, 0x30}, 2), (Bytes{0x15}));
    EXPECT_EQ(host.Raw({0x50, 0x10}, 2), (Bytes{0x15}));
    EXPECT_TRUE(commands.GetSync(300).ok());
}

// A host that forgets SET_DEVICE: the sketch commits every word as a page of its own, and the
// page's reply comes long after its time-out.
TEST_F(Sketch, ProgramsAPageWithoutSetDeviceWordByWord)
{
    ASSERT_TRUE(commands.EnterProgmode().ok());
    ASSERT_TRUE(commands.LoadAddress(0).ok());
    const Bytes page(128, 0x12);
    EXPECT_EQ(commands.ProgPage('F', page).outcome, ReplyOutcome::Failed);
}

// A host that sends more EEPROM in one command than a chunk and the board's receive buffer
// hold: bytes are lost and the reply never comes.
TEST_F(Sketch, LosesWhatOverrunsItsReceiveBufferWhileWritingEeprom)
{
    sketch.SetEepromByteMs(5);
    EnterProgramming();
    ASSERT_TRUE(commands.LoadAddress(0).ok());
    const Bytes bytes(128, 0x5A);
    EXPECT_NE(commands.ProgPage('E', bytes).outcome, ReplyOutcome::Ok);
    EXPECT_NE(sketch.chip().eeprom[127], 0x5A);
}

// A host whose time-out does not grow with the EEPROM bytes asked for misses the reply.
TEST_F(Sketch, TakesFortyFiveMillisecondsAnEepromByte)
{
    EnterProgramming();
    const Bytes chunk(32, 0x33);
    Stk500Commands impatient(host.stream(1000));
    ASSERT_TRUE(impatient.LoadAddress(0).ok());
    EXPECT_EQ(impatient.ProgPage('E', chunk).outcome, ReplyOutcome::Failed);
    // What came late is drained, then the host that waits long enough is answered.
    host.port->Read(std::span<std::uint8_t>(std::vector<std::uint8_t>(8).data(), 8), 1000);
    host.port->Drain();
    ASSERT_TRUE(commands.LoadAddress(0x10).ok());
    EXPECT_TRUE(commands.ProgPage('E', chunk).ok());
    EXPECT_EQ(sketch.chip().eeprom[0x20 + 31], 0x33);
}

// A host that sends an instruction before ENTER_PROGMODE hangs a real board until its reset.
TEST_F(Sketch, HangsOnAnInstructionOutsideProgrammingMode)
{
    EXPECT_EQ(commands.Universal({0x30, 0x00, 0x00, 0x00}).outcome, ReplyOutcome::Failed);
    EXPECT_TRUE(sketch.Hung());
    EXPECT_EQ(commands.GetSync(300).outcome, ReplyOutcome::Failed);
}

// Arduino as ISP over the sketch, as a user's run meets it.
struct Board {
    explicit Board(SketchFaults faults = {})
        : sketch(ChipModel::Atmega16, EmulatedChipFor(ChipModel::Atmega16), faults)
    {
        EXPECT_EQ(sketch.Start(), QString());
        link.ChooseSerialPort(sketch.PortName(), 0);
        link.SetSerialPorts(sketch.Ports());
        programmer = MakeProgrammer(*ProgrammerNamed("avrisp"), link);
    }
    bool Logged(const char* text) const
    {
        const QString line = QString::fromUtf8(text);
        return std::any_of(log.lines.begin(), log.lines.end(), [&](const QString& logged) { return logged.contains(line); });
    }
    EmulatedArduinoIsp sketch;
    EmulatedProgrammer unusedUsb;
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    ProgrammerLink link{unusedUsb, log, view};
    std::unique_ptr<Programmer> programmer;
};

TEST(ArduinoIsp, ConnectsOverAPortWithoutModemLinesWithAWarning)
{
    Board board;
    board.programmer->Connect(false);
    EXPECT_EQ(board.link.State(), LinkState::Connected);
    EXPECT_TRUE(board.Logged("Предупреждение: линии DTR/RTS порта не устанавливаются, плата Arduino не сброшена"));
    EXPECT_TRUE(board.Logged("Программатор Arduino as ISP (скетч ArduinoISP) подключен"));
}

TEST(ArduinoIsp, RefusesABootLoaderThatGivesNoSignOn)
{
    Board board({.bootLoader = true});
    board.programmer->Connect(false);
    EXPECT_NE(board.link.State(), LinkState::Connected);
    EXPECT_TRUE(board.Logged("На порту отвечает не скетч ArduinoISP"));
    // Nothing reached a chip: not even programming mode.
    EXPECT_TRUE(board.sketch.Instructions().empty());
}

TEST(ArduinoIsp, SaysWhichPortIsMissing)
{
    EmulatedProgrammer unusedUsb;
    testing::RecordingStatusLog log;
    testing::RecordingConnectionView view;
    ProgrammerLink link(unusedUsb, log, view);
    link.ChooseSerialPort(QStringLiteral("/nonexistent/ttyACM9"), 0);
    const std::unique_ptr<Programmer> programmer = MakeProgrammer(*ProgrammerNamed("arduino_as_isp"), link);
    programmer->Connect(false);
    EXPECT_EQ(link.State(), LinkState::NotConnected);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(),
              QStringLiteral("Последовательный порт /nonexistent/ttyACM9 не найден: проверьте подключение"));
}

// One reply lost in the middle of a page write: the operation ends there, the line is brought
// back in step and the chip let go; nothing of the rest of the operation reaches the chip.
TEST(ArduinoIsp, EndsTheOperationAtTheFirstFailedExchange)
{
    Board board({.loseReplyOf = 12});
    Programmer& programmer = *board.programmer;
    programmer.Connect(false);
    programmer.ChipChosen(ChipModel::Atmega16);
    board.link.BeginOperation();
    ASSERT_TRUE(programmer.EnterProgramming(RefusalOrder::LeaveThenReport));
    const std::vector<std::uint8_t> page(128, 0x00);
    for (std::uint32_t address = 0; address < 0x800; address += 128) {
        programmer.WriteFlashPage(ChipModel::Atmega16, 0, address, page);
    }
    programmer.WriteFuse(FuseByte::Low, 0x00);
    programmer.ChipErase(ChipModel::Atmega16);
    board.link.EndOperation();
    EXPECT_TRUE(board.Logged("Обмен со скетчем ArduinoISP нарушен: операция прервана"));
    EXPECT_EQ(board.sketch.chip().fuseLow, EmulatedChipFor(ChipModel::Atmega16).fuseLow);
    EXPECT_EQ(board.sketch.chip().flash[0x7FF], 0xFF);
    const std::vector<isp::Instruction> sent = board.sketch.Instructions();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const isp::Instruction& i) { return i[0] == 0xAC && i[1] != 0x53; }));
    EXPECT_FALSE(board.sketch.chip().refusesProgramming);

    // The next operation starts in step.
    board.link.BeginOperation();
    ASSERT_TRUE(programmer.EnterProgramming(RefusalOrder::LeaveThenReport));
    EXPECT_EQ(programmer.ReadFuse(FuseByte::Low), EmulatedChipFor(ChipModel::Atmega16).fuseLow);
    board.link.EndOperation();
}

}  // namespace
}  // namespace liron

namespace liron {
namespace {

// --list names the serial ports that could be an Arduino by their adapters' ids alone.
TEST(ArduinoIsp, PortsThatCouldBeABoardAreKnownByTheirUsbIds)
{
    const std::vector<SerialPortListing> ports = {
        {QStringLiteral("/dev/ttyACM0"), 0x2341, 0x0043, QStringLiteral("75735353")},  // an Uno
        {QStringLiteral("/dev/ttyUSB0"), 0x0403, 0x6001, {}},                           // an FTDI cable
        {QStringLiteral("/dev/ttyUSB1"), 0x1A86, 0x7523, {}},                           // a CH340 clone
        {QStringLiteral("/dev/ttyACM1"), 0x2A03, 0x0042, {}},                           // a Mega 2560 (arduino.org)
        {QStringLiteral("/dev/ttyS0"), 0, 0, {}},
    };
    QStringList named;
    for (const SerialPortCandidate& candidate : SerialProgrammerCandidates(ports)) {
        named << QLatin1String(candidate.entry->name) + QLatin1Char(' ') + candidate.port.name;
    }
    EXPECT_EQ(named, (QStringList{"arduino_as_isp /dev/ttyACM0", "arduino_as_isp /dev/ttyUSB1",
                                  "arduino_as_isp /dev/ttyACM1"}));
}

}  // namespace
}  // namespace liron
