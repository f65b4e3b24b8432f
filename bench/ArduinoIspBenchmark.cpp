// An Arduino as ISP owner's write and verify (`-c arduino_as_isp -P PORT -p PART -U
// flash:w:image`: sync, sign-on, signature, erase, write, verify) run in the process against the
// emulated ArduinoISP sketch behind a pseudo-terminal: the bytes on the serial line both ways,
// beside those avrdude needs for the same image, and the time those bytes take at 19200 baud.
// The sketch's own waits (a page commit, an EEPROM byte) are left out: they are the same for
// both hosts.
//
// avrdude's count, from its STK500v1 host code as it sends it: two syncs whose answers are
// drained and one sync; SW_MAJOR and SW_MINOR, SET_DEVICE, SET_DEVICE_EXT (four parameters)
// and ENTER_PROGMODE; three UNIVERSAL signature reads; the UNIVERSAL chip erase and the whole
// initialisation again; per page written LOAD_ADDRESS and PROG_PAGE, per page verified
// LOAD_ADDRESS and READ_PAGE of one page; LEAVE_PROGMODE on close.

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

using namespace liron;

struct PartSize {
    const char* part;
    ChipModel model;
};
constexpr PartSize kParts[] = {{"m16", ChipModel::Atmega16}, {"m128", ChipModel::Atmega128}};

// Ten bits a byte on the line.
constexpr double kBytesPerSecondAt19200 = 19200.0 / 10;

long long AvrdudeBytes(long long imageBytes, int pageSize)
{
    const long long pages = (imageBytes + pageSize - 1) / pageSize;
    const long long syncs = 3LL * (2 + 2);
    const long long initialise = (3 + 3) * 2 + (22 + 2) + (7 + 2) + (2 + 2);
    const long long signature = 3LL * (6 + 3);
    const long long erase = (6 + 3) + initialise;
    const long long write = pages * ((4 + 2) + (4 + pageSize + 1 + 2));
    const long long verify = pages * ((4 + 2) + (5 + 2 + pageSize));
    const long long close = 2 + 2;
    return syncs + initialise + signature + erase + write + verify + close;
}

// Argument 0: the part (0 m16, 1 m128); argument 1: the image's size in bytes.
void ArduinoIspWriteVerify(benchmark::State& state)
{
    const PartSize& part = kParts[state.range(0)];
    const auto bytes = static_cast<qsizetype>(state.range(1));
    QTemporaryDir folder;
    QByteArray image(bytes, '\0');
    std::mt19937 random(16);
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
    std::FILE* sink = std::fopen(QFile::encodeName(folder.filePath(QStringLiteral("out"))).constData(), "w");
    long long lineBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmulatedArduinoIsp sketch(part.model, EmulatedChipFor(part.model));
        sketch.SetCommitMs(0);
        sketch.SetEepromByteMs(0);
        if (!sketch.Start().isEmpty()) {
            state.SkipWithError("no pseudo-terminal");
            break;
        }
        const cli::PlannedRun planned = cli::MakePlan(
            cli::ParseCommandLine({QStringLiteral("-c"), QStringLiteral("arduino_as_isp"), QStringLiteral("-P"),
                                   sketch.PortName(), QStringLiteral("-p"), QString::fromLatin1(part.part),
                                   QStringLiteral("-U"), QStringLiteral("flash:w:%1:r").arg(imageFile)})
                .line);
        EmulatedProgrammer unusedUsb;
        state.ResumeTiming();
        cli::Output output({.json = false, .quiet = 2, .verbose = 0, .errorIsTerminal = false}, sink, sink);
        if (cli::Session(planned.plan, unusedUsb, output).Run() != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        state.PauseTiming();
        sketch.Stop();
        lineBytes = sketch.BytesReceived() + sketch.BytesSent();
        state.ResumeTiming();
    }
    std::fclose(sink);
    const long long avrdude = AvrdudeBytes(bytes, Chip(part.model).PageSize());
    state.counters["line_bytes"] = static_cast<double>(lineBytes);
    state.counters["avrdude_bytes"] = static_cast<double>(avrdude);
    state.counters["seconds_at_19200"] = static_cast<double>(lineBytes) / kBytesPerSecondAt19200;
    state.counters["avrdude_seconds_at_19200"] = static_cast<double>(avrdude) / kBytesPerSecondAt19200;
}
BENCHMARK(ArduinoIspWriteVerify)->Args({0, 4096})->Args({1, 4096})->Args({1, 131072})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
