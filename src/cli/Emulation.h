#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedBus.h"

#include <QString>

#include <vector>

namespace liron::cli {

// The emulated programmers of --emulate[=FILE]: one at usb:001:001 whose chip is kept in FILE
// between runs (created when missing), as one real chip would be.
//
// Test hook: LIRON_EMULATED_PROGRAMMERS="BUS:DEVICE=FILE;BUS:DEVICE=FILE" puts several emulated
// programmers on the bus instead, each with its chip file, so that -P usb:BUS:DEVICE can be
// tried; LIRON_EMULATOR_RECORD=FILE writes every packet sent to the programmers opened, one
// line of hexadecimal bytes per packet.
class Emulation {
public:
    // The reason when a chip file cannot be read or the hook is malformed; empty on success.
    QString Set(ChipModel model, const QString& chipFile);
    EmulatedBus& Bus() { return bus_; }
    // Saves the chips of the programmers that were opened and writes the record when asked.
    QString Finish();

private:
    struct KeptChip {
        EmulatedProgrammer* programmer;
        QString file;
    };
    QString Attach(ChipModel model, UsbPlace place, const QString& file);

    EmulatedBus bus_;
    std::vector<KeptChip> kept_;
    QString recordFile_;
};

}  // namespace liron::cli
