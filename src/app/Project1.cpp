// The program: the main window over the real USB programmer, or over the emulated one with
// --emulate, so that every operation can be tried without hardware.
#include "app/Dialogs.h"
#include "app/QtTranslations.h"
#include "app/USB_LPT.h"
#include "emulator/EmulatedProgrammer.h"
#include "link/LibUsbBackend.h"

#include "Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr auto kEmulatedTransferTime = std::chrono::microseconds(250);

void PrintUsage()
{
    std::puts("usage: liron [--emulate [--emulate-stall=N]]\n"
              "  --emulate          work with an emulated programmer and chip instead of the USB device\n"
              "  --emulate-stall=N  the emulated programmer stops answering after N transfers\n"
              "                     (each transfer then waits its time-out, at most 1 s)\n"
              "  --version          print the version and exit\n"
              "  --help             print this text and exit");
}

// Qt would abort with a message that suggests reinstalling the program; nothing is wrong
// with it, there is no display to draw on. A platform named by the user is left to Qt.
bool NoDisplay(const std::vector<std::string_view>& options)
{
    const auto unset = [](const char* name) { return qEnvironmentVariableIsEmpty(name); };
    const bool platformNamed = std::any_of(options.begin(), options.end(), [](std::string_view option) {
        return option == "-platform" || option == "--platform" || option.starts_with("-platform=");
    });
    return unset("QT_QPA_PLATFORM") && !platformNamed && unset("DISPLAY") && unset("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> options(argv + 1, argv + argc);
    const auto given = [&options](std::string_view option) {
        return std::find(options.begin(), options.end(), option) != options.end();
    };
    if (given("--help") || given("-h")) {
        PrintUsage();
        return 0;
    }
    if (given("--version")) {
        std::printf("liron %s\n", liron::kVersion);
        return 0;
    }

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    if (NoDisplay(options)) {
        std::fputs("liron: no display found (DISPLAY and WAYLAND_DISPLAY are not set); to start it "
                   "anyway: xvfb-run liron, or QT_QPA_PLATFORM=offscreen liron\n",
                   stderr);
        return 1;
    }
#endif

    QApplication application(argc, argv);
    QTranslator qtTexts;
    liron::SetUpWindowApplication(qtTexts);
    QApplication::setApplicationVersion(QLatin1String(liron::kVersion));
    // Lets the task bar match the window to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("liron"));
    try {
        std::unique_ptr<liron::UsbBackend> backend;
        if (given("--emulate")) {
            auto emulator = std::make_unique<liron::EmulatedProgrammer>();
            // A new chip of the model the chip list starts with, erased.
            emulator->chip() = liron::EmulatedChipFor(liron::kChipModels.front());
            emulator->SetRecording(false);
            emulator->SetTransferDelay(kEmulatedTransferTime);
            for (const std::string_view option : options) {
                if (option.starts_with("--emulate-stall=")) {
                    emulator->StallAfter(std::atoi(option.substr(16).data()), std::chrono::seconds(1));
                }
            }
            backend = std::move(emulator);
        } else {
            backend = std::make_unique<liron::LibUsbBackend>();
        }
        liron::PlatformDialogs dialogs;
        liron::TForm1 form(*backend, dialogs);
        form.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, liron::kMessageBoxTitle, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, liron::kMessageBoxTitle, QString());
    }
    return 1;
}
