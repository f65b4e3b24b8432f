/*
 * Copies addressed runs of bytes into a fixed-size image and tallies in a shared outcome what does
 * not fit. Put maps EEPROM section addresses down to the image, then PutAt clips each run to the
 * image size. The target and the outcome are held by reference and must outlive the object.
 */
#pragma once

#include "image/FileKinds.h"
#include "image/HexArray.h"
#include "image/ImageFiles.h"
#include "image/ImageSegments.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace liron {

// Places bytes that fall inside the image and counts those that do not. For EEPROM, bytes at
// kEepromSectionAddress and above are placed at their address minus it.
class Placement {
public:
    Placement(HexArray& target, int imageSize, MemoryKind memory, ReadOutcome& outcome)
        : target_(target),
          size_(imageSize > 0 ? static_cast<std::uint64_t>(imageSize) : 0),
          sectionBase_(memory == MemoryKind::Eeprom ? kEepromSectionAddress : std::numeric_limits<std::uint64_t>::max()),
          outcome_(outcome)
    {
    }

    void Put(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
    {
        // A run across the section base is split, as its two parts land at unrelated places in the
        // image.
        if (address < sectionBase_ && address + count > sectionBase_) {
            const auto below = static_cast<std::size_t>(sectionBase_ - address);
            PutAt(address, bytes, below);
            address = sectionBase_;
            bytes += below;
            count -= below;
        }
        PutAt(address >= sectionBase_ ? address - sectionBase_ : address, bytes, count);
    }

private:
    void PutAt(std::uint64_t address, const std::uint8_t* bytes, std::size_t count)
    {
        // With an image of 100 bytes, 10 bytes at address 96 place 4; the other 6 are counted, and
        // firstOutside becomes 100 if nothing was outside before.
        const std::uint64_t inside = address < size_ ? std::min<std::uint64_t>(count, size_ - address) : 0;
        if (inside > 0) {
            target_.PutBytes(static_cast<std::uint32_t>(address), bytes, static_cast<std::size_t>(inside));
        }
        if (inside < count) {
            if (outcome_.bytesOutside == 0) {
                outcome_.firstOutside = address + inside;
            }
            outcome_.bytesOutside += count - inside;
        }
    }

    HexArray& target_;
    std::uint64_t size_;
    std::uint64_t sectionBase_;
    ReadOutcome& outcome_;
};

}  // namespace liron
