#include "link/ProgrammerLink.h"

#include "link/Messages.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <exception>

namespace liron {

namespace {
constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(QByteArray& line, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes) {
        line += ' ';
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
}

QString EndTraceLine(QByteArray& line, int result, bool halted)
{
    line += " -> ";
    line += QByteArray::number(result);
    if (halted) {
        line += " not sent: the operation is halted";
    } else if (result < 0) {
        line += " failed";
    }
    return QString::fromLatin1(line);
}

}  // namespace

QString PacketTraceLine(PacketDirection direction, std::span<const std::uint8_t> packet, int result, bool halted)
{
    QByteArray line(direction == PacketDirection::Out ? "out" : "in ");
    line.reserve(static_cast<qsizetype>(packet.size()) * 3 + 48);
    AppendHex(line, packet);
    return EndTraceLine(line, result, halted);
}

QString ControlTraceLine(const ControlSetup& setup, std::span<const std::uint8_t> data, int result, bool halted)
{
    QByteArray line("control");
    AppendHex(line, std::array{setup.requestType, setup.request});
    for (const std::uint16_t word : {setup.value, setup.index}) {
        AppendHex(line, std::array{static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word & 0xFF)});
        line.remove(line.size() - 3, 1);  // the word's two bytes as one number
    }
    line += ' ';
    line += QByteArray::number(setup.length);
    if (!data.empty()) {
        line += ':';
        AppendHex(line, data);
    }
    return EndTraceLine(line, result, halted);
}

QString SerialTraceLine(PacketDirection direction, std::span<const std::uint8_t> bytes, int result, bool halted)
{
    QByteArray line(direction == PacketDirection::Out ? "serial out" : "serial in");
    AppendHex(line, bytes);
    return EndTraceLine(line, result, halted);
}

QString UsbUnavailableLine(const UsbUnavailable& why)
{
    const auto translated = [](const QString& text) {
        return QCoreApplication::translate("Liron", text.toUtf8().constData());
    };
    switch (why.cause) {
    case UsbUnavailable::Cause::DriverMissing:
        return translated(Message::usbDriverMissing);
    case UsbUnavailable::Cause::WrongArchitecture:
        return translated(Message::usbDriverWrongArchitecture);
    case UsbUnavailable::Cause::FunctionMissing:
        return translated(Message::usbDriverFunctionMissing).arg(QString::fromStdString(why.detail));
    case UsbUnavailable::Cause::LoadFailed:
        break;
    }
    return translated(Message::usbDriverLoadFailed).arg(QString::fromStdString(why.detail));
}

ProgrammerLink::ProgrammerLink(UsbBackend& backend, StatusLog& log, ConnectionView& view)
    : backend_(backend), log_(log), view_(view)
{
}

ProgrammerLink::~ProgrammerLink() = default;

void ProgrammerLink::OpenProgrammerLink(bool reconnect)
{
    if (reconnect) {
        log_.Clear();
        if (connected_ && deviceHandle_) {
            deviceHandle_.reset();
        }
    }
    if (target_.serial.used) {
        OpenSerialPort();
        return;
    }
    try {
        backend_.Rescan(kUsbDebugLevel);
        FindFailure failure = FindFailure::None;
        deviceHandle_ = target_.match.NamesStrings() ? backend_.FindDevice(target_.match, failure)
                                                     : backend_.FindProgrammer(target_.match.vendor,
                                                                               target_.match.product, failure);
        if (deviceHandle_) {
            view_.ShowProgrammerFound(true);
            connected_ = true;
            log_.SetColour(LogColour::Black);
            log_.Append(target_.connectedLine);
        } else {
            view_.ShowProgrammerFound(false);
            connected_ = false;
            AppendNotConnected(failure);
        }
        const bool claims = target_.claimsInterface;
        if (claims && deviceHandle_ && deviceHandle_->SetConfiguration(target_.configuration) < 0) {
            log_.Append(Message::configurationFailure);
            deviceHandle_.reset();
        }
        if (claims && deviceHandle_ && deviceHandle_->ClaimInterface(target_.interface) < 0) {
            log_.Append(Message::claimFailure);
            deviceHandle_.reset();
        }
    } catch (const std::exception&) {
        view_.ShowErrorBox(Message::errorBox);
    }
}

