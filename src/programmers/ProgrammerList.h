#pragma once

#include "programmers/Programmer.h"

#include <memory>
#include <span>

namespace liron {

// One row per programmer Liron drives: its name on the command line (-c) and how it is made
// over the run's link. A new programmer is its folder and its row here.
struct ProgrammerEntry {
    const char* name;
    std::unique_ptr<Programmer> (*make)(ProgrammerLink& link);
};

std::span<const ProgrammerEntry> Programmers();

// The programmer the front ends drive over `link`.
std::unique_ptr<Programmer> MakeProgrammer(ProgrammerLink& link);

}  // namespace liron
