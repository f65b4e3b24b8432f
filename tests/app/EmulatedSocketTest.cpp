// The chip in the socket of `liron --emulate`: of the model chosen in the window, on both
// emulated programmers, and kept in its file with --emulate=FILE.
#include "WindowFixture.h"

#include "app/EmulatedChipSocket.h"
#include "emulator/EmulatedChipFile.h"
#include "programmers/ProgrammerList.h"
#include "support/TestFiles.h"

#include <QToolButton>

namespace liron::testing {
namespace {

#ifdef LIRON_FORMATS_DIR

class EmulatedSocketTest : public WindowTest {
protected:
    ~EmulatedSocketTest() override { form.reset(); }
    // The window as `liron --emulate` starts it: the chip list at 1887ВЕ4У.
    void StartOn(EmulatedChipSocket& socket)
    {
        form = std::make_unique<TForm1>(socket.Backend(), dialogs);
        socket.Follow(*form);
        form->show();
    }
    // Moves down the chip list by the keyboard, `steps` entries.
    void ChooseDown(int steps)
    {
        for (int k = 0; k < steps; ++k) {
            QTest::keyClick(Find<QComboBox>("ComboBox7"), Qt::Key_Down);
        }
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    void WriteFlash(const char* file)
    {
        dialogs.answers.enqueue(FormatFile(file));
        Click("Button1");
        Click("Button3");
    }
    static QByteArray Flash(const EmulatedChip& chip, qsizetype size)
    {
        return {reinterpret_cast<const char*>(chip.flash.data()), size};
    }
};

TEST_F(EmulatedSocketTest, AChosenModelIsInTheSocketAndTakesItsProgram)
{
    const QByteArray program = ReadAll(FormatFile("atmega128.bin"));
    for (const ProgrammerEntry& kind : Programmers()) {
        if (kind.emulate == nullptr) {
            continue;  // a programmer on a serial port: its emulated board has a test of its own
        }
        SCOPED_TRACE(kind.name);
        EmulatedChipSocket socket(kind, ChipModel::Ve4u1887, {});
        StartOn(socket);
        ChooseDown(1);
        EXPECT_EQ(Find<QComboBox>("ComboBox7")->currentText(), QStringLiteral("Atmega16"));
        EXPECT_EQ(socket.Chip().signature, (std::array<std::uint8_t, 3>{0x1E, 0x94, 0x03}));
        ChooseDown(2);
        EXPECT_EQ(Find<QComboBox>("ComboBox7")->currentText(), QStringLiteral("Atmega128"));
        EXPECT_EQ(socket.Chip().signature, (std::array<std::uint8_t, 3>{0x1E, 0x97, 0x02}));
        ClickLabel("Label8");  // verify after write
        WriteFlash("atmega128.hex");
        EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
        EXPECT_EQ(Flash(socket.Chip(), program.size()), program);
        form.reset();
    }
}

TEST_F(EmulatedSocketTest, AReconnectOrTheSameChoiceKeepsTheChip)
{
    const QByteArray program = ReadAll(FormatFile("atmega16.bin"));
    for (const ProgrammerEntry& kind : Programmers()) {
        if (kind.emulate == nullptr) {
            continue;  // a programmer on a serial port: its emulated board has a test of its own
        }
        SCOPED_TRACE(kind.name);
        EmulatedChipSocket socket(kind, ChipModel::Ve4u1887, {});
        StartOn(socket);
        ChooseDown(1);
        WriteFlash("atmega16.hex");
        ASSERT_EQ(LogLines(), QStringList{"Программирование выполнено"});
        QTest::mouseClick(Find<QToolButton>("SpeedButton1"), Qt::LeftButton);  // connect again: the chip is chosen again
        Choose("ComboBox7", 1);  // the same model chosen again
        EXPECT_EQ(Flash(socket.Chip(), program.size()), program);
        ChooseDown(1);  // Atmega8535: a new blank chip
        EXPECT_EQ(Flash(socket.Chip(), program.size()), QByteArray(program.size(), '\xFF'));
        form.reset();
    }
}

TEST_F(EmulatedSocketTest, TheChipFileKeepsItsMemoriesAndIsSavedAfterEachOperation)
{
    const QByteArray program = ReadAll(FormatFile("atmega16.bin"));
    const QString file = directory.filePath(QStringLiteral("chip.json"));
    {
        EmulatedChipSocket socket(*ProgrammerNamed("usbasp"), ChipModel::Ve4u1887, file);
        ASSERT_EQ(socket.Load(), QString());  // no file yet: a new chip
        StartOn(socket);
        // The file's chip is kept, the erased 1887ВЕ4У it started as: erased before the write.
        ChooseDown(1);
        ClickLabel("Label12");
        WriteFlash("atmega16.hex");
        ASSERT_EQ(LogLines(), QStringList{"Программирование выполнено"});
        ClickLabel("Label12");
        EmulatedChip saved;
        ASSERT_EQ(LoadEmulatedChip(file, saved), QString());
        EXPECT_EQ(Flash(saved, program.size()), program);
        // Another model: the same chip, with that model's memories, as liron-cli -p would find it.
        ChooseDown(2);
        EXPECT_EQ(Flash(socket.Chip(), program.size()), program);
        Click("Button6");  // erased, as an operation of its own
        form.reset();
        ASSERT_EQ(LoadEmulatedChip(file, saved), QString());
        EXPECT_EQ(Flash(saved, program.size()), QByteArray(program.size(), '\xFF'));
        socket.Emulator().Chip().eeprom[0] = 0x42;  // after the last operation
    }
    // Saved when the socket went, and read at the next start.
    EmulatedChipSocket again(*ProgrammerNamed("usbasp"), ChipModel::Ve4u1887, file);
    ASSERT_EQ(again.Load(), QString());
    EXPECT_EQ(again.Chip().eeprom[0], 0x42);
}

#endif

}  // namespace
}  // namespace liron::testing
