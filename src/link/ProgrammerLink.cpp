#include "link/ProgrammerLink.h"

#include "link/DeviceCommands.h"
#include "link/Messages.h"
#include "link/ProgrammerClocks.h"

#include <exception>

namespace liron {

namespace {
const QString kPermissionHint = QStringLiteral(QT_TRANSLATE_NOOP(
    "Liron", "Нет прав доступа к USB программатору: установите правило udev из README и переподключите программатор"));
}

QString PacketTraceLine(PacketDirection direction, std::span<const std::uint8_t> packet, int result, bool halted)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QByteArray line(direction == PacketDirection::Out ? "out" : "in ");
    line.reserve(static_cast<qsizetype>(packet.size()) * 3 + 48);
    for (const std::uint8_t byte : packet) {
        line += ' ';
        line += kDigits[byte >> 4];
        line += kDigits[byte & 0x0F];
    }
    line += " -> ";
    line += QByteArray::number(result);
    if (halted) {
        line += " not sent: the operation is halted";
    } else if (result < 0) {
        line += " failed";
    }
    return QString::fromLatin1(line);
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
    try {
        backend_.Rescan(Usb::kDebugLevel);
        FindFailure failure = FindFailure::None;
        deviceHandle_ = backend_.FindProgrammer(Usb::kVendorId, Usb::kProductId, failure);
        if (deviceHandle_) {
            view_.ShowProgrammerFound(true);
            connected_ = true;
            log_.SetColour(LogColour::Black);
            log_.Append(Message::connected);
        } else {
            view_.ShowProgrammerFound(false);
            connected_ = false;
            log_.SetColour(LogColour::Red);
            log_.Append(Message::notConnected);
            if (failure == FindFailure::PermissionDenied) {
                log_.Append(kPermissionHint);
            }
        }
        if (deviceHandle_ && deviceHandle_->SetConfiguration(Usb::kConfiguration) < 0) {
            log_.Append(Message::configurationFailure);
            deviceHandle_.reset();
        }
        if (deviceHandle_ && deviceHandle_->ClaimInterface(Usb::kInterface) < 0) {
            log_.Append(Message::claimFailure);
            deviceHandle_.reset();
        }
    } catch (const std::exception&) {
        view_.ShowErrorBox(Message::errorBox);
    }
    if (connected_) {
        DeviceCommands commands(*this);
        commands.SetTargetClock(TargetClockCode(kConnectTargetClock));
        commands.SetIspClock(IspClockCode(kConnectIspClock));
        commands.SelectAvrMode();
    }
}

void ProgrammerLink::CloseProgrammerLink()
{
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
    log_.SetColour(LogColour::Red);
    log_.Append(Message::notConnected);
    return false;
}

LinkState ProgrammerLink::State() const
{
    if (!connected_) {
        return LinkState::NotConnected;
    }
    return deviceHandle_ ? LinkState::Connected : LinkState::ConnectedButUnusable;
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

template <typename Transfer>
int ProgrammerLink::RunTransfer(Transfer&& transfer, PacketDirection direction, std::span<const std::uint8_t> packet)
{
    if (TransferBlocked(direction == PacketDirection::Out)) {
        lastTransferResult_ = -1;
        if (trace_) {
            trace_(PacketTraceLine(direction, packet, lastTransferResult_, true));
        }
        return lastTransferResult_;
    }
    int result = -1;
    try {
        result = runner_ != nullptr ? runner_->Run(TransferCall(transfer)) : transfer();
    } catch (const std::exception&) {
        result = -1;
    }
    lastTransferResult_ = result;
    if (result < 0) {
        ++failedTransfers_;
        if (++failuresInARow_ >= kFailuresInARowForNoAnswer && operationDepth_ > 0 && halt_ == Halt::None) {
            halt_ = Halt::NoAnswer;
        }
    } else {
        failuresInARow_ = 0;
    }
    if (trace_) {
        trace_(PacketTraceLine(direction, packet, result, false));
    }
    return result;
}

int ProgrammerLink::SendPacket(const CommandPacket& packet, int timeoutMs)
{
    if (!deviceHandle_) {
        lastTransferResult_ = -1;
        ++failedTransfers_;
        return lastTransferResult_;
    }
    UsbDevice* device = deviceHandle_.get();
    auto transfer = [&] { return device->BulkWrite(Usb::kEndpointOut, packet.data(), kPacketSize, timeoutMs); };
    return RunTransfer(transfer, PacketDirection::Out, packet);
}

int ProgrammerLink::ReceivePacket(ReplyPacket& buffer, int timeoutMs)
{
    if (!deviceHandle_) {
        lastTransferResult_ = -1;
        ++failedTransfers_;
        return lastTransferResult_;
    }
    UsbDevice* device = deviceHandle_.get();
    auto transfer = [&] { return device->BulkRead(Usb::kEndpointIn, buffer.data(), kPacketSize, timeoutMs); };
    return RunTransfer(transfer, PacketDirection::In, buffer);
}

}  // namespace liron
