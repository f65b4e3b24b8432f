// The program: the main window over the real USB programmer, or over the emulated one with
// --emulate, so that every operation can be tried without hardware.
#include "app/Dialogs.h"
#include "app/USB_LPT.h"
#include "emulator/EmulatedProgrammer.h"
#include "link/LibUsbBackend.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

constexpr auto kEmulatedTransferTime = std::chrono::microseconds(250);

void PrintUsage()
{
    std::puts("usage: liron [--emulate]\n"
              "  --emulate  work with an emulated programmer and chip instead of the USB device");
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("liron"));

    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        PrintUsage();
        return 0;
    }
    try {
        std::unique_ptr<liron::UsbBackend> backend;
        if (arguments.contains(QStringLiteral("--emulate"))) {
            auto emulator = std::make_unique<liron::EmulatedProgrammer>();
            emulator->SetRecording(false);
            emulator->SetTransferDelay(kEmulatedTransferTime);
            backend = std::move(emulator);
        } else {
            backend = std::make_unique<liron::LibUsbBackend>();
        }
        liron::PlatformDialogs dialogs;
        liron::TForm1 form(*backend, dialogs);
        form.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QStringLiteral("Программатор Лирон"), QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, QStringLiteral("Программатор Лирон"), QString());
    }
    return 1;
}
