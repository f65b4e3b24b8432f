// The window on Arduino as ISP: the emulated ArduinoISP sketch behind a real pseudo-terminal,
// opened by its name as a user's port is, with the window's own runner (its worker thread runs
// the port's exchanges while the window paints), as liron --emulate --programmer arduino_as_isp.
#include "WindowFixture.h"

#include "app/EmulatedChipSocket.h"
#include "programmers/ProgrammerList.h"

#include <QAbstractItemView>
#include <QProcess>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace liron::testing {
namespace {

// Compared word for word with a log line in two tests, so a change to the wording the program logs
// has to be made here too.
const QString kConnected = QStringLiteral("Программатор Arduino as ISP (скетч ArduinoISP) подключен");

// Ties an emulated board on a port to the window under test. Window, dialogs and temporary folder
// come from the base class. A test calls one of the Start functions before it touches the form,
// except where it builds the form itself after StartSketch.
class ArduinoWindowTest : public WindowTest {
protected:
    // The body runs after the members are built, so the variable is set before StartBoard is
    // called but after the constructor of socket has run.
    ArduinoWindowTest()
    {
        // A board that writes EEPROM bytes and commits Flash pages faster than the real 45 and
        // 30 ms: the exchanges are the same.
        qputenv("LIRON_EMULATED_SERIAL", "eeprom-ms=0,commit-ms=0");
    }
    ~ArduinoWindowTest() override
    {
        // The form is inherited, so left alone it would be destroyed after socket, a member of
        // this class. It is built on the socket's backend and must go first.
        form.reset();
        qunsetenv("LIRON_EMULATED_SERIAL");
    }
    // StartBoard returns its error text, and an empty string means success. The function returns
    // void because the ASSERT macros can leave only a void function, and they leave just this one,
    // not the test that called it.
    void StartSketch()
    {
        ASSERT_EQ(socket.StartBoard(), QString());
        ASSERT_FALSE(socket.PortName().isEmpty());
    }
    // As liron --emulate --programmer arduino_as_isp starts the window.
    void StartOnSketch()
    {
        // The board has to run first: the port name it gets is read for the options just below.
        StartSketch();
        form = std::make_unique<TForm1>(socket.Backend(), dialogs,
                                        WindowProgrammerOptions{.given = arduino,
                                                                .givenPort = socket.PortName(),
                                                                .showChoice = true,
                                                                .remember = false,
                                                                .serialPorts = {}});
        socket.Follow(*form);
        form->show();
    }
    // The log is emptied after the chip is chosen, so that the connect lines cannot get into the
    // comparisons of the whole log that follow.
    void StartOnAtmega16()
    {
        StartOnSketch();
        Choose("ComboBox7", 1);
        form->Log().Clear();
    }
    // Sends a press and a release as events instead of calling a slot, so a disabled button does
    // not react.
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    QStringList ListItems(const char* list) const
    {
        QStringList items;
        const auto* box = Find<QComboBox>(list);
        for (int index = 0; index < box->count(); ++index) {
            items << box->itemText(index);
        }
        return items;
    }
    // Copies bytes straight from the emulated chip's memory, past the port and the window's
    // buffer, so it shows what was really programmed. offset + size must stay within the Flash: 0
    // and 0x4000 take 16384 bytes.
    QByteArray ChipFlash(std::size_t offset, std::size_t size) const
    {
        return {reinterpret_cast<const char*>(socket.Chip().flash.data() + offset), static_cast<qsizetype>(size)};
    }

    // Must stay declared above socket: members are built in order of declaration, and the
    // initializer of socket dereferences this pointer.
    const ProgrammerEntry* arduino = ProgrammerNamed("arduino_as_isp");
    EmulatedChipSocket socket{*arduino, ChipModel::Ve4u1887, {}};
};

TEST_F(ArduinoWindowTest, ConnectsOverThePortWithItsOneIspClockAndNoTargetClock)
{
    StartOnSketch();
    EXPECT_TRUE(LogLines().contains(kConnected)) << LogLines().join('\n').toStdString();
    EXPECT_EQ(form->ConnectionPictureIndex(), 1);
    // The whole list is compared, so a second clock or another spelling of this one fails here.
    EXPECT_EQ(ListItems("ComboBox8"), QStringList{"166,667кГц"});
    EXPECT_EQ(Find<QComboBox>("ComboBox8")->currentText(), QStringLiteral("166,667кГц"));
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("ComboBox9")->currentText(), QStringLiteral("1МГц"));
    // Choosing another chip must not enable the target clock list again, as this programmer gives
    // no such clock.
    Choose("ComboBox7", 1);
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("ProgrammerList")->currentText(), QStringLiteral("Arduino as ISP"));
    EXPECT_EQ(Find<QComboBox>("PortList")->currentText(), socket.PortName());
}

