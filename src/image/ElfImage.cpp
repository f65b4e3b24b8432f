/*
 * Turns the bytes of an AVR ELF file into separate contents for each chip memory, plus a list of
 * where its sections load. ReadElfImage checks the file header, the machine and the tables, and
 * filters the segments before it places a single byte, so a refused file yields nothing but its
 * damage. Placement cuts each segment wherever it crosses from one memory into the next.
 * ElfMemoryOf, ElfMemoryOffset and MemoryEnd rest on the same start constants and have to agree on
 * them.
 */
#include "image/ElfImage.h"

#include "image/ElfReader.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace liron {

namespace {

constexpr std::uint32_t kEepromStart = kEepromSectionAddress;
constexpr std::uint32_t kFuseStart = 0x820000;
constexpr std::uint32_t kLockStart = 0x830000;
constexpr std::uint32_t kOtherStart = 0x840000;
// One past the last 32-bit address, so it needs the 64-bit type.
constexpr std::uint64_t kAddressEnd = 0x100000000;

ElfRead Refused(const QString& reason)
{
    ElfRead result;
    result.damage = FileDamage{{kElfReadErrorLine, reason}, 0};
    return result;
}

// The line a fault of the format is reported with.
QString FaultLine(ElfFault fault)
{
    switch (fault) {
    case ElfFault::NotElf:
        return kElfNotElfLine;
    case ElfFault::Not32Bit:
        return kElfNot32BitLine;
    case ElfFault::BigEndian:
        return kElfBigEndianLine;
    case ElfFault::Damaged:
        return kElfDamagedLine;
    case ElfFault::Truncated:
        // Truncated leaves the switch for the return below; with no default label, a compiler can
        // warn when a new fault has no case.
        break;
    }
    return kElfTruncatedLine;
}

// The first address past the memory, which for Other is 2^32 and would not fit in 32 bits.
std::uint64_t MemoryEnd(ElfMemory memory)
{
    switch (memory) {
    case ElfMemory::Flash:
        return kEepromStart;
    case ElfMemory::Eeprom:
        return kFuseStart;
    case ElfMemory::Fuse:
        return kLockStart;
    case ElfMemory::Lock:
        return kOtherStart;
    case ElfMemory::Other:
        break;
    }
    return kAddressEnd;
}

// Puts the bytes of one loadable segment into the memories they fall in.
void Place(ElfRead& result, std::uint32_t address, const char* bytes, std::size_t length)
{
    while (length > 0) {
        const ElfMemory memory = ElfMemoryOf(address);
        // Four bytes at 0x80FFFE make two pieces: two bytes end Flash, then two start EEPROM at
        // offset 0.
        const std::size_t piece = std::min<std::uint64_t>(length, MemoryEnd(memory) - address);
        const std::uint32_t offset = ElfMemoryOffset(address);
        switch (memory) {
        case ElfMemory::Flash:
            AppendSegment(result.flash, offset, bytes, piece);
            break;
        case ElfMemory::Eeprom:
            AppendSegment(result.eeprom, offset, bytes, piece);
            break;
        case ElfMemory::Fuse:
        case ElfMemory::Lock:
            for (std::size_t k = 0; k < piece; ++k) {
                const std::uint32_t at = offset + static_cast<std::uint32_t>(k);
                const auto value = static_cast<std::uint8_t>(bytes[k]);
                // Four bytes at 0x820000 fill the three fuses, and the fourth goes to `other` at
                // 0x820003. If segments overlap here, the one placed last wins.
                if (memory == ElfMemory::Fuse && at < result.fuses.size()) {
                    result.fuses[at] = value;
                } else if (memory == ElfMemory::Lock && at == 0) {
                    result.lock = value;
                } else {
                    AppendSegment(result.other, address + static_cast<std::uint32_t>(k), bytes + k, 1);
                }
            }
            break;
        case ElfMemory::Other:
            AppendSegment(result.other, address, bytes, piece);
            break;
        }
        // A piece that ends at 2^32 wraps the address to 0, but LoadableSegments has made sure
        // that no length is left by then.
        address += static_cast<std::uint32_t>(piece);
        bytes += piece;
        length -= piece;
    }
}

// The loadable segments that carry bytes, each inside the address space; the reader has
// checked that their bytes lie in the file.
std::optional<QString> LoadableSegments(const std::vector<ElfProgramHeader>& segments,
                                        std::vector<ElfProgramHeader>& loadable)
{
    for (const ElfProgramHeader& segment : segments) {
        if (segment.type != kElfSegmentLoad || segment.fileSize == 0) {
            continue;
        }
        // Added in 64 bits: in 32, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass. A segment ending
        // exactly at 2^32 is accepted.
        if (std::uint64_t{segment.physicalAddress} + segment.fileSize > kAddressEnd) {
            return kElfBeyondAddressesLine;
        }
        loadable.push_back(segment);
    }
    return std::nullopt;
}

// Each section the program occupies memory with, where a segment holds it, in the order of
// the memories and addresses. The first section header is the null section.
void ListSections(const std::vector<ElfSectionHeader>& sections, const std::vector<ElfProgramHeader>& loadable,
                  ElfRead& result)
{
    for (std::size_t k = 1; k < sections.size(); ++k) {
        const ElfSectionHeader& section = sections[k];
        if ((section.flags & kElfSectionAllocated) == 0 || section.type == kElfSectionNoBits || section.size == 0) {
            continue;
        }
        const std::uint64_t sectionEnd = std::uint64_t{section.offset} + section.size;
        for (const ElfProgramHeader& segment : loadable) {
            // Matched by file offset, because the section's own address is where it lives at run
            // time, not where it loads. With a segment at offset 0x100 loading at 0x200, a section
            // at offset 0x140 loads at 0x240.
            if (section.offset >= segment.offset && sectionEnd <= std::uint64_t{segment.offset} + segment.fileSize) {
                const std::uint32_t address = segment.physicalAddress + (section.offset - segment.offset);
                result.sections.push_back({section.name, ElfMemoryOf(address), ElfMemoryOffset(address), section.size});
                // The first segment that holds the section decides, so none is listed twice.
                break;
            }
        }
    }
    std::stable_sort(result.sections.begin(), result.sections.end(), [](const ElfSection& a, const ElfSection& b) {
        // Memories compare in the order ElfMemory declares them, so reordering that enum reorders
        // this list.
        return std::pair(a.memory, a.address) < std::pair(b.memory, b.address);
    });
}

}  // namespace

