// The memory image at Flash size: reading a 128 KiB HEX file, writing it, and loading it
// through the grid model; avr-objcopy converting the same file gives a yardstick.
#include "image/HexArray.h"
#include "image/HexArrayModel.h"
#include "image/ImageFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kFlashSize = 131072;

// One HEX file of a full 128 KiB image of varied bytes, made once for all benchmarks.
struct FlashFile {
    FlashFile()
    {
        liron::HexArray image;
        std::mt19937 random(7);
        for (std::uint32_t address = 0; address < kFlashSize; ++address) {
            image.PutByte(address, static_cast<std::uint8_t>(random()));
        }
        path = directory.filePath("flash.hex");
        liron::WriteHexImage(path, kFlashSize, image);
    }
    QTemporaryDir directory;
    QString path;
};

const FlashFile& Flash()
{
    static const FlashFile file;
    return file;
}

void ReadHexImage128K(benchmark::State& state)
{
    const QString path = Flash().path;
    for (auto _ : state) {
        liron::HexArray image;
        const auto outcome = liron::ReadHexImage(path, kFlashSize, liron::MemoryKind::Flash, image);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * kFlashSize);
}
BENCHMARK(ReadHexImage128K)->Unit(benchmark::kMillisecond);

void WriteHexImage128K(benchmark::State& state)
{
    liron::HexArray image;
    liron::ReadHexImage(Flash().path, kFlashSize, liron::MemoryKind::Flash, image);
    const QString out = Flash().directory.filePath("out.hex");
    for (auto _ : state) {
        const auto outcome = liron::WriteHexImage(out, kFlashSize, image);
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(state.iterations() * kFlashSize);
}
BENCHMARK(WriteHexImage128K)->Unit(benchmark::kMillisecond);

// An open as the window does it: label, fill, read, and let the view hear of it.
void LoadThroughModel128K(benchmark::State& state)
{
    std::int64_t notices = 0;
    for (auto _ : state) {
        liron::HexArray image;
        liron::HexArrayModel model(image);
        QObject::connect(&model, &QAbstractItemModel::dataChanged, [&notices] { ++notices; });
        image.LabelRows(kFlashSize / 16);
        image.FillRows(kFlashSize / 16, "FF");
        liron::ReadHexImage(Flash().path, kFlashSize, liron::MemoryKind::Flash, image);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["dataChanged per load"] =
        benchmark::Counter(static_cast<double>(notices) / static_cast<double>(state.iterations()));
}
BENCHMARK(LoadThroughModel128K)->Unit(benchmark::kMillisecond);

// The whole avr-objcopy process converting the same file to binary.
void AvrObjcopyConvert128K(benchmark::State& state)
{
    const QString objcopy = QStandardPaths::findExecutable("avr-objcopy");
    if (objcopy.isEmpty()) {
        state.SkipWithError("avr-objcopy not found");
        return;
    }
    const QString out = Flash().directory.filePath("objcopy.bin");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(objcopy, {"-I", "ihex", "-O", "binary", Flash().path, out});
        process.waitForFinished(60000);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        if (process.exitCode() != 0) {
            state.SkipWithError("avr-objcopy failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * kFlashSize);
}
BENCHMARK(AvrObjcopyConvert128K)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
