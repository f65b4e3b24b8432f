#pragma once

#include "chips/ChipCatalogue.h"
#include "cli/Production.h"
#include "emulator/EmulatedBus.h"
#include "emulator/EmulatedSerialBoard.h"
#include "programmers/ProgrammerList.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace liron::cli {

// The emulated programmers of --emulate[=FILE]: one at usb:001:001 (a USBasp with -c usbasp)
// whose chip is kept in FILE between runs (created when missing), as one real chip would be.
//
// Test hook: LIRON_EMULATED_PROGRAMMERS="[usbasp:]BUS:DEVICE=FILE[,serial=SERIAL];..." puts
// several emulated programmers on the bus instead, each with its chip file (a USBasp where the
// entry says so) and a serial-number string when given, so that -P usb:BUS:DEVICE, -P
// usb:SERIAL and -c can be tried; LIRON_EMULATOR_RECORD=FILE writes every
// packet sent to the programmers opened, one line of hexadecimal bytes per packet, and every
// control transfer to a USBasp as its setup and bytes.
//
// LIRON_EMULATED_SOCKET="out=N,fail=M,fast" lets --loop be tried: after each chip the socket
// is empty for N looks (four a second, as at a real programmer; at once with `fast`), then a
// new blank chip sits in it; every M-th chip is faulty: the first Flash byte a page write
// would change keeps its blank value.
class Emulation final : public ChipSocketHooks {
public:
    // The reason when a chip file cannot be read or the hook is malformed; empty on success.
    QString Set(ChipModel model, const QString& chipFile, bool usbasp);
    // The emulator of a programmer on a serial port, as its row makes it, behind a
    // pseudo-terminal whose name becomes `port` (on Windows a line inside the process); its chip kept in FILE as Set's is. Test hook:
    // LIRON_EMULATED_SERIAL holds the emulator's settings (Arduino as ISP:
    // "silent|boot-loader|lose=N|vanish=N|starts-after=MS|eeprom-ms=N|commit-ms=N,...": a board
    // that never answers, its boot loader, one that loses the reply to its N-th command, one
    // whose port goes away after its N-th command, one that hears nothing for MS milliseconds
    // after it starts, one that writes EEPROM bytes and Flash pages faster).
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
        EmulatedChip* chip;
        std::function<int()> openCount;
        std::function<std::string()> record;
        QString file;
        int chipNumber = 1;  // each programmer's socket counts its own chips
    };
    QString Attach(ChipModel model, UsbPlace place, const QString& file, bool usbasp,
                   const std::optional<std::string>& serial);

    EmulatedBus bus_;
    std::unique_ptr<EmulatedSerialBoard> serialBoard_;
    std::vector<KeptChip> kept_;
    QString recordFile_;
    ChipModel model_ = ChipModel::Ve4u1887;
    int socketOut_ = -1;
    int socketFailEvery_ = 0;
    bool socketFast_ = false;
    int polls_ = 0;
};

}  // namespace liron::cli
