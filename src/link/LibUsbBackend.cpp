#include "link/LibUsbBackend.h"

#include <usb.h>

#include <cerrno>

namespace liron {

namespace {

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

private:
    usb_dev_handle* handle_;
};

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
            errno = 0;
            usb_dev_handle* handle = usb_open(device);
            if (handle == nullptr) {
                failure = (errno == EACCES || errno == EPERM) ? FindFailure::PermissionDenied : FindFailure::OpenFailed;
                return nullptr;
            }
            failure = FindFailure::None;
            return std::make_unique<LibUsbDevice>(handle);
        }
    }
    return nullptr;
}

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

}  // namespace liron
