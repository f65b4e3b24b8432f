// The Flash cycle the window runs for an Atmega128: write a full 128 KiB image and verify it,
// through MemoryOperations, against the emulated programmer with its record off. Reports the
// exchanges one cycle takes (they must be the protocol's minimum) and the host time each costs.
// The same cycle runs a second time through the main window (offscreen), with its status log,
// progress bars and painting between transfers, to show what the window adds.

#include "app/Dialogs.h"
#include "app/HexBufferForm.h"
#include "app/MemoStatusLog.h"
#include "app/USB_LPT.h"
#include "programmers/liron/EmulatedProgrammer.h"
#include "link/ProgrammerLink.h"
#include "operations/MemoryOperations.h"
#include "programmers/ProgrammerList.h"
#include "support/FaultyUsb.h"
#include "programmers/liron/LironProgrammer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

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
    void ShowProgrammerFound(bool) override {}
    void ShowErrorBox(const QString&) override {}
};

class IdleBar final : public ProgressIndicator {
public:
    void SetMinimum(int) override {}
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
};

// A front end without a window: verify after writing, no erase, nested runs go to the
// operations; writes take the image as it stands.
class CycleHost final : public MemoryOperationsHost {
public:
    ChipModel SelectedModel() const override { return ChipModel::Atmega128; }
    bool EraseBeforeWrite() const override { return false; }
    bool VerifyAfterWrite() const override { return true; }
    ProgressIndicator& FlashProgress() override { return bar; }
    ProgressIndicator& EepromProgress() override { return bar; }
    void RunChipErase() override { operations->ChipErase(); }
    void RunFlashVerify() override { operations->FlashVerify(); }
    void RunEepromVerify() override { operations->EepromVerify(EepromArea::Eeprom); }

    MemoryOperations* operations = nullptr;
    IdleBar bar;
};

// The emulated programmer presented as a device whose transfers may block, as the real
// libusb-0.1 backend is: the window then runs every transfer through its worker thread.
class AnswersAtOnceButBlocks final : public UsbBackend {
public:
    explicit AnswersAtOnceButBlocks(UsbBackend& programmer) : programmer_(programmer) {}
    void Rescan(int debugLevel) override { programmer_.Rescan(debugLevel); }
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override
    {
        return programmer_.FindProgrammer(vendor, product, failure);
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override
    {
        return programmer_.ListProgrammers(vendor, product);
    }
    void ChooseProgrammer(std::optional<UsbPlace> place) override { programmer_.ChooseProgrammer(std::move(place)); }
    bool TransfersBlock() const override { return true; }

private:
    UsbBackend& programmer_;
};

void Atmega128WriteAndVerify(benchmark::State& state)
{
    constexpr ChipModel kModel = ChipModel::Atmega128;
    EmulatedProgrammer programmer;
    programmer.SetRecording(false);
    liron::testing::FaultyUsb usb(programmer);  // no fault: it counts the transfers
    SilentLog log;
    SilentView view;
    ProgrammerLink link(usb, log, view);
    const std::unique_ptr<Programmer> liron = MakeProgrammer(link);
    link.SetTarget(LironProgrammer::DeviceTarget());
    link.OpenProgrammerLink(false);

    MemoryImages images;
    const int size = Chip(kModel).flashSize;
    images.flash.SetRowCount(DataRows(size) + 1);
    images.flash.LabelRows(DataRows(size));
    std::mt19937 random(128);
    int blankPages = 0;
    for (int page = 0; page < Chip(kModel).pageCount; ++page) {
        bool blank = true;
        for (int i = 0; i < Chip(kModel).PageSize(); ++i) {
            const auto byte = static_cast<std::uint8_t>(random());
            blank = blank && byte == Chip(kModel).blankValue;
            images.flash.PutByte(static_cast<std::uint32_t>(page * Chip(kModel).PageSize() + i), byte);
        }
        blankPages += blank ? 1 : 0;
    }
    images.flashArrayEmpty = false;

    CycleHost host;
    MemoryOperations operations(*liron, images, host);
    host.operations = &operations;

    // Write: without an erase, the chip read where the pages go (two 128-byte blocks a page, a
    // low and a high request each), then header, four data packets and WriteFlashPage per page;
    // verify: a low and a high request with their replies per 64-word block; each operation
    // opens and closes programming.
    const long long writtenPages = Chip(kModel).pageCount - blankPages;
    const long long blocks = size / 128;
    const long long minimumExchanges = 2 + writtenPages * 4 + writtenPages * 6 + 2 + blocks * 2;

    long long exchanges = 0;
    for (auto _ : state) {
        const long long before = usb.TransferCount();
        operations.FlashWrite();
        exchanges = (usb.TransferCount() - before) / 2;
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

class NoDialogs final : public Dialogs {
public:
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    void ShowError(QWidget*, const QString&) override {}
    void ShowMessage(QWidget*, const QString&) override {}
};

// Argument 0: the emulated path (transfers called directly); 1: the real-device path (every
// transfer handed to the window's worker thread), with a device that answers at once.
void Atmega128WriteAndVerifyThroughWindow(benchmark::State& state)
{
    constexpr ChipModel kModel = ChipModel::Atmega128;
    EmulatedProgrammer programmer;
    programmer.SetRecording(false);
    liron::testing::FaultyUsb usb(programmer);  // no fault: it counts the transfers
    AnswersAtOnceButBlocks blocking(usb);
    NoDialogs dialogs;
    TForm1 form(state.range(0) == 0 ? static_cast<UsbBackend&>(usb) : blocking, dialogs);
    state.SetLabel(state.range(0) == 0 ? "emulated path" : "real-device path");
    form.show();
    auto* chips = form.findChild<QComboBox*>(QStringLiteral("ComboBox7"));
    chips->setCurrentIndex(ListIndex(kModel));
    form.ComboBox7Change();
    form.findChild<QCheckBox*>(QStringLiteral("CheckBox9"))->setChecked(true);

    MemoryImages& images = form.Images();
    const int size = Chip(kModel).flashSize;
    std::mt19937 random(128);
    for (int address = 0; address < size; ++address) {
        images.flash.PutByte(static_cast<std::uint32_t>(address), static_cast<std::uint8_t>(random()));
    }
    images.flash.SetRowCount(DataRows(size) + 1);
    images.flash.LabelRows(DataRows(size));
    images.flashArrayEmpty = false;
    form.Form2().ShowBesideMainWindow();  // shown: the write takes the buffer as it stands
    QCoreApplication::processEvents();

    long long exchanges = 0;
    for (auto _ : state) {
        const long long before = usb.TransferCount();
        form.Button3Click();
        exchanges = (usb.TransferCount() - before) / 2;
    }
    if (form.Log().Lines() != QStringList{QStringLiteral("Совпадение")}) {
        state.SkipWithError("the verify after the write did not match");
    }
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["per_exchange"] = benchmark::Counter(static_cast<double>(exchanges),
                                                        benchmark::Counter::kIsIterationInvariantRate
                                                            | benchmark::Counter::kInvert);
}
BENCHMARK(Atmega128WriteAndVerifyThroughWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
