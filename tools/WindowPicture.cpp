// Makes the README's pictures of the window: the main window over the emulated programmer with an
// ATmega16, a Flash image opened and written, saved as it stands; or its settings tab with the
// programmer list, over an emulated programmer of the row named, as liron --emulate --programmer
// NAME shows it. scripts/screenshot.sh runs it under a virtual display, so that the pictures can
// be made again when the window changes:
//   liron-window-picture FIRMWARE.hex PICTURE.png
//   liron-window-picture --settings NAME PICTURE.png
#include "app/Dialogs.h"
#include "app/EmulatedChipSocket.h"
#include "app/QtTranslations.h"
#include "app/USB_LPT.h"
#include "programmers/ProgrammerList.h"
#include "programmers/liron/EmulatedProgrammer.h"

#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>

#include <cstdio>

namespace {

// Answers the open dialog with the firmware; nothing else is asked of it.
class FirmwareDialogs final : public liron::Dialogs {
public:
    explicit FirmwareDialogs(QString firmware) : firmware_(std::move(firmware)) {}
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return firmware_; }
    QString SaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
    void ShowError(QWidget*, const QString& message) override { std::fprintf(stderr, "%s\n", qPrintable(message)); }
    void ShowMessage(QWidget*, const QString& message) override { std::fprintf(stderr, "%s\n", qPrintable(message)); }

private:
    QString firmware_;
};

template <typename Widget>
Widget& Child(QWidget& form, const char* name)
{
    auto* widget = form.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr) {
        std::fprintf(stderr, "liron-window-picture: the window has no %s\n", name);
        std::exit(1);
    }
    return *widget;
}

// Compressed as far as PNG goes: the picture stays small.
int Save(QWidget& form, const char* picture)
{
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(picture), "PNG", 0)) {
        std::fprintf(stderr, "liron-window-picture: cannot write %s\n", picture);
        return 1;
    }
    return 0;
}

int SettingsPicture(const char* name, const char* picture)
{
    const liron::ProgrammerEntry* entry = liron::ProgrammerNamed(name);
    if (entry == nullptr) {
        std::fprintf(stderr, "liron-window-picture: no programmer %s\n", name);
        return 2;
    }
    liron::EmulatedChipSocket socket(*entry, liron::ChipModel::Atmega16, QString());
    if (const QString reason = socket.StartBoard(); !reason.isEmpty()) {
        std::fprintf(stderr, "liron-window-picture: %s\n", qPrintable(reason));
        return 1;
    }
    FirmwareDialogs dialogs{QString()};
    liron::TForm1 form(socket.Backend(), dialogs,
                       {.given = entry, .givenPort = socket.PortName(), .showChoice = true, .remember = false,
                        .serialPorts = {}});
    socket.Follow(form);
    form.show();
    auto& chips = Child<QComboBox>(form, "ComboBox7");
    chips.setCurrentIndex(1);
    emit chips.activated(1);
    Child<QTabWidget>(form, "PageControl1").setCurrentIndex(4);
    return Save(form, picture);
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const bool settings = argc == 4 && QByteArray(argv[1]) == "--settings";
    if (argc != 3 && !settings) {
        std::fputs("usage: liron-window-picture FIRMWARE.hex PICTURE.png\n"
                   "       liron-window-picture --settings PROGRAMMER PICTURE.png\n",
                   stderr);
        return 2;
    }
    // As the program starts: Russian, Qt's own texts too.
    QTranslator qtTexts;
    liron::SetUpWindowApplication(qtTexts);
    if (settings) {
        return SettingsPicture(argv[2], argv[3]);
    }

    liron::EmulatedProgrammer programmer;
    programmer.chip() = liron::EmulatedChipFor(liron::ChipModel::Atmega16);
    FirmwareDialogs dialogs(QString::fromLocal8Bit(argv[1]));
    liron::TForm1 form(programmer, dialogs);
    form.show();
    auto& chips = Child<QComboBox>(form, "ComboBox7");
    chips.setCurrentIndex(1);  // Atmega16, as the user chooses it
    emit chips.activated(1);
    Child<QPushButton>(form, "Button1").click();  // open the firmware
    Child<QPushButton>(form, "Button3").click();  // write and verify it
    return Save(form, argv[2]);
}
