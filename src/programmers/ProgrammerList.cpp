#include "programmers/ProgrammerList.h"

#include "programmers/liron/EmulatedProgrammer.h"
#include "programmers/liron/LironProgrammer.h"
#include "programmers/arduino/ArduinoIspProgrammer.h"
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"
#include "programmers/usbasp/EmulatedUsbasp.h"
#include "programmers/usbasp/UsbaspProgrammer.h"

#include <algorithm>
#include <array>

namespace liron {

namespace {
template <typename Kind>
std::unique_ptr<Programmer> Make(ProgrammerLink& link)
{
    return std::make_unique<Kind>(link);
}

constexpr std::array<const char*, 0> kNoAliases = {};
// avrdude's name for the clones that answer as a USBasp.
constexpr std::array<const char*, 1> kUsbaspAliases = {"usbasp-clone"};

constexpr std::array<const char*, 2> kArduinoIspAliases = {"avrisp", "stk500v1"};

constexpr std::array<ProgrammerEntry, 3> kProgrammers = {{
    {.name = "liron",
     .windowName = "Лирон",
     .aliases = kNoAliases,
     .texts = {.help = QT_TRANSLATE_NOOP("LironCli", "the Liron programmer, USB 03eb:2050"),
               .noTargetClock = nullptr,
               .noCalibration = QT_TRANSLATE_NOOP("LironCli", "the Liron programmer has no calibration read")},
     .abilities = &LironProgrammer::KnownAbilities,
     .ports = PortKind::Usb,
     .target = &LironProgrammer::DeviceTarget,
     .ispClocks = &LironProgrammer::IspClocks,
     .make = &Make<LironProgrammer>,
     .emulate = &EmulateLironProgrammer,
     .udevLine = R"(SUBSYSTEM=="usb", ATTR{idVendor}=="03eb", ATTR{idProduct}=="2050", TAG+="uaccess", MODE="0660")"},
    {.name = "usbasp",
     .windowName = "USBasp",
     .aliases = kUsbaspAliases,
     .texts = {.help = QT_TRANSLATE_NOOP("LironCli", "a USBasp, USB 16c0:05dc"),
               .noTargetClock = QT_TRANSLATE_NOOP("LironCli", "--target-clock: a USBasp gives the chip no clock"),
               .noCalibration = nullptr},
     .abilities = &UsbaspProgrammer::KnownAbilities,
     .ports = PortKind::Usb,
     .target = &UsbaspProgrammer::DeviceTarget,
     .ispClocks = &UsbaspProgrammer::IspClocks,
     .make = &Make<UsbaspProgrammer>,
     .emulate = &EmulateUsbasp,
     .udevLine = R"(SUBSYSTEM=="usb", ATTR{idVendor}=="16c0", ATTR{idProduct}=="05dc", ATTR{manufacturer}=="www.fischl.de", ATTR{product}=="USBasp", TAG+="uaccess", MODE="0660")"},
    {.name = "arduino_as_isp",
     .windowName = "Arduino as ISP",
     .aliases = kArduinoIspAliases,
     .texts = {.help = QT_TRANSLATE_NOOP("LironCli",
                                         "an Arduino running the ArduinoISP sketch, on a serial port; also avrisp, stk500v1"),
               .noTargetClock = QT_TRANSLATE_NOOP("LironCli", "--target-clock: Arduino as ISP gives the chip no clock"),
               .noCalibration = nullptr,
               // avrdude's -c arduino talks to the board's own boot loader and programs the Arduino.
               .refusedName = "arduino",
               .refusal = QT_TRANSLATE_NOOP("LironCli", "-c %1 programs the Arduino board itself through its boot loader; "
                                                        "an Arduino running the ArduinoISP sketch is -c %2")},
     .abilities = &ArduinoIspProgrammer::KnownAbilities,
     .ports = PortKind::Serial,
     .target = &ArduinoIspProgrammer::DeviceTarget,
     .ispClocks = &ArduinoIspProgrammer::IspClocks,
     .make = &Make<ArduinoIspProgrammer>,
     .emulate = nullptr,
     .udevLine = "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2341\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n"
                 "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"2a03\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n"
                 "SUBSYSTEM==\"tty\", ATTRS{idVendor}==\"1a86\", ATTRS{idProduct}==\"7523\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"",
     .emulateSerial = &EmulatedArduinoIsp::Make,
     .servesSerialAdapter = &ArduinoIspProgrammer::CouldBeBoard},
}};
}  // namespace

std::span<const ProgrammerEntry> Programmers() { return kProgrammers; }

const ProgrammerEntry* ProgrammerNamed(std::string_view name)
{
    for (const ProgrammerEntry& entry : kProgrammers) {
        if (name == entry.name || std::find(entry.aliases.begin(), entry.aliases.end(), name) != entry.aliases.end()) {
            return &entry;
        }
    }
    return nullptr;
}

std::string ProgrammerNames(std::string_view lastSeparator, std::string_view separator)
{
    std::string names;
    for (std::size_t index = 0; index < kProgrammers.size(); ++index) {
        if (index > 0) {
            names += index + 1 == kProgrammers.size() ? lastSeparator : separator;
        }
        names += kProgrammers[index].name;
    }
    return names;
}

const ProgrammerEntry* RowDecliningName(std::string_view name)
{
    for (const ProgrammerEntry& entry : kProgrammers) {
        if (entry.texts.refusedName != nullptr && name == entry.texts.refusedName) {
            return &entry;
        }
    }
    return nullptr;
}

const ProgrammerEntry& DefaultProgrammer() { return kProgrammers.front(); }

std::vector<AttachedProgrammer> AttachedProgrammers(UsbBackend& backend)
{
    std::vector<AttachedProgrammer> attached;
    for (const ProgrammerEntry& entry : kProgrammers) {
        // A serial port is never found on the bus: opening one would reset the board.
        if (entry.OnSerialPort()) {
            continue;
        }
        for (UsbPlace& place : backend.ListDevices(entry.target().match)) {
            attached.push_back({&entry, std::move(place), std::nullopt});
        }
    }
    return attached;
}

std::vector<AttachedProgrammer> AttachedWithSerials(UsbBackend& backend)
{
    std::vector<AttachedProgrammer> attached = AttachedProgrammers(backend);
    for (AttachedProgrammer& programmer : attached) {
        backend.ChooseProgrammer(programmer.place);
        FindFailure failure = FindFailure::None;
        if (const std::unique_ptr<UsbDevice> device = backend.FindDevice(programmer.entry->target().match, failure)) {
            programmer.serial = device->ReadString(UsbString::SerialNumber);
        }
    }
    backend.ChooseProgrammer(std::nullopt);
    return attached;
}

ProgrammerChoice ChooseProgrammer(UsbBackend& backend, std::string_view name, const std::optional<UsbPlace>& place)
{
    ProgrammerChoice choice;
    if (!name.empty()) {
        choice.entry = ProgrammerNamed(name);
        return choice;
    }
    backend.Rescan(kUsbDebugLevel);
    for (AttachedProgrammer& found : AttachedProgrammers(backend)) {
        if (!place || found.place == *place) {
            choice.attached.push_back(std::move(found));
        }
    }
    const auto otherKind = std::find_if(choice.attached.begin(), choice.attached.end(), [&](const AttachedProgrammer& found) {
        return found.entry != choice.attached.front().entry;
    });
    if (choice.attached.empty()) {
        choice.entry = &DefaultProgrammer();
    } else if (otherKind == choice.attached.end()) {
        choice.entry = choice.attached.front().entry;
    }
    return choice;
}

std::vector<SerialPortCandidate> SerialProgrammerCandidates(const std::vector<SerialPortListing>& ports)
{
    std::vector<SerialPortCandidate> candidates;
    for (const ProgrammerEntry& entry : kProgrammers) {
        if (entry.servesSerialAdapter == nullptr) {
            continue;
        }
        for (const SerialPortListing& port : ports) {
            if (entry.servesSerialAdapter(port.vendor, port.product)) {
                candidates.push_back({&entry, port});
            }
        }
    }
    return candidates;
}

std::unique_ptr<Programmer> MakeProgrammer(const ProgrammerEntry& entry, ProgrammerLink& link)
{
    return entry.make(link);
}

std::unique_ptr<Programmer> MakeProgrammer(ProgrammerLink& link)
{
    return DefaultProgrammer().make(link);
}

}  // namespace liron
