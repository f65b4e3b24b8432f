#include "app/EmulatedChipSocket.h"

#include "app/OperationScope.h"
#include "app/USB_LPT.h"
#include "emulator/EmulatedChipFile.h"

#include <QFile>

#include <cstdio>
#include <utility>

namespace liron {

EmulatedChipSocket::EmulatedChipSocket(Kind kind, ChipModel model, QString file) : model_(model), file_(std::move(file))
{
    if (kind == Kind::Usbasp) {
        usbasp_ = std::make_unique<EmulatedUsbasp>(model);
    } else {
        liron_ = std::make_unique<EmulatedProgrammer>();
        liron_->chip() = EmulatedChipFor(model);
    }
}

EmulatedChipSocket::~EmulatedChipSocket()
{
    OperationScope::AfterEachRun({});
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

UsbBackend& EmulatedChipSocket::Backend()
{
    return liron_ ? static_cast<UsbBackend&>(*liron_) : static_cast<UsbBackend&>(*usbasp_);
}

const EmulatedChip& EmulatedChipSocket::Chip() const
{
    return liron_ ? liron_->chip() : usbasp_->chip();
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
    if (usbasp_) {
        usbasp_->ChangeChip(model_, std::move(chip));
    } else {
        liron_->chip() = std::move(chip);
    }
}

}  // namespace liron
