#pragma once

#include "link/UsbBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace liron::testing {

// A fault layer around any backend, for either kind of programmer: every transfer of the
// devices it opens is counted from 1, and the one chosen fails, comes back short, or is the
// first after the programmer was unplugged (it and every later one fail).
class FaultyUsb final : public UsbBackend {
public:
    enum class Fault { None, Fails, Short, Unplugged };

    explicit FaultyUsb(UsbBackend& inner) : inner_(inner) {}
    void Inject(Fault fault, int transfer)
    {
        fault_ = fault;
        at_ = transfer;
    }
    int Transfers() const { return transfers_; }

    void Rescan(int debugLevel) override { inner_.Rescan(debugLevel); }
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product, FindFailure& failure) override
    {
        return Wrap(inner_.FindProgrammer(vendor, product, failure));
    }
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override
    {
        return inner_.ListProgrammers(vendor, product);
    }
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override
    {
        return Wrap(inner_.FindDevice(match, failure));
    }
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override { return inner_.ListDevices(match); }
    void ChooseProgrammer(std::optional<UsbPlace> place) override { inner_.ChooseProgrammer(std::move(place)); }
    bool TransfersBlock() const override { return inner_.TransfersBlock(); }
    void Pause(int milliseconds) override { inner_.Pause(milliseconds); }

private:
    class Device final : public UsbDevice {
    public:
        Device(FaultyUsb& owner, std::unique_ptr<UsbDevice> inner) : owner_(owner), inner_(std::move(inner)) {}
        int SetConfiguration(int configuration) override { return inner_->SetConfiguration(configuration); }
        int ClaimInterface(int interfaceNumber) override { return inner_->ClaimInterface(interfaceNumber); }
        int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Transfer(size, [&] { return inner_->BulkWrite(endpoint, data, size, timeoutMs); });
        }
        int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Transfer(size, [&] { return inner_->BulkRead(endpoint, data, size, timeoutMs); });
        }
        int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                            std::uint8_t* data, int size, int timeoutMs) override
        {
            return owner_.Transfer(size, [&] {
                return inner_->ControlTransfer(requestType, request, value, index, data, size, timeoutMs);
            });
        }
        std::optional<std::string> ReadString(UsbString which) override { return inner_->ReadString(which); }

    private:
        FaultyUsb& owner_;
        std::unique_ptr<UsbDevice> inner_;
    };

    std::unique_ptr<UsbDevice> Wrap(std::unique_ptr<UsbDevice> device)
    {
        return device ? std::make_unique<Device>(*this, std::move(device)) : nullptr;
    }

    template <typename Call>
    int Transfer(int size, Call&& call)
    {
        const int number = ++transfers_;
        const bool hit = number == at_;
        if ((fault_ == Fault::Unplugged && number >= at_) || (fault_ == Fault::Fails && hit)) {
            return -19;  // ENODEV / a failed transfer
        }
        const int result = call();
        // A short transfer delivers one byte fewer than asked (an empty one, nothing).
        return fault_ == Fault::Short && hit && result > 0 ? std::min(result, size) - 1 : result;
    }

    UsbBackend& inner_;
    Fault fault_ = Fault::None;
    int at_ = 0;
    int transfers_ = 0;
};

}  // namespace liron::testing
