// The ELF reader on executables avr-gcc links from tests/image/avr/program.c and fuses.c, on
// the same files cut short or relabelled by avr-objcopy, and on files that are no AVR ELF.
#include "image/ElfImage.h"
#include "SegmentBytes.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace liron {
namespace {

using testing::ReadAll;
using testing::FormatFile;

using testing::FlattenSegments;

}  // namespace

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ElfSection; that is why the unnamed namespace is closed above and opened again below. std::hex
// stays set on a stream, hence the std::dec at the end.
void PrintTo(const ElfSection& section, std::ostream* out)
{
    *out << section.name.toStdString() << " memory " << static_cast<int>(section.memory) << " at 0x" << std::hex
         << section.address << " size 0x" << section.size << std::dec;
}

namespace {

void ExpectRefused(const ElfRead& read, const QString& reason)
{
    // Must be an ASSERT: the next line reads through read.damage, which is there only for a
    // refused file. It leaves this helper alone, not the calling test.
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.damage->lines, QStringList({"Ошибка в читаемом ELF-файле", reason}));
    // A refusal is complete: nothing read before the damage was met may remain in the result, or a
    // caller could program part of a file.
    EXPECT_TRUE(read.flash.empty() && read.eeprom.empty() && read.other.empty() && read.sections.empty());
    EXPECT_FALSE(read.fuses[0] || read.fuses[1] || read.fuses[2] || read.lock);
}

TEST(ElfImage, RefusesWhatIsNoElfOrNotForAvr)
{
    ExpectRefused(ReadElfImage(QByteArray()), "Файл не в формате ELF");
    ExpectRefused(ReadElfImage("S107000001020304EE\nS9030000FC\n"), "Файл не в формате ELF");
    // This test program is a 64-bit ELF for the machine it runs on.
    const QByteArray self = ReadAll(QStringLiteral("/proc/self/exe"));
    // The literal is split because E is a hex digit: in one piece, the escape would run on and
    // take it in.
    ASSERT_TRUE(self.startsWith("\x7f" "ELF"));
    // The width is reported, not the machine, although this file fails on both counts.
    ExpectRefused(ReadElfImage(self), "ELF-файл не 32-разрядный");
}

TEST(ElfImage, TellsMemoriesByLoadAddress)
{
    // Each memory is a window of load addresses, and the offset is the address less the window's
    // start: 0x820002 - 0x820000 = 2. The rows sit on both sides of the borders, as 0x80ffff and
    // 0x810000 do. An address that belongs to no known memory keeps its full value as the offset.
    const struct {
        std::uint32_t address;
        ElfMemory memory;
        std::uint32_t offset;
    } cases[] = {
        {0, ElfMemory::Flash, 0},           {0x80ffff, ElfMemory::Flash, 0x80ffff},
        {0x810000, ElfMemory::Eeprom, 0},   {0x81ffff, ElfMemory::Eeprom, 0xffff},
        {0x820002, ElfMemory::Fuse, 2},     {0x830000, ElfMemory::Lock, 0},
        {0x840000, ElfMemory::Other, 0x840000}, {0xffffffff, ElfMemory::Other, 0xffffffff},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ElfMemoryOf(test.address), test.memory) << test.address;
        EXPECT_EQ(ElfMemoryOffset(test.address), test.offset) << test.address;
    }
}

#ifdef LIRON_FORMATS_DIR

struct AvrElf {
    std::string mcu;
    std::array<std::optional<std::uint8_t>, 3> fuses;  // as fuses.c sets them
    const char* signatureHex;  // avr-libc keeps the signature bytes last one first
};

// Names the parameter in test output, where GoogleTest would otherwise print the raw bytes of the
// struct.
void PrintTo(const AvrElf& c, std::ostream* out) { *out << c.mcu; }

class AvrElfFiles : public ::testing::TestWithParam<AvrElf> {};

