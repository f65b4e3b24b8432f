/*
 * Carries bytes between an emulated board and a host program, either over a pseudo-terminal or
 * over two queues in memory. On a pseudo-terminal the board works the master end while the host
 * opens the slave end by name, and that name exists only after a successful Open. In the in-memory
 * form the line object doubles as the port list that hands the host its port, and both ends work
 * on one state under one lock. Once the line is closed, the board's next receive returns a
 * negative value.
 */
#include "programmers/arduino/emulator/SketchLine.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>
#endif
#endif

namespace liron {

namespace {

#ifndef _WIN32
class PseudoTerminal final : public SketchLine {
public:
    ~PseudoTerminal() override { Close(); }
    QString Open() override
    {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        // Raw mode stops the terminal layer from echoing, translating line ends or holding input
        // until a newline, any of which would garble binary data.
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        name_ = QString::fromLocal8Bit(name);
        return {};
    }
    const QString& PortName() const override { return name_; }
    // A time-out, a poll error and a failed read all come back as 0 and look alike to the caller;
    // only a closed master gives -1.
    int Receive(std::uint8_t* bytes, std::size_t size, int timeoutMs) override
    {
        if (master_ < 0) {
            return -1;
        }
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0 || (ready.revents & POLLIN) == 0) {
            return 0;
        }
        const ssize_t got = read(master_, bytes, size);
        return got < 0 ? 0 : static_cast<int>(got);
    }
    void Send(const std::uint8_t* bytes, std::size_t size) override
    {
        // A write may take only part of the bytes, so the loop resumes after those taken: if 4 of
        // 10 go out, the next call offers the remaining 6.
        for (std::size_t done = 0; done < size && master_ >= 0;) {
            const ssize_t written = write(master_, bytes + done, size - done);
            if (written <= 0) {
                return;
            }
            done += static_cast<std::size_t>(written);
        }
    }
    void Close() override
    {
        // The slave end is kept open until now, so that the port stays while no host has it.
        for (int* fd : {&master_, &slave_}) {
            // The -1 mark makes a repeated call harmless, as when the destructor follows an
            // explicit Close.
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString name_;
};
#endif

// Both directions of a line inside the process.
struct SharedLine {
    std::mutex mutex;
    // Serves the waiters of both directions, each with its own predicate, hence notify_all:
    // notify_one could wake the wrong end and leave the right one waiting.
    std::condition_variable changed;
    std::deque<std::uint8_t> toBoard;
    std::deque<std::uint8_t> toHost;
    bool gone = false;
};

class InProcessPort final : public SerialPort {
public:
    explicit InProcessPort(std::shared_ptr<SharedLine> line) : line_(std::move(line)) {}
    // The queue has no size limit, so the bytes are taken at once and the time-out has no use.
    int Write(std::span<const std::uint8_t> bytes, int /*timeoutMs*/) override
    {
        const std::lock_guard lock(line_->mutex);
        if (line_->gone) {
            return -1;
        }
        line_->toBoard.insert(line_->toBoard.end(), bytes.begin(), bytes.end());
        line_->changed.notify_all();
        return static_cast<int>(bytes.size());
    }
    int Read(std::span<std::uint8_t> bytes, int timeoutMs) override
    {
        std::unique_lock lock(line_->mutex);
        // Waits for the whole request, not just its first byte: asked for 4 with 3 queued, it
        // returns those 3 only when the time-out or Close ends the wait.
        line_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return line_->gone || line_->toHost.size() >= bytes.size(); });
        // Bytes queued before Close are still handed out; -1 comes only when none are left.
        if (line_->gone && line_->toHost.empty()) {
            return -1;
        }
        const std::size_t got = std::min(bytes.size(), line_->toHost.size());
        std::copy_n(line_->toHost.begin(), got, bytes.begin());
        line_->toHost.erase(line_->toHost.begin(), line_->toHost.begin() + static_cast<std::ptrdiff_t>(got));
        return static_cast<int>(got);
    }
    // Each round waits afresh, so this returns only after 20 ms without a byte, and a board that
    // keeps sending prolongs it. The wait releases the lock, which lets Send go on meanwhile.
    void Drain() override
    {
        std::unique_lock lock(line_->mutex);
        // What is still on its way arrives within a moment of the last byte.
        while (line_->changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return !line_->toHost.empty(); })) {
            line_->toHost.clear();
        }
    }
    // As on a pseudo-terminal: the line has no modem lines.
    bool SetModemLines(bool /*dtr*/, bool /*rts*/) override { return false; }

private:
    std::shared_ptr<SharedLine> line_;
};

class InProcess final : public SketchLine, public SerialPorts {
public:
    QString Open() override { return {}; }
    const QString& PortName() const override { return name_; }
    int Receive(std::uint8_t* bytes, std::size_t size, int timeoutMs) override
    {
        std::unique_lock lock(line_->mutex);
        // Unlike the host's Read, a single byte ends this wait.
        line_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return line_->gone || !line_->toBoard.empty(); });
        // Close takes precedence here: bytes still queued for the board are not delivered.
        if (line_->gone) {
            return -1;
        }
        const std::size_t got = std::min(size, line_->toBoard.size());
        std::copy_n(line_->toBoard.begin(), got, bytes);
        line_->toBoard.erase(line_->toBoard.begin(), line_->toBoard.begin() + static_cast<std::ptrdiff_t>(got));
        return static_cast<int>(got);
    }
    void Send(const std::uint8_t* bytes, std::size_t size) override
    {
        const std::lock_guard lock(line_->mutex);
        line_->toHost.insert(line_->toHost.end(), bytes, bytes + size);
        line_->changed.notify_all();
    }
    void Close() override
    {
        const std::lock_guard lock(line_->mutex);
        line_->gone = true;
        line_->changed.notify_all();
    }
    // The line remains the owner: the pointer is valid only as long as this object.
    SerialPorts* Ports() override { return this; }
    std::unique_ptr<SerialPort> Open(const QString& name, int /*baud*/, SerialOpenFailure& failure) override
    {
        if (name != name_) {
            failure = SerialOpenFailure::NotFound;
            return nullptr;
        }
        failure = SerialOpenFailure::None;
        // The port shares ownership of the queues, so it may outlive this object. Ports opened
        // twice draw from the same queues.
        return std::make_unique<InProcessPort>(line_);
    }

private:
    QString name_ = QStringLiteral("emulated");
    std::shared_ptr<SharedLine> line_ = std::make_shared<SharedLine>();
};

}  // namespace

#ifndef _WIN32
std::unique_ptr<SketchLine> PseudoTerminalLine() { return std::make_unique<PseudoTerminal>(); }
#endif

std::unique_ptr<SketchLine> InProcessLine() { return std::make_unique<InProcess>(); }

std::unique_ptr<SketchLine> DefaultSketchLine()
{
#ifdef _WIN32
    return InProcessLine();
#else
    return PseudoTerminalLine();
#endif
}

}  // namespace liron
