#include "app/EmulatedChipSocket.h"

#include "app/OperationScope.h"
#include "app/USB_LPT.h"
#include "emulator/EmulatedChipFile.h"
#include "link/SerialPort.h"
#include "programmers/ProgrammerList.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace liron {

namespace {
// The bus of a window whose programmer is on a serial port: no USB programmer on it, and its
// transfers (the port's) may block as a real port's do, so that the window's runner hands them
// to its worker and keeps painting.
class NoUsbProgrammer final : public UsbBackend {
public:
    void Rescan(int /*debugLevel*/) override {}
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t /*vendor*/, std::uint16_t /*product*/,
                                              FindFailure& failure) override
    {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t /*vendor*/, std::uint16_t /*product*/) override { return {}; }
    void ChooseProgrammer(std::optional<UsbPlace> /*place*/) override {}
    bool TransfersBlock() const override { return true; }
    void Pause(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};
}  // namespace

EmulatedChipSocket::EmulatedChipSocket(const ProgrammerEntry& programmer, ChipModel model, QString file)
    : programmer_(programmer), model_(model), file_(std::move(file))
{
    if (programmer.emulate != nullptr) {
        emulator_ = programmer.emulate(model, EmulatedChipFor(model));
    } else {
        noUsb_ = std::make_unique<NoUsbProgrammer>();
        serialChip_ = EmulatedChipFor(model);
    }
}

QString EmulatedChipSocket::StartBoard()
{
    if (emulator_ || board_) {
        return {};
    }
    if (programmer_.emulateSerial == nullptr) {
        return QStringLiteral("no emulated %1").arg(QLatin1String(programmer_.name));
    }
    QString error;
    board_ = programmer_.emulateSerial(model_, serialChip_, qEnvironmentVariable("LIRON_EMULATED_SERIAL"), error);
    if (!board_) {
        return QStringLiteral("LIRON_EMULATED_SERIAL: ") + error;
    }
    if (QString reason = board_->Start(); !reason.isEmpty()) {
        board_.reset();
        return reason;
    }
    // Where the board is inside the process (no pseudo-terminals), the window reaches it
    // through its own ports.
    UseSerialPortsInstead(board_->Ports());
    return {};
}

const EmulatedChip& EmulatedChipSocket::Chip() const
{
    return emulator_ ? emulator_->Chip() : board_ ? board_->chip() : serialChip_;
}

UsbBackend& EmulatedChipSocket::Backend() { return emulator_ ? emulator_->Backend() : *noUsb_; }

EmulatedChipSocket::~EmulatedChipSocket()
{
    OperationScope::AfterEachRun({});
    // The board stops before its chip is saved: nothing changes it after.
    if (board_) {
        board_->Stop();
        UseSerialPortsInstead(nullptr);
        serialChip_ = board_->chip();
        board_.reset();
    }
    if (const QString reason = Save(); !reason.isEmpty()) {
        std::fprintf(stderr, "liron: %s\n", reason.toLocal8Bit().constData());
    }
}

QString EmulatedChipSocket::Load()
{
    if (file_.isEmpty() || !QFile::exists(file_)) {
        return {};
    }
    EmulatedChip chip = EmulatedChipFor(model_);
    if (QString reason = LoadEmulatedChip(file_, chip); !reason.isEmpty()) {
        return reason;
    }
    PutChip(std::move(chip));
    return {};
}

QString EmulatedChipSocket::Save() const
{
    return file_.isEmpty() ? QString() : SaveEmulatedChip(file_, Chip());
}

void EmulatedChipSocket::Follow(TForm1& window)
{
    QObject::connect(&window, &TForm1::ChipChosen, &window, [this](ChipModel model) { ChipChosen(model); });
    OperationScope::AfterEachRun([this] {
        if (const QString reason = Save(); !reason.isEmpty()) {
            std::fprintf(stderr, "liron: %s\n", reason.toLocal8Bit().constData());
        }
    });
}

void EmulatedChipSocket::ChipChosen(ChipModel model)
{
    if (model == model_) {
        return;
    }
    model_ = model;
    EmulatedChip chip = EmulatedChipFor(model);
    // The file's chip stays the file's: its memories as a run of liron-cli with this model
    // would find them.
    if (!file_.isEmpty()) {
        if (Save().isEmpty()) {
            LoadEmulatedChip(file_, chip);
        } else {
            chip = Chip();
        }
    }
    PutChip(std::move(chip));
}

void EmulatedChipSocket::PutChip(EmulatedChip chip)
{
    if (emulator_) {
        emulator_->ChangeChip(model_, std::move(chip));
    } else if (board_) {
        board_->ChangeChip(model_, std::move(chip));
    } else {
        serialChip_ = std::move(chip);
    }
}

}  // namespace liron