TEST_P(AvrElfFiles, LoadEveryMemoryAsAvrObjcopyAndTheSourceGiveIt)
{
    const AvrElf& test = GetParam();
    const QByteArray flash = ReadAll(FormatFile(test.mcu + ".bin"));
    const QByteArray eeprom = ReadAll(FormatFile(test.mcu + "-eeprom.bin"));
    // Guards the compares below: if the expected files came back empty, an empty result would
    // match them.
    ASSERT_GT(flash.size(), 1024);
    ASSERT_EQ(eeprom.size(), 42);

    const ElfRead read = ReadElfImage(ReadAll(FormatFile(test.mcu + ".elf")));
    // The message is built only when the assertion fails, which is when read.damage holds a value.
    ASSERT_TRUE(read.ok()) << read.damage->lines.join('|').toStdString();
    ASSERT_FALSE(read.flash.empty());
    EXPECT_EQ(read.flash.front().address, 0u);
    EXPECT_EQ(FlattenSegments(read.flash), flash);
    EXPECT_EQ(FlattenSegments(read.eeprom), eeprom);
    EXPECT_EQ(read.fuses, test.fuses);
    EXPECT_EQ(read.lock, std::optional<std::uint8_t>(0xFC));
    ASSERT_EQ(read.other.size(), 1u);
    EXPECT_EQ(read.other[0].address, 0x840000u);
    // The hex reads backwards against the usual order: 02971E is the signature 1E 97 02.
    EXPECT_EQ(read.other[0].bytes.toHex().toUpper(), QByteArray(test.signatureHex));

    // .data loads behind .text and ends the Flash image: ram_copy's 8 bytes.
    const auto textSize = static_cast<std::uint32_t>(flash.size() - 8);
    const std::vector<ElfSection> sections = {
        {".text", ElfMemory::Flash, 0, textSize},
        {".data", ElfMemory::Flash, textSize, 8},
        {".eeprom", ElfMemory::Eeprom, 0, 42},
        {".fuse", ElfMemory::Fuse, 0, test.fuses[2] ? 3u : 2u},
        {".lock", ElfMemory::Lock, 0, 1},
        {".signature", ElfMemory::Other, 0x840000, 3},
    };
    EXPECT_EQ(read.sections, sections);
}

// The third fuse is empty for atmega16, which has no extended fuse byte, so its .fuse section is 2
// bytes long, not 3. The lambda names each test after its chip.
INSTANTIATE_TEST_SUITE_P(AvrGcc, AvrElfFiles,
                         ::testing::Values(AvrElf{"atmega16", {0xE4, 0x99, std::nullopt}, "03941E"},
                                           AvrElf{"atmega128", {0xE4, 0x99, 0xFD}, "02971E"}),
                         [](const auto& info) { return info.param.mcu; });

TEST(AvrElfFiles, RefusedWholeWhenDamaged)
{
    const QByteArray whole = ReadAll(FormatFile("atmega128.elf"));
    // Makes sure that the file is long enough for the cut at 0x8000 to fall inside .text.
    ASSERT_GT(whole.size(), 0x15000);
    // A 32-bit ELF header takes 52 bytes, so left(52) keeps it whole but loses the program headers
    // it points to. A section header takes 40 bytes, and that table ends the file, so even one
    // missing byte must be noticed.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut inside the file header", whole.left(40), "ELF-файл обрезан"},
        {"cut at the end of the file header", whole.left(52), "ELF-файл обрезан"},
        {"cut inside the program headers", whole.left(100), "ELF-файл обрезан"},
        {"cut inside .text", whole.left(0x8000), "ELF-файл обрезан"},
        {"cut by one section header", whole.left(whole.size() - 40), "ELF-файл обрезан"},
        {"cut by its last byte", whole.left(whole.size() - 1), "ELF-файл обрезан"},
        {"relabelled for no machine", ReadAll(FormatFile("atmega128-little.elf")),
         "ELF-файл собран не для AVR (машина 0)"},
        {"an object file", ReadAll(FormatFile("atmega16-fuses.o")), "В ELF-файле нет загружаемых сегментов"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // An empty array would be refused too, but as no ELF file at all; this shows a missing
        // test file for what it is.
        ASSERT_GT(test.bytes.size(), 0);
        ExpectRefused(ReadElfImage(test.bytes), QString::fromUtf8(test.reason));
    }
}

// The little-endian field at `at` of an ELF file, and the file with that field set.
std::uint32_t FieldAt(const QByteArray& bytes, qsizetype at, int size)
{
    std::uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k) {
        // Goes from the highest byte down, so the bytes 34 00 give 0x0034 = 52. The cast matters
        // where char is signed: a byte such as 0xE0 would otherwise extend its sign over the bits
        // above it.
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    }
    return value;
}

// Works on its own copy, so the whole file stays intact for the next row and calls can be nested
// to set two fields.
QByteArray WithField(QByteArray bytes, qsizetype at, int size, std::uint32_t value)
{
    for (int k = 0; k < size; ++k) {
        bytes[at + k] = static_cast<char>(value >> (8 * k));
    }
    return bytes;
}

