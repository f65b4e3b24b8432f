#include "emulator/EmulatedBus.h"

#include <algorithm>

namespace liron {

EmulatedProgrammer& EmulatedBus::Attach(UsbPlace place, EmulatedChip chip)
{
    auto programmer = std::make_unique<EmulatedProgrammer>();
    programmer->SetPlace(std::move(place));
    programmer->chip() = std::move(chip);
    programmer->ChooseProgrammer(chosen_);
    programmers_.push_back(std::move(programmer));
    return *programmers_.back();
}

void EmulatedBus::Rescan(int debugLevel)
{
    for (const auto& programmer : programmers_) {
        programmer->Rescan(debugLevel);
    }
}

std::unique_ptr<UsbDevice> EmulatedBus::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                       FindFailure& failure)
{
    failure = FindFailure::NotFound;
    for (const auto& programmer : programmers_) {
        FindFailure tried = FindFailure::NotFound;
        if (auto device = programmer->FindProgrammer(vendor, product, tried)) {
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

std::vector<UsbPlace> EmulatedBus::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    std::vector<UsbPlace> places;
    for (const auto& programmer : programmers_) {
        const std::vector<UsbPlace> found = programmer->ListProgrammers(vendor, product);
        places.insert(places.end(), found.begin(), found.end());
    }
    return places;
}

void EmulatedBus::ChooseProgrammer(std::optional<UsbPlace> place)
{
    chosen_ = std::move(place);
    for (const auto& programmer : programmers_) {
        programmer->ChooseProgrammer(chosen_);
    }
}

bool EmulatedBus::TransfersBlock() const
{
    return std::any_of(programmers_.begin(), programmers_.end(),
                       [](const auto& programmer) { return programmer->TransfersBlock(); });
}

}  // namespace liron
