// The program: the main window over the real USB programmer, or over an emulated one with
// --emulate (of any kind in the list of programmers), so that every operation can be tried
// without hardware.
#include "app/Dialogs.h"
#include "app/EmulatedChipSocket.h"
#include "app/QtTranslations.h"
#include "app/StartOptions.h"
#include "app/USB_LPT.h"
#include "programmers/ProgrammerList.h"
#include "link/SystemUsbBackend.h"

#include "Version.h"

#include <QApplication>
#include <QMessageBox>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr auto kEmulatedTransferTime = std::chrono::microseconds(250);

void PrintUsage()
{
    // The kinds of the list: the default first, "(the default)" after its name.
    std::string kinds = liron::DefaultProgrammer().name + std::string(" (the default)");
    const std::span<const liron::ProgrammerEntry> programmers = liron::Programmers();
    for (std::size_t index = 1; index < programmers.size(); ++index) {
        kinds += (index + 1 == programmers.size() ? " or " : ", ") + std::string(programmers[index].name);
    }
    std::printf("usage: liron [--emulate[=FILE] [--programmer %s] [--emulate-stall=N]]\n"
                "  --emulate          work with an emulated programmer and chip instead of the USB device\n"
                "  --emulate=FILE     the same, with the chip kept in FILE between runs (created when missing)\n"
                "  --programmer NAME  the emulated programmer: %s\n"
                "  --emulate-stall=N  the emulated Liron programmer stops answering after N transfers\n"
                "                     (each transfer then waits its time-out, at most 1 s)\n"
                "  --version          print the version and exit\n"
                "  --help             print this text and exit\n",
                liron::ProgrammerNames("|", "|").c_str(), kinds.c_str());
}

// The value of --programmer (as "--programmer NAME" or "--programmer=NAME"); empty when not
// given, and "--programmer" itself when its value is missing.
std::string_view ProgrammerOption(const std::vector<std::string_view>& options)
{
    for (auto option = options.begin(); option != options.end(); ++option) {
        if (option->starts_with("--programmer=")) {
            return option->substr(13);
        }
        if (*option == "--programmer") {
            return std::next(option) == options.end() ? *option : *std::next(option);
        }
    }
    return {};
}

// The emulated programmer the options name, with a new chip of the model the chip list starts
// with, erased, or the chip kept in the file of --emulate=FILE; the reason on standard error and
// none when they do not fit.
std::unique_ptr<liron::EmulatedChipSocket> EmulatedSocket(const std::vector<std::string_view>& options)
{
    const std::string_view programmer = ProgrammerOption(options);
    const auto stall = std::find_if(options.begin(), options.end(), [](std::string_view option) {
        return option.starts_with("--emulate-stall=");
    });
    const auto emulate = std::find_if(options.begin(), options.end(), [](std::string_view option) {
        return option.starts_with("--emulate=");
    });
    const QString file = emulate == options.end() ? QString() : QString::fromLocal8Bit(emulate->substr(10).data());
    if (emulate != options.end() && file.isEmpty()) {
        std::fputs("liron: --emulate= needs a file name\n", stderr);
        return nullptr;
    }
    const liron::ProgrammerEntry* entry =
        programmer.empty() ? &liron::DefaultProgrammer() : liron::ProgrammerNamed(std::string(programmer));
    if (entry == nullptr) {
        std::fprintf(stderr, "liron: --programmer takes %s\n", liron::ProgrammerNames(" or ").c_str());
        return nullptr;
    }
    auto socket = std::make_unique<liron::EmulatedChipSocket>(*entry, liron::kChipModels.front(), file);
    if (stall != options.end()
        && (socket->OnSerialPort()
            || !socket->Emulator().StallAfter(std::atoi(stall->substr(16).data()), std::chrono::seconds(1)))) {
        std::fprintf(stderr,
                     "liron: --emulate-stall works with the emulated Liron programmer only, not with --programmer %s\n",
                     entry->name);
        return nullptr;
    }
    if (const QString reason = socket->Load(); !reason.isEmpty()) {
        std::fprintf(stderr, "liron: --emulate=%s: %s\n", emulate->substr(10).data(), reason.toLocal8Bit().constData());
        return nullptr;
    }
    if (const QString reason = socket->StartBoard(); !reason.isEmpty()) {
        std::fprintf(stderr, "liron: --emulate: the emulated board's port cannot be made: %s\n",
                     reason.toLocal8Bit().constData());
        return nullptr;
    }
    if (socket->OnSerialPort()) {
        return socket;
    }
    liron::ProgrammerEmulator& emulator = socket->Emulator();
    emulator.SetRecording(false);
    emulator.SetTransferDelay(kEmulatedTransferTime);
    return socket;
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

bool DisplayFound([[maybe_unused]] const std::vector<std::string_view>& options)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !NoDisplay(options);
#else
    return true;
#endif
}

