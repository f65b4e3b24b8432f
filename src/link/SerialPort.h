#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace liron {

// Why a serial port could not be opened.
enum class SerialOpenFailure { None, NotFound, Busy, PermissionDenied, Other };

// A serial line as a stream of bytes: what a programmer on a serial port (a board running a
// programmer's sketch) is reached through. Every call of one port is made on one thread, the one
// the implementation chooses, whichever thread calls it.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    // The bytes written within the time-out, or negative when the port failed (it is gone).
    virtual int Write(std::span<const std::uint8_t> bytes, int timeoutMs) = 0;
    // Waits until `bytes` is full or the time-out passes: the bytes that arrived, or negative
    // when the port failed.
    virtual int Read(std::span<std::uint8_t> bytes, int timeoutMs) = 0;
    // Throws away what arrived and was not read.
    virtual void Drain() = 0;
    // Sets DTR and RTS; false when the lines cannot be set (a pseudo-terminal has none).
    virtual bool SetModemLines(bool dtr, bool rts) = 0;
};

// Opens ports by name ("/dev/ttyACM0", "COM3", "\\.\COM10").
class SerialPorts {
public:
    virtual ~SerialPorts() = default;
    virtual std::unique_ptr<SerialPort> Open(const QString& name, int baud, SerialOpenFailure& failure) = 0;
};

// The system's serial ports, through QSerialPort; or the ports set in their place.
SerialPorts& SystemSerialPorts();
// Ports every link opens in place of the system's (an emulated board inside the process,
// where there are no pseudo-terminals); null: the system's again.
void UseSerialPortsInstead(SerialPorts* ports);

// A serial port the system has, with the USB ids of the adapter behind it (0 when none).
struct SerialPortListing {
    QString name;  // as -P takes it: /dev/ttyACM0, COM3
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    QString serial;  // the adapter's serial-number string, when it has one
};
// The system's serial ports, found without opening any: opening one resets the board behind it.
std::vector<SerialPortListing> ListSerialPorts();

}  // namespace liron
