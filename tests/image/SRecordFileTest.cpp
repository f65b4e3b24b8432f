// The S-record reader on small texts and on files srec_cat and avr-objcopy wrote; the writer
// read back by srec_cat.
#include "image/FileBytes.h"
#include "image/SRecordFile.h"
#include "SegmentBytes.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace liron {
namespace {

using testing::ReadAll;
using testing::FormatFile;

using testing::FlattenSegments;

// Checks ReadSRecordText and SRecordText from both sides. Small texts are read and compared either
// with the expected segments or with the expected fault and line number, then files from the tool
// chain are compared with their binaries, whole and deliberately damaged. Written images go
// through ReplaceFile to disk, back through srec_cat, and through our own reader as well. The
// tests that need tool chain files or srec_cat compile only when LIRON_FORMATS_DIR is defined.
struct Segment {
    std::uint32_t address;
    const char* hex;
};

// One text with its expected outcome. A good text lists its segments and leaves the last two
// fields at their defaults; a damaged one leaves the segments empty and sets both.
struct TextCase {
    const char* name;
    const char* text;
    // The hex digits must be upper case, since the bytes read are converted to upper case before
    // the comparison.
    std::vector<Segment> segments;
    // For a damaged text: the fault and the second log line.
    SRecordFault fault = SRecordFault::None;
    // Null marks a good text: ReadAsWritten picks its branch by this field, not by the fault.
    const char* lineText = nullptr;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// A record's count covers address, data and checksum, and the checksum is the complement of the
// low byte of the sum. In S107000001020304EE the count 7 is 2 + 4 + 1 bytes, the sum is 07 + 01 +
// 02 + 03 + 04 = 0x11, and its complement is EE. A new damaged case should keep its other parts
// correct, as the wrong S5 count does with its matching checksum FB, so that only the intended
// fault can be reported.
const TextCase kTextCases[] = {
    {"S1 records continuing each other make one segment",
     "S00600004844521B\nS107000001020304EE\nS10500040506EB\nS9030000FC\n", {{0, "010203040506"}}},
    {"CR alone ends a line", "S00600004844521B\rS107000001020304EE\rS9030000FC\r", {{0, "01020304"}}},
    {"CR LF ends a line and blank lines are skipped",
     "S107000001020304EE\r\n\r\nS9030000FC\r\n\r\n\r\n", {{0, "01020304"}}},
    {"the last line needs no line end", "S107000001020304EE\nS9030000FC", {{0, "01020304"}}},
    {"S2 has 24-bit addresses and S8 ends it", "S206012345AABB2B\nS804000000FB\n", {{0x12345, "AABB"}}},
    {"S3 has 32-bit addresses and S7 ends it", "S306800000001168\nS70500000000FA\n", {{0x80000000, "11"}}},
    {"records apart stay apart in file order",
     "S10401007783\nS10400006695\nS9030000FC\n", {{0x100, "77"}, {0, "66"}}},
    {"an S5 count as the last record ends the file as srec_cat writes it",
     "S10401007783\nS10400006695\nS5030002FA\n", {{0x100, "77"}, {0, "66"}}},
    {"an S6 count is checked too", "S10401007783\nS10400006695\nS604000002F9\nS9030000FC\n",
     {{0x100, "77"}, {0, "66"}}},
    {"a record without data still counts",
     "S10401007783\nS1030010EC\nS10400006695\nS5030003F9\n", {{0x100, "77"}, {0, "66"}}},
    {"lower-case hex digits are read", "S1050000abcd82\nS9030000FC\n", {{0, "ABCD"}}},
    {"S3 data may end at the last address", "S307FFFFFFFE0102FA\nS70500000000FA\n", {{0xfffffffe, "0102"}}},

    {"a bad checksum names its line", "S00600004844521B\nS107000001020304EF\nS9030000FC\n", {},
     SRecordFault::BadChecksum, "Строка 2"},
    {"a wrong S5 count names its line", "S107000001020304EE\nS10500040506EB\nS5030001FB\nS9030000FC\n", {},
     SRecordFault::BadRecordCount, "Строка 3"},
    {"no end record names the line after the last record", "S00600004844521B\nS107000001020304EE\n\n\n", {},
     SRecordFault::NoEndRecord, "Строка 3"},
    {"an empty file has no end record", "", {}, SRecordFault::NoEndRecord, "Строка 1"},
    {"lines counted over CR, LF and CR LF alike", "S00600004844521B\rS107000001020304EE\r\nS1070000010G0304EE\n",
     {}, SRecordFault::BadCharacter, "Строка 3"},
    {"a lower-case record mark is refused", "s107000001020304EE\nS9030000FC\n", {}, SRecordFault::BadCharacter,
     "Строка 1"},
    {"a trailing space is refused", "S107000001020304EE \nS9030000FC\n", {}, SRecordFault::BadCharacter,
     "Строка 1"},
    {"a record shorter than its count", "S107000001020304\nS9030000FC\n", {}, SRecordFault::BadLength, "Строка 1"},
    {"a record longer than its count", "S107000001020304EE00\nS9030000FC\n", {}, SRecordFault::BadLength,
     "Строка 1"},
    {"an odd number of digits", "S107000001020304EE0\nS9030000FC\n", {}, SRecordFault::BadLength, "Строка 1"},
    {"a count too small for the address", "S1020000FD\nS9030000FC\n", {}, SRecordFault::BadLength, "Строка 1"},
    {"an end record carrying data", "S107000001020304EE\nS904000001FA\n", {}, SRecordFault::BadLength, "Строка 2"},
    {"S4 is no record", "S404000001FA\nS9030000FC\n", {}, SRecordFault::UnknownType, "Строка 1"},
    {"a record after the end record", "S9030000FC\nS107000001020304EE\n", {}, SRecordFault::AfterEnd, "Строка 2"},
    {"S3 data past the last address", "S307FFFFFFFF0102F9\nS70500000000FA\n", {}, SRecordFault::BeyondAddresses,
     "Строка 1"},
};

class SRecordTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(SRecordTexts, ReadAsWritten)
{
    const TextCase& test = GetParam();
    const SRecordRead read = ReadSRecordText(test.text);
    EXPECT_EQ(read.fault, test.fault);
    // The fault is compared for both kinds of text; what follows depends on whether a damage line
    // is expected.
    if (test.lineText == nullptr) {
        ASSERT_TRUE(read.ok());
        // Asserted, not just expected, because the loop indexes read.segments by the expected
        // count.
        ASSERT_EQ(read.segments.size(), test.segments.size());
        for (std::size_t k = 0; k < test.segments.size(); ++k) {
            EXPECT_EQ(read.segments[k].address, test.segments[k].address) << k;
            EXPECT_EQ(read.segments[k].bytes.toHex().toUpper(), QByteArray(test.segments[k].hex)) << k;
        }
    } else {
        ASSERT_FALSE(read.ok());
        // The log text has exactly two lines: a fixed heading and the line number.
        EXPECT_EQ(read.damage->lines, QStringList({"Ошибка в читаемом S-record файле", test.lineText}));
        // The numeric field is turned into text by the same helper the log format uses, so number
        // and message cannot drift apart.
        EXPECT_EQ(FileLineNumberLine(read.damage->lineNumber), test.lineText);
        // Damage discards everything: records read before the bad line must not be handed out as a
        // partial result.
        EXPECT_TRUE(read.segments.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SRecordTexts, ::testing::ValuesIn(kTextCases), [](const auto& info) {
    // Spaces and hyphens become underscores to form a valid test name, so two case names may not
    // differ in such characters alone.
    std::string name = info.param.name;
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
});

TEST(SRecordWriter, WritesHeaderDataCountAndEnd)
{
    const std::uint8_t image[] = {0x01, 0x02, 0x03};
    // The S5 count is 1 although two records precede it, because the S0 header is not counted. Its
    // checksum follows from 03 + 00 + 01 = 04, whose complement is FB.
    EXPECT_EQ(SRecordText(image), QByteArray("S00800004C69726F6EF3\r\n"
                                             "S1060000010203F3\r\n"
                                             "S5030001FB\r\n"
                                             "S9030000FC\r\n"));
}

TEST(SRecordWriter, ReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    const std::uint8_t image[] = {0x01};
    // ReplaceFile returns an error text and an empty one for success. The temporary folder is new,
    // so the nested path cannot exist in it.
    EXPECT_FALSE(ReplaceFile(dir.filePath("no/such/folder/out.s19"), SRecordText(image)).isEmpty());
}

#ifdef LIRON_FORMATS_DIR

// RealFilesTest.cpp has a struct of the same name with other members; the unnamed namespace keeps
// the two types apart when both are linked into one program.
struct RealFile {
    std::string srecord;
    std::string binary;  // avr-objcopy's bytes of the same sections
};

void PrintTo(const RealFile& c, std::ostream* out) { *out << c.srecord; }

class RealSRecordFiles : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealSRecordFiles, LoadTheBytesAvrObjcopyTakesFromTheElf)
{
    const QByteArray binary = ReadAll(FormatFile(GetParam().binary));
    // A minimum size keeps an empty or tiny binary from making the comparison meaningless.
    ASSERT_GT(binary.size(), 32);
    const SRecordRead read = ReadSRecordText(ReadAll(FormatFile(GetParam().srecord)));
    // The message is built only when the assertion fails, which is when damage is filled in.
    ASSERT_TRUE(read.ok()) << read.damage->lines.join('|').toStdString();
    ASSERT_FALSE(read.segments.empty());
    // The flattened bytes alone would not show where the data starts, so the first address is
    // checked separately.
    EXPECT_EQ(read.segments.front().address, 0u);
    EXPECT_EQ(FlattenSegments(read.segments), binary);
}

INSTANTIATE_TEST_SUITE_P(
    ToolChain, RealSRecordFiles,
    ::testing::Values(RealFile{"atmega16.s19", "atmega16.bin"}, RealFile{"atmega16-start.s19", "atmega16.bin"},
                      RealFile{"atmega16.s28", "atmega16.bin"}, RealFile{"atmega16.s37", "atmega16.bin"},
                      RealFile{"atmega16-objcopy.srec", "atmega16.bin"},
                      RealFile{"atmega16-eeprom.s19", "atmega16-eeprom.bin"},
                      RealFile{"atmega128.s28", "atmega128.bin"}, RealFile{"atmega128.s37", "atmega128.bin"},
                      RealFile{"atmega128-objcopy.srec", "atmega128.bin"}),
    [](const auto& info) {
        std::string name = info.param.srecord;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// srec_cat's S28 file of the larger program, spoilt in one place.
TEST(RealSRecordFiles, DamageNamesTheFirstBadLine)
{
    const QByteArray whole = ReadAll(FormatFile("atmega128.s28"));
    QList<QByteArray> lines = whole.split('\n');
    // The file ends with a line feed, so split leaves an empty last part. Removing it makes the
    // list hold records only, and its size equals the number of the last line.
    ASSERT_TRUE(lines.takeLast().isEmpty());
    const auto lineCount = static_cast<int>(lines.size());
    // Ensures that the record at index 9 exists and that half the file is still many records long.
    ASSERT_GT(lineCount, 1000);
    // The file ends with its count record and has no S7, S8 or S9 after it. The cases below rely
    // on this when they change or remove the last line.
    ASSERT_TRUE(lines.last().startsWith("S5"));
    // Puts back the final line feed that was taken off with the empty last part.
    const auto join = [](const QList<QByteArray>& parts) { return parts.join('\n') + '\n'; };

    QList<QByteArray> badChecksum = lines;
    badChecksum[9][badChecksum[9].size() - 1] = badChecksum[9].back() == '0' ? '1' : '0';
    QList<QByteArray> countOneMore = lines;
    // Characters 4 to 7 of an S5 record are its four count digits, after the type and the byte
    // count 03.
    const unsigned count = countOneMore.last().mid(4, 4).toUInt(nullptr, 16) + 1;
    // The checksum is worked out again so that only the count is wrong. For a count of 0x0124 the
    // sum is 03 + 01 + 24 = 0x28 and the checksum D7.
    const unsigned checksum = ~(3 + (count >> 8) + (count & 0xFF)) & 0xFF;
    countOneMore.last() = QStringLiteral("S503%1%2").arg(count, 4, 16, QChar('0')).arg(checksum, 2, 16, QChar('0'))
                              .toUpper().toLatin1();
    // One line fewer remains, and a missing end is reported on the line after the last record,
    // which is again lineCount.
    QList<QByteArray> withoutCount = lines;
    withoutCount.removeLast();
    const QByteArray cut = whole.left(whole.size() / 2);
    // Line feeds before the cut count the complete lines; the broken record is on the next one.
    const int cutLine = static_cast<int>(cut.count('\n')) + 1;

    const struct {
        const char* name;
        QByteArray text;
        int lineNumber;
    } cases[] = {
        {"bad checksum on line 10", join(badChecksum), 10},
        {"S5 count one more", join(countOneMore), lineCount},
        {"neither count nor end record", join(withoutCount), lineCount},
        {"cut in the middle of a record", cut, cutLine},
    };
    for (const auto& test : cases) {
        const SRecordRead read = ReadSRecordText(test.text);
        ASSERT_FALSE(read.ok()) << test.name;
        EXPECT_EQ(read.damage->lineNumber, test.lineNumber) << test.name;
        // value(1) gives an empty string if the second line is missing, so the test fails there
        // where an index would run out of range.
        EXPECT_EQ(read.damage->lines.value(1), QStringLiteral("Строка %1").arg(test.lineNumber)) << test.name;
        EXPECT_TRUE(read.segments.empty()) << test.name;
    }
}

// Runs srec_cat and returns true only for a normal exit with code 0. Both output channels end up
// in output, so a caller can also detect warnings from a successful run.
bool RunSRecCat(const QStringList& arguments, std::string& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(LIRON_SREC_CAT, arguments);
    if (!process.waitForFinished(60000)) {
        output = "did not finish";
        return false;
    }
    output = process.readAll().toStdString();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An image size with the two closing records the writer must choose for it, given without line
// ends.
struct WrittenImage {
    std::size_t size;
    const char* countRecord;
    const char* endRecord;
};

void PrintTo(const WrittenImage& c, std::ostream* out) { *out << c.size << " bytes"; }

class WrittenSRecords : public ::testing::TestWithParam<WrittenImage> {};

TEST_P(WrittenSRecords, SRecCatReadsThemBackWithoutAWarning)
{
    const WrittenImage& test = GetParam();
    std::vector<std::uint8_t> image(test.size);
    // Seeding with the size gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(static_cast<unsigned>(test.size));
    for (std::uint8_t& value : image) {
        value = static_cast<std::uint8_t>(random());
    }
    QTemporaryDir dir;
    const QString written = dir.filePath("out.srec");
    ASSERT_TRUE(ReplaceFile(written, SRecordText(image)).isEmpty());

    const QByteArray text = ReadAll(written);
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 4);
    // The text ends with CR LF, so splitting at line feeds leaves an empty last part and a CR on
    // each line. The end record is therefore second from the back and the count record third.
    EXPECT_EQ(lines[lines.size() - 3], QByteArray(test.countRecord) + '\r');
    EXPECT_EQ(lines[lines.size() - 2], QByteArray(test.endRecord) + '\r');

    std::string output;
    const QString back = dir.filePath("back.bin");
    ASSERT_TRUE(RunSRecCat({written, "-motorola", "-o", back, "-binary"}, output)) << output;
    // A zero exit code is not enough: a warning would appear here, as the error channel is merged
    // in.
    EXPECT_EQ(output, "");
    EXPECT_EQ(ReadAll(back), QByteArray(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size())));

    const SRecordRead read = ReadSRecordText(text);
    ASSERT_TRUE(read.ok());
    // The image is split over many records, but they follow on from each other and must come back
    // as one segment.
    ASSERT_EQ(read.segments.size(), 1u);
    EXPECT_EQ(read.segments[0].bytes, ReadAll(back));
}

// The sizes sit on both sides of the format's limits. 512 bytes make 0x20 records of 16 bytes.
// 65536 bytes end at address 0xFFFF and close with S9, while one byte more needs 24-bit addresses
// and S8. 0x100010 bytes make 0x10001 records, too many for the 16-bit S5 count, so S6 is used.
INSTANTIATE_TEST_SUITE_P(Sizes, WrittenSRecords,
                         ::testing::Values(WrittenImage{3, "S5030001FB", "S9030000FC"},
                                           WrittenImage{512, "S5030020DC", "S9030000FC"},
                                           WrittenImage{65536, "S5031000EC", "S9030000FC"},
                                           WrittenImage{65537, "S5031001EB", "S804000000FB"},
                                           WrittenImage{131072, "S5032000DC", "S804000000FB"},
                                           WrittenImage{0x100010, "S604010001F9", "S804000000FB"}));

#else

// Shows up as skipped in the results, so a run without the tool chain does not look like a
// complete one.
TEST(RealSRecordFiles, NeedTheAvrToolChain)
{
    GTEST_SKIP() << "avr-gcc, avr-objcopy or srec_cat was not found when configuring";
}

#endif

}  // namespace
}  // namespace liron
