/*
 * Plays the USBasp's firmware in memory. An opened handle passes its control transfers to the
 * shared emulator, which finds the handler by request number and direction, runs it against the
 * chip and records the setup, bytes and result. Connection, SCK code, block address and page
 * counter belong to the emulator, not the handle, so they outlast a close and reopen. Order
 * matters: an SCK code takes effect at the next CONNECT, programming mode needs CONNECT first, and
 * a long address governs the blocks after it until another CONNECT. An adapter at the end offers
 * it all as a ProgrammerEmulator.
 */
#include "programmers/usbasp/EmulatedUsbasp.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace liron {

using isp::Instruction;
using isp::InstructionAnswer;
namespace Request = usbasp::Request;
namespace SerialInstruction = isp::SerialInstruction;

namespace {

// The GETCAPABILITIES answer of the firmware emulated: TPI, no 3 MHz SCK.
constexpr std::uint32_t kCapabilities = usbasp::kCapabilityTpi;

}  // namespace

// The open USBasp; closing it leaves the firmware as it is, as unplugging nothing does.
class EmulatedUsbasp::Device final : public UsbDevice {
public:
    explicit Device(EmulatedUsbasp& owner) : owner_(owner) {}

    int SetConfiguration(int /*configuration*/) override { return 0; }
    int ClaimInterface(int /*interfaceNumber*/) override { return 0; }
    // The USBasp has endpoint 0 only.
    int BulkWrite(int /*endpoint*/, const std::uint8_t* /*data*/, int /*size*/, int /*timeoutMs*/) override { return -1; }
    int BulkRead(int /*endpoint*/, std::uint8_t* /*data*/, int /*size*/, int /*timeoutMs*/) override { return -1; }
    int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        std::uint8_t* data, int size, int /*timeoutMs*/) override
    {
        // The setup packet's length has 16 bits: 65536 would be cut to 0 and look like a request
        // without data. A size refused here reaches no handler and leaves no record.
        if (size < 0 || size > 0xFFFF) {
            return -1;
        }
        return owner_.Control({requestType, request, value, index, static_cast<std::uint16_t>(size)}, data);
    }
    std::optional<std::string> ReadString(UsbString which) override
    {
        // The serial number is read from the emulator at the time of the call, so a SetSerial
        // after opening is still seen; without one the answer is none.
        switch (which) {
        case UsbString::Manufacturer:
            return usbasp::kManufacturerString;
        case UsbString::Product:
            return usbasp::kProductString;
        case UsbString::SerialNumber:
            break;
        }
        return owner_.Serial();
    }

private:
    // A reference, not ownership: the emulator must outlive the handles it gave out.
    EmulatedUsbasp& owner_;
};

EmulatedUsbasp::EmulatedUsbasp(ChipModel model) : EmulatedUsbasp(model, EmulatedChipFor(model)) {}

EmulatedUsbasp::EmulatedUsbasp(ChipModel model, EmulatedChip chip) : chip_(model, std::move(chip)) {}

// Only the chip is replaced. The connection, SCK code, block address, page counter and record stay
// as they were.
void EmulatedUsbasp::ChangeChip(ChipModel model, EmulatedChip chip) { chip_.ChangeChip(model, std::move(chip)); }

EmulatedUsbasp::~EmulatedUsbasp() = default;

bool EmulatedUsbasp::Matches(std::uint16_t vendor, std::uint16_t product) const
{
    // Without a choice the device is found at any place. With one, the places must be equal: a
    // choice of {"001", "003"} hides the default {"001", "002"}.
    const bool passedOver = chosen_ && *chosen_ != place_;
    return vendor == usbasp::kVendorId && product == usbasp::kProductId && !passedOver;
}

std::unique_ptr<UsbDevice> EmulatedUsbasp::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                          FindFailure& failure)
{
    if (!Matches(vendor, product)) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    failure = FindFailure::None;
    // Counted before FindDevice compares the strings, so a device it then turns down has been
    // counted as opened.
    ++openCount_;
    return std::make_unique<Device>(*this);
}

// Unlike FindProgrammer this ignores chosen_, so the place stays listed while the choice points
// elsewhere.
std::vector<UsbPlace> EmulatedUsbasp::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    if (vendor != usbasp::kVendorId || product != usbasp::kProductId) {
        return {};
    }
    return {place_};
}

std::unique_ptr<UsbDevice> EmulatedUsbasp::FindDevice(const UsbDeviceMatch& match, FindFailure& failure)
{
    std::unique_ptr<UsbDevice> device = FindProgrammer(match.vendor, match.product, failure);
    if (device && !CarriesStrings(*device, match)) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    return device;
}

