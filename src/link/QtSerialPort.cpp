#include "link/SerialPort.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace liron {

namespace {

// One thread that owns a QSerialPort from its opening to its closing: QSerialPort is used on
// the thread that made it, while the link's calls come from whichever thread runs its transfers
// (the window's worker, or the caller itself).
class PortThread {
public:
    PortThread() : thread_(QThread::create([this] { Loop(); })) { thread_->start(); }
    ~PortThread()
    {
        {
            const std::lock_guard lock(mutex_);
            quit_ = true;
        }
        posted_.notify_one();
        thread_->wait();
    }
    PortThread(const PortThread&) = delete;
    PortThread& operator=(const PortThread&) = delete;

    // Runs `job` on the port's thread and returns once it has run.
    void Run(const std::function<void()>& job)
    {
        std::unique_lock lock(mutex_);
        job_ = &job;
        posted_.notify_one();
        done_.wait(lock, [this] { return job_ == nullptr; });
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            posted_.wait(lock, [this] { return quit_ || job_ != nullptr; });
            if (job_ != nullptr) {
                (*job_)();
                job_ = nullptr;
                done_.notify_one();
            }
            if (quit_) {
                return;
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable posted_;
    std::condition_variable done_;
    const std::function<void()>* job_ = nullptr;
    bool quit_ = false;
    // A QThread, not a std::thread: QSerialPort's notifiers need one.
    std::unique_ptr<QThread> thread_;
};

class QtSerialPort final : public SerialPort {
public:
    explicit QtSerialPort(std::unique_ptr<PortThread> thread, std::unique_ptr<QSerialPort> port)
        : thread_(std::move(thread)), port_(std::move(port))
    {
    }
    ~QtSerialPort() override
    {
        thread_->Run([this] { port_.reset(); });
    }
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    int Write(std::span<const std::uint8_t> bytes, int timeoutMs) override
    {
        int result = -1;
        thread_->Run([&] {
            const qint64 written =
                port_->write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
            if (written < 0) {
                return;
            }
            while (port_->bytesToWrite() > 0) {
                if (!port_->waitForBytesWritten(timeoutMs)) {
                    if (port_->error() != QSerialPort::TimeoutError) {
                        return;
                    }
                    break;
                }
            }
            result = static_cast<int>(written);
        });
        return result;
    }

    int Read(std::span<std::uint8_t> bytes, int timeoutMs) override
    {
        int result = -1;
        thread_->Run([&] {
            std::size_t got = 0;
            QDeadlineTimer deadline(timeoutMs);
            while (got < bytes.size()) {
                if (port_->bytesAvailable() == 0) {
                    const auto left = static_cast<int>(deadline.remainingTime());
                    if (left <= 0 || !port_->waitForReadyRead(left)) {
                        if (port_->error() != QSerialPort::TimeoutError && port_->error() != QSerialPort::NoError) {
                            return;  // the port is gone
                        }
                        break;
                    }
                }
                const qint64 read = port_->read(reinterpret_cast<char*>(bytes.data() + got),
                                                static_cast<qint64>(bytes.size() - got));
                if (read < 0) {
                    return;
                }
                got += static_cast<std::size_t>(read);
            }
            port_->clearError();
            result = static_cast<int>(got);
        });
        return result;
    }

    void Drain() override
    {
        thread_->Run([&] {
            // What is still on its way arrives within a moment of the last byte.
            while (port_->waitForReadyRead(20)) {
                port_->readAll();
            }
            port_->readAll();
            port_->clear(QSerialPort::Input);
            port_->clearError();
        });
    }

    bool SetModemLines(bool dtr, bool rts) override
    {
        bool set = false;
        thread_->Run([&] {
            set = port_->setDataTerminalReady(dtr);
            set = port_->setRequestToSend(rts) && set;
            port_->clearError();
        });
        return set;
    }

private:
    std::unique_ptr<PortThread> thread_;
    std::unique_ptr<QSerialPort> port_;
};

// Whether the user may open the device at all: a port that is refused otherwise is busy.
bool MayOpen(const QString& name)
{
#ifdef _WIN32
    Q_UNUSED(name);
    return true;
#else
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
    return access(path.toLocal8Bit().constData(), R_OK | W_OK) == 0;
#endif
}

class QtSerialPorts final : public SerialPorts {
public:
    std::unique_ptr<SerialPort> Open(const QString& name, int baud, SerialOpenFailure& failure) override
    {
        auto thread = std::make_unique<PortThread>();
        std::unique_ptr<QSerialPort> port;
        thread->Run([&] {
            port = std::make_unique<QSerialPort>(name);
            port->setBaudRate(baud);
            port->setDataBits(QSerialPort::Data8);
            port->setParity(QSerialPort::NoParity);
            port->setStopBits(QSerialPort::OneStop);
            port->setFlowControl(QSerialPort::NoFlowControl);
            if (port->open(QIODevice::ReadWrite)) {
                failure = SerialOpenFailure::None;
                return;
            }
            switch (port->error()) {
            case QSerialPort::DeviceNotFoundError:
                failure = SerialOpenFailure::NotFound;
                break;
            case QSerialPort::PermissionError:
                // QSerialPort says this of a port another program holds as well.
                failure = MayOpen(name) ? SerialOpenFailure::Busy : SerialOpenFailure::PermissionDenied;
                break;
            default:
                failure = SerialOpenFailure::Other;
                break;
            }
            port.reset();
        });
        if (!port) {
            return nullptr;
        }
        return std::make_unique<QtSerialPort>(std::move(thread), std::move(port));
    }
};

}  // namespace

std::vector<SerialPortListing> ListSerialPorts()
{
    std::vector<SerialPortListing> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortListing port;
        port.name = info.systemLocation();
#ifdef _WIN32
        // COM10 and above open only by their device path; COM1 to COM9 by either name.
        port.name = info.portName();
        if (port.name.size() > 4) {
            port.name = QStringLiteral("\\\\.\\") + port.name;
        }
#endif
        if (info.hasVendorIdentifier() && info.hasProductIdentifier()) {
            port.vendor = info.vendorIdentifier();
            port.product = info.productIdentifier();
        }
        port.serial = info.serialNumber();
        ports.push_back(std::move(port));
    }
    return ports;
}

namespace {
SerialPorts* g_portsInstead = nullptr;
}  // namespace

void UseSerialPortsInstead(SerialPorts* ports) { g_portsInstead = ports; }

SerialPorts& SystemSerialPorts()
{
    static QtSerialPorts ports;
    return g_portsInstead != nullptr ? *g_portsInstead : ports;
}

}  // namespace liron
