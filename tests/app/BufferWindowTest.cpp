/*
 * Drives the hex buffer windows and the open and save buttons through the main window, then checks
 * window positions, grid cells, log lines and files. A test builds the window with Start and,
 * where a button asks for a file, queues the path in the replaced dialogs before the click; an
 * empty queue acts as a cancelled dialog. The form's images are the shared state: opening a file
 * and typing in the grid fill them, and saving reads them. Flags beside the images tell whether a
 * file has been loaded.
 */
#include "WindowFixture.h"

#include "app/HexBufferForm.h"
#include "image/HexArray.h"
#include "image/HexArrayModel.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>

namespace liron::testing {
namespace {

using BufferWindowTest = WindowTest;

// One button toggles the window, so it must stay enabled after both clicks.
TEST_F(BufferWindowTest, BufferButtonShowsBesideTheMainWindowThenHides)
{
    Start(false);
    form->move(100, 80);
    Find<QPushButton>("Button19")->click();
    EXPECT_TRUE(form->Form2().isVisible());
    EXPECT_EQ(form->Form2().frameGeometry().topLeft(), form->frameGeometry().topLeft() + QPoint(470, 0));
    EXPECT_EQ(form->Form2().windowTitle(), QStringLiteral("Hex-файл"));
    Find<QPushButton>("Button19")->click();
    EXPECT_FALSE(form->Form2().isVisible());
    EXPECT_TRUE(Find<QPushButton>("Button19")->isEnabled());
}

// Beside the main window where it fits there; otherwise as near to that place as it stands
// wholly on the screen that holds the main window (a 1280-pixel laptop, a monitor right of it).
TEST_F(BufferWindowTest, TheBufferWindowStaysOnTheScreenOfTheMainWindow)
{
    // The positions below hold only for the two screens that the test's main describes, 1280x800
    // and, to the right of it, 1920x1080. Without them the cases mean nothing, so the test stops.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    Start(false);
    // The wanted place is 470 pixels right of the main window, pulled back where the frame of
    // 464x421 would leave the screen. From x = 700 that is 1170, but 1280 - 464 = 816 is the
    // limit; from y = 600 the limit is 800 - 421 = 379. On the monitor the limits are 3200 - 464 =
    // 2736 and 1080 - 421 = 659. A change in the window's size changes these numbers.
    const struct {
        const char* name;
        QPoint main;    // the main window's frame, top left
        QPoint buffer;  // the buffer window's frame, top left
    } cases[] = {
        {"beside, on the laptop", {100, 80}, {570, 80}},
        {"past the laptop's right edge", {700, 80}, {816, 80}},
        {"past the laptop's bottom", {100, 600}, {570, 379}},
        {"beside, on the monitor", {1300, 10}, {1770, 10}},
        {"past the monitor's right edge and bottom", {2700, 900}, {2736, 659}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form->move(c.main);
        // The expected places are worked out from this corner, so a move that ended elsewhere
        // would make the checks below meaningless.
        ASSERT_EQ(form->frameGeometry().topLeft(), c.main);
        QTest::mouseClick(Find<QPushButton>("Button19"), Qt::LeftButton);
        ASSERT_TRUE(form->Form2().isVisible());
        const QRect buffer = form->Form2().frameGeometry();
        EXPECT_EQ(buffer.topLeft(), c.buffer);
        EXPECT_TRUE(form->screen()->geometry().contains(buffer)) << buffer.x() << "," << buffer.y() << " "
                                                                 << buffer.width() << "x" << buffer.height();
        // Hidden again so that the next case places the window anew when it is shown.
        QTest::mouseClick(Find<QPushButton>("Button19"), Qt::LeftButton);
        ASSERT_FALSE(form->Form2().isVisible());
    }
}

TEST_F(BufferWindowTest, FreshGridShowsTheHeaderAndEmptyRows)
{
    Start(false);
    const HexArrayModel& model = *form->Form2().Model();
    EXPECT_EQ(model.rowCount(), 127);
    EXPECT_EQ(model.columnCount(), 16);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("0"));
    EXPECT_EQ(model.headerData(15, Qt::Horizontal).toString(), QStringLiteral("f"));
    // With no file opened the rows carry no address. After an open they do, as the RowLabel check
    // in a later test shows.
    EXPECT_TRUE(model.headerData(0, Qt::Vertical).toString().isEmpty());
}

TEST_F(BufferWindowTest, TwoTypedCharactersMoveTheSelectionToTheNextCell)
{
    Start(false);
    HexBufferForm& window = form->Form2();
    window.ShowBesideMainWindow();
    // Byte column 16 of data row 3 is model cell (2, 15).
    window.StringGrid1SetEditText(2, 15, QStringLiteral("a"));
    EXPECT_EQ(form->Images().flash.CellText(2 * 16 + 15), QStringLiteral("a"));
    window.StringGrid1SetEditText(2, 15, QStringLiteral("ab"));
    EXPECT_EQ(form->Images().flash.CellText(2 * 16 + 15), QStringLiteral("ab"));
    // The image is one run of cells, 16 to a row: cell (2, 15) is number 47, and the next one, 48,
    // is (3, 0). The selection therefore wraps to the next row.
    EXPECT_EQ(window.Grid()->currentIndex(), window.Model()->index(3, 0));
    // Exactly two characters move the selection. Three are stored as typed but leave it at (3, 0),
    // where a move would have gone to (5, 4).
    window.StringGrid1SetEditText(5, 3, QStringLiteral("123"));
    EXPECT_EQ(form->Images().flash.CellText(5 * 16 + 3), QStringLiteral("123"));
    EXPECT_EQ(window.Grid()->currentIndex(), window.Model()->index(3, 0));
}

TEST_F(BufferWindowTest, OpeningAHexFileFillsTheImageShowsItAndClearsTheFlag)
{
    Start(false);
    // The first record sets the segment base to 0. The second puts 0C 94 2A 00 at 0x10, so cell
    // 0x14 is the first one past the data. The upper-case extension must be accepted too.
    const QString path = WriteFile(QStringLiteral("image.HEX"), ":020000020000FC\r\n:040010000C942A0022\r\n:00000001FF\r\n");
    dialogs.answers.enqueue(path);
    Find<QPushButton>("Button1")->click();
    EXPECT_EQ(dialogs.openFilters,
              QStringList{QStringLiteral("HEX Files|*.HEX|BIN files|*.BIN|ELF files|*.ELF"
                                         "|S-record files|*.SREC;*.S19;*.S28;*.S37;*.MOT|Все поддерживаемые файлы"
                                         "|*.HEX;*.BIN;*.ELF;*.SREC;*.S19;*.S28;*.S37;*.MOT|Все файлы|*")});
    const HexArray& image = form->Images().flash;
    EXPECT_EQ(image.CellText(0x10), QStringLiteral("0C"));
    EXPECT_EQ(image.CellText(0x12), QStringLiteral("2A"));
    EXPECT_EQ(image.CellText(0x14), QStringLiteral("00"));  // model 0 fills with 00
    EXPECT_EQ(image.RowCount(), 8192 / 16 + 1);
    // Row 0 is the header, so row 512 holds the bytes from 511 * 16 = 8176, which is 0x1FF0.
    EXPECT_EQ(image.RowLabel(512), QStringLiteral("0x01ff0"));
    EXPECT_EQ(Find<QLineEdit>("Edit1")->text(), path);
    EXPECT_TRUE(form->Form2().isVisible());
    EXPECT_FALSE(form->Images().flashArrayEmpty);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
}

TEST_F(BufferWindowTest, CancelledOrUnreadableOpenKeepsTheFlag)
{
    Start(false);
    Find<QPushButton>("Button7")->click();  // cancelled
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Файл не выбран")});
    EXPECT_TRUE(form->Images().eepromArrayEmpty);
    EXPECT_FALSE(form->Form3().isVisible());

    const QString missing = directory.filePath(QStringLiteral("gone.eep"));
    dialogs.answers.enqueue(missing);
    Find<QPushButton>("Button7")->click();
    // The line from the cancelled dialog must be gone. The test stops on any other count, since
    // first() needs a line to return.
    ASSERT_EQ(LogLines().size(), 1);
    EXPECT_TRUE(LogLines().first().contains(missing));
    EXPECT_TRUE(form->Images().eepromArrayEmpty);
    EXPECT_TRUE(Find<QLineEdit>("Edit2")->text().isEmpty());
}

TEST_F(BufferWindowTest, BadRecordTypeShowsTheErrorBoxAndStopsTheOpen)
{
    Start(false);
    // The type field of this record reads 0G, which is not hexadecimal. The error box has to quote
    // those two characters.
    dialogs.answers.enqueue(WriteFile(QStringLiteral("bad.hex"), ":0100000G0055\r\n"));
    Find<QPushButton>("Button1")->click();
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("0G")));
    EXPECT_TRUE(form->Images().flashArrayEmpty);
    EXPECT_TRUE(Find<QPushButton>("Button1")->isEnabled());
}

