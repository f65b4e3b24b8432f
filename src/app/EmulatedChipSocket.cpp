#include "app/EmulatedChipSocket.h"

#include "app/OperationScope.h"
#include "app/USB_LPT.h"
#include "emulator/EmulatedChipFile.h"
#include "programmers/ProgrammerList.h"

#include <QFile>

#include <cstdio>
#include <utility>

namespace liron {

EmulatedChipSocket::EmulatedChipSocket(const ProgrammerEntry& programmer, ChipModel model, QString file)
    : programmer_(programmer), emulator_(programmer.emulate(model, EmulatedChipFor(model))), model_(model), file_(std::move(file))
{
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
    emulator_->ChangeChip(model_, std::move(chip));
}

}  // namespace liron