TEST_F(ArduinoWindowTest, FlashEepromFusesAndLockOfAnAtmega16ThroughThePort)
{
    StartOnAtmega16();
    ClickLabel("Label8");  // verify after write

    // Two stretches far apart: 16 bytes from address 0 and four from 0x3F00. A record's bytes add
    // up to zero in the low byte: 04+3F+00+00+DE+AD+BE+EF is 0x37B, and 7B+85 ends in 00. Changed
    // data needs a new last byte.
    dialogs.answers.enqueue(WriteFile(QStringLiteral("program.hex"), ":100000000C0D0E0F101112131415161718191A1BB8\r\n"
                                                                     ":043F0000DEADBEEF85\r\n"
                                                                     ":00000001FF\r\n"));
    Click("Button1");
    Click("Button3");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    EXPECT_EQ(ChipFlash(0, 16).toHex(), "0c0d0e0f101112131415161718191a1b");
    // Four bytes come from the record. The fifth lies past its end and must still read as erased,
    // FF.
    EXPECT_EQ(ChipFlash(0x3F00, 5).toHex(), "deadbeefff");

    // The buffer still holds the file's bytes, so a read that did nothing would look right. Cell 2
    // is spoiled first, and 0E can then come only from the chip.
    form->Images().flash.SetCellText(2, QStringLiteral("00"));
    Click("Button5");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(form->Images().flash.CellText(2), QStringLiteral("0E"));
    EXPECT_EQ(form->Images().flash.CellText(0x3F03), QStringLiteral("EF"));

    Click("Button6");
    EXPECT_EQ(LogLines(), QStringList{"Стирание выполнено"});
    EXPECT_EQ(ChipFlash(0, 0x4000), QByteArray(0x4000, '\xFF'));

    Find<QTabWidget>("PageControl1")->setCurrentIndex(1);
    dialogs.answers.enqueue(WriteFile(QStringLiteral("data.eep"), ":040010001122334442\r\n:00000001FF\r\n"));
    Click("Button7");
    Click("Button9");
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    const std::vector<std::uint8_t>& eeprom = socket.Chip().eeprom;
    // The record starts at 0x10, which is 16. Taking eight bytes from 14 shows two untouched bytes
    // on each side of the four written, so a write at a shifted address or of a wrong length is
    // noticed.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(eeprom.data()) + 14, 8).toHex(), "ffff11223344ffff");
    form->Images().eeprom.SetCellText(0x11, QStringLiteral("00"));
    Click("Button11");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(form->Images().eeprom.CellText(0x11), QStringLiteral("22"));

    Find<QTabWidget>("PageControl1")->setCurrentIndex(2);
    Choose("ComboBox1", 1);
    QTest::mouseClick(Find<QCheckBox>("CheckBox5"), Qt::LeftButton);
    Click("Button12");  // and its verify
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    // Looked up in the chip itself, because a mistake shared by the write and its verify would
    // still log a match.
    EXPECT_EQ(socket.Chip().fuseLow, 0x61);
    EXPECT_EQ(socket.Chip().fuseHigh, 0xDB);
    // Moves the page off the choice just written, so that the read has something to restore.
    Choose("ComboBox1", 0);
    Click("Button14");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(Find<QLineEdit>("Edit3")->text(), QStringLiteral("0x61"));

    Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
    Choose("ComboBox4", 1);
    ClickLabel("Label27");
    Click("Button15");  // and its verify
    EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
    // A programmed lock bit is 0, so 0xFE means that bit 0 alone was programmed.
    EXPECT_EQ(socket.Chip().lockBits, 0xFE);
    // Set back to 0 so that index 1 after the read can come only from the chip's lock byte.
    Choose("ComboBox4", 0);
    Click("Button17");
    EXPECT_EQ(LogLines(), QStringList{"Чтение выполнено"});
    EXPECT_EQ(Find<QComboBox>("ComboBox4")->currentIndex(), 1);
    // Counted over the whole session, so a failed exchange in an earlier step shows here even if
    // the log has since been replaced.
    EXPECT_EQ(form->Link().FailedTransfers(), 0);
}