TEST_F(BufferWindowTest, SavingWritesTheWholeImageAndAddsTheExtension)
{
    Start(false);
    const QString base = directory.filePath(QStringLiteral("saved"));
    dialogs.answers.enqueue(base);
    Find<QPushButton>("Button8")->click();  // EEPROM of model 0: 1024 bytes, never set
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Информация сохранена в файл: \"%1.hex\"").arg(base)});
    QFile saved(base + QStringLiteral(".hex"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, and an empty piece after
    // the last one.
    const QList<QByteArray> lines = saved.readAll().split('\n');
    EXPECT_EQ(lines.first(), QByteArray(":020000020000FC\r"));
    // Sixteen zero bytes at address 0: only the length 0x10 counts in the sum, so the checksum is
    // 0x100 - 0x10 = f0, written in lower case.
    EXPECT_EQ(lines[1], QByteArray(":10000000") + QByteArray(32, '0') + QByteArray("f0\r"));
    EXPECT_EQ(lines.size(), 1024 / 16 + 3);  // segment, records, end, and the empty rest

    Find<QPushButton>("Button2")->click();  // cancelled
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Файл не выбран")});
}

TEST_F(BufferWindowTest, SaveRefusesACellWithNoByteValue)
{
    Start(false);
    // Three digits do not fit a byte. The text matches the cell's address on purpose of the check
    // below: the message gives 1a3h in lower case, so it names the address and not the typed text.
    form->Images().flash.SetCellText(0x1A3, QStringLiteral("1A3"));
    const QString path = directory.filePath(QStringLiteral("refused.hex"));
    dialogs.answers.enqueue(path);
    Find<QPushButton>("Button2")->click();
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Ошибка в HEX-массиве по адресу: 1a3h")});
    // The refused save must leave no file behind. The path already ends in .hex, so this is the
    // very name a save would have used.
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace liron::testing