std::vector<UsbPlace> EmulatedUsbasp::ListDevices(const UsbDeviceMatch& match)
{
    // A temporary handle is enough to read the strings, and made this way it does not raise
    // openCount_.
    Device device(*this);
    return CarriesStrings(device, match) ? ListProgrammers(match.vendor, match.product) : std::vector<UsbPlace>{};
}

std::string EmulatedUsbasp::SentTransferLines() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    // Writes the highest digit first, at fixed width: with 4 digits the shifts are 12, 8, 4 and 0,
    // so 0x05DC becomes "05DC".
    const auto hex = [&](std::uint32_t value, int digits) {
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            text += kDigits[(value >> shift) & 0x0F];
        }
    };
    for (const RecordedControlTransfer& transfer : record_) {
        text += "control ";
        hex(transfer.setup.requestType, 2);
        text += ' ';
        hex(transfer.setup.request, 2);
        text += ' ';
        hex(transfer.setup.value, 4);
        text += ' ';
        hex(transfer.setup.index, 4);
        text += ' ' + std::to_string(transfer.setup.length);
        // Bit 7 of the request type means device to host. Those lines end at the length: setting
        // SCK code 8 gives "control C0 0A 0008 0000 1", without the byte answered.
        if ((transfer.setup.requestType & 0x80) == 0) {
            for (const std::uint8_t byte : transfer.data) {
                text += ' ';
                hex(byte, 2);
            }
        }
        text += '\n';
    }
    return text;
}

int EmulatedUsbasp::Control(const ControlSetup& setup, std::uint8_t* data)
{
    using Function = int (EmulatedUsbasp::*)(const ControlSetup&, std::span<std::uint8_t>);
    struct Handler {
        std::uint8_t request;
        std::uint8_t requestType;
        Function function;
    };
    static constexpr std::array<Handler, 11> kHandlers = {{
        {Request::kConnect, usbasp::kRequestIn, &EmulatedUsbasp::Connect},
        {Request::kDisconnect, usbasp::kRequestIn, &EmulatedUsbasp::Disconnect},
        {Request::kTransmit, usbasp::kRequestIn, &EmulatedUsbasp::Transmit},
        {Request::kReadFlash, usbasp::kRequestIn, &EmulatedUsbasp::ReadFlash},
        {Request::kEnableProgramming, usbasp::kRequestIn, &EmulatedUsbasp::EnableProgramming},
        {Request::kWriteFlash, usbasp::kRequestOut, &EmulatedUsbasp::WriteFlash},
        {Request::kReadEeprom, usbasp::kRequestIn, &EmulatedUsbasp::ReadEeprom},
        {Request::kWriteEeprom, usbasp::kRequestOut, &EmulatedUsbasp::WriteEeprom},
        {Request::kSetLongAddress, usbasp::kRequestIn, &EmulatedUsbasp::SetLongAddress},
        {Request::kSetIspSck, usbasp::kRequestIn, &EmulatedUsbasp::SetIspSck},
        {Request::kGetCapabilities, usbasp::kRequestIn, &EmulatedUsbasp::GetCapabilities},
    }};
    // A null buffer becomes an empty span whatever length was asked, so handlers can loop over it
    // without a check of their own. The recorded setup keeps the length asked.
    const std::span<std::uint8_t> buffer(data, data != nullptr ? setup.length : 0);
    // Number and direction must both match: request 6 (WriteFlash) sent as 0xC0 finds no handler
    // and never reaches the chip.
    const auto handler = std::find_if(kHandlers.begin(), kHandlers.end(), [&](const Handler& candidate) {
        return candidate.request == setup.request && candidate.requestType == setup.requestType;
    });
    // An unknown request, or one in the wrong direction, is answered with no data.
    const int result = handler != kHandlers.end() ? (this->*(handler->function))(setup, buffer) : 0;
    // The copy below relies on a handler never returning more than the buffer holds; a new handler
    // must keep to that. A negative result would record no bytes.
    const auto recorded = static_cast<std::size_t>(std::max(result, 0));
    record_.push_back({setup, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(recorded)),
                       result});
    return result;
}

namespace {

// Copies the answer into the host's buffer as far as it asked; returns the bytes delivered.
int Answer(std::span<std::uint8_t> data, std::span<const std::uint8_t> answer)
{
    // A host asking for more than the answer holds gets the smaller count, by which it can tell a
    // short transfer; one asking for less gets the leading bytes.
    const std::size_t size = std::min(data.size(), answer.size());
    std::copy_n(answer.begin(), size, data.begin());
    return static_cast<int>(size);
}

}  // namespace

