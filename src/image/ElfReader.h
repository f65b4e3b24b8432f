#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>
#include <vector>

namespace liron {

// The ELF format as far as Liron reads it, written here rather than taken from a library so
// that the Linux and the Windows programs read ELF files with the same code (MinGW has neither
// libelf nor <elf.h>). Only 32-bit little-endian files are read: the AVR tool chain's
// elf32-avr is the only kind an AVR program comes in. The file is untrusted: every offset,
// count and size it gives is held against its length before a byte behind it is read.

// The values of the fields Liron looks at, under the names the ELF format gives them.
inline constexpr std::uint16_t kElfMachineAvr = 83;         // EM_AVR
inline constexpr std::uint32_t kElfSegmentLoad = 1;         // PT_LOAD
inline constexpr std::uint32_t kElfSectionStringTable = 3;  // SHT_STRTAB
inline constexpr std::uint32_t kElfSectionNoBits = 8;       // SHT_NOBITS: occupies memory, not the file
inline constexpr std::uint32_t kElfSectionAllocated = 0x2;  // SHF_ALLOC

// Why bytes are no ELF file this reader takes.
enum class ElfFault {
    NotElf,     // no ELF magic number at the start
    Not32Bit,   // a 64-bit file
    BigEndian,  // its numbers are written most significant byte first
    Damaged,    // an identification byte of no known value, table entries smaller than the format's,
                // a section index or a section name outside its table
    Truncated,  // the file ends inside its header, a table or the contents of a segment or section
};

// The file header: what Liron needs of it.
struct ElfFileHeader {
    std::uint16_t machine = 0;
    std::uint32_t programHeadersOffset = 0;
    std::uint32_t sectionHeadersOffset = 0;
    std::uint16_t programHeaderSize = 0;
    std::uint16_t programHeaderCount = 0;  // 0xFFFF: the count is in the first section header
    std::uint16_t sectionHeaderSize = 0;
    std::uint16_t sectionHeaderCount = 0;  // 0 with a table: the count is in the first section header
    std::uint16_t sectionNamesIndex = 0;   // 0xFFFF: the index is in the first section header
};

struct ElfProgramHeader {
    std::uint32_t type = 0;
    std::uint32_t offset = 0;
    std::uint32_t virtualAddress = 0;
    std::uint32_t physicalAddress = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t memorySize = 0;
    std::uint32_t flags = 0;
    std::uint32_t alignment = 0;
};

struct ElfSectionHeader {
    QByteArray name;  // from the section-name string table; empty when the file has none
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    std::uint32_t address = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
};

struct ElfFileHeaderRead {
    ElfFileHeader header;
    std::optional<ElfFault> fault;
};

// The identification and the file header.
ElfFileHeaderRead ReadElfFileHeader(QByteArrayView file);

struct ElfTablesRead {
    std::vector<ElfProgramHeader> programHeaders;
    // Every section header by its index; the first is the null section, when there are any.
    std::vector<ElfSectionHeader> sectionHeaders;
    std::optional<ElfFault> fault;  // then both tables are empty
};

// The program and section headers `header` points to, with the section names. Refused when a
// table, the bytes of a segment or those of a section (but SHT_NOBITS) do not lie whole in the file.
ElfTablesRead ReadElfTables(QByteArrayView file, const ElfFileHeader& header);

// Whether [offset, offset + size) lies inside a file of `fileSize` bytes.
constexpr bool InsideElfFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    return offset <= fileSize && size <= fileSize - offset;
}

}  // namespace liron
