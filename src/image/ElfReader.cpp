#include "image/ElfReader.h"

#include <cstddef>
#include <cstring>

namespace liron {

namespace {

// The identification: the magic number, then the class, the byte order and the version.
constexpr char kMagic[] = {'\x7f', 'E', 'L', 'F'};
constexpr std::size_t kIdentificationSize = 16;
constexpr std::size_t kClassAt = 4;
constexpr std::size_t kByteOrderAt = 5;
constexpr std::size_t kIdentificationVersionAt = 6;
constexpr std::uint8_t kClass32 = 1;                // ELFCLASS32
constexpr std::uint8_t kClass64 = 2;                // ELFCLASS64
constexpr std::uint8_t kLeastSignificantFirst = 1;  // ELFDATA2LSB
constexpr std::uint8_t kMostSignificantFirst = 2;   // ELFDATA2MSB
constexpr std::uint8_t kCurrentVersion = 1;         // EV_CURRENT

// The sizes of the 32-bit header and table entries; a file may give its entries more.
constexpr std::size_t kFileHeaderSize = 52;
constexpr std::size_t kProgramHeaderSize = 32;
constexpr std::size_t kSectionHeaderSize = 40;

// Counts and indices too big for the file header's 16 bits are kept in the first section header.
constexpr std::uint16_t kSegmentCountInFirstSection = 0xffff;  // PN_XNUM
constexpr std::uint16_t kIndexInFirstSection = 0xffff;         // SHN_XINDEX
constexpr std::uint16_t kNoSectionNames = 0;                   // SHN_UNDEF

// Little-endian numbers at `at`, which the caller has checked lie inside `bytes`.
std::uint16_t Half(QByteArrayView bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t Word(QByteArrayView bytes, std::size_t at)
{
    return std::uint32_t{Half(bytes, at)} | std::uint32_t{Half(bytes, at + 2)} << 16;
}

ElfProgramHeader ProgramHeaderAt(QByteArrayView file, std::size_t at)
{
    ElfProgramHeader header;
    header.type = Word(file, at);
    header.offset = Word(file, at + 4);
    header.virtualAddress = Word(file, at + 8);
    header.physicalAddress = Word(file, at + 12);
    header.fileSize = Word(file, at + 16);
    header.memorySize = Word(file, at + 20);
    header.flags = Word(file, at + 24);
    header.alignment = Word(file, at + 28);
    return header;
}

// A section header, but for its name: its field holds the place of the name in the string table.
ElfSectionHeader SectionHeaderAt(QByteArrayView file, std::size_t at, std::uint32_t& nameOffset)
{
    ElfSectionHeader header;
    nameOffset = Word(file, at);
    header.type = Word(file, at + 4);
    header.flags = Word(file, at + 8);
    header.address = Word(file, at + 12);
    header.offset = Word(file, at + 16);
    header.size = Word(file, at + 20);
    header.link = Word(file, at + 24);
    header.info = Word(file, at + 28);
    return header;
}

// How many entries a table has, and where the section names are: from the file header, or,
// where it defers, from the first section header.
struct TableCounts {
    std::uint64_t segments = 0;
    std::uint64_t sections = 0;
    std::uint32_t namesIndex = 0;
};

std::optional<ElfFault> CountTables(QByteArrayView file, const ElfFileHeader& header, TableCounts& counts)
{
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    const bool hasSectionTable = header.sectionHeadersOffset != 0;
    counts.segments = header.programHeadersOffset != 0 ? header.programHeaderCount : 0;
    counts.sections = hasSectionTable ? header.sectionHeaderCount : 0;
    counts.namesIndex = hasSectionTable ? header.sectionNamesIndex : kNoSectionNames;
    const bool deferred = counts.segments == kSegmentCountInFirstSection ||
                          (hasSectionTable && counts.sections == 0) || counts.namesIndex == kIndexInFirstSection;
    if (!deferred) {
        return std::nullopt;
    }
    if (!hasSectionTable || header.sectionHeaderSize < kSectionHeaderSize) {
        return ElfFault::Damaged;
    }
    if (!InsideElfFile(header.sectionHeadersOffset, kSectionHeaderSize, fileSize)) {
        return ElfFault::Truncated;
    }
    std::uint32_t nameOffset = 0;
    const ElfSectionHeader first = SectionHeaderAt(file, header.sectionHeadersOffset, nameOffset);
    if (counts.segments == kSegmentCountInFirstSection) {
        counts.segments = first.info;
    }
    if (counts.sections == 0) {
        counts.sections = first.size;
    }
    if (counts.namesIndex == kIndexInFirstSection) {
        counts.namesIndex = first.link;
    }
    // A table that defers its count has at least the first section, which holds it.
    return counts.sections == 0 ? std::optional(ElfFault::Damaged) : std::nullopt;
}

// The table of `count` entries of `entrySize` bytes from `offset`, each at least `formatSize`.
std::optional<ElfFault> CheckTable(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
                                   std::size_t formatSize, std::uint64_t fileSize)
{
    if (count == 0) {
        return std::nullopt;
    }
    if (entrySize < formatSize) {
        return ElfFault::Damaged;
    }
    // count < 2^32 and entrySize < 2^16: the product cannot overflow.
    return InsideElfFile(offset, count * entrySize, fileSize) ? std::nullopt : std::optional(ElfFault::Truncated);
}

// Each section's name but the first's: a string of the names table that ends inside it.
std::optional<ElfFault> NameSections(QByteArrayView file, std::uint32_t namesIndex,
                                     const std::vector<std::uint32_t>& nameOffsets,
                                     std::vector<ElfSectionHeader>& sections)
{
    if (namesIndex == kNoSectionNames) {
        return std::nullopt;
    }
    if (namesIndex >= sections.size() || sections[namesIndex].type != kElfSectionStringTable) {
        return ElfFault::Damaged;
    }
    // The table lies in the file: ReadElfTables has checked every section's contents.
    const QByteArrayView names = file.sliced(sections[namesIndex].offset, sections[namesIndex].size);
    const qsizetype lastEnd = names.lastIndexOf('\0');
    for (std::size_t k = 1; k < sections.size(); ++k) {
        const std::uint32_t offset = nameOffsets[k];
        if (lastEnd < 0 || offset > static_cast<std::uint64_t>(lastEnd)) {
            return ElfFault::Damaged;
        }
        const QByteArrayView rest = names.sliced(offset);
        sections[k].name = rest.first(rest.indexOf('\0')).toByteArray();
    }
    return std::nullopt;
}

}  // namespace

ElfFileHeaderRead ReadElfFileHeader(QByteArrayView file)
{
    ElfFileHeaderRead read;
    if (file.size() < static_cast<qsizetype>(sizeof kMagic) || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        read.fault = ElfFault::NotElf;
        return read;
    }
    if (static_cast<std::size_t>(file.size()) < kIdentificationSize) {
        read.fault = ElfFault::Truncated;
        return read;
    }
    const auto fileClass = static_cast<std::uint8_t>(file[kClassAt]);
    const auto byteOrder = static_cast<std::uint8_t>(file[kByteOrderAt]);
    if (fileClass == kClass64) {
        read.fault = ElfFault::Not32Bit;
    } else if (fileClass != kClass32 ||
               (byteOrder != kLeastSignificantFirst && byteOrder != kMostSignificantFirst) ||
               static_cast<std::uint8_t>(file[kIdentificationVersionAt]) != kCurrentVersion) {
        read.fault = ElfFault::Damaged;
    } else if (byteOrder == kMostSignificantFirst) {
        read.fault = ElfFault::BigEndian;
    } else if (static_cast<std::size_t>(file.size()) < kFileHeaderSize) {
        read.fault = ElfFault::Truncated;
    }
    if (read.fault) {
        return read;
    }
    // Past the identification: e_type, e_machine, e_version, e_entry, e_phoff, e_shoff, e_flags,
    // e_ehsize, e_phentsize, e_phnum, e_shentsize, e_shnum, e_shstrndx.
    ElfFileHeader& header = read.header;
    header.machine = Half(file, 18);
    header.programHeadersOffset = Word(file, 28);
    header.sectionHeadersOffset = Word(file, 32);
    header.programHeaderSize = Half(file, 42);
    header.programHeaderCount = Half(file, 44);
    header.sectionHeaderSize = Half(file, 46);
    header.sectionHeaderCount = Half(file, 48);
    header.sectionNamesIndex = Half(file, 50);
    return read;
}

ElfTablesRead ReadElfTables(QByteArrayView file, const ElfFileHeader& header)
{
    const auto fileSize = static_cast<std::uint64_t>(file.size());
    ElfTablesRead read;
    TableCounts counts;
    read.fault = CountTables(file, header, counts);
    if (!read.fault) {
        read.fault = CheckTable(header.programHeadersOffset, counts.segments, header.programHeaderSize,
                                kProgramHeaderSize, fileSize);
    }
    if (!read.fault) {
        read.fault = CheckTable(header.sectionHeadersOffset, counts.sections, header.sectionHeaderSize,
                                kSectionHeaderSize, fileSize);
    }
    if (read.fault) {
        return read;
    }

    for (std::uint64_t k = 0; k < counts.segments; ++k) {
        const ElfProgramHeader segment = ProgramHeaderAt(
            file, static_cast<std::size_t>(header.programHeadersOffset + k * header.programHeaderSize));
        if (segment.fileSize != 0 && !InsideElfFile(segment.offset, segment.fileSize, fileSize)) {
            read.fault = ElfFault::Truncated;
            break;
        }
        read.programHeaders.push_back(segment);
    }
    std::vector<std::uint32_t> nameOffsets;
    for (std::uint64_t k = 0; k < counts.sections && !read.fault; ++k) {
        std::uint32_t nameOffset = 0;
        const ElfSectionHeader section =
            SectionHeaderAt(
            file, static_cast<std::size_t>(header.sectionHeadersOffset + k * header.sectionHeaderSize), nameOffset);
        // The first section header holds no section, only what the file header defers to it.
        if (k > 0 && section.type != kElfSectionNoBits && !InsideElfFile(section.offset, section.size, fileSize)) {
            read.fault = ElfFault::Truncated;
            break;
        }
        read.sectionHeaders.push_back(section);
        nameOffsets.push_back(nameOffset);
    }
    if (!read.fault) {
        read.fault = NameSections(file, counts.namesIndex, nameOffsets, read.sectionHeaders);
    }
    if (read.fault) {
        read.programHeaders.clear();
        read.sectionHeaders.clear();
    }
    return read;
}

}  // namespace liron
