#include "programmers/ProgrammerList.h"

#include "programmers/liron/LironProgrammer.h"

#include <array>

namespace liron {

namespace {
template <typename Kind>
std::unique_ptr<Programmer> Make(ProgrammerLink& link)
{
    return std::make_unique<Kind>(link);
}

constexpr std::array<ProgrammerEntry, 1> kProgrammers = {{
    {"liron", &Make<LironProgrammer>},
}};
}  // namespace

std::span<const ProgrammerEntry> Programmers() { return kProgrammers; }

std::unique_ptr<Programmer> MakeProgrammer(ProgrammerLink& link) { return kProgrammers.front().make(link); }

}  // namespace liron
