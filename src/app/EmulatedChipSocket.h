#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/ProgrammerEmulator.h"

#include <QString>

#include <memory>

namespace liron {

class TForm1;
class UsbBackend;
struct ProgrammerEntry;

// The emulated programmer of `liron --emulate[=FILE]` with the chip in its socket. The chip is
// of the model chosen in the window: a different choice puts a new blank chip of that model in
// the socket, a reconnect or the same choice again leaves the chip as it is. With a file, the
// chip is the file's, as liron-cli keeps it: its memories stay across a choice of model, an
// emulator that knows its memory sizes by the model follows it, and the file is saved after
// each operation and when the socket goes.
class EmulatedChipSocket {
public:
    // The emulator of the programmer's row.
    EmulatedChipSocket(const ProgrammerEntry& programmer, ChipModel model, QString file);
    ~EmulatedChipSocket();
    EmulatedChipSocket(const EmulatedChipSocket&) = delete;
    EmulatedChipSocket& operator=(const EmulatedChipSocket&) = delete;

    // Reads the file, when one is named and exists; the reason when it cannot be read.
    QString Load();
    // Writes the chip to the file, when one is named; the reason when it cannot be written.
    QString Save() const;

    // The row of the programmer emulated.
    const ProgrammerEntry& Programmer() const { return programmer_; }
    UsbBackend& Backend() { return emulator_->Backend(); }
    ProgrammerEmulator& Emulator() { return *emulator_; }
    const EmulatedChip& Chip() const { return emulator_->Chip(); }

    // Follows the window's chip list, and saves after each of its operations.
    void Follow(TForm1& window);
    void ChipChosen(ChipModel model);

private:
    void PutChip(EmulatedChip chip);

    const ProgrammerEntry& programmer_;
    std::unique_ptr<ProgrammerEmulator> emulator_;
    ChipModel model_;
    QString file_;
};

}  // namespace liron
