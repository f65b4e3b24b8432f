#include "link/ProgrammerLink.h"

#include "link/BlockingCall.h"
#include "link/DeviceCommands.h"

#include <exception>

namespace liron {

namespace {
const QString kPermissionHint = QStringLiteral(
    "Нет прав доступа к USB программатору: установите правило udev из README и переподключите программатор");
}

ProgrammerLink::ProgrammerLink(UsbBackend& backend, StatusLog& log, ConnectionView& view)
    : backend_(backend), log_(log), view_(view)
{
}

ProgrammerLink::~ProgrammerLink() = default;

void ProgrammerLink::OpenProgrammerLink(bool fromButton)
{
    if (fromButton) {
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
            view_.ShowConnectionPicture(true);
            connected_ = true;
            log_.SetColour(LogColour::Black);
            log_.Append(LogText::connected);
        } else {
            view_.ShowConnectionPicture(false);
            connected_ = false;
            log_.SetColour(LogColour::Red);
            log_.Append(LogText::notConnected);
            if (failure == FindFailure::PermissionDenied) {
                log_.Append(kPermissionHint);
            }
        }
        if (deviceHandle_ && deviceHandle_->SetConfiguration(Usb::kConfiguration) < 0) {
            log_.Append(LogText::configurationFailure);
            deviceHandle_.reset();
        }
        if (deviceHandle_ && deviceHandle_->ClaimInterface(Usb::kInterface) < 0) {
            log_.Append(LogText::claimFailure);
            deviceHandle_.reset();
        }
    } catch (const std::exception&) {
        view_.ShowErrorBox(LogText::errorBox);
    }
    if (connected_) {
        DeviceCommands commands(*this);
        commands.SetTargetClock(0xB1);
        commands.SetIspClock(0xA5);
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
    log_.Append(LogText::notConnected);
    return false;
}

LinkState ProgrammerLink::State() const
{
    if (!connected_) {
        return LinkState::NotConnected;
    }
    return deviceHandle_ ? LinkState::Connected : LinkState::ConnectedButUnusable;
}

template <typename Transfer>
int ProgrammerLink::RunTransfer(Transfer&& transfer)
{
    int result = -1;
    try {
        result = backend_.TransfersBlock() ? RunKeepingWindowPainted(std::function<int()>(transfer)) : transfer();
    } catch (const std::exception&) {
        result = -1;
    }
    lastTransferResult_ = result;
    if (result < 0) {
        ++failedTransfers_;
    }
    if (idleHook_) {
        idleHook_();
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
    return RunTransfer([&] { return device->BulkWrite(Usb::kEndpointOut, packet.data(), kPacketSize, timeoutMs); });
}

int ProgrammerLink::ReceivePacket(ReplyPacket& buffer, int timeoutMs)
{
    if (!deviceHandle_) {
        lastTransferResult_ = -1;
        ++failedTransfers_;
        return lastTransferResult_;
    }
    UsbDevice* device = deviceHandle_.get();
    return RunTransfer([&] { return device->BulkRead(Usb::kEndpointIn, buffer.data(), kPacketSize, timeoutMs); });
}

}  // namespace liron
