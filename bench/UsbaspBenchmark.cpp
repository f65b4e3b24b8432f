// A USBasp owner's write and verify (`-c usbasp -p PART -U flash:w:image`: signature, erase,
// write, verify) run in the process against the emulated USBasp: the control transfers it
// takes, SETLONGADDRESS among them, beside those avrdude needs for the same image, and the
// host's own time per transfer. The emulated USBasp answers at once through the same command
// and link code a real one goes through, so the time is the host's (and the emulator's).
//
// avrdude's count, from its USBasp host code: initialise (capabilities, SCK, CONNECT,
// ENABLEPROG), three signature instructions, the chip erase and a second initialisation, per
// page written and per page verified one SETLONGADDRESS and one block per 200 bytes of the
// page, and DISCONNECT on close.

#include "cli/CommandLine.h"
#include "cli/Output.h"
#include "cli/Plan.h"
#include "cli/Session.h"
#include "programmers/usbasp/EmulatedUsbasp.h"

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

long long AvrdudeTransfers(long long imageBytes, int pageSize)
{
    const long long pages = (imageBytes + pageSize - 1) / pageSize;
    const long long perPage = 2LL * ((pageSize + 199) / 200);
    return 4 + 3 + 1 + 4 + pages * perPage * 2 + 1;
}

long long AvrdudeLongAddresses(long long imageBytes, int pageSize)
{
    return AvrdudeTransfers(imageBytes, pageSize) / 2 - 6;  // one for each block
}

// Argument 0: the part (0 m16, 1 m128); argument 1: the image's size in bytes.
void UsbaspWriteVerify(benchmark::State& state)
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
    const cli::PlannedRun planned = cli::MakePlan(
        cli::ParseCommandLine({QStringLiteral("-c"), QStringLiteral("usbasp"), QStringLiteral("-p"),
                               QString::fromLatin1(part.part), QStringLiteral("-U"),
                               QStringLiteral("flash:w:%1:r").arg(imageFile)})
            .line);
    std::FILE* sink = std::fopen(QFile::encodeName(folder.filePath(QStringLiteral("out"))).constData(), "w");
    long long transfers = 0;
    long long longAddresses = 0;
    for (auto _ : state) {
        state.PauseTiming();
        EmulatedUsbasp usbasp(part.model);
        state.ResumeTiming();
        cli::Output output({.json = false, .quiet = 2, .verbose = 0, .errorIsTerminal = false}, sink, sink);
        if (cli::Session(planned.plan, usbasp, output).Run() != 0) {
            state.SkipWithError("the run failed");
            break;
        }
        state.PauseTiming();
        transfers = static_cast<long long>(usbasp.Record().size());
        longAddresses = 0;
        for (const RecordedControlTransfer& transfer : usbasp.Record()) {
            longAddresses += transfer.setup.request == usbasp::Request::kSetLongAddress ? 1 : 0;
        }
        state.ResumeTiming();
    }
    std::fclose(sink);
    const int pageSize = Chip(part.model).PageSize();
    state.counters["transfers"] = static_cast<double>(transfers);
    state.counters["avrdude"] = static_cast<double>(AvrdudeTransfers(bytes, pageSize));
    state.counters["setlong"] = static_cast<double>(longAddresses);
    state.counters["avrdude_setlong"] = static_cast<double>(AvrdudeLongAddresses(bytes, pageSize));
    state.counters["per_transfer"] = benchmark::Counter(static_cast<double>(transfers),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}
BENCHMARK(UsbaspWriteVerify)
    ->Args({0, 512})
    ->Args({0, 4096})
    ->Args({0, 16384})
    ->Args({1, 4096})
    ->Args({1, 131072})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
