#include "OperationsFixture.h"

#include "image/ImageFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace liron::testing {
namespace {

// The Flash and EEPROM writes share their preparation; each case runs against both, the
// memory named by the case.
struct Write {
    MemoryKind memory;
    const char* name;
};
constexpr Write kWrites[] = {{MemoryKind::Flash, "Flash"}, {MemoryKind::Eeprom, "EEPROM"}};

class WritePreparationTest : public OperationsTest {
protected:
    void Prepare(MemoryKind memory)
    {
        Select(ChipModel::Atmega16);
        // A new chip each time: one an earlier case programmed takes no other image unerased.
        programmer.chip() = EmulatedChipFor(ChipModel::Atmega16);
        PrepareFlash([](std::uint32_t) -> std::uint8_t { return 0x5A; });
        PrepareEeprom(Chip(ChipModel::Atmega16).eepromSize, [](std::uint32_t) -> std::uint8_t { return 0x5A; });
        window_ = memory == MemoryKind::Flash ? &host.flashWindow : &host.eepromWindow;
        fileName_ = memory == MemoryKind::Flash ? &host.flashFileName : &host.eepromFileName;
        image_ = memory == MemoryKind::Flash ? &images.flash : &images.eeprom;
        imageEmpty_ = memory == MemoryKind::Flash ? &images.flashArrayEmpty : &images.eepromArrayEmpty;
        otherEmpty_ = memory == MemoryKind::Flash ? &images.eepromArrayEmpty : &images.flashArrayEmpty;
        button_ = memory == MemoryKind::Flash ? OperationKind::FlashWrite : OperationKind::EepromWrite;
        flash_ = memory == MemoryKind::Flash;
    }
    void Run() { flash_ ? operations.FlashWrite() : operations.EepromWrite(EepromArea::Eeprom); }
    void ExpectButtonEnabledAgain()
    {
        EXPECT_EQ(host.buttonChanges, (std::vector<std::pair<OperationKind, bool>>{{button_, false}, {button_, true}}));
    }

