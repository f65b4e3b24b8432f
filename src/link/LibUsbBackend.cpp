/*
 * Reaches USB programmers through the system's libusb-0.1. Rescan refreshes the library's own
 * lists of buses and devices, which the find and list methods then walk, so it has to run before
 * them. A search matches ids, and in FindDevice the strings too, and hands back an open device
 * that closes itself when destroyed; `failure` tells why there is none. Listings return places
 * only. A place in chosen_ narrows the searches, not the listings.
 */
#include "link/LibUsbBackend.h"

#include <usb.h>

#include <array>
#include <cerrno>

namespace liron {

namespace {

// Owns one open handle. Copying is deleted because two owners would close it twice. Transfers and
// setup calls pass the library's result through unchanged, a negative one being an error.
class LibUsbDevice final : public UsbDevice {
public:
    explicit LibUsbDevice(usb_dev_handle* handle) : handle_(handle) {}
    ~LibUsbDevice() override { usb_close(handle_); }
    LibUsbDevice(const LibUsbDevice&) = delete;
    LibUsbDevice& operator=(const LibUsbDevice&) = delete;

    int SetConfiguration(int configuration) override { return usb_set_configuration(handle_, configuration); }
    int ClaimInterface(int interfaceNumber) override { return usb_claim_interface(handle_, interfaceNumber); }
    int BulkWrite(int endpoint, const std::uint8_t* data, int size, int timeoutMs) override
    {
        // libusb-0.1 takes a non-const buffer but only reads it for a write.
        return usb_bulk_write(handle_, endpoint, reinterpret_cast<char*>(const_cast<std::uint8_t*>(data)), size,
                              timeoutMs);
    }
    int BulkRead(int endpoint, std::uint8_t* data, int size, int timeoutMs) override
    {
        return usb_bulk_read(handle_, endpoint, reinterpret_cast<char*>(data), size, timeoutMs);
    }
    int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        std::uint8_t* data, int size, int timeoutMs) override
    {
        return usb_control_msg(handle_, requestType, request, value, index, reinterpret_cast<char*>(data), size,
                               timeoutMs);
    }
    std::optional<std::string> ReadString(UsbString which) override
    {
        // The descriptor carries only the index of each string; the text itself must be asked of
        // the open device.
        const struct usb_device* device = usb_device(handle_);
        const std::uint8_t index = which == UsbString::Manufacturer ? device->descriptor.iManufacturer
                                   : which == UsbString::Product    ? device->descriptor.iProduct
                                                                    : device->descriptor.iSerialNumber;
        // Index 0 means the device has no such string, so nothing is requested.
        if (index == 0) {
            return std::nullopt;
        }
        // A string descriptor holds at most 126 UTF-16 units; the library gives them as bytes.
        std::array<char, 256> text{};
        const int length = usb_get_string_simple(handle_, index, text.data(), text.size());
        if (length < 0) {
            return std::nullopt;
        }
        // The length comes from the library, so a string read with no characters gives an empty
        // text, distinct from the nullopt of a failed read.
        return std::string(text.data(), static_cast<std::size_t>(length));
    }

private:
    // Not null: each place that wraps a handle tests the result of usb_open first.
    usb_dev_handle* handle_;
};

// Searches compare chosen_ with this same pair of names that the listings return, so a listed
// place can be chosen later.
UsbPlace PlaceOf(const usb_bus* bus, const struct usb_device* device)
{
    return {bus->dirname, device->filename};
}

bool IsProgrammer(const struct usb_device* device, std::uint16_t vendor, std::uint16_t product)
{
    return device->descriptor.idVendor == vendor && device->descriptor.idProduct == product;
}

}  // namespace

void LibUsbBackend::Rescan(int debugLevel)
{
    // Buses come before devices, since the device scan goes through the buses already found. The
    // debug level is set last and so governs later calls, not this scan.
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_set_debug(debugLevel);
}

std::unique_ptr<UsbDevice> LibUsbBackend::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                         FindFailure& failure)
{
    failure = FindFailure::NotFound;
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
            if (!IsProgrammer(device, vendor, product) || (chosen_ && PlaceOf(bus, device) != *chosen_)) {
                continue;
            }
            // Cleared so that an EACCES left by an earlier call cannot pass for this open's
            // reason.
            errno = 0;
            usb_dev_handle* handle = usb_open(device);
            if (handle == nullptr) {
                // The first match decides: when it cannot be opened, a second programmer with the
                // same ids is not tried.
                failure = (errno == EACCES || errno == EPERM) ? FindFailure::PermissionDenied : FindFailure::OpenFailed;
                return nullptr;
            }
            failure = FindFailure::None;
            return std::make_unique<LibUsbDevice>(handle);
        }
    }
    return nullptr;
}

// Opens nothing, so a device the user has no permission to open is listed too.
std::vector<UsbPlace> LibUsbBackend::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    std::vector<UsbPlace> places;
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
            if (IsProgrammer(device, vendor, product)) {
                places.push_back(PlaceOf(bus, device));
            }
        }
    }
    return places;
}

std::unique_ptr<UsbDevice> LibUsbBackend::FindDevice(const UsbDeviceMatch& match, FindFailure& failure)
{
    // Devices sharing the ids with other makers' are told apart by their strings only, which
    // need the device open: one that is not ours, or cannot be opened, does not end the search.
    failure = FindFailure::NotFound;
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
            if (!IsProgrammer(device, match.vendor, match.product) || (chosen_ && PlaceOf(bus, device) != *chosen_)) {
                continue;
            }
            errno = 0;
            usb_dev_handle* handle = usb_open(device);
            if (handle == nullptr) {
                // Kept while the search goes on: if one device is refused and the next opens with
                // other strings, the caller still gets PermissionDenied. Of several refusals the
                // last one stands.
                failure = (errno == EACCES || errno == EPERM) ? FindFailure::PermissionDenied : FindFailure::OpenFailed;
                continue;
            }
            // Wrapped before its strings are read, so a device that does not match is closed
            // before the next is tried.
            auto opened = std::make_unique<LibUsbDevice>(handle);
            if (CarriesStrings(*opened, match)) {
                failure = FindFailure::None;
                return opened;
            }
        }
    }
    return nullptr;
}

std::vector<UsbPlace> LibUsbBackend::ListDevices(const UsbDeviceMatch& match)
{
    if (!match.NamesStrings()) {
        return ListProgrammers(match.vendor, match.product);
    }
    // Only a device whose strings could be read and are the match's is listed: one that cannot
    // be opened may be another maker's.
    std::vector<UsbPlace> places;
    for (usb_bus* bus = usb_get_busses(); bus != nullptr; bus = bus->next) {
        for (struct usb_device* device = bus->devices; device != nullptr; device = device->next) {
            if (!IsProgrammer(device, match.vendor, match.product)) {
                continue;
            }
            usb_dev_handle* handle = usb_open(device);
            // The temporary wrapper closes the handle as soon as the condition is evaluated, so no
            // listed device stays open.
            if (handle != nullptr && CarriesStrings(*std::make_unique<LibUsbDevice>(handle), match)) {
                places.push_back(PlaceOf(bus, device));
            }
        }
    }
    return places;
}

}  // namespace liron
