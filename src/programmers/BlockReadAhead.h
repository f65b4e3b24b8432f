#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace liron {

// Bytes a programmer read ahead of the one asked for, as a whole block of its wire: a memory
// read in the operations' smaller steps then takes no more transfers than one read in the
// programmer's blocks. Any programmer whose wire moves blocks keeps one.
class BlockReadAhead {
public:
    // Fills `bytes` from `address` of `memory` (a programmer's own number for it), fetching each
    // block that is not held through `fetch(at, start, block)`: it reads a block that holds
    // `at` into `block`, sets where it starts, and returns false on failure, which leaves the
    // rest of `bytes` as it was (zero, as a failed read leaves it) and holds nothing.
    template <typename Fetch>
    void Read(int memory, std::uint32_t address, std::span<std::uint8_t> bytes, Fetch&& fetch)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const auto at = static_cast<std::uint32_t>(address + done);
            if (memory_ != memory || at < address_ || at >= address_ + held_.size()) {
                memory_ = memory;
                if (!fetch(at, address_, held_)) {
                    Drop();
                    return;
                }
            }
            const std::size_t offset = at - address_;
            const std::size_t count = std::min(bytes.size() - done, held_.size() - offset);
            std::copy_n(held_.begin() + static_cast<std::ptrdiff_t>(offset), count,
                        bytes.begin() + static_cast<std::ptrdiff_t>(done));
            done += count;
        }
    }
    // What the chip holds may have changed: nothing is answered from before.
    void Drop()
    {
        memory_ = -1;
        address_ = 0;
        held_.clear();
    }

private:
    int memory_ = -1;
    std::uint32_t address_ = 0;
    std::vector<std::uint8_t> held_;
};

}  // namespace liron