    FakeWindow* window_ = nullptr;
    QString* fileName_ = nullptr;
    HexArray* image_ = nullptr;
    bool* imageEmpty_ = nullptr;
    bool* otherEmpty_ = nullptr;
    OperationKind button_{};
    bool flash_ = true;
};

struct RefreshCase {
    const char* name;
    const char* fileName;   // in a fresh directory; empty for none
    const char* contents;   // nullptr: no such file
    bool windowShown;
    // Outcome
    bool sends;
    std::optional<bool> imageEmpty;  // nullopt: unchanged
    std::optional<bool> otherEmpty;
    std::uint8_t byteAt0;            // the value the image holds at address 0 afterwards
    bool cannotOpen;
    bool errorBox;
    QStringList lines = {};  // the log afterwards, where the case names it
};

TEST_F(WritePreparationTest, FileRefreshWhileTheWindowIsHidden)
{
    const char* kHex = ":0100000012ED\r\n:00000001FF\r\n";
    const char* kSRecord = "S104000012E9\r\nS9030000FC\r\n";
    const RefreshCase cases[] = {
        {"lower-case hex is read", "image.hex", kHex, false, true, false, true, 0x12, false, false},
        {"upper-case HEX is not read, flags as after a read", "image.HEX", kHex, false, true, false, true, 0x5A,
         false, false},
        {"a shown window reads nothing", "gone.hex", nullptr, true, true, std::nullopt, std::nullopt, 0x5A, false,
         false},
        {"no name: empty array", "", nullptr, false, false, true, true, 0x5A, false, false},
        {"missing hex file", "gone.hex", nullptr, false, false, std::nullopt, std::nullopt, 0x5A, true, false},
        {"missing bin file", "gone.bin", nullptr, false, false, std::nullopt, std::nullopt, 0x5A, true, false},
        {"record type no number", "bad.hex", ":01000AG1AA00\r\n", false, false, std::nullopt, std::nullopt, 0xFF,
         false, true},
        {"wrong checksum", "bad.hex", ":0100000012ED\r\n:0100010034FF\r\n:00000001FF\r\n", false, false,
         std::nullopt, std::nullopt, 0x12, false, false,
         {"Ошибка в читаемом HEX-файле", "Первая ошибочная строка файла: 2"}},
        {"cut off before the end record", "cut.hex", ":0100000012ED\r\n:01000100", false, false, std::nullopt,
         std::nullopt, 0x12, false, false,
         {"Ошибка в читаемом HEX-файле", "Первая ошибочная строка файла: 2", "Нет записи конца файла: файл оборван"}},
        {"data beyond the image", "big.hex", ":020000021000EC\r\n:0100000012ED\r\n:00000001FF\r\n", false, false,
         std::nullopt, std::nullopt, 0xFF, false, false,
         {"Данные за пределами памяти микросхемы: 1 байт, первый адрес: 10000h"}},
        {"binary longer than the image", "big.bin", nullptr, false, false, std::nullopt, std::nullopt, 0x00, false,
         false},
        {"s19 is read", "image.s19", kSRecord, false, true, false, true, 0x12, false, false},
        {"upper-case SREC is read too", "image.SREC", kSRecord, false, true, false, true, 0x12, false, false},
        {"s-record with a wrong checksum loads nothing", "bad.s19", "S104000012E9\r\nS104000134FF\r\nS9030000FC\r\n",
         false, false, std::nullopt, std::nullopt, 0xFF, false, false,
         {"Ошибка в читаемом S-record файле", "Строка 2"}},
        {"s-record beyond the image", "big.s28", "S20501000012E7\r\nS804000000FB\r\n", false, false, std::nullopt,
         std::nullopt, 0xFF, false, false, {"Данные за пределами памяти микросхемы: 1 байт, первый адрес: 10000h"}},
        {"no ELF inside", "image.elf", kSRecord, false, false, std::nullopt, std::nullopt, 0xFF, false, false,
         {"Ошибка в читаемом ELF-файле", "Файл не в формате ELF"}},
        {"missing elf file", "gone.elf", nullptr, false, false, std::nullopt, std::nullopt, 0x5A, true, false},
    };
    for (const Write& write : kWrites) {
        for (const RefreshCase& c : cases) {
            SCOPED_TRACE(std::string(write.name) + ": " + c.name);
            Prepare(write.memory);
            QTemporaryDir directory;
            const QString path = *c.fileName ? directory.filePath(c.fileName) : QString();
            if (c.contents != nullptr || QString(c.fileName) == "big.bin") {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(c.contents != nullptr ? QByteArray(c.contents) : QByteArray(0x10000, '\0'));
            }
            *fileName_ = path;
            window_->shown = c.windowShown;
            const bool imageEmptyBefore = *imageEmpty_;
            const bool otherEmptyBefore = *otherEmpty_;
            host.buttonChanges.clear();
            host.errorBoxes.clear();

            Run();

            EXPECT_EQ(!Sent().empty(), c.sends);
            EXPECT_EQ(*imageEmpty_, c.imageEmpty.value_or(imageEmptyBefore));
            EXPECT_EQ(*otherEmpty_, c.otherEmpty.value_or(otherEmptyBefore));
            EXPECT_EQ(image_->ByteAt(0), c.byteAt0);
            if (c.cannotOpen) {
                EXPECT_EQ(log.lines, QStringList{QStringLiteral("Невозможно открыть файл: \"%1\"").arg(path)});
            }
            if (!c.lines.isEmpty()) {
                EXPECT_EQ(log.lines, c.lines);
            }
            if (!*c.fileName) {
                EXPECT_EQ(log.appended.front(), "HEX-файл не выбран");
                EXPECT_EQ(log.lines, QStringList{"HEX-массив пуст"});
            }
            EXPECT_EQ(host.errorBoxes.size(), c.errorBox ? 1 : 0);
            ExpectButtonEnabledAgain();
        }
    }
}

// A front end without the window's part has no file to read again and no buttons: a write
// takes the image as it stands, and a read shows its image nowhere.
TEST_F(WritePreparationTest, WithoutAWindowAWriteTakesTheImageAsItStands)
{
    MemoryOperations windowless(liron, images, host);
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.name);
        Prepare(write.memory);
        *fileName_ = QStringLiteral("gone.hex");
        window_->shown = false;
        window_->shows = 0;
        host.buttonChanges.clear();

        flash_ ? windowless.FlashWrite() : windowless.EepromWrite(EepromArea::Eeprom);

        EXPECT_EQ(log.lines, QStringList{"Программирование выполнено"});
        const std::vector<std::uint8_t>& chip =
            write.memory == MemoryKind::Flash ? programmer.chip().flash : programmer.chip().eeprom;
        EXPECT_EQ(chip[0], 0x5A);
        EXPECT_EQ(chip[511], 0x5A);
        EXPECT_FALSE(*imageEmpty_);
        EXPECT_FALSE(*otherEmpty_);

        write.memory == MemoryKind::Flash ? windowless.FlashRead() : windowless.EepromRead(EepromArea::Eeprom);