bool ErrorIsTerminal()
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// An option the program does not know is said before anything starts: on standard error,
// and in a box for a user with no terminal to read it on.
int RefuseUnknownArgument(int& argc, char* argv[], const QString& argument, const std::vector<std::string_view>& options)
{
    const bool box = !ErrorIsTerminal() && DisplayFound(options);
    std::optional<QApplication> application;
    QTranslator qtTexts;
    if (box) {
        application.emplace(argc, argv);
        liron::SetUpWindowApplication(qtTexts);
    }
    liron::PlatformDialogs dialogs;
    liron::SayUnknownArgument(liron::UnknownArgumentLine(argument), !box, dialogs);
    return 2;
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::vector<std::string_view> options(argv + 1, argv + argc);
    QStringList arguments;
    for (const std::string_view option : options) {
        arguments << QString::fromLocal8Bit(option.data(), static_cast<qsizetype>(option.size()));
    }
    if (const QString unknown = liron::UnknownArgument(arguments); !unknown.isEmpty()) {
        return RefuseUnknownArgument(argc, argv, unknown, options);
    }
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
    const bool emulating = given("--emulate") || std::any_of(options.begin(), options.end(), [](std::string_view option) {
                               return option.starts_with("--emulate=");
                           });
    if (!ProgrammerOption(options).empty() && !emulating) {
        std::fputs("liron: --programmer chooses the emulated programmer: give it with --emulate\n", stderr);
        return 2;
    }
    std::unique_ptr<liron::EmulatedChipSocket> emulated;
    if (emulating) {
        emulated = EmulatedSocket(options);
        if (!emulated) {
            return 2;
        }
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
        std::unique_ptr<liron::UsbBackend> usb = emulated ? nullptr : std::make_unique<liron::SystemUsbBackend>();
        liron::PlatformDialogs dialogs;
        liron::WindowProgrammerOptions programmerOptions;
        programmerOptions.serialPorts = [](const liron::ProgrammerEntry& entry) {
            QStringList names;
            for (const liron::SerialPortCandidate& candidate : liron::SerialProgrammerCandidates(liron::ListSerialPorts())) {
                if (candidate.entry == &entry) {
                    names << candidate.port.name;
                }
            }
            return names;
        };
        if (emulated) {
            programmerOptions.given = &emulated->Programmer();
            programmerOptions.givenPort = emulated->PortName();
            programmerOptions.showChoice = !ProgrammerOption(options).empty();
            programmerOptions.remember = false;
            programmerOptions.serialPorts = {};  // the run's programmer is the emulated one alone
        }
        liron::TForm1 form(emulated ? emulated->Backend() : *usb, dialogs, std::move(programmerOptions));
        if (emulated) {
            emulated->Follow(form);
        }
        form.show();
        return QApplication::exec();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, liron::kMessageBoxTitle, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        QMessageBox::critical(nullptr, liron::kMessageBoxTitle, QString());
    }
    return 1;
}
