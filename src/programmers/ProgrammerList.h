#pragma once

#include "programmers/Programmer.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace liron {

class EmulatedSerialBoard;
struct EmulatedChip;

// One row per programmer Liron drives: its name on the command line (-c), the device it is,
// its ISP clock settings as frequencies (fastest first, those of every programmer of its kind),
// and how it is made over the run's link. A new programmer is its folder and its row here.
struct ProgrammerEntry {
    const char* name;
    LinkTarget (*target)();
    std::vector<double> (*ispClocks)();
    std::unique_ptr<Programmer> (*make)(ProgrammerLink& link);
    // Other -c names of the same programmer, as tutorials and avrdude write them.
    std::span<const char* const> aliases = {};
    // On a serial port (-P names the device, -b the baud rate): never on the USB bus.
    bool serialPort = false;
    // Its emulator on a pseudo-terminal (none where there is none: Windows), with the test
    // hook's settings; none, with the reason, when they are malformed.
    std::unique_ptr<EmulatedSerialBoard> (*emulateSerial)(ChipModel model, EmulatedChip chip, const QString& settings,
                                                          QString& error) = nullptr;
    // Whether a serial port's USB adapter could be this programmer, by its ids: --list names
    // such ports without opening them.
    bool (*servesSerialAdapter)(std::uint16_t vendor, std::uint16_t product) = nullptr;
};

// A serial port that could be a programmer of a row, by its adapter's USB ids.
struct SerialPortCandidate {
    const ProgrammerEntry* entry;
    SerialPortListing port;
};
// Among `ports`, those that could be a programmer, in the list's order of kinds.
std::vector<SerialPortCandidate> SerialProgrammerCandidates(const std::vector<SerialPortListing>& ports);

// In the order the window prefers them when several are attached.
std::span<const ProgrammerEntry> Programmers();
// The row with this -c name; none when no programmer has it.
const ProgrammerEntry* ProgrammerNamed(std::string_view name);
const ProgrammerEntry& DefaultProgrammer();

// A programmer attached to the host, as the last rescan saw it.
struct AttachedProgrammer {
    const ProgrammerEntry* entry;
    UsbPlace place;
    std::optional<std::string> serial;  // its serial-number string, when read and it has one
};
// Every attached programmer of every kind, kind by kind in the list's order.
std::vector<AttachedProgrammer> AttachedProgrammers(UsbBackend& backend);
// The same with their serial-number strings: each is opened to read its descriptor, and the
// backend is left choosing no place.
std::vector<AttachedProgrammer> AttachedWithSerials(UsbBackend& backend);

// The programmer a run drives: the one named (-c); else the one kind attached (at `place`
// when given), or the default when none is. With two kinds attached and none named, no entry:
// `attached` then lists them for the refusal. Rescans the bus.
struct ProgrammerChoice {
    const ProgrammerEntry* entry = nullptr;
    std::vector<AttachedProgrammer> attached;
};
ProgrammerChoice ChooseProgrammer(UsbBackend& backend, std::string_view name, const std::optional<UsbPlace>& place);

// The default programmer over `link`; the one a row names.
std::unique_ptr<Programmer> MakeProgrammer(ProgrammerLink& link);
std::unique_ptr<Programmer> MakeProgrammer(const ProgrammerEntry& entry, ProgrammerLink& link);

}  // namespace liron
