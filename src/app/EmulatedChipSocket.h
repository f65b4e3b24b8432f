#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedSerialBoard.h"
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
// each operation and when the socket goes. A programmer on a serial port is its emulated board
// behind a pseudo-terminal, which the window opens by its name as it would a real port, over a
// bus with no USB programmer.
class EmulatedChipSocket {
public:
    // The emulator of the programmer's row; a board on a serial port with the settings of its
    // test hook (LIRON_EMULATED_SERIAL, as liron-cli takes them).
    EmulatedChipSocket(const ProgrammerEntry& programmer, ChipModel model, QString file);
    ~EmulatedChipSocket();
    EmulatedChipSocket(const EmulatedChipSocket&) = delete;
    EmulatedChipSocket& operator=(const EmulatedChipSocket&) = delete;

    // Reads the file, when one is named and exists; the reason when it cannot be read.
    QString Load();
    // Writes the chip to the file, when one is named; the reason when it cannot be written.
    QString Save() const;
    // Starts the board on a serial port (a programmer on USB has nothing to start); the reason
    // when its port cannot be made or its settings are malformed.
    QString StartBoard();

    // The row of the programmer emulated.
    const ProgrammerEntry& Programmer() const { return programmer_; }
    UsbBackend& Backend();
    // The emulator of a programmer on USB; none on a serial port.
    ProgrammerEmulator& Emulator() { return *emulator_; }
    bool OnSerialPort() const { return emulator_ == nullptr; }
    // The board's port, once started; empty for a programmer on USB.
    QString PortName() const { return board_ ? board_->PortName() : QString(); }
    const EmulatedChip& Chip() const;

    // Follows the window's chip list, and saves after each of its operations.
    void Follow(TForm1& window);
    void ChipChosen(ChipModel model);

private:
    void PutChip(EmulatedChip chip);

    const ProgrammerEntry& programmer_;
    std::unique_ptr<ProgrammerEmulator> emulator_;
    std::unique_ptr<UsbBackend> noUsb_;
    std::unique_ptr<EmulatedSerialBoard> board_;
    // The board's chip until it starts, then the one it holds when it stops.
    EmulatedChip serialChip_;
    ChipModel model_;
    QString file_;
};

}  // namespace liron
