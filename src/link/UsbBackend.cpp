#include "link/UsbBackend.h"

#include <chrono>
#include <thread>

namespace liron {

namespace {

bool StringIs(UsbDevice& device, UsbString which, const std::string& expected)
{
    if (expected.empty()) {
        return true;
    }
    const std::optional<std::string> text = device.ReadString(which);
    return text && *text == expected;
}

}  // namespace

bool CarriesStrings(UsbDevice& device, const UsbDeviceMatch& match)
{
    return StringIs(device, UsbString::Manufacturer, match.manufacturerString)
           && StringIs(device, UsbString::Product, match.productString);
}

std::unique_ptr<UsbDevice> UsbBackend::FindDevice(const UsbDeviceMatch& match, FindFailure& failure)
{
    std::unique_ptr<UsbDevice> device = FindProgrammer(match.vendor, match.product, failure);
    if (device && !CarriesStrings(*device, match)) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    return device;
}

std::vector<UsbPlace> UsbBackend::ListDevices(const UsbDeviceMatch& match)
{
    if (match.NamesStrings()) {
        return {};
    }
    return ListProgrammers(match.vendor, match.product);
}

void UsbBackend::Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace liron
