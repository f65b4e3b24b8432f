#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace liron {

// The level of libusb's own debugging lines each rescan sets (usb_set_debug).
inline constexpr int kUsbDebugLevel = 1;

// The setup of one control transfer on endpoint 0, as a trace names it.
struct ControlSetup {
    std::uint8_t requestType;
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    std::uint16_t length;
    bool operator==(const ControlSetup&) const = default;
};

// The strings a device descriptor names.
enum class UsbString { Manufacturer, Product, SerialNumber };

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
    // A control transfer on endpoint 0 (usb_control_msg); bit 7 of requestType set reads into
    // data. Returns the byte count transferred or a negative error code. A device without
    // control requests of its own fails every one.
    virtual int ControlTransfer(std::uint8_t /*requestType*/, std::uint8_t /*request*/, std::uint16_t /*value*/,
                                std::uint16_t /*index*/, std::uint8_t* /*data*/, int /*size*/, int /*timeoutMs*/)
    {
        return -1;
    }
    // The manufacturer, product or serial-number string of the device descriptor (usb_get_string_simple);
    // none when the device has none or it cannot be read.
    virtual std::optional<std::string> ReadString(UsbString /*which*/) { return std::nullopt; }
};

// Which devices a search takes: the vendor and product, and where that pair is shared by
// devices of other makers (ids of a shared USB stack), the manufacturer and product strings too.
// An empty string is not checked.
struct UsbDeviceMatch {
    std::uint16_t vendor = 0;
    std::uint16_t product = 0;
    std::string manufacturerString;
    std::string productString;
    bool NamesStrings() const { return !manufacturerString.empty() || !productString.empty(); }
};

// Whether an open device carries the strings the match names.
bool CarriesStrings(UsbDevice& device, const UsbDeviceMatch& match);

// Where a programmer sits, in libusb-0.1's names: the bus's directory name and the device's
// file name ("001", "004"). Two programmers on one host differ here.
struct UsbPlace {
    std::string bus;
    std::string device;
    bool operator==(const UsbPlace&) const = default;
};

// Why FindProgrammer returned no device.
enum class FindFailure { None, NotFound, OpenFailed, PermissionDenied };

// Why a backend reaches no device at all, whatever is attached: the USB library it loads at
// run time (libusb0.dll on Windows) is missing or unusable.
struct UsbUnavailable {
    enum class Cause { DriverMissing, WrongArchitecture, FunctionMissing, LoadFailed };
    Cause cause;
    // The function the library lacks (FunctionMissing), or the system's error code (LoadFailed).
    std::string detail;
    bool operator==(const UsbUnavailable&) const = default;
};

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
    // FindProgrammer for a match that may name strings: a device with the ids but other
    // strings is passed over, as one that cannot be opened to read them is (its failure is
    // kept for when nothing else is found). The default opens what FindProgrammer finds and
    // checks its strings; a backend that can walk on past a device of another maker overrides it.
    virtual std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure);
    // The places of the devices FindDevice would take. The default lists by ids alone when the
    // match names no strings, and nothing when it does: a backend that can read its devices'
    // strings overrides it.
    virtual std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match);
    // From now on FindProgrammer passes over every device but the one at this place; with none,
    // it takes the first it finds.
    virtual void ChooseProgrammer(std::optional<UsbPlace> place) = 0;
    // True when transfers may block for long (a real device): the link then keeps the
    // window painting while they run.
    virtual bool TransfersBlock() const = 0;
    // The time a chip needs after an instruction before it takes the next (an erase, a fuse
    // write). A real one sleeps; an emulated chip is done at once and returns.
    virtual void Pause(int milliseconds);
    // Why no device can be reached at all; none for a backend that can reach them. The front
    // ends say it under their "not connected" line.
    virtual std::optional<UsbUnavailable> Unavailable() const { return std::nullopt; }
};

}  // namespace liron
