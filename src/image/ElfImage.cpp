/*
 * Turns the bytes of a 32-bit AVR ELF file into separate flash, EEPROM, fuse and lock contents,
 * plus a sorted list of the sections that lie in them. ReadElfImage runs the steps in order: open
 * the file, check its tables, collect loadable segments and allocated sections, then place the
 * bytes and list the sections. A step returns a Refusal to stop the reading, and that refusal
 * becomes the whole answer, with no partly filled memories. Later steps rely on the earlier
 * checks: placing casts addresses to 32 bits because the segment step has already bounded them.
 */
#include "image/ElfImage.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace liron {

namespace {

// Each memory runs from its start up to the next start, so these values must stay in ascending
// order: ElfMemoryOf tests them in turn and MemoryEnd returns the following one.
constexpr std::uint32_t kEepromStart = kEepromSectionAddress;
constexpr std::uint32_t kFuseStart = 0x820000;
constexpr std::uint32_t kLockStart = 0x830000;
constexpr std::uint32_t kOtherStart = 0x840000;
// One past the last 32-bit address, which is why ends of ranges are computed in 64 bits.
constexpr std::uint64_t kAddressEnd = 0x100000000;
constexpr unsigned kMachineAvr = 83;  // EM_AVR

struct ElfEnd {
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

ElfRead Refused(const QString& reason)
{
    ElfRead result;
    result.damage = FileDamage{{kElfReadErrorLine, reason}, 0};
    return result;
}

// libelf's own words, in English; a cut file where it found nothing to say.
ElfRead RefusedByLibelf()
{
    // elf_errno clears the stored error as it returns it, so the code is fetched once and then
    // handed to elf_errmsg.
    const int error = elf_errno();
    return Refused(error != 0 ? QString::fromUtf8(elf_errmsg(error)) : kElfTruncatedLine);
}

// Whether [offset, offset + size) lies inside a file of `fileSize` bytes.
bool InsideFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize)
{
    // Subtracting after the first test avoids a sum that could wrap. With a 100-byte file, offset
    // 90 and size 20 fail because 20 exceeds the remaining 10; offset 100 with size 0 passes.
    return offset <= fileSize && size <= fileSize - offset;
}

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
        // A segment may cross from one memory into the next, so it is cut at the boundary. Two
        // bytes at 0x82FFFF become one piece at fuse offset 0xFFFF and one at lock offset 0. The
        // end lies above the address, so a piece has at least one byte and the loop advances.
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
            // Fuse and lock bytes have fixed places in the result. Bytes past those places are
            // kept in `other` under their full address, not their offset.
            for (std::size_t k = 0; k < piece; ++k) {
                const std::uint32_t at = offset + static_cast<std::uint32_t>(k);
                const auto value = static_cast<std::uint8_t>(bytes[k]);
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
        // A segment ending exactly at 0x100000000 wraps the address to 0 here, but the remaining
        // length is then 0 and the loop stops.
        address += static_cast<std::uint32_t>(piece);
        bytes += piece;
        length -= piece;
    }
}

// Why a step refuses the file; none when the reading goes on.
using Refusal = std::optional<ElfRead>;

