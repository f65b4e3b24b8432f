#include "image/CellText.h"
#include "image/HexArray.h"
#include "image/HexFile.h"
#include "image/ImageFiles.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <map>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace liron {
namespace {

using testing::ReadAll;

// The destructor of QFile flushes and closes, so the contents can be read back once this returns.
// A failed open ends only this helper, not the calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One HEX text and what reading it must give. A cell placed but not listed in cells fails the
// test, unless placed gives a larger total. The later members have defaults, so a row states them
// only where it differs from a whole read of a Flash image of 0x30000 bytes.
struct HexCase {
    const char* name;
    const char* text;
    std::map<std::uint32_t, const char*> cells;  // address -> text; cells not named stay unset
    QStringList lines;                           // what the log is told
    ReadOutcome::Status status = ReadOutcome::Status::Ok;
    int placed = -1;  // cells set in all, when more than those named
    int imageSize = 0x30000;
    MemoryKind memory = MemoryKind::Flash;
};

void PrintTo(const HexCase& c, std::ostream* out) { *out << c.name; }

const QStringList kWhole;
const QStringList kFirstBadLine(int line)
{
    return {"Ошибка в читаемом HEX-файле", QStringLiteral("Первая ошибочная строка файла: %1").arg(line)};
}

// Each text is read into an empty image.
const HexCase kHexCases[] = {
    {"data records fill from address 0",
     ":0400000001020304F2\r\n:02000400AABB95\r\n:00000001FF\r\n",
     {{0, "01"}, {1, "02"}, {2, "03"}, {3, "04"}, {4, "AA"}, {5, "BB"}}, kWhole},
    {"LF alone ends a line too", ":0100000011EE\n:0100010022DC\n:00000001FF\n", {{0, "11"}, {1, "22"}}, kWhole},
    {"CR alone ends a line too", ":0100000011EE\r:0100010022DC\r:00000001FF\r", {{0, "11"}, {1, "22"}}, kWhole},
    {"the last line needs no line end", ":0100000011EE\r\n:00000001FF", {{0, "11"}}, kWhole},
    {"segment record moves later records",
     ":020000021000EC\r\n:04000000AABBCCDDEE\r\n:00000001FF\r\n",
     {{0x10000, "AA"}, {0x10001, "BB"}, {0x10002, "CC"}, {0x10003, "DD"}}, kWhole},
    {"a second segment record replaces the first",
     ":020000021000EC\r\n:020000020020DC\r\n:0100000055AA\r\n:00000001FF\r\n", {{0x200, "55"}}, kWhole},
    {"linear address record counts in 64 KiB",
     ":020000040002F8\r\n:01001000559A\r\n:00000001FF\r\n", {{0x20010, "55"}}, kWhole},
    {"linear and segment records replace each other",
     ":020000040002F8\r\n:020000020001FB\r\n:0100000055AA\r\n:020000040001F9\r\n:010000006699\r\n:00000001FF\r\n",
     {{0x10, "55"}, {0x10000, "66"}}, kWhole},
    {"records of 32 bytes are read whole",
     ":20001000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FE0\r\n:00000001FF\r\n",
     {{0x10, "00"}, {0x11, "01"}, {0x1a, "0A"}, {0x2e, "1E"}, {0x2f, "1F"}}, kWhole, ReadOutcome::Status::Ok, 32},
    {"records after the end record are read", ":00000001FF\r\n:0100000011EE\r\n", {{0, "11"}}, kWhole},
    {"start address records are ignored",
     ":0400000300001234B3\r\n:0400000500001234B1\r\n:0100000011EE\r\n:00000001FF\r\n", {{0, "11"}}, kWhole},
    {"a blank line is named and reading goes on",
     ":0100000011EE\r\n\r\n:0100010022DC\r\n:00000001FF\r\n", {{0, "11"}, {1, "22"}}, kFirstBadLine(2)},
    {"the first of several bad lines is named",
     ":0100000011EE\r\ngarbage\r\nmore\r\n:00000001FF\r\n", {{0, "11"}}, kFirstBadLine(2)},
    {"a wrong checksum places nothing of its record",
     ":0100000011FF\r\n:0100010022DC\r\n:00000001FF\r\n", {{1, "22"}}, kFirstBadLine(1)},
    {"a record shorter than its byte count places nothing",
     ":1000000001020304\r\n:0100010022DC\r\n:00000001FF\r\n", {{1, "22"}}, kFirstBadLine(1)},
    {"a record longer than its byte count places nothing",
     ":0100000011EE00\r\n:00000001FF\r\n", {}, kFirstBadLine(1)},
    {"a record without a whole header is named", ":10000\r\n:0100010022DC\r\n:00000001FF\r\n", {{1, "22"}},
     kFirstBadLine(1)},
    {"characters that are no hex digits make a bad record", ":01 0000011EE\r\n:00000001FF\r\n", {},
     kFirstBadLine(1)},
    {"line numbers count CR alone", ":0100000011EE\r\r:00000001FF\r", {{0, "11"}}, kFirstBadLine(2)},
    {"a file cut off before its end record is incomplete", ":0100000011EE\r\n:01000100",
     {{0, "11"}}, {"Ошибка в читаемом HEX-файле", "Первая ошибочная строка файла: 2",
                   "Нет записи конца файла: файл оборван"}},
    {"a file without an end record is incomplete", ":0100000011EE\r\n", {{0, "11"}},
     {"Ошибка в читаемом HEX-файле", "Нет записи конца файла: файл оборван"}},
    {"a file with no record first and none to end is no Intel HEX", "\x0c\x94\x2a\x01\n:0100000011EE\n\xff\xff",
     {{0, "11"}}, {"Ошибка в читаемом HEX-файле", "Файл не в формате Intel HEX: первая строка не начинается с \":\""}},
    {"bytes past the image are counted, not kept", ":02003F00AABB5A\r\n:00000001FF\r\n", {{0x3f, "AA"}},
     {"Данные за пределами памяти микросхемы: 1 байт, первый адрес: 40h"}, ReadOutcome::Status::Ok, -1, 64},
    {"an EEPROM file at the tool chain's section address lands at 0",
     ":02000004008179\r\n:0100010022DC\r\n:00000001FF\r\n", {{1, "22"}}, kWhole, ReadOutcome::Status::Ok, -1,
     4096, MemoryKind::Eeprom},
    {"the same file for Flash lies outside the image",
     ":02000004008179\r\n:0100010022DC\r\n:00000001FF\r\n", {},
     {"Данные за пределами памяти микросхемы: 1 байт, первый адрес: 810001h"}, ReadOutcome::Status::Ok, -1,
     0x20000},
    {"a type field that is no number stops the reading",
     ":0100000011EE\r\n:010001 G22DC\r\n:0100020033CA\r\n", {{0, "11"}}, kWhole, ReadOutcome::Status::BadTypeField},
};

class HexReading : public ::testing::TestWithParam<HexCase> {};

// An address is the last base record plus the record's own offset. A segment value counts in 16
// bytes, 0x1000 * 16 = 0x10000; a linear value counts in 64 KiB, 2 * 0x10000 + 0x10 = 0x20010. For
// EEPROM the base 0x810000 is taken off, so 0x810001 lands in cell 1, while for Flash the same
// address lies outside the image.
TEST_P(HexReading, PlacesTheCellsAndReports)
{
    const HexCase& c = GetParam();
    HexArray image;
    const ReadOutcome outcome = ReadHexText(QByteArrayView(c.text), c.imageSize, c.memory, image);
    EXPECT_EQ(outcome.status, c.status);
    // One row per 16 bytes and the header row: 0x30000 bytes give 12289.
    EXPECT_EQ(image.RowCount(), c.imageSize / 16 + 1);
    for (const auto& [address, text] : c.cells) {
        EXPECT_EQ(image.CellText(address), text) << address;
    }
    // Nothing else was placed, inside the image or beyond it.
    int placed = 0;
    // Scans 0x30000 cells even for a smaller image, so a byte stored past a 64-byte image is
    // caught.
    for (std::uint32_t address = 0; address < 0x30000; ++address) {
        placed += image.CellText(address).isEmpty() ? 0 : 1;
    }
    // The far address of the section address cases, which the scan does not reach.
    placed += image.CellText(0x810001).isEmpty() ? 0 : 1;
    // placed is -1 unless a case names only a sample of its cells, as the 32-byte record does with
    // five of 32.
    EXPECT_EQ(placed, c.placed >= 0 ? c.placed : static_cast<int>(c.cells.size()));
    // A stopped read has its own status and message, so the log lines are compared only after a
    // read that ran through.
    if (outcome.ok()) {
        EXPECT_EQ(ReadProblemLines(outcome), c.lines);
        EXPECT_EQ(outcome.Whole(), c.lines.isEmpty());
    }
}

// GoogleTest allows only letters, digits and underscores in these names, hence the replacement of
// spaces and other characters.
INSTANTIATE_TEST_SUITE_P(Records, HexReading, ::testing::ValuesIn(kHexCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 // isalnum is undefined for a negative char, so the value goes
                                 // through unsigned char first.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The type field is characters 7 and 8 after the colon, here "0G", and the message quotes them as
// they stand. The byte of the first record stays, so a stopped read is not rolled back.
TEST(HexReadingStop, NamesTheTypeCharactersAndKeepsWhatWasPlaced)
{
    HexArray image;
    const ReadOutcome outcome = ReadHexText(":0100000011EE\r\n:0100010G22DC\r\n", 64, MemoryKind::Flash, image);
    EXPECT_EQ(outcome.status, ReadOutcome::Status::BadTypeField);
    EXPECT_EQ(outcome.errorBoxText, "'0G' is not a valid integer value");
    EXPECT_EQ(image.CellText(0), "11");
}

// The first bad record of a HEX or S-record file, named with its line and what is wrong with it.
TEST(DamagedRecords, AreNamedInDetail)
{
    using Kind = RecordFault::Kind;
    // A text and the first fault it must give. Which parts of the fault are filled depends on its
    // kind; the rest stay 0 or empty.
    struct Case {
        const char* name;
        ImageFileKind kind;
        const char* text;
        // In the table its values run kind, line, expected, found, text. For BadLength the numbers
        // are whole line lengths: a count of 0x10 needs 1 + 8 + 32 + 2 = 43 characters, and
        // ":1000000001020304" has 17.
        RecordFault fault;
    };
    // The HEX bytes 01 00 01 00 22 sum to 0x24, and 0x100 - 0x24 = 0xDC. The S-record bytes 07 00
    // 00 01 02 03 04 sum to 0x11, whose complement is 0xEE. S1 needs a count of at least 3, for
    // two address bytes and the checksum, so 2 is a BadCount. A lacking end record is reported on
    // the line after the last one.
    const Case cases[] = {
        {"HEX checksum", ImageFileKind::IntelHex, ":0100000011EE\r\n:0100010022DD\r\n:00000001FF\r\n",
         {Kind::BadChecksum, 2, 0xDC, 0xDD}},
        {"HEX record shorter than its count", ImageFileKind::IntelHex, ":1000000001020304\r\n:00000001FF\r\n",
         {Kind::BadLength, 1, 43, 17}},
        {"HEX record longer than its count", ImageFileKind::IntelHex, ":0100000011EE00\r\n:00000001FF\r\n",
         {Kind::BadLength, 1, 13, 15}},
        {"HEX header cut short", ImageFileKind::IntelHex, ":0100000011EE\r\n:10000\r\n", {Kind::BadLength, 2, 43, 6}},
        {"HEX line without a colon", ImageFileKind::IntelHex, "garbage\r\n:00000001FF\r\n", {Kind::NotARecord, 1}},
        {"HEX blank line", ImageFileKind::IntelHex, ":0100000011EE\r\n\r\n:00000001FF\r\n", {Kind::NotARecord, 2}},
        {"HEX character that is no digit", ImageFileKind::IntelHex, ":0100000011EG\r\n:00000001FF\r\n",
         {Kind::BadDigit, 1, 0, 0, "G"}},
        {"HEX address record of three bytes", ImageFileKind::IntelHex, ":03000004000100F8\r\n:00000001FF\r\n",
         {Kind::BadCount, 1, 0, 3, "04"}},
        {"HEX type field that is no number", ImageFileKind::IntelHex, ":0100000011EE\r\n:010001 G22DC\r\n",
         {Kind::UnknownType, 2, 0, 0, " G"}},
        {"S-record checksum", ImageFileKind::SRecord, "S00600004844521B\nS107000001020304EF\nS9030000FC\n",
         {Kind::BadChecksum, 2, 0xEE, 0xEF}},
        {"S-record shorter than its count", ImageFileKind::SRecord, "S107000001020304\nS9030000FC\n",
         {Kind::BadLength, 1, 18, 16}},
        {"S-record count too small for its type", ImageFileKind::SRecord, "S10200FD\nS9030000FC\n",
         {Kind::BadCount, 1, 0, 2, "S1"}},
        {"S-record line that is no record", ImageFileKind::SRecord, "s107000001020304EE\nS9030000FC\n",
         {Kind::NotARecord, 1}},
        {"S-record character that is no digit", ImageFileKind::SRecord, "S1070000010G0304EE\nS9030000FC\n",
         {Kind::BadDigit, 1, 0, 0, "G"}},
        {"S-record S5 count", ImageFileKind::SRecord, "S107000001020304EE\nS10500040506EB\nS5030001FB\nS9030000FC\n",
         {Kind::BadRecordCount, 3, 2, 1}},
        {"S-record without an end", ImageFileKind::SRecord, "S107000001020304EE\n", {Kind::NoEndRecord, 2}},
        {"S-record after its end", ImageFileKind::SRecord, "S9030000FC\nS107000001020304EE\n", {Kind::AfterEnd, 2}},
        {"S4", ImageFileKind::SRecord, "S404000001FA\nS9030000FC\n", {Kind::UnknownType, 1, 0, 0, "S4"}},
        {"a whole file", ImageFileKind::IntelHex, ":0100000011EE\r\n:00000001FF\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HexArray image;
        const ReadOutcome outcome = ReadImageBytes(c.kind, QByteArray(c.text), 64, MemoryKind::Flash, image);
        EXPECT_EQ(outcome.firstFault.kind, c.fault.kind);
        EXPECT_EQ(outcome.firstFault.line, c.fault.line);
        EXPECT_EQ(outcome.firstFault.expected, c.fault.expected);
        EXPECT_EQ(outcome.firstFault.found, c.fault.found);
        EXPECT_EQ(outcome.firstFault.text, c.fault.text);
    }
}

// The command line's HEX as avr-objcopy writes a binary's bytes; the window's as it always was.
TEST(HexWriting, WritesTheWindowsStyleOrAvrObjcopys)
{
    HexArray image;
    image.SetRowCount(3);
    const std::array<std::uint8_t, 18> bytes = {0xAB, 0xCD, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0xEF, 0x12};
    image.PutBytes(0, bytes.data(), bytes.size());
    // Upper case, no leading segment record and a short last record of 2 bytes. The first record
    // sums to 0x1E3, so its checksum is 0x100 - 0xE3 = 0x1D.
    EXPECT_EQ(HexImageText(18, image, HexStyle::Objcopy).text,
              ":10000000ABCD000102030405060708090A0B0C0D1D\r\n:02001000EF12ED\r\n:00000001FF\r\n");
    // The default style opens with a segment record even for segment 0 and writes the data records
    // in lower case.
    EXPECT_EQ(HexImageText(16, image).text,
              ":020000020000FC\r\n:10000000abcd000102030405060708090a0b0c0d1d\r\n:00000001FF\r\n");
}

TEST(HexReadingBounds, ManyFarRecordsStoreNothingBeyondTheImage)
{
    // Alternating linear-address and one-byte records spread over the whole 32-bit space.
    QByteArray text;
    for (int page = 0; page < 4096; ++page) {
        // The linear address record byte by byte, for its checksum: length 2, offset 0, type 4 and
        // the page as high and low byte.
        std::array<std::uint8_t, 6> base{2, 0, 0, 4, static_cast<std::uint8_t>(page >> 8), static_cast<std::uint8_t>(page)};
        unsigned sum = 0;
        for (const std::uint8_t byte : base) {
            sum += byte;
        }
        // Page 0x0FFF sums to 0x114; the unsigned subtraction wraps there, but the mask keeps the
        // low byte, 0xEC.
        text += QStringLiteral(":02000004%1%2\r\n:0100000011EE\r\n")
                    .arg(page, 4, 16, QLatin1Char('0'))
                    .arg((0x100 - sum) & 0xFF, 2, 16, QLatin1Char('0'))
                    .toLatin1();
    }
    text += ":00000001FF\r\n";
    HexArray image;
    const ReadOutcome outcome = ReadHexText(text, 4096, MemoryKind::Flash, image);
    EXPECT_EQ(ReadProblemLines(outcome),
              QStringList{"Данные за пределами памяти микросхемы: 4095 байт, первый адрес: 10000h"});
    EXPECT_EQ(image.CellText(0), "11");
    // Storage follows what is kept, one byte here, and not the number of records in the file.
    EXPECT_LT(image.StorageBytes(), 64u * 1024);
}

// The folder and its files vanish with the fixture, and image starts without texts in each test.
class ImageFileTest : public ::testing::Test {
protected:
    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    HexArray image;
};

TEST_F(ImageFileTest, HexFileIsReadWithTheRowCountOfTheImage)
{
    WriteAll(PathOf("a.hex"), ":0400000001020304F2\r\n:00000001FF\r\n");
    image.FillRows(8, "FF");
    EXPECT_TRUE(ReadImageFile(ImageFileKind::IntelHex, PathOf("a.hex"), 128, MemoryKind::Flash, image).Whole());
    EXPECT_EQ(image.RowCount(), 9);
    EXPECT_EQ(image.CellText(3), "04");
    EXPECT_EQ(image.CellText(4), "FF");  // the prepared image shows through
}

TEST_F(ImageFileTest, MissingFileReadsNothing)
{
    image.PutByte(0, 0x12);
    EXPECT_EQ(ReadImageFile(ImageFileKind::IntelHex, PathOf("none.hex"), 256, MemoryKind::Flash, image).status, ReadOutcome::Status::CannotOpen);
    EXPECT_EQ(ReadImageFile(ImageFileKind::RawBinary, PathOf("none.bin"), 256, MemoryKind::Flash, image).status, ReadOutcome::Status::CannotOpen);
    // The row count becomes 256 / 16 + 1 even though nothing could be opened, while the cells stay
    // as they were.
    EXPECT_EQ(image.RowCount(), 17);
    EXPECT_EQ(image.CellText(0), "12");
    EXPECT_EQ(CannotOpenFileLine("c:/x.hex"), "Невозможно открыть файл: \"c:/x.hex\"");
}

TEST_F(ImageFileTest, BinaryBytesGoToTheirOffsetsUpToTheImageSize)
{
    QByteArray bytes;
    for (int k = 0; k < 100; ++k) {
        // Offset k holds k + 1, so cell 63 must read 0x40, and a stray byte at 64 would read 0x41.
        bytes.append(static_cast<char>(k + 1));
    }
    WriteAll(PathOf("a.bin"), bytes);
    image.FillRows(16, "00");
    const ReadOutcome outcome = ReadImageFile(ImageFileKind::RawBinary, PathOf("a.bin"), 64, MemoryKind::Flash, image);
    EXPECT_EQ(image.RowCount(), 5);
    EXPECT_EQ(image.CellText(0), "01");
    EXPECT_EQ(image.CellText(63), "40");
    EXPECT_EQ(image.CellText(64), "00");  // the file's byte 64 is not kept
    EXPECT_EQ(ReadProblemLines(outcome),
              QStringList{"Данные за пределами памяти микросхемы: 36 байт, первый адрес: 40h"});
    EXPECT_TRUE(ReadImageFile(ImageFileKind::RawBinary, PathOf("a.bin"), 128, MemoryKind::Flash, image).Whole());
}

TEST(ImageFileKinds, DecidedByTheLastThreeCharactersThenTheExtension)
{
    constexpr auto hex = ImageFileKind::IntelHex;
    constexpr auto bin = ImageFileKind::RawBinary;
    constexpr auto srec = ImageFileKind::SRecord;
    constexpr auto elf = ImageFileKind::Elf;
    constexpr auto none = ImageFileKind::Unrecognised;
    // Opening takes hex, bin and eep in all lower or all upper case, refreshing only in lower
    // case; mixed case gives none. These endings need no dot, so "ahex" counts, but "aelf" does
    // not. eep is known only for EEPROM, while the ELF and S-record extensions give the same kind
    // in all four columns.
    const struct {
        const char* name;
        ImageFileKind flashOpen, eepromOpen, flashRefresh, eepromRefresh;
    } cases[] = {
        {"a.hex", hex, hex, hex, hex},
        {"a.HEX", hex, hex, none, none},
        {"a.Hex", none, none, none, none},
        {"a.eep", none, hex, none, hex},
        {"a.EEP", none, hex, none, none},
        {"a.bin", bin, bin, bin, bin},
        {"a.BIN", bin, bin, none, none},
        {"ahex", hex, hex, hex, hex},
        {"a.txt", none, none, none, none},
        {"", none, none, none, none},
        {"a.elf", elf, elf, elf, elf},
        {"a.ELF", elf, elf, elf, elf},
        {"a.Elf", none, none, none, none},
        {"aelf", none, none, none, none},
        {"a.srec", srec, srec, srec, srec},
        {"a.SREC", srec, srec, srec, srec},
        {"a.s19", srec, srec, srec, srec},
        {"a.S19", srec, srec, srec, srec},
        {"a.s28", srec, srec, srec, srec},
        {"a.S37", srec, srec, srec, srec},
        {"a.mot", srec, srec, srec, srec},
        {"a.MOT", srec, srec, srec, srec},
        {"a.s20", none, none, none, none},
        // The three-character rule comes first.
        {"a.elf.hex", hex, hex, hex, hex},
        {"a.hex.s19", srec, srec, srec, srec},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(FileKindForOpen(name, MemoryKind::Flash), c.flashOpen) << c.name;
        EXPECT_EQ(FileKindForOpen(name, MemoryKind::Eeprom), c.eepromOpen) << c.name;
        EXPECT_EQ(FileKindForRefresh(name, MemoryKind::Flash), c.flashRefresh) << c.name;
        EXPECT_EQ(FileKindForRefresh(name, MemoryKind::Eeprom), c.eepromRefresh) << c.name;
    }
    // Labels and patterns alternate between the bars. The EEPROM filter adds *.EEP both as an
    // entry of its own and in the list of supported files, matching the kinds accepted above.
    EXPECT_EQ(OpenFilter(MemoryKind::Flash),
              "HEX Files|*.HEX|BIN files|*.BIN|ELF files|*.ELF|S-record files|*.SREC;*.S19;*.S28;*.S37;*.MOT"
              "|Все поддерживаемые файлы|*.HEX;*.BIN;*.ELF;*.SREC;*.S19;*.S28;*.S37;*.MOT|Все файлы|*");
    EXPECT_EQ(OpenFilter(MemoryKind::Eeprom), "HEX Files|*.HEX|BIN files|*.BIN|EEP Files|*.EEP|ELF files|*.ELF"
                                              "|S-record files|*.SREC;*.S19;*.S28;*.S37;*.MOT"
                                              "|Все поддерживаемые файлы|*.HEX;*.BIN;*.EEP;*.ELF;*.SREC;*.S19;*.S28;"
                                              "*.S37;*.MOT|Все файлы|*");
}

TEST_F(ImageFileTest, WorkedExampleIsWrittenByteForByte)
{
    image.FillRows(4, "FF");
    ASSERT_TRUE(WriteHexImage(PathOf("out.hex"), 64, image).ok);
    const QByteArray f32(32, 'f');
    // The count 0x10 and 16 bytes of 0xFF sum to 0x1000, so the first checksum is 00. Each further
    // record adds 0x10 to the address and so takes 0x10 from the checksum, wrapping to f0.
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
    // A single digit is written as a full byte, 07.
    image.SetCellText(0x11, "7");
    // Leaves two unset cells between the written ones, which must come out as 00.
    for (std::uint32_t address = 0x10000; address < 0x20000; address += 3) {
        image.PutByte(address, static_cast<std::uint8_t>(address >> 4));
    }
    ASSERT_TRUE(WriteHexImage(PathOf("flash.hex"), 131072, image).ok);
    const QList<QByteArray> lines = ReadAll(PathOf("flash.hex")).split('\n');
    // 8192 data records, two segment records and the end record make 8195 lines; the split gives
    // an empty last part behind the final LF.
    ASSERT_EQ(lines.size(), 8196);  // 8195 lines, each ended by CR LF
    EXPECT_EQ(lines[0], ":020000020000FC\r");
    EXPECT_EQ(lines[1], ":10000000" + QByteArray(32, '0') + "f0\r");
    EXPECT_EQ(lines[2], ":10001000ab07" + QByteArray(28, '0') + "2e\r");
    // After 4096 data records the 16-bit offset is used up. Segment 0x1000 * 16 = 0x10000 carries
    // on, and the offsets restart at 0000.
    EXPECT_EQ(lines[4097], ":020000021000EC\r");
    EXPECT_TRUE(lines[4098].startsWith(":10000000"));
    EXPECT_TRUE(lines[8193].startsWith(":10fff000"));
    EXPECT_EQ(lines[8194], ":00000001FF\r");
    EXPECT_EQ(lines[8195], "");

    HexArray back;
    ASSERT_TRUE(ReadImageFile(ImageFileKind::IntelHex, PathOf("flash.hex"), 131072, MemoryKind::Flash, back).Whole());
    for (std::uint32_t address = 0; address < 131072; ++address) {
        // Values are compared, not texts, since "ab", "7" and unset cells come back as "AB", "07"
        // and "00".
        ASSERT_EQ(back.ByteAt(address), image.ByteAt(address)) << address;
    }
}

TEST_F(ImageFileTest, CellWithoutByteValueRefusesBeforeWriting)
{
    WriteAll(PathOf("keep.hex"), "old contents");
    image.SetCellText(0x1a3, "123");
    image.SetCellText(0x1000, "zzz");  // beyond the image: not looked at
    // The image of 0x800 bytes covers the bad cell at 0x1a3, so the save is refused and the file
    // keeps its contents.
    const WriteOutcome outcome = WriteHexImage(PathOf("keep.hex"), 0x800, image);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorLine, "Ошибка в HEX-массиве по адресу: 1a3h");
    EXPECT_EQ(ReadAll(PathOf("keep.hex")), "old contents");
    EXPECT_FALSE(WriteHexImage(PathOf("new.hex"), 0x800, image).ok);
    EXPECT_FALSE(QFile::exists(PathOf("new.hex")));
    // This image ends at 0x19f, just short of the bad cell, so the same cells can now be written.
    EXPECT_TRUE(WriteHexImage(PathOf("new.hex"), 0x1a0, image).ok);
}

TEST_F(ImageFileTest, FileThatCannotBeWrittenIsReported)
{
    const QString path = PathOf("no/such/folder/x.hex");
    const WriteOutcome outcome = WriteHexImage(path, 64, image);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.errorLine, QStringLiteral("Невозможно открыть файл: \"%1\"").arg(path));
}

// A file size limit (setrlimit) is Linux's.
#ifndef _WIN32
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
    EXPECT_EQ(outcome.errorLine, QStringLiteral("Невозможно открыть файл: \"%1\"").arg(PathOf("keep.hex")));
    EXPECT_EQ(ReadAll(PathOf("keep.hex")), "old contents");
}
#endif

}  // namespace
}  // namespace liron
