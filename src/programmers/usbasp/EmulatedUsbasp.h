#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedChip.h"
#include "emulator/ProgrammerEmulator.h"
#include "emulator/SerialProgrammedChip.h"
#include "isp/SerialProgramming.h"
#include "link/UsbBackend.h"
#include "programmers/usbasp/UsbaspCodes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace liron {

// One control transfer as it reached the emulated USBasp.
struct RecordedControlTransfer {
    ControlSetup setup;
    std::vector<std::uint8_t> data;  // the bytes sent, or those delivered
    int result;
};

// A USBasp with its chip, behind the same seam as a real one: it answers control transfers as
// its firmware does and drives the chip as serial programming does. It is strict where a
// wrong host would otherwise go unnoticed: a block written without its page size loads the
// chip's page buffer and programs nothing, an address beyond 64 KiB is lost without
// SETLONGADDRESS, ENABLEPROG fails before CONNECT, an unknown request answers no data, and
// Flash bits move away from the blank value only, until a chip erase.
class EmulatedUsbasp final : public UsbBackend {
public:
    // A new chip of the model (EmulatedChipFor). The 1882 series has no serial programming:
    // it never enters programming mode.
    explicit EmulatedUsbasp(ChipModel model);
    // The model's memories with a chip of its own (one kept in a file).
    EmulatedUsbasp(ChipModel model, EmulatedChip chip);
    ~EmulatedUsbasp() override;

    // UsbBackend
    void Rescan(int /*debugLevel*/) override {}
    std::unique_ptr<UsbDevice> FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                              FindFailure& failure) override;
    std::vector<UsbPlace> ListProgrammers(std::uint16_t vendor, std::uint16_t product) override;
    std::unique_ptr<UsbDevice> FindDevice(const UsbDeviceMatch& match, FindFailure& failure) override;
    std::vector<UsbPlace> ListDevices(const UsbDeviceMatch& match) override;
    void ChooseProgrammer(std::optional<UsbPlace> place) override { chosen_ = std::move(place); }
    bool TransfersBlock() const override { return false; }
    void Pause(int /*milliseconds*/) override {}  // the emulated chip is done at once

    EmulatedChip& chip() { return chip_.chip(); }
    const EmulatedChip& chip() const { return chip_.chip(); }
    // Another chip in the socket, of the model's memories: the page buffer starts blank.
    void ChangeChip(ChipModel model, EmulatedChip chip);
    const UsbPlace& Place() const { return place_; }
    void SetPlace(UsbPlace place) { place_ = std::move(place); }
    // The serial-number string its descriptor names; none by default, as the stock firmware.
    const std::optional<std::string>& Serial() const { return serial_; }
    void SetSerial(std::optional<std::string> serial) { serial_ = std::move(serial); }

    const std::vector<RecordedControlTransfer>& Record() const { return record_; }
    void ClearRecord() { record_.clear(); }
    // Every transfer as text, one line each: "control", the setup in hexadecimal (request type,
    // request, value, index) and the length, then the bytes sent for a transfer to the device.
    std::string SentTransferLines() const;
    // How often the USBasp was opened.
    int OpenCount() const { return openCount_; }
    // The SCK code last set (0: the firmware's own choice).
    std::uint8_t SckCode() const { return sckCode_; }
    // The target is held in reset between CONNECT and DISCONNECT.
    bool HoldsTargetInReset() const { return connected_; }
    bool ChipInProgrammingMode() const { return chip_.InProgrammingMode(); }

private:
    class Device;
    bool Matches(std::uint16_t vendor, std::uint16_t product) const;
    int Control(const ControlSetup& setup, std::uint8_t* data);

    // The firmware's functions; each returns the bytes it delivered or took.
    int Connect(const ControlSetup& setup, std::span<std::uint8_t> data);
    int Disconnect(const ControlSetup& setup, std::span<std::uint8_t> data);
    int Transmit(const ControlSetup& setup, std::span<std::uint8_t> data);
    int EnableProgramming(const ControlSetup& setup, std::span<std::uint8_t> data);
    int ReadFlash(const ControlSetup& setup, std::span<std::uint8_t> data);
    int ReadEeprom(const ControlSetup& setup, std::span<std::uint8_t> data);
    int WriteFlash(const ControlSetup& setup, std::span<std::uint8_t> data);
    int WriteEeprom(const ControlSetup& setup, std::span<std::uint8_t> data);
    int SetLongAddress(const ControlSetup& setup, std::span<std::uint8_t> data);
    int SetIspSck(const ControlSetup& setup, std::span<std::uint8_t> data);
    int GetCapabilities(const ControlSetup& setup, std::span<std::uint8_t> data);
    // Where a block starts: the long address once one was set since CONNECT, else the block's value.
    void TakeBlockAddress(const ControlSetup& setup);

    SerialProgrammedChip chip_;

    UsbPlace place_{"001", "002"};
    std::optional<UsbPlace> chosen_;
    std::vector<RecordedControlTransfer> record_;

    int openCount_ = 0;
    std::optional<std::string> serial_;
    bool connected_ = false;
    std::uint8_t sckCode_ = 0;
    bool longAddressMode_ = false;
    std::uint32_t address_ = 0;
    std::uint16_t pageSize_ = 0;
    std::uint16_t pageCounter_ = 0;
    std::uint8_t blockFlags_ = 0;
};

// The emulated USBasp as its row makes it, with a chip of the model.
std::unique_ptr<ProgrammerEmulator> EmulateUsbasp(ChipModel model, EmulatedChip chip);

}  // namespace liron
