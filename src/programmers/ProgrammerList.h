#pragma once

#include "programmers/Programmer.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace liron {

class EmulatedSerialBoard;
class ProgrammerEmulator;
struct EmulatedChip;

// How a programmer's port is written on the command line and listed: a USB one as usb (the
// first found), usb:BUS:DEVICE or usb:SERIAL; a serial one by its device's name (/dev/ttyACM0,
// COM3).
enum class PortKind { Usb, Serial };

// The command line's texts that name one programmer (context LironCli, translated where they are
// shown); null where the programmer has the ability.
struct ProgrammerTexts {
    const char* help;           // what -c NAME is, in --help: "a USBasp, USB 16c0:05dc"
    const char* noTargetClock;  // --target-clock refused
    const char* noCalibration;  // calibration:r refused, after its "calibration:r: "
    // A -c name of another tool's programmer that a user of this one may type, refused with
    // this line (%1 the name given, %2 the row's name); null where there is none.
    const char* refusedName = nullptr;
    const char* refusal = nullptr;
};

// One row per programmer Liron drives; only the row (and the programmer's folder) names its
// kind, and everything else follows it: -c and its help, the refusals before connecting, --list
// and the ports, the emulators of the trials and the suite every programmer passes, the udev
// rule, the JSON kind and the record's programmer field. A new programmer is its folder and its
// row here.
struct ProgrammerEntry {
    const char* name;                       // -c NAME, the JSON kind, the record's field
    const char* windowName;                 // the window's programmer list: "USBasp"
    std::span<const char* const> aliases;   // other spellings -c takes (avrdude's among them)
    ProgrammerTexts texts;
    // What it can do, as known before it is connected: a run refuses from here what the
    // programmer cannot do, before anything is sent.
    ProgrammerAbilities (*abilities)();
    PortKind ports;
    // The device it is and how the link opens it.
    LinkTarget (*target)();
    // Its ISP clock settings as frequencies, fastest first (those of every programmer of its
    // kind).
    std::vector<double> (*ispClocks)();
    std::unique_ptr<Programmer> (*make)(ProgrammerLink& link);
    // Its emulator, with a chip of the model in the socket.
    std::unique_ptr<ProgrammerEmulator> (*emulate)(ChipModel model, EmulatedChip chip);
    // Its lines (one or more, each ending but the last with a newline) in the udev rule (packaging/60-liron-programmer.rules) that gives the logged-in
    // user access.
    const char* udevLine;
    // Its emulator on a line of its own (a pseudo-terminal; on Windows a line inside the process), with
    // the test hook's settings; none, with the reason, when they are malformed. Null for a
    // programmer on USB, whose emulator is `emulate`'s.
    std::unique_ptr<EmulatedSerialBoard> (*emulateSerial)(ChipModel model, EmulatedChip chip, const QString& settings,
                                                          QString& error) = nullptr;
    // Whether a serial port's USB adapter could be this programmer, by its ids: --list names
    // such ports without opening them.
    bool (*servesSerialAdapter)(std::uint16_t vendor, std::uint16_t product) = nullptr;
    bool OnSerialPort() const { return ports == PortKind::Serial; }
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
// The row that declines this -c name (another tool's programmer that its users confuse with
// it), whose `texts.refusal` says why; none for any other name.
const ProgrammerEntry* RowDecliningName(std::string_view name);
// The row with this -c name or alias; none when no programmer has it.
const ProgrammerEntry* ProgrammerNamed(std::string_view name);
// The names of the rows, in the list's order, joined as a sentence lists them ("liron or
// usbasp", "a, b or c") or with a separator.
std::string ProgrammerNames(std::string_view lastSeparator, std::string_view separator = ", ");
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

// The command line's texts that name every programmer of the list (context LironCli); each
// takes the names as its arguments in the list's order.
namespace ProgrammerListText {
// -c NAME that no row has: %1 the name given, %2 and %3 the rows' names, %4 the emulated one.
inline constexpr const char* kUnknown = QT_TRANSLATE_NOOP(
    "LironCli",
    "-c %1: liron-cli drives the Liron programmer (-c %2, USB 03eb:2050), the USBasp (-c %3) and Arduino as ISP "
    "(-c %4, on a serial port); -c %5 is an emulated Liron programmer");
// No -c and several kinds attached: %1 where they are.
inline constexpr const char* kSeveralKinds =
    QT_TRANSLATE_NOOP("LironCli", "two kinds of programmer are attached (%1): choose one with -c liron or -c usbasp");
// The -U memory only a programmer with a calibration read reads.
inline constexpr const char* kCalibrationMemory =
    QT_TRANSLATE_NOOP("LironCli", "the RC oscillator's calibration bytes, read only, through a USBasp or Arduino as ISP");
// --help's words for the kinds other than the default: how --list shows them, and how
// --emulate is given one.
inline constexpr const char* kListedKinds = QT_TRANSLATE_NOOP("LironCli", "a USBasp with its kind");
inline constexpr const char* kEmulatedKinds = QT_TRANSLATE_NOOP(
    "LironCli", "with -c usbasp a USBasp, with -c arduino_as_isp the ArduinoISP sketch on a pseudo-terminal");
// --help's words for what --list shows of the serial ports.
inline constexpr const char* kListedSerialPorts =
    QT_TRANSLATE_NOOP("LironCli", "serial ports that could be an Arduino, unopened");
}  // namespace ProgrammerListText

}  // namespace liron
