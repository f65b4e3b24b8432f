// Any bytes as an ELF file: the reader must neither crash nor hand out anything from a refused
// file, and what it accepts lies where its memory says.
#include "image/ElfImage.h"

#include <cstdlib>

namespace {

// Aborts on an empty segment or one that ends past memorySize. The sum is taken in 64 bits so that
// a segment near the top of the address range cannot wrap. Ending exactly at the limit passes: one
// byte at 0xFFFF fits a size of 0x10000, two do not.
void ExpectInside(const std::vector<liron::ImageSegment>& segments, std::uint64_t memorySize)
{
    for (const liron::ImageSegment& segment : segments) {
        if (segment.bytes.isEmpty() ||
            std::uint64_t{segment.address} + static_cast<std::uint64_t>(segment.bytes.size()) > memorySize) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const liron::ElfRead read =
        liron::ReadElfImage(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const bool fuseRead = read.fuses[0] || read.fuses[1] || read.fuses[2];
    const bool anythingRead =
        !read.flash.empty() || !read.eeprom.empty() || !read.other.empty() || fuseRead || read.lock;
    if (!read.ok()) {
        // A refusal has to leave all results empty and carry exactly two lines, the first being
        // the fixed error line.
        if (anythingRead || !read.sections.empty() || read.damage->lines.size() != 2 ||
            read.damage->lines[0] != liron::kElfReadErrorLine) {
            std::abort();
        }
        return 0;
    }
    if (!anythingRead) {
        std::abort();
    }
    ExpectInside(read.flash, 0x810000);
    ExpectInside(read.eeprom, 0x10000);
    ExpectInside(read.other, 0x100000000);
    // A segment in this list must not start at an address that belongs to flash or EEPROM.
    for (const liron::ImageSegment& segment : read.other) {
        if (liron::ElfMemoryOf(segment.address) == liron::ElfMemory::Flash ||
            liron::ElfMemoryOf(segment.address) == liron::ElfMemory::Eeprom) {
            std::abort();
        }
    }
    for (const liron::ElfSection& section : read.sections) {
        if (section.size == 0) {
            std::abort();
        }
    }
    return 0;
}