// Each number a header gives is a place or a size in the file that a reader must hold against
// the file's length, in 64 bits where a sum of two 32-bit fields may wrap.
TEST(AvrElfFiles, RefusedWhenAHeaderPointsOutsideOrIsDamaged)
{
    const QByteArray whole = ReadAll(FormatFile("atmega128.elf"));
    ASSERT_GT(whole.size(), 0x15000);
    const auto size = static_cast<std::uint32_t>(whole.size());
    // Offsets as the ELF32 format lays them out: 28 and 32 hold the file positions of the program
    // and section headers, 48 the number of section headers.
    const std::uint32_t programHeaders = FieldAt(whole, 28, 4);
    const std::uint32_t sectionHeaders = FieldAt(whole, 32, 4);
    const std::uint32_t sectionCount = FieldAt(whole, 48, 2);
    // Section headers are 40 bytes each and counted from 0, so the last one starts (count - 1) *
    // 40 bytes into the table.
    const std::uint32_t lastSection = sectionHeaders + (sectionCount - 1) * 40;
    ASSERT_EQ(FieldAt(whole, programHeaders, 4), 1u);  // the first segment loads .text
    // The file size of the first segment. The row that loads it at 0xfffffff0 relies on it: with
    // more than 0x10000 bytes the segment must pass the end of the 32-bit addresses.
    ASSERT_GT(FieldAt(whole, programHeaders + 16, 4), 0x10000u);
    ASSERT_GT(sectionCount, 3u);
    // The row that names section 1 as the name table needs this: the index is in range, so only
    // the section's type can give it away.
    ASSERT_EQ(FieldAt(whole, sectionHeaders + 40 + 4, 4), 1u);  // section 1 holds program bytes

    const char* const truncated = "ELF-файл обрезан";
    const char* const damaged = "Заголовки ELF-файла повреждены";
    // The wrap rows catch sums made in 32 bits: 0x100 + 0xfffffff0 is 0x1000000f0, which would
    // shrink to 0xf0 and seem to lie inside the file. The row for a section past the end sets its
    // size to the file size less its offset plus 1, the smallest overrun there is. Valid section
    // indexes end at sectionCount - 1, so sectionCount itself is the first bad one.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"three bytes of the magic number", whole.left(3), "Файл не в формате ELF"},
        {"only the magic number", whole.left(4), truncated},
        {"a 64-bit header", WithField(whole, 4, 1, 2), "ELF-файл не 32-разрядный"},
        {"a big-endian header", WithField(whole, 5, 1, 2), "ELF-файл с порядком байтов big-endian, не как у AVR"},
        {"a byte order of no known value", WithField(whole, 5, 1, 3), damaged},
        {"an identification version of no known value", WithField(whole, 6, 1, 2), damaged},
        {"program headers that run past the end", WithField(whole, 28, 4, size - 100), truncated},
        {"program headers from past 4 GiB", WithField(whole, 28, 4, 0xffffffe0), truncated},
        {"program headers of 16 bytes", WithField(whole, 42, 2, 16), damaged},
        {"section headers that run past the end", WithField(whole, 32, 4, size - 100), truncated},
        {"65534 section headers", WithField(whole, 48, 2, 0xfffe), truncated},
        {"a section count deferred to a first section that holds none", WithField(whole, 48, 2, 0), damaged},
        {"a segment whose bytes run past the end", WithField(whole, programHeaders + 16, 4, size), truncated},
        {"a segment whose offset and size wrap past 4 GiB",
         WithField(WithField(whole, programHeaders + 4, 4, 0x100), programHeaders + 16, 4, 0xfffffff0), truncated},
        {"a segment loaded past the 32-bit addresses", WithField(whole, programHeaders + 12, 4, 0xfffffff0),
         "Сегмент ELF-файла выходит за 32-разрядные адреса"},
        {"a section whose bytes run past the end",
         WithField(whole, lastSection + 20, 4, size - FieldAt(whole, lastSection + 16, 4) + 1), truncated},
        {"a section whose offset and size wrap past 4 GiB",
         WithField(WithField(whole, lastSection + 16, 4, 0x100), lastSection + 20, 4, 0xfffffff0), truncated},
        {"a section-name table index past the last section", WithField(whole, 50, 2, sectionCount), damaged},
        {"a section-name table index to a section of program bytes", WithField(whole, 50, 2, 1), damaged},
        {"a section name past the end of the name table", WithField(whole, lastSection, 4, 0xffffff00), damaged},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Catches a row whose bytes came out empty before its refusal could be taken for the
        // expected one.
        ASSERT_GT(test.bytes.size(), 0);
        ExpectRefused(ReadElfImage(test.bytes), QString::fromUtf8(test.reason));
    }
}

#else

// Takes the place of the tests above when LIRON_FORMATS_DIR is not defined, so that a run reports
// them as skipped instead of leaving them out without a word.
TEST(AvrElfFiles, NeedTheAvrToolChain)
{
    GTEST_SKIP() << "avr-gcc, avr-objcopy or srec_cat was not found when configuring";
}

#endif

}  // namespace
}  // namespace liron
