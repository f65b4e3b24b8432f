// The memory image at Flash size: reading a 128 KiB HEX file, writing it, and loading it
// through the grid model; avr-objcopy converting the same file gives a yardstick. The same
// image read as S-records and as an ELF executable compares the readers.
#include "image/ElfImage.h"
#include "image/HexArray.h"
#include "image/HexArrayModel.h"
#include "image/FileBytes.h"
#include "image/HexFile.h"
#include "image/ImageFiles.h"
#include "image/SRecordFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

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

        std::vector<std::uint8_t> bytes(kFlashSize);
        image.ReadBytes(0, bytes.data(), bytes.size());
        srecordPath = directory.filePath("flash.srec");
        liron::ReplaceFile(srecordPath, liron::SRecordText(bytes));
        MakeElf(bytes);
    }

    // The bytes as the .text of an executable, as avr-objcopy and avr-ld link it.
    void MakeElf(const std::vector<std::uint8_t>& bytes)
    {
        const QString objcopy = QStandardPaths::findExecutable("avr-objcopy");
        const QString linker = QStandardPaths::findExecutable("avr-ld");
        QFile binary(directory.filePath("flash.bin"));
        if (objcopy.isEmpty() || linker.isEmpty() || !binary.open(QIODevice::WriteOnly)) {
            return;
        }
        binary.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        binary.close();
        const QString object = directory.filePath("flash.o");
        const QString elf = directory.filePath("flash.elf");
        QProcess process;
        process.start(objcopy, {"-I", "binary", "-O", "elf32-avr", "-B", "avr:51", "--rename-section",
                                ".data=.text,contents,alloc,load,readonly,code", binary.fileName(), object});
        process.waitForFinished(60000);
        if (process.exitCode() != 0) {
            return;
        }
        process.start(linker, {"-mavr51", "-o", elf, object});
        process.waitForFinished(60000);
        if (process.exitCode() == 0) {
            elfPath = elf;
        }
    }

    QTemporaryDir directory;
    QString path;
    QString srecordPath;
    QString elfPath;  // empty without the AVR binutils
};

const FlashFile& Flash()
{
    static const FlashFile file;
    return file;
}

// Reading as an open does it: the program's reader of the kind, into an image of Flash size.
void ReadFlashFile(benchmark::State& state, liron::ImageFileKind kind, const QString& path)
{
    if (path.isEmpty()) {
        state.SkipWithError("the tool that makes this file was not found");
        return;
    }
    liron::HexArray check;
    const liron::ReadOutcome outcome = liron::ReadImageFile(kind, path, kFlashSize, liron::MemoryKind::Flash, check);
    if (!outcome.Whole()) {
        state.SkipWithError("the file does not read back whole");
        return;
    }
    for (auto _ : state) {
        liron::HexArray image;
        benchmark::DoNotOptimize(liron::ReadImageFile(kind, path, kFlashSize, liron::MemoryKind::Flash, image));
        benchmark::DoNotOptimize(image.ByteAt(kFlashSize - 1));
    }
    state.SetBytesProcessed(state.iterations() * kFlashSize);
}

void ReadHexImage128K(benchmark::State& state)
{
    ReadFlashFile(state, liron::ImageFileKind::IntelHex, Flash().path);
}
BENCHMARK(ReadHexImage128K)->Unit(benchmark::kMillisecond);

void ReadSRecordImage128K(benchmark::State& state)
{
    ReadFlashFile(state, liron::ImageFileKind::SRecord, Flash().srecordPath);
}
BENCHMARK(ReadSRecordImage128K)->Unit(benchmark::kMillisecond);

void ReadElfImage128K(benchmark::State& state)
{
    ReadFlashFile(state, liron::ImageFileKind::Elf, Flash().elfPath);
}
BENCHMARK(ReadElfImage128K)->Unit(benchmark::kMillisecond);

void WriteHexImage128K(benchmark::State& state)
{
    liron::HexArray image;
    liron::ReadImageFile(liron::ImageFileKind::IntelHex, Flash().path, kFlashSize, liron::MemoryKind::Flash, image);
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
        liron::ReadImageFile(liron::ImageFileKind::IntelHex, Flash().path, kFlashSize, liron::MemoryKind::Flash, image);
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