void ProgrammerLink::OpenSerialPort()
{
    serialPort_.reset();
    SerialOpenFailure failure = SerialOpenFailure::NotFound;
    SerialPorts& ports = serialPorts_ != nullptr ? *serialPorts_ : SystemSerialPorts();
    if (!serialPortName_.isEmpty()) {
        serialPort_ = ports.Open(serialPortName_, serialBaud_ > 0 ? serialBaud_ : target_.serial.baud, failure);
    }
    connected_ = serialPort_ != nullptr;
    view_.ShowProgrammerFound(connected_);
    if (connected_) {
        log_.SetColour(LogColour::Black);
        log_.Append(target_.connectedLine);
        return;
    }
    // The red line of a serial port says which port and why; the USB line would mislead.
    log_.SetColour(LogColour::Red);
    switch (failure) {
    case SerialOpenFailure::NotFound:
        log_.Append(serialPortName_.isEmpty()
                        ? QCoreApplication::translate("Liron", Message::serialPortNone.toUtf8().constData())
                        : QCoreApplication::translate("Liron", Message::serialPortMissing.toUtf8().constData())
                              .arg(serialPortName_));
        break;
    case SerialOpenFailure::Busy:
        log_.Append(QCoreApplication::translate("Liron", Message::serialPortBusy.toUtf8().constData()).arg(serialPortName_));
        break;
    case SerialOpenFailure::PermissionDenied:
        log_.Append(QCoreApplication::translate("Liron", Message::serialPortDenied.toUtf8().constData()).arg(serialPortName_));
        break;
    case SerialOpenFailure::None:
    case SerialOpenFailure::Other:
        log_.Append(QCoreApplication::translate("Liron", Message::serialPortFailed.toUtf8().constData()).arg(serialPortName_));
        break;
    }
}

void ProgrammerLink::CloseProgrammerLink()
{
    serialPort_.reset();
    if (connected_ && deviceHandle_) {
        deviceHandle_.reset();
    }
    connected_ = false;
    deviceHandle_.reset();
}

bool ProgrammerLink::RequireConnected()
{
    if (connected_) {
        return true;
    }
    log_.Clear();
    AppendNotConnected();
    return false;
}

void ProgrammerLink::AppendNotConnected(FindFailure failure)
{
    log_.SetColour(LogColour::Red);
    log_.Append(Message::notConnected);
    if (failure == FindFailure::PermissionDenied) {
        log_.Append(Message::permissionHint);
    }
    if (const std::optional<UsbUnavailable> why = backend_.Unavailable()) {
        log_.Append(UsbUnavailableLine(*why));
    }
}

LinkState ProgrammerLink::State() const
{
    if (!connected_) {
        return LinkState::NotConnected;
    }
    return deviceHandle_ || serialPort_ ? LinkState::Connected : LinkState::ConnectedButUnusable;
}

void ProgrammerLink::BeginOperation()
{
    if (operationDepth_++ == 0) {
        halt_ = Halt::None;
        stopRequested_ = false;
        failuresInARow_ = 0;
    }
}

void ProgrammerLink::EndOperation()
{
    if (operationDepth_ > 0) {
        --operationDepth_;
    }
}

void ProgrammerLink::RequestStop()
{
    if (operationDepth_ > 0) {
        stopRequested_ = true;
    }
}

bool ProgrammerLink::TransferBlocked(bool startsExchange)
{
    if (operationDepth_ == 0) {
        return false;
    }
    if (halt_ == Halt::None && stopRequested_ && startsExchange && !commandWhole_) {
        halt_ = Halt::ByUser;
    }
    return halt_ != Halt::None && !(halt_ == Halt::ByUser && closingExchange_);
}

namespace {

// A transfer's result as the link counts it: one that moved fewer bytes than asked failed.
int WholeOrShort(int result, int length) { return (result >= 0 && result < length) ? kShortTransfer : result; }

}  // namespace

template <typename Transfer, typename TraceLine>
int ProgrammerLink::RunTransfer(Transfer&& transfer, bool startsExchange, TraceLine&& traceLine)
{
    if (TransferBlocked(startsExchange)) {
        lastTransferResult_ = -1;
        if (trace_) {
            trace_(traceLine(lastTransferResult_, true));
        }
        return lastTransferResult_;
    }
    int result = -1;
    // With no open device every transfer fails, and counts as the device's own failures do.
    if (deviceHandle_ || serialPort_) {
        try {
            result = runner_ != nullptr ? runner_->Run(TransferCall(transfer)) : transfer();
        } catch (const std::exception&) {
            result = -1;
        }
    }
    lastTransferResult_ = result;
    if (result < 0 && probing_) {
        // Not a failure: the probe's answer is that nothing answers yet.
    } else if (result < 0) {
        ++failedTransfers_;
        if (++failuresInARow_ >= kFailuresInARowForNoAnswer && operationDepth_ > 0 && halt_ == Halt::None) {
            halt_ = Halt::NoAnswer;
        }
    } else {
        failuresInARow_ = 0;
    }
    if (trace_) {
        trace_(traceLine(result, false));
    }
    return result;
}

