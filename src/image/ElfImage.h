#pragma once

#include "image/ImageSegments.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace liron {

// Where the AVR tool chain's linker scripts put each memory in the ELF load addresses.
enum class ElfMemory {
    Flash,   // below 0x810000
    Eeprom,  // .eeprom from 0x810000
    Fuse,    // .fuse from 0x820000: low, high, extended
    Lock,    // .lock at 0x830000
    Other,   // .signature (0x840000), .user_signatures (0x850000) and anything beyond
};

struct ElfSection {
    QByteArray name;
    ElfMemory memory = ElfMemory::Other;
    // The load address: from the start of its memory, or the whole ELF address for Other.
    std::uint32_t address = 0;
    std::uint32_t size = 0;

    friend bool operator==(const ElfSection&, const ElfSection&) = default;
};

struct ElfRead {
    // The contents of the loadable segments (PT_LOAD with file bytes) at their physical
    // addresses, split by memory. Flash and EEPROM addresses count from the start of their memory.
    std::vector<ImageSegment> flash;
    std::vector<ImageSegment> eeprom;
    std::array<std::optional<std::uint8_t>, 3> fuses;  // low, high, extended
    std::optional<std::uint8_t> lock;
    // Loaded bytes no chip memory takes: signature rows, fuse bytes past the third, lock bytes
    // past the first, anything from 0x840000 on; at their ELF addresses.
    std::vector<ImageSegment> other;
    // The allocated sections with file contents, where they load, by memory and address.
    std::vector<ElfSection> sections;
    // Set for a file that is no whole 32-bit AVR executable; all of the above are then empty.
    std::optional<FileDamage> damage;
    bool ok() const { return !damage; }
};

// Reads an ELF file's bytes with the project's own reader (ElfReader.h). Refused: a file that
// is no ELF, not 32-bit, big-endian, not for AVR (machine 83), without loadable contents, with
// an index or a name outside its table, or cut short anywhere its headers point.
ElfRead ReadElfImage(const QByteArray& file);

// The memory of an ELF load address, and the address within it.
ElfMemory ElfMemoryOf(std::uint32_t address);
std::uint32_t ElfMemoryOffset(std::uint32_t address);

}  // namespace liron