// An AVR's 32-bit ELF file opened by libelf, and its header.
Refusal OpenAvrElf(QByteArray& image, ElfHandle& elf, GElf_Ehdr& header)
{
    // libelf works directly on this buffer, so the image must stay alive and unmoved as long as
    // the handle.
    elf.reset(elf_memory(image.data(), image.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) {
        // The ELF signature tells a damaged ELF file from a file of another kind. The literal is
        // split because E is a hexadecimal digit and would otherwise be read as part of the \x
        // escape.
        return image.startsWith("\x7f" "ELF") ? Refused(kElfTruncatedLine) : Refused(kElfNotElfLine);
    }
    if (gelf_getclass(elf.get()) != ELFCLASS32) {
        return Refused(kElfNot32BitLine);
    }
    if (gelf_getehdr(elf.get(), &header) == nullptr) {
        return Refused(kElfTruncatedLine);
    }
    if (header.e_machine != kMachineAvr) {
        return Refused(ElfNotAvrLine(header.e_machine));
    }
    return std::nullopt;
}

// Every table and every contents the headers point to must lie in the file: a cut file
// is refused whole rather than loaded in part. libelf quietly shortens tables cut off, so
// its counts are held against the file header's. Beyond 0xFFFF program headers or sections,
// the header defers to the first section header.
Refusal CheckTables(Elf* elf, const GElf_Ehdr& header, std::uint64_t fileSize, std::size_t& segmentCount)
{
    // PN_XNUM marks a program header count too large for its field. A section count of 0 with a
    // table offset present likewise means the count is stored elsewhere; with no offset there are
    // no sections.
    const bool segmentsCounted = header.e_phnum != PN_XNUM;
    const bool sectionsCounted = header.e_shnum != 0 || header.e_shoff == 0;
    // Counts the header states itself are checked before libelf is asked: two 32-byte program
    // headers at offset 52 need a file of at least 116 bytes.
    if ((segmentsCounted && !InsideFile(header.e_phoff, std::uint64_t{header.e_phnum} * header.e_phentsize, fileSize)) ||
        (sectionsCounted && !InsideFile(header.e_shoff, std::uint64_t{header.e_shnum} * header.e_shentsize, fileSize))) {
        return Refused(kElfTruncatedLine);
    }
    std::size_t sectionCount = 0;
    if (elf_getphdrnum(elf, &segmentCount) != 0 || elf_getshdrnum(elf, &sectionCount) != 0) {
        return RefusedByLibelf();
    }
    // The ranges are tested again with libelf's counts, since counts deferred to the first section
    // header could not be tested above. A deferred section count that comes out as 0 is also
    // refused.
    if ((segmentsCounted && segmentCount != header.e_phnum) || (sectionsCounted && sectionCount != header.e_shnum) ||
        (!sectionsCounted && sectionCount == 0) ||
        !InsideFile(header.e_phoff, std::uint64_t{segmentCount} * header.e_phentsize, fileSize) ||
        !InsideFile(header.e_shoff, std::uint64_t{sectionCount} * header.e_shentsize, fileSize)) {
        return Refused(kElfTruncatedLine);
    }
    return std::nullopt;
}

// The loadable segments that carry bytes, each inside the file and the address space.
Refusal LoadableSegments(Elf* elf, std::size_t segmentCount, std::uint64_t fileSize, std::vector<GElf_Phdr>& loadable)
{
    for (std::size_t k = 0; k < segmentCount; ++k) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(k), &segment) == nullptr) {
            return RefusedByLibelf();
        }
        // A segment without file bytes only reserves memory, so there is nothing to place.
        if (segment.p_type != PT_LOAD || segment.p_filesz == 0) {
            continue;
        }
        if (!InsideFile(segment.p_offset, segment.p_filesz, fileSize)) {
            return Refused(kElfTruncatedLine);
        }
        // The physical address is where the bytes are loaded; initialised data has a different
        // virtual address in RAM. One byte at 0xFFFFFFFF just fits, two are refused.
        if (segment.p_paddr + segment.p_filesz > kAddressEnd) {
            return Refused(kElfBeyondAddressesLine);
        }
        loadable.push_back(segment);
    }
    return std::nullopt;
}

// The name is held as a QByteArray copy, so it doesn't depend on libelf's string table.
struct AllocatedSection {
    GElf_Shdr header;
    QByteArray name;
};

// The sections the program occupies memory with, by name; every section's contents inside the file.
Refusal AllocatedSections(Elf* elf, std::uint64_t fileSize, std::vector<AllocatedSection>& sections)
{
    std::size_t namesIndex = 0;
    // A file without a usable name table is still read; its sections get empty names.
    const bool named = elf_getshdrstrndx(elf, &namesIndex) == 0;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr; section = elf_nextscn(elf, section)) {
        GElf_Shdr sectionHeader;
        if (gelf_getshdr(section, &sectionHeader) == nullptr) {
            return RefusedByLibelf();
        }
        // This test comes before the skip below, so sections that occupy no memory, such as debug
        // information, also reveal a cut file. SHT_NOBITS sections are exempt because they have no
        // contents in the file.
        if (sectionHeader.sh_type != SHT_NOBITS && !InsideFile(sectionHeader.sh_offset, sectionHeader.sh_size, fileSize)) {
            return Refused(kElfTruncatedLine);
        }
        if ((sectionHeader.sh_flags & SHF_ALLOC) == 0 || sectionHeader.sh_type == SHT_NOBITS ||
            sectionHeader.sh_size == 0) {
            continue;
        }
        const char* name = named ? elf_strptr(elf, namesIndex, sectionHeader.sh_name) : nullptr;
        sections.push_back({sectionHeader, QByteArray(name != nullptr ? name : "")});
    }
    return std::nullopt;
}

