#include "image/CellText.h"
#include "image/HexArray.h"
#include "image/ImageFiles.h"
#include "support/RecordingStatusLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>

namespace liron {
namespace {

using testing::RecordingStatusLog;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct HexCase {
    const char* name;
    const char* text;
    std::map<std::uint32_t, const char*> cells;  // address -> text; cells not named stay unset
    bool errorLine = false;
    ReadOutcome::Status status = ReadOutcome::Status::Ok;
    int placed = -1;  // cells set in all, when more than those named
};

// Each text is read into an empty image of 64 bytes; the log holds one old line beforehand.
const HexCase kHexCases[] = {
    {"data records fill from address 0",
     ":0400000001020304F2\r\n:02000400AABB95\r\n:00000001FF\r\n",
     {{0, "01"}, {1, "02"}, {2, "03"}, {3, "04"}, {4, "AA"}, {5, "BB"}}},
    {"LF alone ends a line too", ":0100000011EE\n:0100010022DC\n", {{0, "11"}, {1, "22"}}},
    {"segment record moves later records",
     ":020000021000EC\r\n:04000000AABBCCDDEE\r\n",
     {{0x10000, "AA"}, {0x10001, "BB"}, {0x10002, "CC"}, {0x10003, "DD"}}},
    {"a second segment record replaces the first",
     ":020000021000EC\r\n:020000020020DC\r\n:0100000055AA\r\n", {{0x200, "55"}}},
    {"linear address record counts in 64 KiB",
     ":020000040002F8\r\n:0100100055AA\r\n", {{0x20010, "55"}}},
    {"linear and segment records replace each other",
     ":020000040002F8\r\n:020000020001FB\r\n:0100000055AA\r\n:020000040001F9\r\n:0100000066AA\r\n",
     {{0x10, "55"}, {0x10000, "66"}}},
    {"records of 32 bytes are read whole",
     ":20001000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FD8\r\n",
     {{0x10, "00"}, {0x11, "01"}, {0x1a, "0A"}, {0x2e, "1E"}, {0x2f, "1F"}}, false, ReadOutcome::Status::Ok, 32},
    {"a blank line is reported and reading goes on",
     ":0100000011EE\r\n\r\n:0100010022DC\r\n", {{0, "11"}, {1, "22"}}, true},
    {"several bad lines leave one log line",
     "garbage\r\n:0100000011EE\r\nmore\r\n", {{0, "11"}}, true},
    {"a record shorter than its byte count places nothing",
     ":1000000001020304\r\n:0100010022DC\r\n", {{1, "22"}}, true},
    {"a record without a whole header is reported", ":10000\r\n:0100010022DC\r\n", {{1, "22"}}, true},
    {"the checksum is not examined", ":0100000011FF\r\n", {{0, "11"}}},
    {"records after the end record are read", ":00000001FF\r\n:0100000011EE\r\n", {{0, "11"}}},
    {"start address and unknown records are ignored",
     ":0400000300001234B3\r\n:04000005000012347F\r\n:0100000011EE\r\n", {{0, "11"}}},
    {"bytes past the image land in hidden rows", ":02003F00AABBCA\r\n", {{0x3f, "AA"}, {0x40, "BB"}}},
    {"hex fields read as the C library reads them",
     ":01-00100AB\r\n:01 010 0 7\r\n:010020000xG\r\n",
     {{0xffff, "AB"}, {0x10, "07"}, {0x20, "00"}}},
    {"a type field that is no number stops the reading",
     ":0100000011EE\r\n:010001 G22DC\r\n:0100020033AA\r\n", {{0, "11"}}, false,
     ReadOutcome::Status::BadTypeField},
};

class HexReading : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexReading, PlacesTheCellsAndReports)
{
    const HexCase& c = GetParam();
    HexArray image;
    RecordingStatusLog log;
    log.Append("old");
    const ReadOutcome outcome = ReadHexText(QByteArrayView(c.text), 64, image, log);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(image.RowCount(), 5);
    for (const auto& [address, text] : c.cells) {
        EXPECT_EQ(image.CellText(address), text) << address;
    }
    // Nothing else was placed.
    int placed = 0;
    for (std::uint32_t block = 0; block < 0x30000; ++block) {
        placed += image.CellText(block).isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(placed, c.placed >= 0 ? c.placed : static_cast<int>(c.cells.size()));
    EXPECT_EQ(log.lines, c.errorLine ? QStringList{kHexReadErrorLine} : QStringList{"old"});
}

INSTANTIATE_TEST_SUITE_P(Records, HexReading, ::testing::ValuesIn(kHexCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST(HexReadingStop, NamesTheTypeCharactersAndKeepsWhatWasPlaced)
{
    HexArray image;
    RecordingStatusLog log;
    const ReadOutcome outcome = ReadHexText(":0100000011EE\r\n:0100010G22DC\r\n", 64, image, log);
    EXPECT_EQ(outcome.status, ReadOutcome::Status::BadTypeField);
    EXPECT_EQ(outcome.errorBoxText, "'0G' is not a valid integer value");
    EXPECT_EQ(image.CellText(0), "11");
}

class ImageFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    HexArray image;
    RecordingStatusLog log;
};

TEST_F(ImageFileTest, HexFileIsReadWithTheRowCountOfTheImage)
{
    WriteAll(PathOf("a.hex"), ":0400000001020304F2\r\n");
    image.FillRows(8, "FF");
    EXPECT_TRUE(ReadHexImage(PathOf("a.hex"), 128, image, log).ok());
    EXPECT_EQ(image.RowCount(), 9);
    EXPECT_EQ(image.CellText(3), "04");
    EXPECT_EQ(image.CellText(4), "FF");  // the prepared image shows through
}

TEST_F(ImageFileTest, MissingFileReadsNothing)
{
    image.PutByte(0, 0x12);
    EXPECT_EQ(ReadHexImage(PathOf("none.hex"), 256, image, log).status, ReadOutcome::Status::CannotOpen);
    EXPECT_EQ(ReadBinaryImage(PathOf("none.bin"), 256, image).status, ReadOutcome::Status::CannotOpen);
    EXPECT_EQ(image.RowCount(), 17);
    EXPECT_EQ(image.CellText(0), "12");
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(CannotOpenFileLine("c:/x.hex"), "Невозможно открыть файл: \"c:/x.hex\"");
}

TEST_F(ImageFileTest, BinaryBytesGoToTheirOffsets)
{
    QByteArray bytes;
    for (int k = 0; k < 100; ++k) {
        bytes.append(static_cast<char>(k + 1));
    }
    WriteAll(PathOf("a.bin"), bytes);
    image.FillRows(16, "00");
    EXPECT_TRUE(ReadImageFile(ImageFileKind::RawBinary, PathOf("a.bin"), 64, image, log).ok());
    EXPECT_EQ(image.RowCount(), 5);
    EXPECT_EQ(image.CellText(0), "01");
    EXPECT_EQ(image.CellText(99), "64");  // beyond the image, kept in a hidden row
    EXPECT_EQ(image.CellText(100), "00");
}

TEST(ImageFileKinds, DecidedByTheLastThreeCharacters)
{
    const struct {
        const char* name;
        ImageFileKind flashOpen, eepromOpen, flashRefresh, eepromRefresh;
    } cases[] = {
        {"a.hex", ImageFileKind::IntelHex, ImageFileKind::IntelHex, ImageFileKind::IntelHex, ImageFileKind::IntelHex},
        {"a.HEX", ImageFileKind::IntelHex, ImageFileKind::IntelHex, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
        {"a.Hex", ImageFileKind::Unrecognised, ImageFileKind::Unrecognised, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
        {"a.eep", ImageFileKind::Unrecognised, ImageFileKind::IntelHex, ImageFileKind::Unrecognised,
         ImageFileKind::IntelHex},
        {"a.EEP", ImageFileKind::Unrecognised, ImageFileKind::IntelHex, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
        {"a.bin", ImageFileKind::RawBinary, ImageFileKind::RawBinary, ImageFileKind::RawBinary,
         ImageFileKind::RawBinary},
        {"a.BIN", ImageFileKind::RawBinary, ImageFileKind::RawBinary, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
        {"ahex", ImageFileKind::IntelHex, ImageFileKind::IntelHex, ImageFileKind::IntelHex, ImageFileKind::IntelHex},
        {"a.txt", ImageFileKind::Unrecognised, ImageFileKind::Unrecognised, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
        {"", ImageFileKind::Unrecognised, ImageFileKind::Unrecognised, ImageFileKind::Unrecognised,
         ImageFileKind::Unrecognised},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(FileKindForOpen(name, MemoryKind::Flash), c.flashOpen) << c.name;
        EXPECT_EQ(FileKindForOpen(name, MemoryKind::Eeprom), c.eepromOpen) << c.name;
        EXPECT_EQ(FileKindForRefresh(name, MemoryKind::Flash), c.flashRefresh) << c.name;
        EXPECT_EQ(FileKindForRefresh(name, MemoryKind::Eeprom), c.eepromRefresh) << c.name;
    }
    EXPECT_EQ(OpenFilter(MemoryKind::Flash), "HEX Files|*.HEX|BIN files|*.BIN");
    EXPECT_EQ(OpenFilter(MemoryKind::Eeprom), "HEX Files|*.HEX|BIN files|*.BIN|EEP Files|*.EEP");
}

TEST_F(ImageFileTest, WorkedExampleIsWrittenByteForByte)
{
    image.FillRows(4, "FF");
    ASSERT_TRUE(WriteHexImage(PathOf("out.hex"), 64, image).ok);
    const QByteArray f32(32, 'f');
    EXPECT_EQ(ReadAll(PathOf("out.hex")), ":020000020000FC\r\n"
                                          ":10000000" + f32 + "00\r\n"
                                          ":10001000" + f32 + "f0\r\n"
                                          ":10002000" + f32 + "e0\r\n"
                                          ":10003000" + f32 + "d0\r\n"
                                          ":00000001FF\r\n");
}

TEST_F(ImageFileTest, WholeFlashImageCrossesIntoTheSecondSegmentAndReadsBack)
{
    image.SetCellText(0x10, "ab");  // typed in lower case
    image.SetCellText(0x11, "7");
    for (std::uint32_t address = 0x10000; address < 0x20000; address += 3) {
        image.PutByte(address, static_cast<std::uint8_t>(address >> 4));
    }
    ASSERT_TRUE(WriteHexImage(PathOf("flash.hex"), 131072, image).ok);
    const QList<QByteArray> lines = ReadAll(PathOf("flash.hex")).split('\n');
    ASSERT_EQ(lines.size(), 8196);  // 8195 lines, each ended by CR LF
    EXPECT_EQ(lines[0], ":020000020000FC\r");
    EXPECT_EQ(lines[1], ":10000000" + QByteArray(32, '0') + "f0\r");
    EXPECT_EQ(lines[2], ":10001000ab07" + QByteArray(28, '0') + "2e\r");
    EXPECT_EQ(lines[4097], ":020000021000EC\r");
    EXPECT_TRUE(lines[4098].startsWith(":10000000"));
    EXPECT_TRUE(lines[8193].startsWith(":10fff000"));
    EXPECT_EQ(lines[8194], ":00000001FF\r");
    EXPECT_EQ(lines[8195], "");

    HexArray back;
    ASSERT_TRUE(ReadHexImage(PathOf("flash.hex"), 131072, back, log).ok());
    for (std::uint32_t address = 0; address < 131072; ++address) {
        ASSERT_EQ(back.ByteAt(address), image.ByteAt(address)) << address;
    }
}

TEST_F(ImageFileTest, CellWithoutByteValueRefusesBeforeWriting)
{
    WriteAll(PathOf("keep.hex"), "old contents");
    image.SetCellText(0x1a3, "123");
    image.SetCellText(0x1000, "zzz");  // beyond the image: not looked at
    const WriteOutcome outcome = WriteHexImage(PathOf("keep.hex"), 0x800, image);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorLine, "Ошибка в HEX-массиве по адресу: 1a3h");
    EXPECT_EQ(ReadAll(PathOf("keep.hex")), "old contents");
    EXPECT_FALSE(WriteHexImage(PathOf("new.hex"), 0x800, image).ok);
    EXPECT_FALSE(QFile::exists(PathOf("new.hex")));
    EXPECT_TRUE(WriteHexImage(PathOf("new.hex"), 0x1a0, image).ok);
}

TEST_F(ImageFileTest, FileThatCannotBeWrittenIsReported)
{
    const QString path = PathOf("no/such/folder/x.hex");
    const WriteOutcome outcome = WriteHexImage(path, 64, image);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorLine, CannotOpenFileLine(path));
}

TEST_F(ImageFileTest, FailedSaveLeavesTheExistingFileWhole)
{
    WriteAll(PathOf("keep.hex"), "old contents");
    // A file size limit makes the write fail half way, as a full disk would.
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteOutcome outcome = WriteHexImage(PathOf("keep.hex"), 131072, image);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorLine, CannotOpenFileLine(PathOf("keep.hex")));
    EXPECT_EQ(ReadAll(PathOf("keep.hex")), "old contents");
}

}  // namespace
}  // namespace liron