// CONNECT may be repeated without DISCONNECT, which applies a newly set SCK code. Code 8 drives
// 93750 Hz; 0, or a code not in kSckSettings such as 14, passes no frequency. The page counter is
// left alone.
int EmulatedUsbasp::Connect(const ControlSetup& /*setup*/, std::span<std::uint8_t> /*data*/)
{
    connected_ = true;
    // The firmware sets its SPI clock as it connects: a setting made later waits for the next.
    const auto setting = std::find_if(usbasp::kSckSettings.begin(), usbasp::kSckSettings.end(),
                                      [&](const usbasp::SckSetting& known) { return known.code == sckCode_; });
    // Code 0 leaves the choice to the firmware, which tries its settings from 375 kHz down.
    chip_.DriveSck(setting == usbasp::kSckSettings.end() ? std::nullopt : std::optional<double>(setting->hz));
    chip_.HoldReset(true);
    // Every connection starts with addresses taken from each block, as older hosts send them.
    longAddressMode_ = false;
    return 0;
}

int EmulatedUsbasp::Disconnect(const ControlSetup& /*setup*/, std::span<std::uint8_t> /*data*/)
{
    // The SCK code is kept for the next CONNECT, which is also what ends long addressing.
    connected_ = false;
    chip_.HoldReset(false);
    return 0;
}

int EmulatedUsbasp::Transmit(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    // The low byte of each word goes first: value 0x53AC with index 0x0000 is the instruction AC
    // 53 00 00. The host side packs the bytes the same way.
    const Instruction instruction = {static_cast<std::uint8_t>(setup.value & 0xFF),
                                     static_cast<std::uint8_t>(setup.value >> 8),
                                     static_cast<std::uint8_t>(setup.index & 0xFF),
                                     static_cast<std::uint8_t>(setup.index >> 8)};
    const InstructionAnswer answer = chip_.Execute(instruction);
    return Answer(data, answer);
}

int EmulatedUsbasp::EnableProgramming(const ControlSetup& /*setup*/, std::span<std::uint8_t> data)
{
    // Before CONNECT the lines are not driven and the chip hears nothing.
    if (connected_) {
        // The chip's answer to the instruction is dropped; what counts is the mode it ends in,
        // reported below as 0 when in programming mode and 1 when not.
        chip_.Execute({SerialInstruction::kWrite, SerialInstruction::kProgrammingEnable, 0x00, 0x00});
    }
    const std::array<std::uint8_t, 1> answer = {static_cast<std::uint8_t>(chip_.InProgrammingMode() ? 0 : 1)};
    return Answer(data, answer);
}

void EmulatedUsbasp::TakeBlockAddress(const ControlSetup& setup)
{
    // In long mode the block's value is ignored and address_ runs on from the last byte moved.
    // After a long address of 0x10000, a 200-byte block covers 0x10000 to 0x100C7, and a next
    // block without a new address starts at 0x100C8.
    if (!longAddressMode_) {
        address_ = setup.value;
    }
}

int EmulatedUsbasp::ReadFlash(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (std::uint8_t& byte : data) {
        // The full 32-bit address goes to the chip, so Flash above 64 KiB can be reached, and
        // address_ is left just past the block.
        byte = chip_.ReadFlashByte(address_++);
    }
    return static_cast<int>(data.size());
}

int EmulatedUsbasp::ReadEeprom(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (std::uint8_t& byte : data) {
        // Kept in a local because the instruction needs both halves of one address while address_
        // moves on. The instruction has room for 16 bits: 0x0123 is sent as 01 23.
        const std::uint32_t address = address_++;
        byte = chip_.Execute({SerialInstruction::kReadEeprom, static_cast<std::uint8_t>(address >> 8),
                        static_cast<std::uint8_t>(address & 0xFF), 0x00})[isp::kAnswerDataAt];
    }
    return static_cast<int>(data.size());
}

