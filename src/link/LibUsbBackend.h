#pragma once

#include "link/UsbBackend.h"

namespace liron {

// The real programmer through the system's libusb-0.1: nothing but the library's calls.
class LibUsbBackend final : public UsbBackend {
public:
    void Rescan(int debugLevel) override;
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override;
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override { chosen_ = std::move(place); }
    bool TransfersBlock() const override { return true; }

private:
    std::optional<UsbPlace> chosen_;
};

}  // namespace liron