        EXPECT_EQ(log.lines, QStringList{"Чтение выполнено"});
        EXPECT_EQ(image_->ByteAt(0), 0x5A);
        EXPECT_EQ(window_->shows, 0);
        EXPECT_FALSE(window_->shown);
        EXPECT_TRUE(host.buttonChanges.empty());
        EXPECT_EQ(*fileName_, QStringLiteral("gone.hex"));
    }
}

TEST_F(WritePreparationTest, EepromRefreshReadsLowerCaseEepOnly)
{
    for (const char* name : {"image.eep", "image.EEP"}) {
        SCOPED_TRACE(name);
        Prepare(MemoryKind::Eeprom);
        QTemporaryDir directory;
        QFile file(directory.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(":0100000012ED\r\n:00000001FF\r\n");
        file.close();
        host.eepromFileName = file.fileName();
        host.eepromWindow.shown = false;

        operations.EepromWrite(host.Area());

        EXPECT_EQ(images.eeprom.ByteAt(0), QString(name).endsWith("eep") ? 0x12 : 0x5A);
        EXPECT_FALSE(images.eepromArrayEmpty);
        EXPECT_TRUE(images.flashArrayEmpty);
    }
}

TEST_F(WritePreparationTest, RefreshPreparesTheImageForTheChipNowChosen)
{
    // Opened as an Atmega16 (16 KiB of 5A from an earlier read), written as an Atmega128.
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.name);
        Prepare(write.memory);
        Select(ChipModel::Atmega128);
        QTemporaryDir directory;
        QFile file(directory.filePath("image.hex"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(":0100000012ED\r\n:00000001FF\r\n");
        file.close();
        *fileName_ = file.fileName();
        window_->shown = false;

        Run();

        EXPECT_EQ(image_->CellText(1), "FF");
        if (write.memory == MemoryKind::Flash) {
            EXPECT_EQ(image_->CellText(0x1FFFF), "FF");
            EXPECT_EQ(image_->RowLabel(8192), "0x1fff0");
            // One page holds the file's byte; every other page is blank and skipped.
            // Without the erase, the chip is read where that page goes before it is sent.
            EXPECT_EQ(CommandHeads(Sent(), 4),
                      (QStringList{"AC530000", "20000000", "28000000", "20004000", "28004000", "48400300", "4C400000",
                                   "AAAA0000"}));
        } else {
            EXPECT_EQ(image_->CellText(0xFFF), "FF");
            EXPECT_EQ(programmer.chip().eeprom[0], 0x12);
            EXPECT_EQ(programmer.chip().eeprom[1], 0xFF);
        }
        EXPECT_EQ(log.lines.back(), "Программирование выполнено");
    }
}

struct CellCase {
    const char* name;
    int shownDataRows;  // 0: the whole image
    std::vector<std::pair<std::uint32_t, const char*>> cells;
    const char* reported;  // the line, or nullptr
};

TEST_F(WritePreparationTest, CellCheckStopsAtTheFirstCellWithNoByteValue)
{
    const CellCase cases[] = {
        {"three digits", 0, {{0x1A3, "1A3"}}, "Ошибка в HEX-массиве по адресу: 1a3h"},
        {"first in address order", 0, {{0x1A3, "1A3"}, {0x20, "G0"}}, "Ошибка в HEX-массиве по адресу: 20h"},
        {"empty, one digit and mixed case are bytes", 0, {{0x00, ""}, {0x01, "7"}, {0x02, "aB"}}, nullptr},
        {"hidden row beyond the row count", 4, {{0x100, "xyz"}}, "Ошибка в HEX-массиве по адресу: 100h"},
        {"shown rows before the hidden rest", 4, {{0x1F0, "xyz"}, {0x30, "0x1"}}, "Ошибка в HEX-массиве по адресу: 30h"},
        {"hidden cell with a byte value is sent", 4, {{0x1F0, "c"}}, nullptr},
    };
    for (const Write& write : kWrites) {
        for (const CellCase& c : cases) {
            SCOPED_TRACE(std::string(write.name) + ": " + c.name);
            Prepare(write.memory);
            for (const auto& [address, text] : c.cells) {
                image_->SetCellText(address, QString::fromUtf8(text));
            }
            if (c.shownDataRows > 0) {
                image_->SetRowCount(c.shownDataRows + 1);
            }
            host.buttonChanges.clear();

            Run();

            if (c.reported) {
                EXPECT_EQ(log.lines, QStringList{QString::fromUtf8(c.reported)});
                EXPECT_TRUE(Sent().empty());
            } else {
                EXPECT_EQ(log.lines.back(), "Программирование выполнено");
            }
            ExpectButtonEnabledAgain();
        }
    }
}

}  // namespace
}  // namespace liron::testing
