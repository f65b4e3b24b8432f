#pragma once

#include "programmers/liron/DeviceCommands.h"
#include "programmers/liron/Packets.h"
#include "programmers/liron/ProtocolCommands.h"
#include "link/UsbBackend.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace liron::testing {

// A fault layer around any backend, for either kind of programmer (the Liron one or a USBasp):
// it counts what passes through it and fails what a test tells it to. The connection faults
// act where the host connects (scan, open, configuration, claim); the transfer faults act on
// the transfers of the devices it opened, counted from 0 over writes, reads and control
// transfers. A failed write or control transfer never reaches the programmer; a failed read
// takes the programmer's reply and loses it on the bus. Every transfer it failed is kept in
// FailedTransfers().
class FaultyUsb final : public UsbBackend {
public:
    // The faults of Inject, at a transfer counted from 1: it fails, comes back short, or is
    // the first after the programmer was unplugged (it and every later one fail).
    enum class Fault { None, Fails, Short, Unplugged };

    enum class Direction { Out, In };
    // A transfer this layer failed: its index, and for a write the bytes the host sent.
    struct FailedTransfer {
        long long index;
        Direction direction;
        std::vector<std::uint8_t> bytes;
    };

    explicit FaultyUsb(UsbBackend& inner) : inner_(inner) {}

    // --- Connection faults ------------------------------------------------------------------
    void SetPresent(bool present) { present_ = present; }  // a scan finds nothing when false
    void SetOpenFails(bool fails) { openFails_ = fails; }
    void SetOpenPermissionDenied(bool denied) { openPermissionDenied_ = denied; }
    void SetConfigurationFails(bool fails) { configurationFails_ = fails; }
    void SetClaimFails(bool fails) { claimFails_ = fails; }
    void SetThrowOnRescan(bool throws) { throwOnRescan_ = throws; }  // an exception from the USB layer
    // The USB library could not be loaded: a scan finds nothing and Unavailable() says why.
    void SetUnavailable(std::optional<UsbUnavailable> why) { unavailable_ = std::move(why); }

    // --- Transfer faults --------------------------------------------------------------------
    // The n-th transfer from now (0 = the next one) fails.
    void FailTransferAt(int index) { failingTransfers_.push_back(transferCount_ + index); }
    // Every write of a Liron command packet with this opcode (byte 0) fails; with failReply,
    // the read of its reply fails instead (the write then succeeds). The page data after a
    // LoadFlashPage header is not a command.
    void FailOpcode(std::uint8_t opcode, bool failReply = false)
    {
        opcodeFaults_[opcode] |= failReply ? kFailReply : kFailWrite;
    }
    // After this many further transfers the programmer is gone: every transfer fails and no
    // scan finds it.
    void UnplugAfter(int transfers) { unplugAt_ = transferCount_ + transfers; }
    // Called with the index of each transfer before it runs, on the thread that runs it.
    void SetTransferHook(std::function<void(long long index)> hook) { transferHook_ = std::move(hook); }
    void Inject(Fault fault, int transfer)
    {
        fault_ = fault;
        at_ = transfer;
    }
    // Clears every fault above: present, opens, configures and claims, no transfer fails.
    void ClearFaults()
    {
        present_ = true;
        openFails_ = false;
        openPermissionDenied_ = false;
        configurationFails_ = false;
        claimFails_ = false;
        throwOnRescan_ = false;
        unavailable_.reset();
        opcodeFaults_.fill(0);
        failingTransfers_.clear();
        unplugAt_ = -1;
        fault_ = Fault::None;
    }

    // --- Counts -----------------------------------------------------------------------------
    int OpenCount() const { return openCount_; }
    int CloseCount() const { return closeCount_; }
    int RescanCount() const { return rescanCount_; }
    int ClaimCount() const { return claimCount_; }
    // Transfers attempted through any device of this layer so far, failed ones included.
    long long TransferCount() const { return transferCount_; }
    const std::vector<FailedTransfer>& FailedTransfers() const { return failed_; }