// From the Liron programmer to the sketch on the port the system lists, and then to a port typed
// in, each through the window system's events.
TEST_F(ArduinoWindowTest, TheProgrammerAndThePortAreChosenAsTheUserDoes)
{
    StartSketch();
    const QString listed = socket.PortName();
    form = std::make_unique<TForm1>(usb, dialogs,
                                    WindowProgrammerOptions{.given = nullptr,
                                                            .givenPort = {},
                                                            .showChoice = false,
                                                            .remember = true,
                                                            .serialPorts = [this, listed](const ProgrammerEntry& entry) {
                                                                // Entries are told apart by address, which works
                                                                // because ProgrammerNamed points to the same entry
                                                                // the window passes in. The other programmers get no
                                                                // ports.
                                                                return &entry == arduino ? QStringList{listed}
                                                                                         : QStringList();
                                                            }});
    form->show();
    EXPECT_EQ(LogLines(), QStringList{"USB программатор подключен"});
    Find<QTabWidget>("PageControl1")->setCurrentIndex(4);
    auto* programmers = Find<QComboBox>("ProgrammerList");
    auto* ports = Find<QComboBox>("PortList");
    EXPECT_TRUE(programmers->isVisible());
    // The port list is hidden while the chosen programmer is not on a serial port. It appears
    // below with the Arduino.
    EXPECT_FALSE(ports->isVisible());

    QTest::mouseClick(programmers, Qt::LeftButton);
    ASSERT_TRUE(programmers->view()->isVisible());
    // End goes to the last entry, so this step relies on Arduino as ISP closing the list. A
    // programmer added after it would be picked instead.
    QTest::keyClick(programmers->view(), Qt::Key_End);
    QTest::keyClick(programmers->view(), Qt::Key_Return);
    EXPECT_EQ(programmers->currentText(), QStringLiteral("Arduino as ISP"));
    EXPECT_STREQ(form->ChosenProgrammer().name, "arduino_as_isp");
    EXPECT_TRUE(ports->isVisible());
    EXPECT_EQ(ports->currentText(), listed);
    EXPECT_TRUE(LogLines().contains(kConnected)) << LogLines().join('\n').toStdString();
    EXPECT_TRUE(form->Link().connected());
    EXPECT_FALSE(Find<QComboBox>("ComboBox9")->isEnabled());
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/kind")).toString(), QStringLiteral("arduino_as_isp"));
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/port")).toString(), listed);

    // A name inside the test's own temporary folder, where no such file is made, so opening it
    // fails whatever is plugged into the machine.
    const QString typed = directory.filePath(QStringLiteral("ttyACM9"));
    // Selecting the text first makes the typed path replace the listed port instead of being added
    // to it.
    ports->lineEdit()->selectAll();
    QTest::keyClicks(ports->lineEdit(), typed);
    QTest::keyClick(ports->lineEdit(), Qt::Key_Return);
    // The working connection is dropped even though the new port cannot be opened, and the typed
    // name is remembered all the same.
    EXPECT_FALSE(form->Link().connected());
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Последовательный порт %1 не найден: проверьте подключение").arg(typed)});
    EXPECT_EQ(QSettings().value(QStringLiteral("programmer/port")).toString(), typed);

    // The next run starts on the kind and the port remembered.
    form.reset();
    // Built without options, so kind and port come from the settings. The same missing-port line
    // shows that the typed port was really tried.
    form = std::make_unique<TForm1>(usb, dialogs);
    EXPECT_STREQ(form->ChosenProgrammer().name, "arduino_as_isp");
    EXPECT_EQ(LogLines(), QStringList{QStringLiteral("Последовательный порт %1 не найден: проверьте подключение").arg(typed)});
    EXPECT_EQ(Find<QComboBox>("PortList")->currentText(), typed);
}

#if defined(LIRON_WINDOW_PROGRAM) && !defined(_WIN32)
// As a user tries it: the window reaches the emulated sketch over its pseudo-terminal (the trace
// on standard error shows the sketch's sign-on, "AVR ISP", read from the port), though another
// programmer was remembered from a real run. (On Windows the trace goes to a file.)
TEST(ArduinoWindowProgram, TheEmulatedSketchAnswersTheWindowOverItsPort)
{
    QTemporaryDir settings;
    {
        // The inner block matters: the destructor of QSettings writes the file, and that must
        // happen before the program starts and reads it.
        QSettings remembered(settings.filePath(QStringLiteral("liron/liron.conf")), QSettings::IniFormat);
        remembered.setValue(QStringLiteral("programmer/kind"), QStringLiteral("usbasp"));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the value inherited from the test's main, which names a screen file by a relative
    // path.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LIRON_TRACE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    // waitForReadyRead watches only the current read channel, and the trace arrives on standard
    // error.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(LIRON_WINDOW_PROGRAM),
                  {QStringLiteral("--emulate"), QStringLiteral("--programmer"), QStringLiteral("arduino_as_isp")});
    QByteArray trace;
    // Output comes in arbitrary pieces, so it is gathered and searched as a whole. The ten seconds
    // apply to each wait, not to the loop, which also ends when the program exits.
    while (!trace.contains("serial in 56 52 20 49 53 50 10 -> 7") && program.waitForReadyRead(10000)) {
        trace += program.readAllStandardError();
    }
    // The window would stay open by itself. Waiting after the kill lets the process end before its
    // settings folder is removed.
    program.kill();
    program.waitForFinished(10000);
    // The sign-on is split over two reads: 41 is the letter A, and 56 52 20 49 53 50 spell "VR
    // ISP". The three lines must follow one another directly.
    EXPECT_TRUE(trace.contains("serial out 31 20 -> 2\nserial in 14 41 -> 2\nserial in 56 52 20 49 53 50 10 -> 7"))
        << trace.toStdString();
    // The programmer given on the command line must not overwrite the remembered one.
    EXPECT_EQ(QSettings(settings.filePath(QStringLiteral("liron/liron.conf")), QSettings::IniFormat)
                  .value(QStringLiteral("programmer/kind")),
              QStringLiteral("usbasp"));
}
#endif

}  // namespace
}  // namespace liron::testing
