#pragma once

#include "emulator/EmulatedProgrammer.h"

#include <memory>
#include <vector>

namespace liron {

// Several emulated programmers on one host, each at its own place, behind the one seam: as
// with real ones, FindProgrammer takes the first unless a place is chosen.
class EmulatedBus final : public UsbBackend {
public:
    // Adds a programmer at the end of the bus; the bus owns it.
    EmulatedProgrammer& Attach(UsbPlace place, EmulatedChip chip);

    // UsbBackend
    void Rescan(int debugLevel) override;
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override;
    bool TransfersBlock() const override;

private:
    std::vector<std::unique_ptr<EmulatedProgrammer>> programmers_;
    std::optional<UsbPlace> chosen_;
};

}  // namespace liron