    // --- UsbBackend -------------------------------------------------------------------------
    void Rescan(int debugLevel) override
    {
        ++rescanCount_;
        if (throwOnRescan_) {
            throw std::runtime_error("emulated USB layer failure");
        }
        inner_.Rescan(debugLevel);
    }
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product, FindFailure& failure) override
    {
        if (!Visible()) {
            failure = FindFailure::NotFound;
            return nullptr;
        }
        return Open(inner_.FindProgrammer(vendor, product, failure), failure);
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override
    {
        return Visible() ? inner_.ListProgrammers(vendor, product) : std::vector<UsbPlace>{};
    }
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override
    {
        if (!Visible()) {
            failure = FindFailure::NotFound;
            return nullptr;
        }
        return Open(inner_.FindDevice(match, failure), failure);
    }
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override
    {
        return Visible() ? inner_.ListDevices(match) : std::vector<UsbPlace>{};
    }
    void ChooseProgrammer(std::optional<UsbPlace> place) override { inner_.ChooseProgrammer(std::move(place)); }
    bool TransfersBlock() const override { return inner_.TransfersBlock(); }
    void Pause(int milliseconds) override { inner_.Pause(milliseconds); }
    std::optional<UsbUnavailable> Unavailable() const override { return unavailable_; }

private:
    static constexpr std::uint8_t kFailWrite = 1;
    static constexpr std::uint8_t kFailReply = 2;
    static constexpr int kFailedTransfer = -1;
    static constexpr int kInjectedFailure = -19;  // ENODEV

    class Device final : public UsbDevice {
    public:
        Device(FaultyUsb& owner, std::unique_ptr<UsbDevice> inner) : owner_(owner), inner_(std::move(inner)) {}
        Device(const Device&) = delete;
        Device& operator=(const Device&) = delete;
        Device(Device&&) = delete;
        Device& operator=(Device&&) = delete;
        ~Device() override { ++owner_.closeCount_; }

        int SetConfiguration(int configuration) override
        {
            return owner_.configurationFails_ ? kFailedTransfer : inner_->SetConfiguration(configuration);
        }
        int ClaimInterface(int interfaceNumber) override
        {
            ++owner_.claimCount_;
            return owner_.claimFails_ ? kFailedTransfer : inner_->ClaimInterface(interfaceNumber);
        }
        int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Write(data, size, [&] { return inner_->BulkWrite(endpoint, data, size, timeoutMs); });
        }
        int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Read(size, [&](std::uint8_t* into) { return inner_->BulkRead(endpoint, into, size, timeoutMs); },
                               data);
        }
        int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Control(requestType, data, size, [&] {
                return inner_->ControlTransfer(requestType, request, value, index, data, size, timeoutMs);
            });
        }
        std::optional<std::string> ReadString(UsbString which) override { return inner_->ReadString(which); }

    private:
        FaultyUsb& owner_;
        std::unique_ptr<UsbDevice> inner_;
    };

    bool Unplugged() const { return unplugAt_ >= 0 && transferCount_ >= unplugAt_; }
    bool Visible() const { return present_ && !unavailable_ && !Unplugged(); }

    std::unique_ptr<UsbDevice> Open(std::unique_ptr<UsbDevice> device, FindFailure& failure)
    {
        if (!device) {
            return nullptr;
        }
        // Found but not opened: the device the inner backend opened is closed again.
        if (openPermissionDenied_) {
            failure = FindFailure::PermissionDenied;
            return nullptr;
        }
        if (openFails_) {
            failure = FindFailure::OpenFailed;
            return nullptr;
        }
        ++openCount_;
        return std::make_unique<Device>(*this, std::move(device));
    }

    // Counts the transfer, calls the hook, and returns its index.
    long long Begin()
    {
        const long long index = transferCount_++;
        if (transferHook_) {
            transferHook_(index);
        }
        return index;
    }

    // Whether a fault of the layer fails this transfer; opcode is that of a command write or
    // of the command a read takes the reply of, -1 for any other transfer.
    bool Fails(long long index, int opcode, bool isRead)
    {
        if (unplugAt_ >= 0 && index >= unplugAt_) {
            return true;
        }
        const auto found = std::find(failingTransfers_.begin(), failingTransfers_.end(), index);
        if (found != failingTransfers_.end()) {
            failingTransfers_.erase(found);
            return true;
        }
        return opcode >= 0 && (opcodeFaults_[static_cast<std::size_t>(opcode)] & (isRead ? kFailReply : kFailWrite)) != 0;
    }

    // Whether the fault of Inject fails this transfer.
    bool InjectedFailure(long long index) const
    {
        const long long number = index + 1;
        return (fault_ == Fault::Unplugged && number >= at_) || (fault_ == Fault::Fails && number == at_);
    }
    int Shortened(long long index, int size, int result) const
    {
        // A short transfer delivers one byte fewer than asked (an empty one, nothing).
        return fault_ == Fault::Short && index + 1 == at_ && result > 0 ? std::min(result, size) - 1 : result;
    }

    void Failed(long long index, Direction direction, const std::uint8_t* data, int size)
    {
        FailedTransfer failed{index, direction, {}};
        if (data != nullptr && size > 0) {
            failed.bytes.assign(data, data + size);
        }
        failed_.push_back(std::move(failed));
    }

    template <typename Call>
    int Write(const std::uint8_t* data, int size, Call&& call)
    {
        const long long index = Begin();
        const bool isPageData = pageDataExpected_ > 0;
        const int opcode = !isPageData && size > 0 ? data[0] : -1;
        if (Fails(index, opcode, false)) {
            Failed(index, Direction::Out, data, size);
            return kFailedTransfer;
        }
        if (InjectedFailure(index)) {
            Failed(index, Direction::Out, data, size);
            return kInjectedFailure;
        }
        const int result = call();
        if (result >= 0) {
            // What the Liron programmer does with the packet: page data fills the page, a
            // command is answered, and a LoadFlashPage header announces page data.
            if (isPageData) {
                --pageDataExpected_;
            } else {
                replyOpcode_ = opcode;
                if (size >= 3 && data[0] == Opcode::kLoadFlashPage && data[1] == Subcode::kPage) {
                    pageDataExpected_ = PageSizeOfKind(data[2]) / kPacketSize;
                }
            }
        }
        return Shortened(index, size, result);
    }

    template <typename Call>
    int Read(int size, Call&& call, std::uint8_t* data)
    {
        const long long index = Begin();
        const int opcode = std::exchange(replyOpcode_, -1);
        const bool unplugged = (unplugAt_ >= 0 && index >= unplugAt_) || (fault_ == Fault::Unplugged && index + 1 >= at_);
        if (Fails(index, opcode, true) || InjectedFailure(index)) {
            if (!unplugged) {
                // The programmer sends its reply; it is lost on the bus.
                std::vector<std::uint8_t> lost(static_cast<std::size_t>(std::max(size, 0)));
                call(lost.data());
            }
            Failed(index, Direction::In, nullptr, 0);
            return InjectedFailure(index) ? kInjectedFailure : kFailedTransfer;
        }
        if (fault_ == Fault::Short && index + 1 == at_ && size > 0) {
            // Only the bytes a short read delivers reach the host's buffer.
            std::vector<std::uint8_t> whole(static_cast<std::size_t>(size));
            const int delivered = Shortened(index, size, call(whole.data()));
            std::copy_n(whole.begin(), std::max(delivered, 0), data);
            return delivered;
        }
        return Shortened(index, size, call(data));
    }

    template <typename Call>
    int Control(std::uint8_t requestType, const std::uint8_t* data, int size, Call&& call)
    {
        const long long index = Begin();
        const bool reads = (requestType & 0x80) != 0;
        if (Fails(index, -1, reads) || InjectedFailure(index)) {
            Failed(index, reads ? Direction::In : Direction::Out, reads ? nullptr : data, reads || data == nullptr ? 0 : size);
            return InjectedFailure(index) ? kInjectedFailure : kFailedTransfer;
        }
        return Shortened(index, size, call());
    }

    UsbBackend& inner_;

    bool present_ = true;
    bool openFails_ = false;
    bool openPermissionDenied_ = false;
    bool configurationFails_ = false;
    bool claimFails_ = false;
    bool throwOnRescan_ = false;
    std::optional<UsbUnavailable> unavailable_;

    std::array<std::uint8_t, 256> opcodeFaults_{};
    std::vector<long long> failingTransfers_;
    long long unplugAt_ = -1;
    Fault fault_ = Fault::None;
    long long at_ = 0;
    std::function<void(long long)> transferHook_;

    // The Liron programmer's state as the transfers show it: the page data packets still to
    // come after a header, and the command whose reply the next read takes (-1: none).
    int pageDataExpected_ = 0;
    int replyOpcode_ = -1;

    std::vector<FailedTransfer> failed_;
    int openCount_ = 0;
    int closeCount_ = 0;
    int rescanCount_ = 0;
    int claimCount_ = 0;
    long long transferCount_ = 0;
};

}  // namespace liron::testing
