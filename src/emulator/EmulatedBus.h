#pragma once

#include "link/UsbBackend.h"

#include <memory>
#include <vector>

namespace liron {

// Several emulated programmers on one host, each at its own place, behind the one seam: as
// with real ones, a search takes the first unless a place is chosen. Programmers of every kind
// may sit on one bus; each is an emulator behind the USB seam, placed by whoever made it.
class EmulatedBus final : public UsbBackend {
public:
    // Adds a programmer at the end of the bus; the bus owns it. Returns it as attached.
    template <typename Emulator>
    Emulator& Attach(std::unique_ptr<Emulator> programmer)
    {
        Emulator& attached = *programmer;
        Attach(static_cast<UsbBackend&>(attached));
        owned_.push_back(std::move(programmer));
        return attached;
    }
    // Adds a programmer the caller keeps (one at its own place, or a layer around one), at the
    // end of the bus; it outlives the bus.
    void Attach(UsbBackend& programmer);

    // UsbBackend
    void Rescan(int debugLevel) override;
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override;
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override;
    bool TransfersBlock() const override;
    void Pause(int /*milliseconds*/) override {}

private:
    template <typename Search>
    std::unique_ptr<UsbDevice> FindFirst(FindFailure& failure, Search&& search);

    std::vector<std::unique_ptr<UsbBackend>> owned_;
    std::vector<UsbBackend*> programmers_;  // in bus order, owned or kept by the caller
    std::optional<UsbPlace> chosen_;
};

}  // namespace liron
