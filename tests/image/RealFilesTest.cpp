// The readers and the writer against files made by the AVR tool chain (avr-gcc, avr-objcopy,
// srec_cat) from tests/image/avr/program.c at build time.
#include "image/CellText.h"
#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/ImageFiles.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace liron {
namespace {

using testing::ReadAll;

#ifdef LIRON_AVR_DIR

// Compares HexArray images with raw binaries that avr-objcopy made from the same sections. Each
// listed HEX file goes through ReadImageFile and ExpectSameBytes, and its binary is then read the
// raw way too. The second test goes in the other direction: an image is written as HEX, two
// outside converters turn that into binary, and the result must match the image. All of this
// compiles only when LIRON_AVR_DIR is defined; otherwise a single skipped test stands in.
QString AvrFile(const std::string& name)
{
    return QStringLiteral(LIRON_AVR_DIR "/") + QString::fromStdString(name);
}

// One HEX file with the binary it must match; several HEX files may share one binary.
struct RealFile {
    std::string hex;     // read with ReadHexImage
    std::string binary;  // avr-objcopy's raw bytes of the same sections
    int imageSize;
    // Used for the HEX read only; the raw read passes Flash for the EEPROM files as well.
    MemoryKind memory = MemoryKind::Flash;
};

// GoogleTest finds this overload through the type's namespace and shows the file name for a
// failing parameter.
void PrintTo(const RealFile& c, std::ostream* out) { *out << c.hex; }

// Every cell below the binary's length holds its byte (gaps in the HEX file only where the
// binary holds 0), and nothing lies beyond it.
void ExpectSameBytes(const HexArray& image, const QByteArray& binary)
{
    // An empty cell passes where the binary holds 0, so a mostly empty image could slip through a
    // binary with many zeros. Counting the filled cells and asking for more than half rules that
    // out.
    int held = 0;
    for (qsizetype k = 0; k < binary.size(); ++k) {
        const auto expected = static_cast<std::uint8_t>(binary[k]);
        const QString text = image.CellText(static_cast<std::uint32_t>(k));
        if (text.isEmpty()) {
            ASSERT_EQ(expected, 0) << "address " << k;
        } else {
            ASSERT_EQ(text, ByteToCellText(expected)) << "address " << k;
            ++held;
        }
    }
    EXPECT_GT(held, binary.size() / 2);
    // The range spans all 32-bit addresses, so an invalid text far outside the binary is found
    // too.
    EXPECT_FALSE(image.FirstInvalidCell(0, 0xffffffff));
    // Only the 256 addresses after the binary's end are probed for stray data.
    for (std::uint32_t k = static_cast<std::uint32_t>(binary.size()); k < static_cast<std::uint32_t>(binary.size()) + 256;
         ++k) {
        ASSERT_TRUE(image.CellText(k).isEmpty()) << "address " << k;
    }
}

class RealFiles : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealFiles, ReadAsTheToolChainWroteThem)
{
    const RealFile& file = GetParam();
    const QByteArray binary = ReadAll(AvrFile(file.binary));
    // An empty binary would leave the byte loops with nothing to compare.
    ASSERT_FALSE(binary.isEmpty());

    HexArray image;
    const ReadOutcome outcome = ReadImageFile(ImageFileKind::IntelHex, AvrFile(file.hex), file.imageSize, file.memory, image);
    ASSERT_TRUE(outcome.Whole()) << ReadProblemLines(outcome).join('|').toStdString();
    // The image has one row more than its size needs: 16384 bytes give 16384 / 16 + 1 = 1025 rows,
    // and 512 bytes give 33.
    EXPECT_EQ(image.RowCount(), file.imageSize / 16 + 1);
    ExpectSameBytes(image, binary);

