#pragma once

#include "chips/ChipCatalogue.h"

#include <optional>

namespace liron {

class ProgrammerLink;

// Whether the chip on the programmer is the model chosen, for the models whose signature the
// catalogue knows.
struct SignatureCheck {
    enum class Status {
        Unknown,   // the catalogue knows no signature for the model: nothing was sent
        Match,
        Mismatch,
        Refused,   // ProgrammingEnable was refused (reported in the log)
    };
    Status status = Status::Unknown;
    Signature expected{};
    Signature read{};
};

// ProgrammingEnable, ReadSignature, LeaveProgrammingMode. A failed transfer reads as zeros,
// which no catalogue signature is, so it cannot pass for a match.
std::optional<Signature> ReadChipSignature(ProgrammerLink& link);
SignatureCheck CheckChipSignature(ProgrammerLink& link, ChipModel model);

}  // namespace liron
