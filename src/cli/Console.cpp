#include "cli/Console.h"

#include <cerrno>

#ifdef _WIN32
#include <QString>

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace liron::cli {

#ifdef _WIN32

namespace {

// The handle behind standard output or standard error; none for another stream (a log
// file), which is never a console.
HANDLE HandleOf(std::FILE* stream)
{
    if (stream == stdout) {
        return GetStdHandle(STD_OUTPUT_HANDLE);
    }
    if (stream == stderr) {
        return GetStdHandle(STD_ERROR_HANDLE);
    }
    return nullptr;
}

bool IsConsole(HANDLE handle, DWORD* mode = nullptr)
{
    DWORD held = 0;
    if (GetConsoleMode(handle, &held) == 0) {
        return false;
    }
    if (mode != nullptr) {
        *mode = held;
    }
    return true;
}

// A console that does not take escape sequences would show the colours' codes as text: they
// are left out there.
QString WithoutColours(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == QLatin1Char('\033') && at + 1 < text.size() && text[at + 1] == QLatin1Char('[')) {
            at += 2;
            while (at < text.size() && !text[at].isLetter()) {
                ++at;
            }
            continue;
        }
        plain += text[at];
    }
    return plain;
}

}  // namespace

void PrepareStandardStreams()
{
    for (std::FILE* stream : {stdin, stdout, stderr}) {
        ::_setmode(::_fileno(stream), _O_BINARY);
    }
    for (std::FILE* stream : {stdout, stderr}) {
        if (DWORD mode = 0; IsConsole(HandleOf(stream), &mode)) {
            SetConsoleMode(HandleOf(stream), mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        }
    }
}

bool IsTerminal(std::FILE* stream)
{
    return IsConsole(HandleOf(stream));
}

int TerminalWidth(std::FILE* stream)
{
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (GetConsoleScreenBufferInfo(HandleOf(stream), &screen) == 0) {
        return 0;
    }
    // The window's width, not the buffer's: a bar fits what the user sees.
    return screen.srWindow.Right - screen.srWindow.Left + 1;
}

bool ReaderGone(std::FILE* /*stream*/)
{
    // A pipe's writing end cannot be asked about its reader: the next write tells.
    return false;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t size)
{
    const HANDLE handle = HandleOf(stream);
    DWORD mode = 0;
    if (!IsConsole(handle, &mode)) {
        return std::fwrite(text, 1, size, stream) == size;
    }
    // What the stream holds comes first.
    if (std::fflush(stream) != 0) {
        return false;
    }
    QString wide = QString::fromUtf8(text, static_cast<qsizetype>(size));
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        wide = WithoutColours(wide);
    }
    const auto* units = reinterpret_cast<const wchar_t*>(wide.utf16());
    qsizetype written = 0;
    while (written < wide.size()) {
        DWORD done = 0;
        if (WriteConsoleW(handle, units + written, static_cast<DWORD>(wide.size() - written), &done, nullptr) == 0
            || done == 0) {
            errno = EIO;
            return false;
        }
        written += done;
    }
    return true;
}

#else

void PrepareStandardStreams() {}

bool IsTerminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) == 1;
}

int TerminalWidth(std::FILE* stream)
{
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0) {
        return size.ws_col;
    }
    return 0;
}

bool ReaderGone(std::FILE* stream)
{
    // Asked for no event, poll still says POLLERR for a pipe without a reader and POLLHUP for
    // a terminal that hung up.
    pollfd watched{::fileno(stream), 0, 0};
    return ::poll(&watched, 1, 0) == 1 && (watched.revents & (POLLERR | POLLHUP)) != 0;
}

bool WriteText(std::FILE* stream, const char* text, std::size_t size)
{
    return std::fwrite(text, 1, size, stream) == size;
}

#endif

#ifdef _WIN32

namespace {

BOOL WINAPI HoldControl(DWORD /*event*/)
{
    return TRUE;
}

}  // namespace

struct SignalHold::Saved {};

SignalHold::SignalHold() { SetConsoleCtrlHandler(HoldControl, TRUE); }

SignalHold::~SignalHold() { SetConsoleCtrlHandler(HoldControl, FALSE); }

#else

struct SignalHold::Saved {
    sigset_t mask{};
    struct sigaction pipe {};
};

SignalHold::SignalHold() : saved_(std::make_unique<Saved>())
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, &saved_->mask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_->pipe);
}

SignalHold::~SignalHold()
{
    sigaction(SIGPIPE, &saved_->pipe, nullptr);
    sigprocmask(SIG_SETMASK, &saved_->mask, nullptr);
}

#endif

}  // namespace liron::cli