    HexArray raw;
    // A raw file has no gaps, so here ByteAt must match at each address, zeros included.
    ASSERT_TRUE(ReadImageFile(ImageFileKind::RawBinary, AvrFile(file.binary), file.imageSize, MemoryKind::Flash, raw).ok());
    for (qsizetype k = 0; k < binary.size(); ++k) {
        ASSERT_EQ(raw.ByteAt(static_cast<std::uint32_t>(k)), static_cast<std::uint8_t>(binary[k]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    AvrToolChain, RealFiles,
    ::testing::Values(RealFile{"atmega16.hex", "atmega16.bin", 16384}, RealFile{"atmega16-32.hex", "atmega16.bin", 16384},
                      RealFile{"atmega16-linear.hex", "atmega16.bin", 16384},
                      RealFile{"atmega16-eeprom.hex", "atmega16-eeprom.bin", 512},
                      RealFile{"atmega16-eeprom-32.hex", "atmega16-eeprom.bin", 512},
                      RealFile{"atmega128.hex", "atmega128.bin", 131072},
                      RealFile{"atmega128-32.hex", "atmega128.bin", 131072},
                      RealFile{"atmega128-linear.hex", "atmega128.bin", 131072},
                      RealFile{"atmega128-eeprom.hex", "atmega128-eeprom.bin", 4096},
                      // Left at the tool chain's EEPROM section address.
                      RealFile{"atmega128-eeprom-section.hex", "atmega128-eeprom.bin", 4096, MemoryKind::Eeprom}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so atmega16-32.hex becomes
        // atmega16_32_hex. Names must stay unique, so a HEX file can be listed only once.
        std::string name = info.param.hex;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Runs a converter; true when it ended well.
bool RunConverter(const QString& program, const QStringList& arguments, std::string& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // waitForFinished also returns false when the program could not be started, so this message
    // covers that case as well as the 60 second limit.
    if (!process.waitForFinished(60000)) {
        output = "did not finish";
        return false;
    }
    output = process.readAll().toStdString();
    // The exit code means something only after a normal exit, hence both conditions.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

TEST(RealFilesWritten, ToolChainReadsOurHexFileBackByteForByte)
{
    const QByteArray program = ReadAll(AvrFile("atmega128.bin"));
    // More than 64 KiB of program makes the HEX file carry data at addresses that do not fit in 16
    // bits.
    ASSERT_GT(program.size(), 0x10000);
    HexArray image;
    // 131072 / 16 = 8192 rows are filled before the program is read in, because the converted
    // files are expected to be 131072 bytes long.
    image.FillRows(131072 / 16, "FF");
    ASSERT_TRUE(ReadImageFile(ImageFileKind::RawBinary, AvrFile("atmega128.bin"), 131072, MemoryKind::Flash, image).ok());
    image.SetCellText(0x1fffe, "a");  // typed texts are saved by their byte value
    image.SetCellText(0x1ffff, "bc");

    QTemporaryDir dir;
    const QString hex = dir.filePath("out.hex");
    ASSERT_TRUE(WriteHexImage(hex, 131072, image).ok);

    std::string output;
    const QString fromObjcopy = dir.filePath("objcopy.bin");
    ASSERT_TRUE(RunConverter(LIRON_AVR_OBJCOPY, {"-I", "ihex", "-O", "binary", hex, fromObjcopy}, output)) << output;
    const QString fromSrecCat = dir.filePath("srec_cat.bin");
    ASSERT_TRUE(RunConverter(LIRON_SREC_CAT, {hex, "-intel", "-o", fromSrecCat, "-binary"}, output)) << output;

    for (const QString& path : {fromObjcopy, fromSrecCat}) {
        const QByteArray back = ReadAll(path);
        // The size is asserted first because the loop below indexes back up to 131071.
        ASSERT_EQ(back.size(), 131072) << path.toStdString();
        for (std::uint32_t k = 0; k < 131072; ++k) {
            ASSERT_EQ(static_cast<std::uint8_t>(back[k]), image.ByteAt(k)) << path.toStdString() << " address " << k;
        }
        // The loop compares with the image only; this ties the result to the original program. It
        // holds while the program ends before 0x1fffe, where the typed cells begin.
        EXPECT_EQ(back.left(program.size()), program);
        EXPECT_EQ(static_cast<std::uint8_t>(back[0x1fffe]), 0x0a);
        EXPECT_EQ(static_cast<std::uint8_t>(back[0x1ffff]), 0xbc);
    }
}

#else

TEST(RealFiles, NeedTheAvrToolChain)
{
    GTEST_SKIP() << "avr-gcc, avr-objcopy or srec_cat was not found when configuring";
}

#endif

}  // namespace
}  // namespace liron
