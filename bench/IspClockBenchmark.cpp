// What the ISP clock costs on the wire: a write and verify (`-p PART -U flash:w:image`) run in
// the process against each emulated programmer with a chip on its fuses' clock, and the
// transfers it took priced by a model of the wire, beside avrdude's transfers for the same image
// at avrdude's default clock. The emulators answer at once, so the measured time is the host's;
// the counters are the model's seconds.
//
// The model, per run:
// - every transfer, bulk or control, takes a USB frame (1 ms);
// - the USBasp is a low-speed device: a control transfer's data goes in 8-byte packets, one a
//   frame;
// - each byte of Flash written or read, and each other serial instruction, is a 4-byte
//   instruction: 32 SCK clocks;
// - the data sheets' waits: 4.5 ms per Flash page written, 9 ms for the chip erase.
// avrdude's USBasp: its transfers as UsbaspBenchmark counts them (blocks of 200 bytes), at its
// default 375 kHz.

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/usbasp/EmulatedUsbasp.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string_view>
#include <random>

namespace {

using namespace liron;

constexpr double kFrameSeconds = 1e-3;
constexpr double kLowSpeedPacket = 8;
constexpr double kClocksPerInstruction = 32;
constexpr double kPageWriteSeconds = 4.5e-3;
constexpr double kChipEraseSeconds = 9e-3;
constexpr double kAvrdudeSckHz = 375e3;
constexpr int kAvrdudeBlock = 200;

struct ChipCase {
    const char* part;
    ChipModel model;
    std::uint8_t lowFuse;  // 0xE1: the factory 1 MHz RC oscillator; 0xE4: 8 MHz
};
constexpr ChipCase kChips[] = {
    {"m128", ChipModel::Atmega128, 0xE4},
    {"m16", ChipModel::Atmega16, 0xE1},
    {"m128", ChipModel::Atmega128, 0xE1},
};
// How the run sets the clock: -B auto (none given), the fixed 125 kHz, avrdude's 375 kHz.
constexpr const char* kClocks[] = {nullptr, "125kHz", "375kHz"};
constexpr const char* kProgrammers[] = {"liron", "usbasp"};

struct Wire {
    double transfers = 0;
    double lowSpeedPackets = 0;
    double instructions = 0;
};

double Seconds(const Wire& wire, double sckHz, double pages)
{
    return (wire.transfers + wire.lowSpeedPackets) * kFrameSeconds + wire.instructions * kClocksPerInstruction / sckHz
           + pages * kPageWriteSeconds + kChipEraseSeconds;
}

// The control transfers of a USBasp run: each block's bytes are instructions, as are TRANSMIT
// and ENABLEPROG.
Wire UsbaspWire(const EmulatedUsbasp& usbasp)
{
    Wire wire;
    for (const RecordedControlTransfer& transfer : usbasp.Record()) {
        const auto size = static_cast<double>(transfer.data.size());
        wire.transfers += 1;
        wire.lowSpeedPackets += std::ceil(size / kLowSpeedPacket);
        switch (transfer.setup.request) {
        case usbasp::Request::kReadFlash:
        case usbasp::Request::kWriteFlash:
        case usbasp::Request::kReadEeprom:
        case usbasp::Request::kWriteEeprom:
            wire.instructions += size;
            break;
        case usbasp::Request::kTransmit:
        case usbasp::Request::kEnableProgramming:
            wire.instructions += 1;
            break;
        default:
            break;
        }
    }
    return wire;
}

// The Liron programmer's bulk packets: each a transfer; the Flash bytes written and read back
// are an instruction each, and so is every command sent (an upper bound: a page's data packets
// carry no instruction of their own).
Wire LironWire(const EmulatedProgrammer& liron, double flashBytes)
{
    Wire wire;
    for (const RecordedPacket& packet : liron.Record()) {
        wire.transfers += 1;
        wire.instructions += packet.direction == RecordedPacket::Direction::Out ? 1 : 0;
    }
    wire.instructions += 2 * flashBytes;
    return wire;
}

Wire AvrdudeWire(double imageBytes, int pageSize)
{
    const double pages = std::ceil(imageBytes / pageSize);
    const double blocksPerPage = std::ceil(static_cast<double>(pageSize) / kAvrdudeBlock);
    Wire wire;
    // Initialise (capabilities, SCK, CONNECT, ENABLEPROG), three signature instructions, the
    // erase and a second initialisation, per page written and verified a SETLONGADDRESS and its
    // blocks, DISCONNECT.
    wire.transfers = 4 + 3 + 1 + 4 + pages * blocksPerPage * 2 * 2 + 1;
    // A page goes in blocks of 200 bytes and the rest, each block in 8-byte packets.
    const double fullBlocks = std::floor(static_cast<double>(pageSize) / kAvrdudeBlock);
    const double rest = pageSize - fullBlocks * kAvrdudeBlock;
    const double packetsPerPage =
        fullBlocks * std::ceil(kAvrdudeBlock / kLowSpeedPacket) + std::ceil(rest / kLowSpeedPacket);
    wire.lowSpeedPackets = 2 * pages * packetsPerPage;
    wire.instructions = 2 * imageBytes + 1 + 3 + 1 + 1;
    return wire;
}

// Arguments: the chip (kChips), the image's size, the programmer (kProgrammers), the clock (kClocks).
void IspClockWriteVerify(benchmark::State& state)
{
    const ChipCase& chip = kChips[state.range(0)];
    const auto bytes = static_cast<qsizetype>(state.range(1));
    const char* programmerName = kProgrammers[state.range(2)];
    const char* clock = kClocks[state.range(3)];
    const bool usbasp = std::string_view(programmerName) == "usbasp";
    QTemporaryDir folder;
    QByteArray image(bytes, '\0');
    std::mt19937 random(36);
    for (char& byte : image) {
        byte = static_cast<char>(random());
    }
    const QString imageFile = folder.filePath(QStringLiteral("image.bin"));
    QFile file(imageFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != bytes) {
        state.SkipWithError("the image could not be written");
        return;
    }
    file.close();
    QStringList arguments{QStringLiteral("-c"), QLatin1String(programmerName), QStringLiteral("-p"),
                          QLatin1String(chip.part), QStringLiteral("-U"), QStringLiteral("flash:w:%1:r").arg(imageFile)};
    if (clock != nullptr) {
        arguments << QStringLiteral("-B") << QLatin1String(clock);
    }
    const cli::PlannedRun planned = cli::MakePlan(cli::ParseCommandLine(arguments).line);
    std::FILE* sink = std::fopen(QFile::encodeName(folder.filePath(QStringLiteral("out"))).constData(), "w");
    EmulatedChip emulated = EmulatedChipFor(chip.model);
    emulated.fuseLow = chip.lowFuse;
    Wire wire;
    double sckHz = 0;
    bool answered = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<EmulatedUsbasp> usbaspBackend;
        std::unique_ptr<EmulatedProgrammer> lironBackend;
        UsbBackend* backend = nullptr;
        if (usbasp) {
            usbaspBackend = std::make_unique<EmulatedUsbasp>(chip.model, emulated);
            backend = usbaspBackend.get();
        } else {
            lironBackend = std::make_unique<EmulatedProgrammer>();
            lironBackend->chip() = emulated;
            backend = lironBackend.get();
        }
        state.ResumeTiming();
        cli::Output output({.json = false, .quiet = 2, .verbose = 0, .errorIsTerminal = false}, sink, sink);
        cli::Session session(planned.plan, *backend, output);
        answered = session.Run() == 0;
        state.PauseTiming();
        wire = usbasp ? UsbaspWire(*usbaspBackend) : LironWire(*lironBackend, static_cast<double>(bytes));
        const QJsonObject chosen = session.Results().front().details.value(QStringLiteral("isp_clock")).toObject();
        sckHz = chosen.isEmpty() ? 0 : chosen.value(QStringLiteral("hz")).toDouble();
        state.ResumeTiming();
    }
    std::fclose(sink);
    if (clock != nullptr) {
        // The setting -B makes: the programmer's fastest not faster than asked.
        sckHz = usbasp ? (std::string_view(clock) == "125kHz" ? 93.75e3 : 375e3) : (std::string_view(clock) == "125kHz" ? 125e3 : 250e3);
    }
    const int pageSize = Chip(chip.model).PageSize();
    const double pages = std::ceil(static_cast<double>(bytes) / pageSize);
    const double seconds = answered ? Seconds(wire, sckHz, pages) : 0;
    const double avrdude = Seconds(AvrdudeWire(static_cast<double>(bytes), pageSize), kAvrdudeSckHz, pages);
    state.counters["answered"] = answered ? 1 : 0;
    state.counters["sck_hz"] = sckHz;
    state.counters["transfers"] = wire.transfers;
    state.counters["wire_s"] = seconds;
    state.counters["avrdude_wire_s"] = avrdude;
    state.counters["vs_avrdude"] = answered ? seconds / avrdude : 0;
}
BENCHMARK(IspClockWriteVerify)
    ->ArgNames({"chip", "bytes", "programmer", "clock"})
    // An ATmega128 at 8 MHz: auto against the fixed 125 kHz on both programmers, and avrdude's
    // 375 kHz on a USBasp.
    ->Args({0, 4096, 0, 0})
    ->Args({0, 4096, 0, 1})
    ->Args({0, 4096, 1, 0})
    ->Args({0, 4096, 1, 1})
    ->Args({0, 131072, 0, 0})
    ->Args({0, 131072, 0, 1})
    ->Args({0, 131072, 1, 0})
    ->Args({0, 131072, 1, 1})
    ->Args({0, 131072, 1, 2})
    // Factory chips at 1 MHz: auto, and 375 kHz, which they do not answer.
    ->Args({1, 4096, 0, 0})
    ->Args({1, 4096, 0, 1})
    ->Args({1, 4096, 1, 0})
    ->Args({1, 4096, 1, 1})
    ->Args({1, 4096, 1, 2})
    ->Args({2, 131072, 0, 0})
    ->Args({2, 131072, 0, 1})
    ->Args({2, 131072, 1, 0})
    ->Args({2, 131072, 1, 1})
    ->Args({2, 131072, 1, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
