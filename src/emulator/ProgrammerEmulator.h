#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedChip.h"
#include "link/UsbBackend.h"

#include <chrono>
#include <optional>
#include <string>

namespace liron {

// An emulated programmer of any kind with the chip in its socket, as the trials (liron-cli
// --emulate, liron --emulate) and the suite every programmer passes drive it. Its row in the list
// of programmers makes it; nothing above names the kind it is.
class ProgrammerEmulator {
public:
    virtual ~ProgrammerEmulator() = default;
    ProgrammerEmulator() = default;
    ProgrammerEmulator(const ProgrammerEmulator&) = delete;
    ProgrammerEmulator& operator=(const ProgrammerEmulator&) = delete;

    // The device behind the USB seam that the link opens; it outlives every bus it is put on.
    virtual UsbBackend& Backend() = 0;
    // Where it sits on an emulated bus ("001", "001" unless told).
    virtual void SetPlace(UsbPlace place) = 0;
    // The serial-number string its descriptor names; none by default.
    virtual void SetSerial(std::optional<std::string> serial) = 0;

    virtual EmulatedChip& Chip() = 0;
    virtual const EmulatedChip& Chip() const = 0;
    // Another chip in the socket, of the model chosen: an emulator that knows its chip's memory
    // sizes by the model follows it.
    virtual void ChangeChip(ChipModel model, EmulatedChip chip) = 0;

    // What reached it, as liron-cli's LIRON_EMULATOR_RECORD writes it: a line per transfer sent.
    virtual std::string RecordLines() const = 0;
    // Off in the window's trial and in benchmarks; on by default.
    virtual void SetRecording(bool /*on*/) {}
    // Opens so far: whether a run used it.
    virtual int OpenCount() const = 0;

    // The window's trials: the time each transfer takes (the link then treats them as
    // blocking, as with a real device), and a programmer that stops answering after some
    // transfers. False where this emulator has no such trial.
    virtual void SetTransferDelay(std::chrono::microseconds /*delay*/) {}
    virtual bool StallAfter(int /*transfers*/, std::chrono::milliseconds /*longestWait*/) { return false; }
};

}  // namespace liron
