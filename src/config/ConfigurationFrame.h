#pragma once

#include "config/ConfigurationHost.h"

#include <functional>

namespace liron {

class Programmer;

// Takes the fuse or lock bytes from the chip while programming is enabled.
using ConfigurationRead = std::function<void()>;

// The frame of a fuse or lock compare: clear, "Сравнение...", enable, read, leave, then the
// refusal report or the compare result with the transfer warning.
ConfigOutcome::Status CompareConfiguration(Programmer& programmer, const ConfigurationRead& read,
                                           const std::function<bool()>& matches);

// The frame of a fuse or lock read: clear, "Чтение...", enable, read or report the refusal,
// leave; `decode` (if any) runs before the result line, after a refusal too.
ConfigOutcome::Status ReadConfiguration(Programmer& programmer, const ConfigurationRead& read,
                                        const std::function<void()>& decode);

}  // namespace liron
