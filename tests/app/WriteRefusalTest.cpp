// What "Запись" must not program: an image a file with problems gave, whether its buffer window
// is shown or not, and a chip whose erase did not happen.
#include "WindowFixture.h"

#include "app/HexBufferForm.h"
#include "support/TestFiles.h"

namespace liron::testing {
namespace {

#ifdef LIRON_FORMATS_DIR

const QString kTransferWarning =
    QStringLiteral("Внимание: ошибок обмена с программатором - 1. Результат не подтвержден, повторите операцию");

int CountSent(const EmulatedProgrammer& programmer, std::uint8_t b0, std::uint8_t b1)
{
    int count = 0;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        count += packet[0] == b0 && packet[1] == b1 ? 1 : 0;
    }
    return count;
}

// The Flash read requests a verify sends.
int CountReadRequests(const EmulatedProgrammer& programmer)
{
    int count = 0;
    for (const CommandPacket& packet : programmer.SentPackets()) {
        count += packet[0] == 0x20 || packet[0] == 0x28 ? 1 : 0;
    }
    return count;
}

class WriteRefusalTest : public WindowTest {
protected:
    // An Atmega16 over the emulated programmer.
    void StartAtmega16()
    {
        Start(true);
        Choose("ComboBox7", 1);
        form->Log().Clear();
    }
    void Open(const QString& path)
    {
        dialogs.answers.enqueue(path);
        QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    // The Atmega16 program as avr-objcopy made it, with a line that is no record after its first.
    QString BadRecordFile()
    {
        QByteArray text = ReadAll(FormatFile("atmega16.hex"));
        text.insert(text.indexOf('\n') + 1, "this line is no record\n");
        return WriteFile(QStringLiteral("bad-record.hex"), text);
    }
};

TEST_F(WriteRefusalTest, AFileWithProblemsIsNotWrittenWhetherItsBufferIsShownOrNot)
{
    // The Atmega128 program reaches past 0x10000, far beyond the Atmega16's 16 KiB.
    const qsizetype beyond = ReadAll(FormatFile("atmega128.bin")).size() - 16384;
    ASSERT_GT(beyond, 0x10000);
    const struct {
        const char* name;
        QString path;
        QStringList lines;
    } files[] = {
        {"bad record", BadRecordFile(), {"Ошибка в читаемом HEX-файле", "Первая ошибочная строка файла: 2"}},
        {"beyond the chip", FormatFile("atmega128.hex"),
         {QStringLiteral("Данные за пределами памяти микросхемы: %1 байт, первый адрес: 4000h").arg(beyond)}},
        {"beyond the chip, raw", FormatFile("atmega128.bin"),
         {QStringLiteral("Данные за пределами памяти микросхемы: %1 байт, первый адрес: 4000h").arg(beyond)}},
        {"binary named .hex", WriteFile(QStringLiteral("program.hex"), ReadAll(FormatFile("atmega16.bin"))),
         {"Ошибка в читаемом HEX-файле", "Файл не в формате Intel HEX: первая строка не начинается с \":\""}},
    };
    for (const auto& file : files) {
        for (const bool shown : {true, false}) {
            SCOPED_TRACE(std::string(file.name) + (shown ? ", buffer shown" : ", buffer hidden"));
            StartAtmega16();
            Open(file.path);
            EXPECT_EQ(LogLines(), file.lines);
            EXPECT_TRUE(form->Form2().isVisible());  // what could be read is shown
            if (!shown) {
                Click("Button19");
                ASSERT_FALSE(form->Form2().isVisible());
            }
            programmer.ClearRecord();

            Click("Button3");

            EXPECT_EQ(LogLines(), file.lines);
            EXPECT_TRUE(programmer.SentPackets().empty());
            EXPECT_TRUE(Find<QPushButton>("Button3")->isEnabled());
        }
    }
}

TEST_F(WriteRefusalTest, AGoodFileOrAChipReadEndsTheRefusal)
{
    const struct {
        const char* name;
        std::function<void()> mend;
    } mends[] = {
        {"good file", [this] { Open(FormatFile("atmega16.hex")); }},
        {"chip read", [this] { Click("Button5"); }},
    };
    for (const auto& mend : mends) {
        SCOPED_TRACE(mend.name);
        StartAtmega16();
        Open(BadRecordFile());
        mend.mend();
        programmer.ClearRecord();

        Click("Button3");

        EXPECT_EQ(LogLines(), QStringList{"Программирование выполнено"});
        EXPECT_GT(CountSent(programmer, 0x4C, 0x40), 0);  // pages were written
    }
}

TEST_F(WriteRefusalTest, AWriteWhoseEraseLostAReplySendsNoPage)
{
    const struct {
        const char* name;
        int failedTransfer;  // counted from the write's click: the erase's exchanges come first
    } faults[] = {
        {"ProgrammingEnable reply", 1},  // the erase is refused
        {"ChipErase reply", 3},          // the erase runs to its end
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        StartAtmega16();
        ClickLabel("Label12");  // "Стирание перед записью"
        ClickLabel("Label8");   // "Автоматический контроль после программирования"
        Open(FormatFile("atmega16.hex"));
        programmer.ClearRecord();
        usb.FailTransferAt(fault.failedTransfer);

        Click("Button3");

        EXPECT_EQ(LogLines(), (QStringList{"Программирование отменено: микросхема не стерта", kTransferWarning}));
        EXPECT_EQ(CountSent(programmer, 0x4C, 0x40), 0);
        EXPECT_EQ(CountReadRequests(programmer), 0);  // no verify either
        EXPECT_TRUE(Find<QPushButton>("Button3")->isEnabled());
        usb.ClearFaults();
    }
}

// Open one file, write it, open another and write again: without "Стирание перед записью" the
// second write would AND its bytes into the first program, so it is refused before any page.
TEST_F(WriteRefusalTest, ASecondProgramIsNotWrittenOverTheFirstWithoutTheErase)
{
    StartAtmega16();
    ClickLabel("Label8");  // "Автоматический контроль после программирования"
    Open(FormatFile("atmega16.hex"));
    Click("Button3");
    ASSERT_EQ(LogLines(), QStringList{"Совпадение"});
    const std::vector<std::uint8_t> first = programmer.chip().flash;

    Open(FormatFile("atmega16-eeprom.hex"));  // other bytes at the start of the Flash
    programmer.ClearRecord();
    Click("Button3");

    EXPECT_EQ(LogLines(), (QStringList{"Программирование...",
                                       "Программирование отменено: микросхема не стерта. Включите «Стирание перед записью»"}));
    EXPECT_EQ(CountSent(programmer, 0x4C, 0x40), 0);
    EXPECT_EQ(programmer.chip().flash, first);
    EXPECT_TRUE(Find<QPushButton>("Button3")->isEnabled());

    ClickLabel("Label12");  // "Стирание перед записью"
    Click("Button3");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
}

TEST_F(WriteRefusalTest, TheWritesFailedTransfersStayInViewAfterTheVerify)
{
    StartAtmega16();
    ClickLabel("Label8");  // "Автоматический контроль после программирования"
    Open(FormatFile("atmega16.hex"));
    usb.FailOpcode(0x4C);  // no page is committed

    Click("Button3");

    const QStringList lines = LogLines();
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "Ошибка сравнения по адресу: 0h");
    EXPECT_EQ(lines[1], "Рекомендация: уменьшите скорость работы SPI \"Установки\"");
    EXPECT_TRUE(lines[2].startsWith("Внимание: ошибок обмена с программатором - ")) << lines[2].toStdString();
}

#endif

}  // namespace
}  // namespace liron::testing
