#include "programmers/ProgrammerSwitch.h"

#include <exception>

namespace liron {

ProgrammerSwitch::ProgrammerSwitch(ProgrammerLink& link) : link_(link), chosen_(&DefaultProgrammer())
{
    for (const ProgrammerEntry& entry : Programmers()) {
        kinds_.push_back(MakeProgrammer(entry, link));
    }
}

void ProgrammerSwitch::ChooseAttached(UsbBackend& backend)
{
    std::vector<AttachedProgrammer> attached;
    try {
        backend.Rescan(kUsbDebugLevel);
        attached = AttachedProgrammers(backend);
    } catch (const std::exception&) {
        attached.clear();
    }
    Choose(attached.empty() ? DefaultProgrammer() : *attached.front().entry);
}

void ProgrammerSwitch::Choose(const ProgrammerEntry& entry) { chosen_ = &entry; }

Programmer& ProgrammerSwitch::Current() const
{
    const auto kinds = Programmers();
    return *kinds_[static_cast<std::size_t>(chosen_ - kinds.data())];
}

}  // namespace liron
