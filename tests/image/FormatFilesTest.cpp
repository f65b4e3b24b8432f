// ReadImageFile on the ELF and S-record files the tool chain makes from tests/image/avr:
// the image holds what avr-objcopy takes from the ELF, and a damaged file places nothing.
#include "image/HexArray.h"
#include "image/ImageFiles.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace liron {
namespace {

using testing::ReadAll;
using testing::FormatFile;

#ifdef LIRON_FORMATS_DIR

// The image bytes from 0 to `size`, prepared with "FF" as a chip with FF fill would be.
QByteArray ImageBytes(const HexArray& image, int size)
{
    // ByteAt gives 0 for an unset cell, so a cell that the preparation left out shows up as 00
    // against the FF padding of the expected bytes.
    QByteArray bytes(size, '\0');
    for (int k = 0; k < size; ++k) {
        bytes[k] = static_cast<char>(image.ByteAt(static_cast<std::uint32_t>(k)));
    }
    return bytes;
}

// One file read for one memory. An ELF file is listed once per memory and its configuration line
// is expected both times; S-record files have no such line, written as "".
struct FormatCase {
    const char* file;
    MemoryKind memory;
    int imageSize;
    const char* binary;  // avr-objcopy's bytes of that memory
    const char* configuration;
};

TEST(FormatFiles, LoadWhatAvrObjcopyTakesFromTheElf)
{
    const char* const kAtmega16Fuses = "Конфигурация в ELF-файле: младший 0xE4, старший 0x99, защита 0xFC";
    const char* const kAtmega128Fuses =
        "Конфигурация в ELF-файле: младший 0xE4, старший 0x99, расширенный 0xFD, защита 0xFC";
    const FormatCase cases[] = {
        {"atmega16.elf", MemoryKind::Flash, 16384, "atmega16.bin", kAtmega16Fuses},
        {"atmega16.elf", MemoryKind::Eeprom, 512, "atmega16-eeprom.bin", kAtmega16Fuses},
        {"atmega128.elf", MemoryKind::Flash, 131072, "atmega128.bin", kAtmega128Fuses},
        {"atmega128.elf", MemoryKind::Eeprom, 4096, "atmega128-eeprom.bin", kAtmega128Fuses},
        {"atmega16.s19", MemoryKind::Flash, 16384, "atmega16.bin", ""},
        {"atmega16-eeprom.s19", MemoryKind::Eeprom, 512, "atmega16-eeprom.bin", ""},
        {"atmega128.s28", MemoryKind::Flash, 131072, "atmega128.bin", ""},
        {"atmega128-objcopy.srec", MemoryKind::Flash, 131072, "atmega128.bin", ""},
        {"atmega128-eeprom-section.srec", MemoryKind::Eeprom, 4096, "atmega128-eeprom.bin", ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.memory == MemoryKind::Flash ? " Flash" : " EEPROM"));
        const QString name = FormatFile(c.file);
        QByteArray expected = ReadAll(FormatFile(c.binary));
        // With a nearly empty reference file the comparison would prove little more than the FF
        // fill.
        ASSERT_GT(expected.size(), 32);
        // Pads the reference to the image size with the fill: 42 EEPROM bytes in a 512-byte image
        // get 470 bytes of FF.
        expected.append(c.imageSize - expected.size(), '\xFF');
        HexArray image;
        PrepareImage(image, c.imageSize, "FF");

        // The kind comes from the file name, so the choice by extension is exercised together with
        // the reading.
        const ReadOutcome outcome = ReadImageFile(FileKindForOpen(name, c.memory), name, c.imageSize, c.memory, image);

        EXPECT_TRUE(outcome.Whole()) << ReadProblemLines(outcome).join('|').toStdString();
        EXPECT_EQ(ImageBytes(image, c.imageSize), expected);
        EXPECT_EQ(ElfConfigurationLine(outcome), QString::fromUtf8(c.configuration));
    }
}

