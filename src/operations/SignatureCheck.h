#pragma once

#include "chips/ChipCatalogue.h"

#include <optional>

namespace liron {

class Programmer;

// Whether the chip on the programmer is the model chosen, for the models whose signature the
// catalogue knows.
struct SignatureCheck {
    enum class Status {
        Unknown,   // the catalogue knows no signature for the model: nothing was sent
        Match,
        Mismatch,
        Refused,   // programming mode was refused (reported in the log)
    };
    Status status = Status::Unknown;
    Signature expected{};
    Signature read{};
};

// Enters programming mode, reads the signature and leaves. A failed transfer reads as zeros,
// which no catalogue signature is, so it cannot pass for a match.
std::optional<Signature> ReadChipSignature(Programmer& programmer);
SignatureCheck CheckChipSignature(Programmer& programmer, ChipModel model);

}  // namespace liron