int EmulatedUsbasp::WriteFlash(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    // Undoes the split page size. Index 0x1300 has a low byte of 0 and a top nibble of 1, giving
    // 0x100, a 256-byte page; its flags are 3, first and last block together.
    pageSize_ = static_cast<std::uint16_t>((setup.index & 0x00FF) | ((setup.index & 0xF000) >> 4));
    blockFlags_ = static_cast<std::uint8_t>((setup.index >> 8) & 0x0F);
    // Only the first block restarts the count, so a page can span blocks: with 256-byte pages and
    // 200-byte blocks, 56 bytes are still to come after the first. The count starts full, so the
    // write must begin at a page boundary.
    if ((blockFlags_ & usbasp::kBlockFirst) != 0) {
        pageCounter_ = pageSize_;
    }
    for (std::size_t position = 0; position < data.size(); ++position) {
        const std::uint32_t address = address_++;
        chip_.LoadPageByte(address, data[position]);
        // Without a page size the firmware writes byte by byte, which a paged chip's Flash
        // takes only into its page buffer.
        if (pageSize_ == 0) {
            continue;
        }
        // The page is written with the address of its last byte. address_ has already moved on and
        // would name the following page.
        if (--pageCounter_ == 0) {
            chip_.WritePage(address);
            pageCounter_ = pageSize_;
        }
        // A counter different from the page size means bytes are loaded but not yet written. For
        // 300 bytes in 256-byte pages, 44 remain after the first page and the counter is 212, so a
        // second page is written. A write ending exactly on a page is not written twice.
        const bool lastOfBlock = position + 1 == data.size();
        if (lastOfBlock && (blockFlags_ & usbasp::kBlockLast) != 0 && pageCounter_ != pageSize_) {
            chip_.WritePage(address);
            pageCounter_ = pageSize_;
        }
    }
    return static_cast<int>(data.size());
}

// The page size and flags in the index play no part here: each byte is a write instruction of its
// own.
int EmulatedUsbasp::WriteEeprom(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (const std::uint8_t byte : data) {
        const std::uint32_t address = address_++;
        chip_.Execute({SerialInstruction::kWriteEeprom, static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address & 0xFF), byte});
    }
    return static_cast<int>(data.size());
}

int EmulatedUsbasp::SetLongAddress(const ControlSetup& setup, std::span<std::uint8_t> /*data*/)
{
    // Stays set until the next CONNECT, so from here on the 16-bit values of blocks no longer
    // count.
    longAddressMode_ = true;
    // Value 0x2345 with index 0x0001 gives 0x12345.
    address_ = static_cast<std::uint32_t>(setup.value) | (static_cast<std::uint32_t>(setup.index) << 16);
    return 0;
}

int EmulatedUsbasp::SetIspSck(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    // Only stored, and accepted whatever the code; the clock in use does not change until Connect
    // looks it up.
    sckCode_ = static_cast<std::uint8_t>(setup.value & 0xFF);
    const std::array<std::uint8_t, 1> answer = {0};
    return Answer(data, answer);
}

int EmulatedUsbasp::GetCapabilities(const ControlSetup& /*setup*/, std::span<std::uint8_t> data)
{
    // Low byte first: TPI alone is sent as 01 00 00 00. The 3 MHz bit would be the lowest of the
    // fourth byte.
    const std::array<std::uint8_t, 4> answer = {
        static_cast<std::uint8_t>(kCapabilities & 0xFF), static_cast<std::uint8_t>((kCapabilities >> 8) & 0xFF),
        static_cast<std::uint8_t>((kCapabilities >> 16) & 0xFF), static_cast<std::uint8_t>(kCapabilities >> 24)};
    return Answer(data, answer);
}

namespace {
// Owns the emulated USBasp and forwards to it. Backend and Chip return references into this
// object, which must therefore outlive their users.
class UsbaspEmulator final : public ProgrammerEmulator {
public:
    UsbaspEmulator(ChipModel model, EmulatedChip chip) : usbasp_(model, std::move(chip)) {}
    UsbBackend& Backend() override { return usbasp_; }
    void SetPlace(UsbPlace place) override { usbasp_.SetPlace(std::move(place)); }
    void SetSerial(std::optional<std::string> serial) override { usbasp_.SetSerial(std::move(serial)); }
    EmulatedChip& Chip() override { return usbasp_.chip(); }
    const EmulatedChip& Chip() const override { return usbasp_.chip(); }
    void ChangeChip(ChipModel model, EmulatedChip chip) override { usbasp_.ChangeChip(model, std::move(chip)); }
    std::string RecordLines() const override { return usbasp_.SentTransferLines(); }
    int OpenCount() const override { return usbasp_.OpenCount(); }

private:
    EmulatedUsbasp usbasp_;
};
}  // namespace

std::unique_ptr<ProgrammerEmulator> EmulateUsbasp(ChipModel model, EmulatedChip chip)
{
    return std::make_unique<UsbaspEmulator>(model, std::move(chip));
}

}  // namespace liron
