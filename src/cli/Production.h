#pragma once

#include "cli/Output.h"
#include "cli/Plan.h"
#include "link/UsbBackend.h"

namespace liron::cli {

// What the loop needs to see chips come and go on an emulated programmer: a test hook.
class ChipSocketHooks {
public:
    virtual ~ChipSocketHooks() = default;
    // A chip's run has ended; the next polls find the socket as the hook arranges.
    virtual void ChipDone() = 0;
    // Before each look at the socket.
    virtual void BeforePoll() = 0;
    // Looks follow each other at once, not four a second as at a real programmer.
    virtual bool Fast() const = 0;
};

// A batch from one command line: every chip gets the next serial number (taken before it is
// programmed), its line in the record and a line of its own; with --loop the program then
// waits for the chip to be taken out and the next one put in, and runs the same update on it.
// Ctrl-C ends the loop after the chip being programmed. The exit status is 0 when every chip
// held.
int RunProduction(const Plan& plan, UsbBackend& backend, Output& output, ChipSocketHooks* socket);

}  // namespace liron::cli
