#pragma once

#include "link/UsbBackend.h"

#include <memory>
#include <string>

namespace liron {

// The real programmer on Windows, through libusb-win32's libusb0.dll loaded at run time:
// nothing but the library's calls, made as LibUsbBackend makes them on Linux. Without a usable
// DLL the program still runs: every search finds nothing and Unavailable() says why.
//
// libusb-win32 names its buses and devices with strings ("bus-0",
// "\\.\libusb0-0001--0x03eb-0x2050"); a place here numbers them in the library's list order
// instead, the first bus "001" and the first device on each bus "001", so that
// -P usb:BUS:DEVICE, --list and the chip record read as on Linux.
class LibUsbWin32Backend final : public UsbBackend {
public:
    // Loads libusb0.dll from the program's folder or System32, where libusb-win32 installs it;
    // a test names a file of its own.
    explicit LibUsbWin32Backend(const std::wstring& library = {});
    ~LibUsbWin32Backend() override;
    LibUsbWin32Backend(const LibUsbWin32Backend&) = delete;
    LibUsbWin32Backend& operator=(const LibUsbWin32Backend&) = delete;

    void Rescan(int debugLevel) override;
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override;
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override { chosen_ = std::move(place); }
    bool TransfersBlock() const override { return true; }
    std::optional<UsbUnavailable> Unavailable() const override { return unavailable_; }

    // The library's calls; every open device keeps the library loaded.
    struct Library;

private:
    std::shared_ptr<const Library> library_;  // null when it could not be loaded
    std::optional<UsbUnavailable> unavailable_;
    std::optional<UsbPlace> chosen_;
};

}  // namespace liron
