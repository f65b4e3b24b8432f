#pragma once

#include "production/SerialNumber.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace liron {

// Where the numbers of a batch come from: a small text file holding the next number and the
// step ("next=1000", "step=1"), or a list of numbers, one per line, used from the top. A
// number is taken under a lock and the file rewritten whole before the chip is programmed, so
// that programs running side by side on one host never get the same number; a number taken is
// never given again, whatever becomes of its chip.
struct SerialTake {
    std::optional<SerialNumber> number;
    QString error;  // why no number could be taken
};

// `start`: the first number of a counter file that does not exist yet (--serial-start).
// A list is checked whole under the lock before its first number is taken: a line that is no
// number, a number twice or one too big for `field` refuses the take, naming its line.
SerialTake TakeSerialNumber(const QString& fileName, std::optional<std::uint64_t> start,
                            const std::optional<SerialField>& field = std::nullopt);

}  // namespace liron