int ProgrammerLink::SendPacket(std::span<const std::uint8_t> packet, int timeoutMs)
{
    UsbDevice* device = deviceHandle_.get();
    const int size = static_cast<int>(packet.size());
    auto transfer = [&] {
        return WholeOrShort(device->BulkWrite(target_.endpointOut, packet.data(), size, timeoutMs), size);
    };
    return RunTransfer(transfer, true,
                       [&](int result, bool halted) { return PacketTraceLine(PacketDirection::Out, packet, result, halted); });
}

int ProgrammerLink::ReceivePacket(std::span<std::uint8_t> buffer, int timeoutMs)
{
    UsbDevice* device = deviceHandle_.get();
    const int size = static_cast<int>(buffer.size());
    // A reply cut short leaves the rest of the packet unread: it is a failed transfer, never a
    // reply whose missing bytes read as zeros.
    auto transfer = [&] {
        return WholeOrShort(device->BulkRead(target_.endpointIn, buffer.data(), size, timeoutMs), size);
    };
    return RunTransfer(transfer, false,
                       [&](int result, bool halted) { return PacketTraceLine(PacketDirection::In, buffer, result, halted); });
}

void ProgrammerLink::ReportTransferFailure()
{
    if (halt_ == Halt::None) {
        log_.Append(Message::transferFailure);
    }
}

int ProgrammerLink::ControlTransfer(const ControlSetup& setup, std::uint8_t* data, int timeoutMs)
{
    UsbDevice* device = deviceHandle_.get();
    const int length = setup.length;
    auto transfer = [&] {
        return WholeOrShort(
            device->ControlTransfer(setup.requestType, setup.request, setup.value, setup.index, data, length, timeoutMs),
            length);
    };
    return RunTransfer(transfer, true, [&](int result, bool halted) {
        return ControlTraceLine(setup, std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)), result,
                                halted);
    });
}

int ProgrammerLink::SerialWrite(std::span<const std::uint8_t> bytes, int timeoutMs)
{
    SerialPort* port = serialPort_.get();
    const auto length = static_cast<int>(bytes.size());
    auto transfer = [&] { return port == nullptr ? -1 : WholeOrShort(port->Write(bytes, timeoutMs), length); };
    return RunTransfer(transfer, true,
                       [&](int result, bool halted) { return SerialTraceLine(PacketDirection::Out, bytes, result, halted); });
}

int ProgrammerLink::SerialRead(std::span<std::uint8_t> bytes, int timeoutMs)
{
    SerialPort* port = serialPort_.get();
    const auto length = static_cast<int>(bytes.size());
    int got = 0;
    auto transfer = [&] {
        if (port == nullptr) {
            return -1;
        }
        got = port->Read(bytes, timeoutMs);
        return WholeOrShort(got, length);
    };
    // The trace shows the bytes that came, a short read's too.
    return RunTransfer(transfer, false, [&](int result, bool halted) {
        return SerialTraceLine(PacketDirection::In, bytes.first(static_cast<std::size_t>(std::max(got, 0))), result, halted);
    });
}

int ProgrammerLink::SerialProbe(std::span<std::uint8_t> bytes, int timeoutMs)
{
    probing_ = true;
    const int result = SerialRead(bytes, timeoutMs);
    probing_ = false;
    return result;
}

void ProgrammerLink::SerialDrain()
{
    if (serialPort_) {
        serialPort_->Drain();
    }
}

bool ProgrammerLink::SetModemLines(bool dtr, bool rts)
{
    return serialPort_ && serialPort_->SetModemLines(dtr, rts);
}

void ProgrammerLink::Wait(int milliseconds)
{
    if (TransferBlocked(true)) {
        return;
    }
    auto pause = [&] {
        backend_.Pause(milliseconds);
        return 0;
    };
    try {
        if (runner_ != nullptr) {
            runner_->Run(TransferCall(pause));
        } else {
            pause();
        }
    } catch (const std::exception&) {
        // A wait that did not happen leaves the next exchange to fail as the chip's answer.
    }
}

}  // namespace liron
