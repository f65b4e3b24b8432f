#pragma once

#include "link/Packets.h"
#include "link/StatusLog.h"
#include "link/UsbBackend.h"

#include <functional>
#include <memory>

namespace liron {

// What the link shows besides the status log: the connect button's picture and the modal
// error box. The main window implements it.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual void ShowConnectionPicture(bool programmerFound) = 0;
    virtual void ShowErrorBox(const QString& message) = 0;
};

enum class LinkState { NotConnected, Connected, ConnectedButUnusable };

// The single link to the USB programmer for the whole run.
class ProgrammerLink {
public:
    ProgrammerLink(UsbBackend& backend, StatusLog& log, ConnectionView& view);
    ~ProgrammerLink();
    ProgrammerLink(const ProgrammerLink&) = delete;
    ProgrammerLink& operator=(const ProgrammerLink&) = delete;

    // Connects (at start-up with fromButton false, from the connect button with true):
    // logs the state, sets the picture and sends the post-connect commands. Running the
    // chip selection after a connect from the button is the caller's part.
    void OpenProgrammerLink(bool fromButton);
    void CloseProgrammerLink();
    // The guard of every chip operation: false (and the red line) when not connected.
    bool RequireConnected();

    // One bulk transfer of 64 bytes; stores and returns the result. With no open device,
    // a negative value without touching the library.
    int SendPacket(const CommandPacket& packet, int timeoutMs);
    int ReceivePacket(ReplyPacket& buffer, int timeoutMs);

    bool connected() const { return connected_; }
    bool hasDevice() const { return deviceHandle_ != nullptr; }
    int lastTransferResult() const { return lastTransferResult_; }
    // Transfers that failed since the program started.
    long long FailedTransfers() const { return failedTransfers_; }
    LinkState State() const;
    StatusLog& Log() { return log_; }

    // Runs after every transfer: the window processes paint events there (never user input).
    void SetIdleHook(std::function<void()> hook) { idleHook_ = std::move(hook); }

private:
    // Runs one bulk transfer, stores its result and lets the window paint.
    template <typename Transfer>
    int RunTransfer(Transfer&& transfer);

    UsbBackend& backend_;
    StatusLog& log_;
    ConnectionView& view_;
    bool connected_ = false;
    std::unique_ptr<UsbDevice> deviceHandle_;
    int lastTransferResult_ = 0;
    long long failedTransfers_ = 0;
    std::function<void()> idleHook_;
};

}  // namespace liron
