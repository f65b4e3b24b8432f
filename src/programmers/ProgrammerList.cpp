#include "programmers/ProgrammerList.h"

#include "programmers/liron/LironProgrammer.h"
#include "programmers/arduino/ArduinoIspProgrammer.h"
#include "programmers/arduino/emulator/EmulatedArduinoIsp.h"
#include "usbasp/UsbaspProgrammer.h"

#include <algorithm>
#include <array>

namespace liron {

namespace {
template <typename Kind>
std::unique_ptr<Programmer> Make(ProgrammerLink& link)
{
    return std::make_unique<Kind>(link);
}

constexpr std::array<const char*, 2> kArduinoIspAliases = {"avrisp", "stk500v1"};

constexpr std::array<ProgrammerEntry, 3> kProgrammers = {{
    {"liron", &LironProgrammer::DeviceTarget, &LironProgrammer::IspClocks, &Make<LironProgrammer>},
    {"usbasp", &UsbaspProgrammer::DeviceTarget, &UsbaspProgrammer::IspClocks, &Make<UsbaspProgrammer>},
    {"arduino_as_isp", &ArduinoIspProgrammer::DeviceTarget, &ArduinoIspProgrammer::IspClocks,
     &Make<ArduinoIspProgrammer>, kArduinoIspAliases, true, &EmulatedArduinoIsp::Make, &ArduinoIspProgrammer::CouldBeBoard},
}};
}  // namespace

std::span<const ProgrammerEntry> Programmers() { return kProgrammers; }

const ProgrammerEntry* ProgrammerNamed(std::string_view name)
{
    for (const ProgrammerEntry& entry : kProgrammers) {
        if (name == entry.name
            || std::find(entry.aliases.begin(), entry.aliases.end(), name) != entry.aliases.end()) {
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
        if (entry.serialPort) {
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
