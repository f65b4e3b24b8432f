// The Flash cycle the window runs for an Atmega128: write a full 128 KiB image and verify it,
// through MemoryOperations, against the emulated programmer with its record off. Reports the
// exchanges one cycle takes (they must be the protocol's minimum) and the host time each costs.

#include "emulator/EmulatedProgrammer.h"
#include "link/ProgrammerLink.h"
#include "operations/MemoryOperations.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace liron;

class SilentLog final : public StatusLog {
public:
    void Clear() override {}
    void Append(const QString&) override {}
    void SetColour(LogColour) override {}
};

class SilentView final : public ConnectionView {
public:
    void ShowConnectionPicture(bool) override {}
    void ShowErrorBox(const QString&) override {}
};

class IdleBar final : public ProgressIndicator {
public:
    void SetMinimum(int) override {}
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
};

class ShownWindow final : public BufferWindow {
public:
    bool IsShown() const override { return true; }
    void ShowBesideMainWindow() override {}
};

// The window's side: verify after writing, no erase, nested runs go to the operations.
class CycleHost final : public MemoryOperationsHost {
public:
    ChipModel SelectedModel() const override { return 3; }
    bool EraseBeforeWrite() const override { return false; }
    bool VerifyAfterWrite() const override { return true; }
    bool UserArraySelected() const override { return false; }
    QString FlashFileName() const override { return {}; }
    QString EepromFileName() const override { return {}; }
    void SetEepromFileName(const QString&) override {}
    void SetButtonEnabled(OperationButton, bool) override {}
    ProgressIndicator& FlashProgress() override { return bar; }
    ProgressIndicator& EepromProgress() override { return bar; }
    BufferWindow& FlashWindow() override { return window; }
    BufferWindow& EepromWindow() override { return window; }
    void ShowErrorBox(const QString&) override {}
    void RunChipErase() override { operations->ChipErase(); }
    void RunFlashVerify() override { operations->FlashVerify(); }
    void RunEepromVerify() override { operations->EepromVerify(); }

    MemoryOperations* operations = nullptr;
    IdleBar bar;
    ShownWindow window;
};

void Atmega128WriteAndVerify(benchmark::State& state)
{
    constexpr ChipModel kModel = 3;
    EmulatedProgrammer programmer;
    programmer.SetRecording(false);
    SilentLog log;
    SilentView view;
    ProgrammerLink link(programmer, log, view);
    link.OpenProgrammerLink(false);
    long long transfers = 0;
    link.SetIdleHook([&transfers] { ++transfers; });

    MemoryImages images;
    const int size = Chip(kModel).flashSize;
    images.flash.SetRowCount(DataRows(size) + 1);
    images.flash.LabelRows(DataRows(size));
    std::mt19937 random(128);
    int blankPages = 0;
    for (int page = 0; page < Chip(kModel).pageCount; ++page) {
        bool blank = true;
        for (int i = 0; i < Chip(kModel).pageSize; ++i) {
            const auto byte = static_cast<std::uint8_t>(random());
            blank = blank && byte == Chip(kModel).blankValue;
            images.flash.PutByte(static_cast<std::uint32_t>(page * Chip(kModel).pageSize + i), byte);
        }
        blankPages += blank ? 1 : 0;
    }
    images.flashArrayEmpty = false;

    CycleHost host;
    MemoryOperations operations(link, images, host);
    host.operations = &operations;

    // Write: header, four data packets and WriteFlashPage per page; verify: a low and a high
    // request with their replies per 64-word block; each operation opens and closes programming.
    const long long writtenPages = Chip(kModel).pageCount - blankPages;
    const long long blocks = size / 128;
    const long long minimumExchanges = 2 + writtenPages * 6 + 2 + blocks * 2;

    long long exchanges = 0;
    for (auto _ : state) {
        transfers = 0;
        operations.FlashWrite();
        exchanges = transfers / 2;
    }
    bool chipHoldsImage = true;
    for (std::uint32_t address = 0; address < static_cast<std::uint32_t>(size); ++address) {
        chipHoldsImage = chipHoldsImage && programmer.chip().flash[address] == images.flash.ByteAt(address);
    }
    if (!chipHoldsImage) {
        state.SkipWithError("the chip does not hold the image");
    } else if (exchanges != minimumExchanges) {
        state.SkipWithError("the cycle took other than the protocol's minimum of exchanges");
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["minimum"] = static_cast<double>(minimumExchanges);
    state.counters["per_exchange"] = benchmark::Counter(static_cast<double>(exchanges),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}
BENCHMARK(Atmega128WriteAndVerify)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
