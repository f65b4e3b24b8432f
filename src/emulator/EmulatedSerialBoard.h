#pragma once

#include "emulator/EmulatedChip.h"
#include "link/SerialPort.h"

#include <QString>

namespace liron {

// An emulated programmer on a serial port: a board behind a pseudo-terminal, running on a
// thread of its own, that a host opens by the port's name as it would a real one.
class EmulatedSerialBoard {
public:
    virtual ~EmulatedSerialBoard() = default;
    // Empty once started; otherwise why the port could not be made.
    virtual QString Start() = 0;
    virtual const QString& PortName() const = 0;
    // The board stops; its port goes away.
    virtual void Stop() = 0;
    virtual EmulatedChip& chip() = 0;
    // Another chip in the socket (the window's chip list), between a host's commands.
    virtual void ChangeChip(ChipModel model, EmulatedChip chip) = 0;
    // Commands it has taken: none when no host reached it.
    virtual int Commands() const = 0;
    // The ports a host opens it through when it is not a system port (a line inside the
    // process, where there are no pseudo-terminals); none otherwise.
    virtual SerialPorts* Ports() { return nullptr; }
};

}  // namespace liron
