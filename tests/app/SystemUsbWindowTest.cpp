// The window over the system's USB library, as a user's program runs: on Windows, libusb0.dll
// loaded and called as the real one would be, here the tests' own over the emulated
// programmers.
#ifdef LIRON_FAKE_LIBUSB0
#include "WindowFixture.h"

#include "link/SystemUsbBackend.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QPushButton>

namespace liron::testing {
namespace {

struct Kind {
    const char* name;
    const char* programmers;  // LIRON_EMULATED_PROGRAMMERS, the chip file in the test's folder
    const char* connected;
};

const Kind kKinds[] = {
    {"liron", "001:001=chip.json", "USB программатор подключен"},
    {"usbasp", "usbasp:001:001=chip.json", "USB программатор USBasp подключен"},
};

class SystemUsbWindowTest : public WindowTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(SystemUsbWindowTest, AFlashWriteVerifiesAndReadsBackThroughTheLibrary)
{
    QTemporaryDir folder;
    const QString chip = QDir::toNativeSeparators(folder.filePath(QStringLiteral("chip.json")));
    qputenv("LIRON_EMULATED_PROGRAMMERS", QString::fromLatin1(GetParam().programmers)
                                              .replace(QStringLiteral("chip.json"), chip).toUtf8());
    qputenv("LIRON_EMULATED_PART", "m16");
    {
        SystemUsbBackend library(QString::fromUtf8(LIRON_FAKE_LIBUSB0).toStdWString());
        ASSERT_FALSE(library.Unavailable().has_value());
        form = std::make_unique<TForm1>(library, dialogs);
        form->show();
        EXPECT_EQ(LogLines().value(0), QString::fromUtf8(GetParam().connected));
        Choose("ComboBox7", 1);  // ATmega16
        ClickLabel("Label8");    // verify after write
        form->Log().Clear();

        dialogs.answers.enqueue(WriteFile(QStringLiteral("program.hex"),
                                          ":100000000C0D0E0F101112131415161718191A1BB8\r\n:00000001FF\r\n"));
        QTest::mouseClick(Find<QPushButton>("Button1"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>("Button3"), Qt::LeftButton);
        EXPECT_EQ(LogLines(), QStringList{"Совпадение"});
        form->Images().flash.SetCellText(2, QStringLiteral("00"));
        QTest::mouseClick(Find<QPushButton>("Button5"), Qt::LeftButton);
        EXPECT_EQ(LogLines().last(), QStringLiteral("Чтение выполнено"));
        EXPECT_EQ(form->Images().flash.CellText(2), QStringLiteral("0E"));
        form.reset();  // closes the programmer, which saves the chip
    }
    EXPECT_TRUE(ReadAll(folder.filePath(QStringLiteral("chip.json"))).contains("0c0d0e0f10111213"));
    qunsetenv("LIRON_EMULATED_PROGRAMMERS");
    qunsetenv("LIRON_EMULATED_PART");
}

INSTANTIATE_TEST_SUITE_P(Programmers, SystemUsbWindowTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace liron::testing
#endif
