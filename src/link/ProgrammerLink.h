#pragma once

#include "link/SerialPort.h"
#include "link/StatusLog.h"
#include "link/TransferRunner.h"
#include "link/UsbBackend.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace liron {

// What the link tells its front end besides the status log: whether a programmer was found
// (the window shows it as the connect button's picture) and the errors for the modal box.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    // The window shows it as the connect button's picture; a front end without one ignores it.
    virtual void ShowProgrammerFound(bool /*programmerFound*/) {}
    virtual void ShowErrorBox(const QString& message) = 0;
};

enum class LinkState { NotConnected, Connected, ConnectedButUnusable };

// The line that says why the backend reaches no device, in the user's language: the window's
// Russian, or the command line's translation of the context "Liron". It is translated here,
// not where it is printed, because the name or number it carries would keep the printer's
// look-up from finding it.
QString UsbUnavailableLine(const UsbUnavailable& why);

// Which way a packet crossed the bus.
enum class PacketDirection { Out, In };

// One line of the packet trace: the direction, the 64 bytes in hexadecimal and the transfer's
// result ("out AC 53 00 … 00 -> 64"); a failed one says so, and one a halt kept from the
// device says that it was not sent.
QString PacketTraceLine(PacketDirection direction, std::span<const std::uint8_t> packet, int result, bool halted);

// One line of the packet trace for a control transfer: its setup, the data it carried and its
// result ("control C0 03 53AC 0000 4: 00 AC 53 00 -> 4").
QString ControlTraceLine(const ControlSetup& setup, std::span<const std::uint8_t> data, int result, bool halted);

// What a transfer that moved fewer bytes than asked returns in place of its count: a failed
// transfer like any other. Linux's -EPROTO, on every platform, so that a trace reads the same
// wherever it was taken.
inline constexpr int kShortTransfer = -71;

// One line of the trace for a stream exchange: the direction and the bytes, and the result
// ("serial out 30 20 -> 2", "serial in 14 10 -> 2").
QString SerialTraceLine(PacketDirection direction, std::span<const std::uint8_t> bytes, int result, bool halted);

// A programmer on a serial port: the port is the front end's choice (-P, the window's), the baud
// rate the programmer's unless the user gives one (-b).
struct SerialTarget {
    bool used = false;
    int baud = 0;
};

// The device a programmer is and how the link opens it.
struct LinkTarget {
    UsbDeviceMatch match;
    // A programmer that talks over bulk endpoints has its configuration set and its interface
    // claimed; one that takes control transfers only is used as opened.
    bool claimsInterface = true;
    int configuration = 1;
    int interface = 0;
    // Its bulk endpoints, out and in; none for a programmer of control transfers only.
    int endpointOut = 0;
    int endpointIn = 0;
    // The status log's line once it is found.
    QString connectedLine;
    // Set for a programmer on a serial port: the link opens the port chosen, not a USB device.
    SerialTarget serial = {};
};

// Why the running operation sends nothing more.
enum class Halt {
    None,
    NoAnswer,  // several transfers in a row failed: the programmer does not answer
    ByUser,    // the user asked the operation to stop
};

// The single link to the USB programmer for the whole run.
class ProgrammerLink {
public:
    ProgrammerLink(UsbBackend& backend, StatusLog& log, ConnectionView& view);
    ~ProgrammerLink();
    ProgrammerLink(const ProgrammerLink&) = delete;
    ProgrammerLink& operator=(const ProgrammerLink&) = delete;

    // The programmer OpenProgrammerLink looks for; none until set (a programmer sets its own
    // before each connect).
    void SetTarget(LinkTarget target) { target_ = std::move(target); }
    const LinkTarget& Target() const { return target_; }
    // Connects (at start-up with reconnect false; when the user asks again, true: the log is
    // cleared and the device closed first): logs the state and tells the view. What the
    // programmer is sent then, and the chip selection after a reconnect, are the caller's part.
    void OpenProgrammerLink(bool reconnect);
    void CloseProgrammerLink();
    // The guard of every chip operation: false (and the red line) when not connected.
    bool RequireConnected();
    // The red "not connected" line, then the advice the failure or the backend gives: no access
    // to the device, or a USB library that cannot be loaded.
    void AppendNotConnected(FindFailure failure = FindFailure::NotFound);

