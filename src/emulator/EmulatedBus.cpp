#include "emulator/EmulatedBus.h"

#include <algorithm>

namespace liron {

void EmulatedBus::Attach(UsbBackend& programmer)
{
    programmer.ChooseProgrammer(chosen_);
    programmers_.push_back(&programmer);
}

void EmulatedBus::Rescan(int debugLevel)
{
    for (UsbBackend* programmer : programmers_) {
        programmer->Rescan(debugLevel);
    }
}

template <typename Search>
std::unique_ptr<UsbDevice> EmulatedBus::FindFirst(FindFailure& failure, Search&& search)
{
    failure = FindFailure::NotFound;
    for (UsbBackend* programmer : programmers_) {
        FindFailure tried = FindFailure::NotFound;
        if (auto device = search(*programmer, tried)) {
            failure = FindFailure::None;
            return device;
        }
        // The first programmer found but not opened ends the search, as on a real bus.
        if (tried != FindFailure::NotFound) {
            failure = tried;
            return nullptr;
        }
    }
    return nullptr;
}

std::unique_ptr<UsbDevice> EmulatedBus::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                       FindFailure& failure)
{
    return FindFirst(failure, [&](UsbBackend& programmer, FindFailure& tried) {
        return programmer.FindProgrammer(vendor, product, tried);
    });
}

std::unique_ptr<UsbDevice> EmulatedBus::FindDevice(const UsbDeviceMatch& match, FindFailure& failure)
{
    return FindFirst(failure, [&](UsbBackend& programmer, FindFailure& tried) { return programmer.FindDevice(match, tried); });
}

std::vector<UsbPlace> EmulatedBus::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    std::vector<UsbPlace> places;
    for (UsbBackend* programmer : programmers_) {
        const std::vector<UsbPlace> found = programmer->ListProgrammers(vendor, product);
        places.insert(places.end(), found.begin(), found.end());
    }
    return places;
}

std::vector<UsbPlace> EmulatedBus::ListDevices(const UsbDeviceMatch& match)
{
    std::vector<UsbPlace> places;
    for (UsbBackend* programmer : programmers_) {
        const std::vector<UsbPlace> found = programmer->ListDevices(match);
        places.insert(places.end(), found.begin(), found.end());
    }
    return places;
}

void EmulatedBus::ChooseProgrammer(std::optional<UsbPlace> place)
{
    chosen_ = std::move(place);
    for (UsbBackend* programmer : programmers_) {
        programmer->ChooseProgrammer(chosen_);
    }
}

bool EmulatedBus::TransfersBlock() const
{
    return std::any_of(programmers_.begin(), programmers_.end(),
                       [](const UsbBackend* programmer) { return programmer->TransfersBlock(); });
}

}  // namespace liron