// The segments' bytes in flash, eeprom, the fuses, the lock and elsewhere.
Refusal PlaceSegments(Elf* elf, const std::vector<GElf_Phdr>& loadable, ElfRead& result)
{
    for (const GElf_Phdr& segment : loadable) {
        const Elf_Data* contents =
            elf_getdata_rawchunk(elf, static_cast<std::int64_t>(segment.p_offset), segment.p_filesz, ELF_T_BYTE);
        // A chunk shorter than asked for is refused, because Place reads p_filesz bytes from it.
        if (contents == nullptr || contents->d_size != segment.p_filesz) {
            return RefusedByLibelf();
        }
        Place(result, static_cast<std::uint32_t>(segment.p_paddr), static_cast<const char*>(contents->d_buf),
              segment.p_filesz);
    }
    return std::nullopt;
}

// Each section a segment holds, at its place in memory, in the order of the memories and addresses.
void ListSections(const std::vector<AllocatedSection>& sections, const std::vector<GElf_Phdr>& loadable,
                  ElfRead& result)
{
    for (const AllocatedSection& allocated : sections) {
        const GElf_Shdr& section = allocated.header;
        for (const GElf_Phdr& segment : loadable) {
            // Sections are matched by file offset, since a section's own address may be its RAM
            // address. With a segment at offset 0x100 loaded to 0x200, a section at offset 0x140
            // is listed at 0x240. The first segment that holds it wins, and a section in none is
            // left out.
            if (section.sh_offset >= segment.p_offset &&
                section.sh_offset + section.sh_size <= segment.p_offset + segment.p_filesz) {
                const auto address = static_cast<std::uint32_t>(segment.p_paddr + (section.sh_offset - segment.p_offset));
                result.sections.push_back({allocated.name, ElfMemoryOf(address), ElfMemoryOffset(address),
                                           static_cast<std::uint32_t>(section.sh_size)});
                break;
            }
        }
    }
    // The stable sort keeps file order for sections that share a memory and an address.
    std::stable_sort(result.sections.begin(), result.sections.end(), [](const ElfSection& a, const ElfSection& b) {
        return std::pair(a.memory, a.address) < std::pair(b.memory, b.address);
    });
}

}  // namespace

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

// Counts from the start of the memory, so 0x820002 gives 2. Addresses in `Other` stay whole, as
// they have no common start.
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

ElfRead ReadElfImage(QByteArray file)
{
    // libelf requires elf_version before its other calls; the static runs it once for all
    // readings.
    static const bool libelfReady = elf_version(EV_CURRENT) != EV_NONE;
    if (!libelfReady) {
        return RefusedByLibelf();
    }
    // libelf may convert the image in place: it gets the caller's bytes, not a shared copy.
    QByteArray image = std::move(file);
    const auto fileSize = static_cast<std::uint64_t>(image.size());
    // Declared after the image, so it is destroyed first and libelf lets go of the bytes before
    // they are freed.
    ElfHandle elf;
    GElf_Ehdr header{};
    if (const Refusal refusal = OpenAvrElf(image, elf, header)) {
        return *refusal;
    }
    std::size_t segmentCount = 0;
    if (const Refusal refusal = CheckTables(elf.get(), header, fileSize, segmentCount)) {
        return *refusal;
    }
    std::vector<GElf_Phdr> loadable;
    if (const Refusal refusal = LoadableSegments(elf.get(), segmentCount, fileSize, loadable)) {
        return *refusal;
    }
    std::vector<AllocatedSection> sections;
    if (const Refusal refusal = AllocatedSections(elf.get(), fileSize, sections)) {
        return *refusal;
    }
    // Tested only after the section checks, so a cut file is reported as truncated even when it
    // has no loadable segment.
    if (loadable.empty()) {
        return Refused(kElfNoLoadableLine);
    }

    ElfRead result;
    if (const Refusal refusal = PlaceSegments(elf.get(), loadable, result)) {
        return *refusal;
    }
    ListSections(sections, loadable, result);
    return result;
}

}  // namespace liron
