#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace liron {

// An open programmer. Destroying it closes the device (usb_close), exactly once.
class UsbDevice {
public:
    virtual ~UsbDevice() = default;
    // Negative result means failure, as in libusb-0.1.
    virtual int SetConfiguration(int configuration) = 0;
    virtual int ClaimInterface(int interfaceNumber) = 0;
    // Return the byte count transferred or a negative error code.
    virtual int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) = 0;
    virtual int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) = 0;
};

// Where a programmer sits, in libusb-0.1's names: the bus's directory name and the device's
// file name ("001", "004"). Two programmers on one host differ here.
struct UsbPlace {
    std::string bus;
    std::string device;
    bool operator==(const UsbPlace&) const = default;
};

// Why FindProgrammer returned no device.
enum class FindFailure { None, NotFound, OpenFailed, PermissionDenied };

// The one seam to USB: the libusb-0.1 backend and the emulated programmer stand behind it.
// Calls may throw std::exception for a failure inside the USB layer.
class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // usb_init, usb_find_busses, usb_find_devices, usb_set_debug(level): every connect sees
    // the devices attached at that moment.
    virtual void Rescan(int debugLevel) = 0;
    // Walks the buses and their devices in list order and opens the first device with this
    // vendor and product (usb_open). Returns null when none is found or the open failed;
    // `failure` then tells why.
    virtual std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                      FindFailure& failure) = 0;
    // The devices with this vendor and product that the last Rescan saw, in FindProgrammer's order.
    virtual std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) = 0;
    // From now on FindProgrammer passes over every device but the one at this place; with none,
    // it takes the first it finds.
    virtual void ChooseProgrammer(std::optional<UsbPlace> place) = 0;
    // True when transfers may block for long (a real device): the link then keeps the
    // window painting while they run.
    virtual bool TransfersBlock() const = 0;
};

}  // namespace liron