// Each test relies on the ones before it having ruled out the lower memories, so their ascending
// order matters.
ElfMemory ElfMemoryOf(std::uint32_t address)
{
    if (address < kEepromStart) {
        return ElfMemory::Flash;
    }
    if (address < kFuseStart) {
        return ElfMemory::Eeprom;
    }
    if (address < kLockStart) {
        return ElfMemory::Fuse;
    }
    if (address < kOtherStart) {
        return ElfMemory::Lock;
    }
    return ElfMemory::Other;
}

// 0x810010 gives 0x10, while Flash and Other addresses come back unchanged.
std::uint32_t ElfMemoryOffset(std::uint32_t address)
{
    switch (ElfMemoryOf(address)) {
    case ElfMemory::Flash:
    case ElfMemory::Other:
        return address;
    case ElfMemory::Eeprom:
        return address - kEepromStart;
    case ElfMemory::Fuse:
        return address - kFuseStart;
    case ElfMemory::Lock:
        return address - kLockStart;
    }
    return address;
}

ElfRead ReadElfImage(const QByteArray& file)
{
    const ElfFileHeaderRead header = ReadElfFileHeader(file);
    if (header.fault) {
        return Refused(FaultLine(*header.fault));
    }
    if (header.header.machine != kElfMachineAvr) {
        return Refused(ElfNotAvrLine(header.header.machine));
    }
    const ElfTablesRead tables = ReadElfTables(file, header.header);
    if (tables.fault) {
        return Refused(FaultLine(*tables.fault));
    }
    std::vector<ElfProgramHeader> loadable;
    if (const std::optional<QString> refusal = LoadableSegments(tables.programHeaders, loadable)) {
        return Refused(*refusal);
    }
    // Tables without a fault may still hold no segment with file bytes to load.
    if (loadable.empty()) {
        return Refused(kElfNoLoadableLine);
    }

    ElfRead result;
    for (const ElfProgramHeader& segment : loadable) {
        // The pointer stays inside the file because ReadElfTables has checked each segment's
        // offset and size against its length.
        Place(result, segment.physicalAddress, file.constData() + segment.offset, segment.fileSize);
    }
    ListSections(tables.sectionHeaders, loadable, result);
    return result;
}

}  // namespace liron