    // One bulk transfer of the whole span on the target's endpoint; stores and returns the result
    // (kShortTransfer when fewer moved). With no open device, a negative value without touching
    // the library.
    int SendPacket(std::span<const std::uint8_t> packet, int timeoutMs);
    int ReceivePacket(std::span<std::uint8_t> buffer, int timeoutMs);
    // One control transfer on endpoint 0, run, counted and traced as the bulk ones are; one
    // that delivers fewer bytes than asked returns kShortTransfer.
    int ControlTransfer(const ControlSetup& setup, std::uint8_t* data, int timeoutMs);
    // The "ERR" line of a failed transfer, for every programmer: none while halted, since a
    // halted operation sends nothing and its end says why, once.
    void ReportTransferFailure();
    // A serial target's port and baud rate as the user chose them (a baud of 0: the
    // programmer's own); the ports it is opened through (the system's until set).
    void ChooseSerialPort(const QString& name, int baud)
    {
        serialPortName_ = name;
        serialBaud_ = baud;
    }
    const QString& SerialPortName() const { return serialPortName_; }
    void SetSerialPorts(SerialPorts* ports) { serialPorts_ = ports; }
    // A stream exchange's halves on a serial target, run, counted and traced as transfers are:
    // all of `bytes` written, or `bytes` filled, within the time-out; kShortTransfer when fewer
    // moved. A write starts an exchange (a stop is taken before it), a read ends one.
    int SerialWrite(std::span<const std::uint8_t> bytes, int timeoutMs);
    int SerialRead(std::span<std::uint8_t> bytes, int timeoutMs);
    // A read that asks whether anything answers yet (a board still starting): traced, but its
    // time-out is an answer, not a failed transfer, and counts towards nothing.
    int SerialProbe(std::span<std::uint8_t> bytes, int timeoutMs);
    // Throws away what arrived unread; not a transfer.
    void SerialDrain();
    // DTR and RTS; false when the port's lines cannot be set, or no port is open.
    bool SetModemLines(bool dtr, bool rts);

    // The time the chip needs after an instruction, spent through the runner so that a window
    // keeps painting; none while halted.
    void Wait(int milliseconds);

    bool connected() const { return connected_; }
    int lastTransferResult() const { return lastTransferResult_; }
    // Transfers that failed since the program started.
    long long FailedTransfers() const { return failedTransfers_; }
    LinkState State() const;
    StatusLog& Log() { return log_; }

    // Null: transfers are called directly.
    void SetTransferRunner(TransferRunner* runner) { runner_ = runner; }
    // Each packet out and each reply, as its PacketTraceLine, once its transfer has ended. Empty
    // (the default): no trace.
    void SetPacketTrace(std::function<void(const QString& line)> trace) { trace_ = std::move(trace); }

    // Operations nest (a write runs an erase and a verify); the outermost one starts with a
    // clean halt state, and the halt lasts until it ends.
    void BeginOperation();
    void EndOperation();
    // Asks the running operation to stop after the current exchange; ignored when none runs.
    // The stop is taken before a send, never between a send and its reply, nor inside a
    // command of several packets (see KeepCommandWhole), so the programmer is never left
    // in the middle of one.
    void RequestStop();
    void KeepCommandWhole(bool whole) { commandWhole_ = whole; }
    // While halted, transfers fail at once without reaching the device, so an operation
    // runs out in moments; only the closing LeaveProgrammingMode of a user stop goes out.
    Halt HaltReason() const { return halt_; }
    void AllowClosingExchange(bool allowed) { closingExchange_ = allowed; }
    // On a stream one failed exchange ends the operation at once: what follows a lost or late
    // reply would be read out of step. The programmer has brought its line back first.
    void HaltAfterFailedExchange()
    {
        if (operationDepth_ > 0 && halt_ == Halt::None) {
            halt_ = Halt::NoAnswer;
        }
    }

    // Failed transfers in a row after which the programmer counts as not answering.
    static constexpr int kFailuresInARowForNoAnswer = 3;

private:
    // Runs one bulk transfer of `packet` through the runner, stores its result and traces it.
    // `traceLine` makes the transfer's trace line from its result and whether a halt kept it.
    template <typename Transfer, typename TraceLine>
    int RunTransfer(Transfer&& transfer, bool startsExchange, TraceLine&& traceLine);
    bool TransferBlocked(bool startsExchange);

    UsbBackend& backend_;
    LinkTarget target_;
    StatusLog& log_;
    ConnectionView& view_;
    bool connected_ = false;
    std::unique_ptr<UsbDevice> deviceHandle_;
    void OpenSerialPort();
    QString serialPortName_;
    int serialBaud_ = 0;
    SerialPorts* serialPorts_ = nullptr;
    std::unique_ptr<SerialPort> serialPort_;
    bool probing_ = false;
    int lastTransferResult_ = 0;
    long long failedTransfers_ = 0;
    TransferRunner* runner_ = nullptr;
    std::function<void(const QString&)> trace_;
    int operationDepth_ = 0;
    int failuresInARow_ = 0;
    bool stopRequested_ = false;
    bool closingExchange_ = false;
    bool commandWhole_ = false;
    Halt halt_ = Halt::None;
};

}  // namespace liron
