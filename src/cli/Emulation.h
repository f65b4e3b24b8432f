#pragma once

#include "chips/ChipCatalogue.h"
#include "cli/Production.h"
#include "emulator/EmulatedBus.h"
#include "emulator/EmulatedChip.h"
#include "emulator/ProgrammerEmulator.h"
#include "emulator/EmulatedSerialBoard.h"
#include "programmers/ProgrammerList.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace liron::cli {

// The emulated programmers of --emulate[=FILE]: one at usb:001:001, of the kind -c names (the
// default programmer without one), whose chip is kept in FILE between runs (created when
// missing), as one real chip would be.
//
// Test hook: LIRON_EMULATED_PROGRAMMERS="[NAME:]BUS:DEVICE=FILE[,serial=SERIAL];..." puts
// several emulated programmers on the bus instead, each with its chip file (of the kind the
// -c NAME the entry starts with, else the default) and a serial-number string when given, so
// that -P usb:BUS:DEVICE, -P usb:SERIAL and -c can be tried; LIRON_EMULATOR_RECORD=FILE writes
// what reached the programmers opened, a line per transfer sent, as each emulator records it;
// LIRON_EMULATED_TRANSFER_TIME=MICROSECONDS makes each transfer with the Liron programmer take
// that long, so that a key can be pressed while an operation runs.
//
// LIRON_EMULATED_SOCKET="out=N,fail=M,fast" lets --loop be tried: after each chip the socket
// is empty for N looks (four a second, as at a real programmer; at once with `fast`), then a
// new blank chip sits in it; every M-th chip is faulty: the first Flash byte a page write
// would change keeps its blank value.
class Emulation final : public ChipSocketHooks {
public:
    // The reason when a chip file cannot be read or the hook is malformed; empty on success.
    QString Set(ChipModel model, const QString& chipFile, const ProgrammerEntry& programmer);
    // The emulator of a programmer on a serial port, as its row makes it, behind a
    // pseudo-terminal whose name becomes `port` (on Windows a line inside the process); its chip
    // kept in FILE as Set's is. Test hook:
    // LIRON_EMULATED_SERIAL holds the emulator's settings, as its row's emulator takes them
    // (each emulator's factory names the settings it takes).
    QString SetSerial(const ProgrammerEntry& entry, ChipModel model, const QString& chipFile, QString& port);
    EmulatedBus& Bus() { return bus_; }
    // Saves the chips of the programmers that were opened and writes the record when asked.
    QString Finish();
    // The socket of LIRON_EMULATED_SOCKET; none when it is not set.
    ChipSocketHooks* Socket() { return socketOut_ < 0 ? nullptr : this; }
    void ChipDone() override;
    void BeforePoll() override;
    bool Fast() const override { return socketFast_; }

private:
    struct KeptChip {
        std::unique_ptr<ProgrammerEmulator> emulator;
        QString file;
        int chipNumber = 1;  // each programmer's socket counts its own chips
    };
    QString Attach(ChipModel model, UsbPlace place, const QString& file, const ProgrammerEntry& programmer,
                   const std::optional<std::string>& serial);

    std::vector<KeptChip> kept_;  // before the bus, which keeps them: it goes first
    EmulatedBus bus_;
    std::unique_ptr<EmulatedSerialBoard> serialBoard_;
    QString serialBoardFile_;  // where its chip is kept
    QString recordFile_;
    std::chrono::microseconds transferTime_{0};
    ChipModel model_ = ChipModel::Ve4u1887;
    int socketOut_ = -1;
    int socketFailEvery_ = 0;
    bool socketFast_ = false;
    int polls_ = 0;
};

}  // namespace liron::cli