// A program that does not fit is not refused: the part below the chip's 16384 bytes is placed, and
// the rest is only counted in the report.
TEST(FormatFiles, ProgramLargerThanTheChipIsReportedAndCut)
{
    const QByteArray program = ReadAll(FormatFile("atmega128.bin"));
    ASSERT_GT(program.size(), 16384);
    for (const char* file : {"atmega128.elf", "atmega128.s37"}) {
        SCOPED_TRACE(file);
        HexArray image;
        PrepareImage(image, 16384, "FF");
        const ReadOutcome outcome =
            ReadImageFile(FileKindForOpen(FormatFile(file), MemoryKind::Flash), FormatFile(file), 16384,
                          MemoryKind::Flash, image);
        EXPECT_FALSE(outcome.Whole());
        // 16384 is 4000h, the first address outside the image, and the count is the program's size
        // less the bytes that fit.
        EXPECT_EQ(ReadProblemLines(outcome),
                  QStringList{QStringLiteral("Данные за пределами памяти микросхемы: %1 байт, первый адрес: 4000h")
                                  .arg(program.size() - 16384)});
        EXPECT_EQ(ImageBytes(image, 16384), program.left(16384));
        // The overflow is dropped, not stored in cells past the image, which would keep their text
        // though not shown.
        EXPECT_EQ(image.CellText(16384), "");
    }
}

// Unlike a HEX file, whose good records are placed around a bad one, a damaged S-record or ELF
// file must leave the prepared image as it was.
TEST(FormatFiles, DamagedFilePlacesNothing)
{
    QTemporaryDir dir;
    QList<QByteArray> lines = ReadAll(FormatFile("atmega128.s28")).split('\n');
    ASSERT_GT(lines.size(), 10);
    // Alters the last checksum digit of the tenth line, index 9. The new character is 0 or 1,
    // differs from the old one and is still a hex digit, so the fault is the sum and not the
    // character.
    lines[9][lines[9].size() - 1] = lines[9].back() == '0' ? '1' : '0';
    const QByteArray elf = ReadAll(FormatFile("atmega128.elf"));
    ASSERT_GT(elf.size(), 0x8000);
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"bad.s28", lines.join('\n'), {"Ошибка в читаемом S-record файле", "Строка 10"}},
        {"cut.elf", elf.left(0x8000), {"Ошибка в читаемом ELF-файле", "ELF-файл обрезан"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closed before reading so that buffered bytes reach the file.
        file.close();
        for (const MemoryKind memory : {MemoryKind::Flash, MemoryKind::Eeprom}) {
            HexArray image;
            PrepareImage(image, 4096, "FF");
            const ReadOutcome outcome = ReadImageFile(FileKindForOpen(path, memory), path, 4096, memory, image);
            // ok() tells only that the reading was not stopped; the damage shows in Whole() and in
            // the problem lines.
            EXPECT_TRUE(outcome.ok());
            EXPECT_FALSE(outcome.Whole());
            EXPECT_EQ(ReadProblemLines(outcome), c.lines);
            EXPECT_EQ(ElfConfigurationLine(outcome), "");
            EXPECT_EQ(ImageBytes(image, 4096), QByteArray(4096, '\xFF'));
        }
    }
    HexArray image;
    // A file that does not exist has a status of its own and is not reported as damage.
    EXPECT_EQ(ReadImageFile(ImageFileKind::Elf, dir.filePath("none.elf"), 64, MemoryKind::Flash, image).status,
              ReadOutcome::Status::CannotOpen);
    EXPECT_EQ(ReadImageFile(ImageFileKind::SRecord, dir.filePath("none.s19"), 64, MemoryKind::Flash, image).status,
              ReadOutcome::Status::CannotOpen);
}

#else

// Takes the place of the tool chain tests when LIRON_FORMATS_DIR is not defined, so the report
// shows a skip with its reason.
TEST(FormatFiles, NeedTheAvrToolChain)
{
    GTEST_SKIP() << "avr-gcc, avr-objcopy or srec_cat was not found when configuring";
}

#endif

}  // namespace
}  // namespace liron
