/*
 * Answers a host's USB control transfers in memory as a USBasp does, with the target chip behind
 * it. A Device handed out by the find methods passes each transfer to Control, which picks a
 * request handler, runs it and records the result. Transmit, the EEPROM requests and programming
 * enable go on as four-byte instructions through Execute, while Flash blocks reach the chip's page
 * buffer and cells directly. All of it shares one chip, one running address and the connected and
 * programming flags, so a host must connect, then enable programming, before the chip takes
 * anything else. Disconnecting ends programming mode.
 */
#include "emulator/EmulatedUsbasp.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace liron {

using isp::Instruction;
using isp::InstructionAnswer;
namespace Request = usbasp::Request;
namespace SerialInstruction = isp::SerialInstruction;

namespace {

// Each chip's serial-programming memory: Flash, its page and EEPROM in bytes, from the
// ATmega data sheets; the 1887 series as the ATmega8535 and ATmega128 it follows, with the
// memory sizes the chip list gives it. The 1882 series is not programmed this way: no row.
struct GeometryRow {
    ChipModel model;
    std::uint32_t flashSize;
    // The page buffer has this length, and it must divide flashSize so that a page's last cell
    // still lies inside the Flash: 0x2000 / 64 gives 128 whole pages.
    std::uint32_t pageSize;
    std::uint32_t eepromSize;
};
// Addresses are wrapped by these sizes and then index the chip's flash and eeprom without a
// further check, so a chip's contents must be at least as large as its model's row.
constexpr std::array<GeometryRow, 5> kGeometries = {{
    {ChipModel::Ve4u1887, 0x2000, 64, 1024},
    {ChipModel::Atmega16, 0x4000, 128, 512},
    {ChipModel::Atmega8535, 0x2000, 64, 512},
    {ChipModel::Atmega128, 0x20000, 256, 4096},
    {ChipModel::Ve7t1887, 0x20000, 256, 4096},
}};

// High fuse bit 3 programmed (0) keeps the EEPROM through a chip erase.
constexpr std::uint8_t kEepromSaveBit = 0x08;
// What the data line reads while no chip drives it.
constexpr std::uint8_t kUndriven = 0xFF;
// The GETCAPABILITIES answer of the firmware emulated: TPI, no 3 MHz SCK.
constexpr std::uint32_t kCapabilities = usbasp::kCapabilityTpi;

}  // namespace

// The open USBasp; closing it leaves the firmware as it is, as unplugging nothing does.
class EmulatedUsbasp::Device final : public UsbDevice {
public:
    // Holds a reference to its owner and no state of its own, so the owner must outlive it, and a
    // second Device sees the connection and the chip as the first left them.
    explicit Device(EmulatedUsbasp& owner) : owner_(owner) {}

    int SetConfiguration(int /*configuration*/) override { return 0; }
    int ClaimInterface(int /*interfaceNumber*/) override { return 0; }
    // The USBasp has endpoint 0 only.
    int BulkWrite(int /*endpoint*/, const std::uint8_t* /*data*/, int /*size*/, int /*timeoutMs*/) override { return -1; }
    int BulkRead(int /*endpoint*/, std::uint8_t* /*data*/, int /*size*/, int /*timeoutMs*/) override { return -1; }
    // The single way from the host to the firmware: the arguments are packed into a ControlSetup
    // and handed to Control, which also records them.
    int ControlTransfer(std::uint8_t requestType, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                        std::uint8_t* data, int size, int /*timeoutMs*/) override
    {
        // The length field of a control setup has 16 bits. A size outside 0 to 65535 would be cut
        // short by the cast below, so it fails here and leaves no record.
        if (size < 0 || size > 0xFFFF) {
            return -1;
        }
        return owner_.Control({requestType, request, value, index, static_cast<std::uint16_t>(size)}, data);
    }
    std::optional<std::string> ReadString(UsbString which) override
    {
        switch (which) {
        case UsbString::Manufacturer:
            return usbasp::kManufacturerString;
        case UsbString::Product:
            return usbasp::kProductString;
        // The serial number belongs to the owner and may be absent, so this case leaves the switch
        // for the return below.
        case UsbString::SerialNumber:
            break;
        }
        return owner_.Serial();
    }

private:
    EmulatedUsbasp& owner_;
};

EmulatedUsbasp::EmulatedUsbasp(ChipModel model) : EmulatedUsbasp(model, EmulatedChipFor(model)) {}

EmulatedUsbasp::EmulatedUsbasp(ChipModel model, EmulatedChip chip) : geometry_{0, 0, 0}
{
    // Geometry starts as zeros and is filled in here, so construction and a later change of chip
    // follow the same steps.
    ChangeChip(model, std::move(chip));
}

// The model chooses the memory sizes, while the chip brings the contents; the two have to belong
// together.
void EmulatedUsbasp::ChangeChip(ChipModel model, EmulatedChip chip)
{
    chip_ = std::move(chip);
    // Zeros stay in place for a model without a row, and Listens then refuses programming enable
    // because flashSize is 0.
    geometry_ = {0, 0, 0};
    const auto row = std::find_if(kGeometries.begin(), kGeometries.end(),
                                  [=](const GeometryRow& candidate) { return candidate.model == model; });
    if (row != kGeometries.end()) {
        geometry_ = {row->flashSize, row->pageSize, row->eepromSize};
    }
    // Comes last because it needs both the new page size and the new chip's blank value. Bytes
    // loaded for the previous chip are dropped.
    pageBuffer_.assign(geometry_.pageSize, chip_.blankValue);
}

EmulatedUsbasp::~EmulatedUsbasp() = default;

bool EmulatedUsbasp::Matches(std::uint16_t vendor, std::uint16_t product) const
{
    // With no place chosen the programmer matches wherever it sits; with one chosen, it matches
    // only if that is its own place.
    const bool passedOver = chosen_ && *chosen_ != place_;
    return vendor == usbasp::kVendorId && product == usbasp::kProductId && !passedOver;
}

// Sets failure on both paths, so a caller never reads a value left from an earlier search.
std::unique_ptr<UsbDevice> EmulatedUsbasp::FindProgrammer(std::uint16_t vendor, std::uint16_t product,
                                                          FindFailure& failure)
{
    if (!Matches(vendor, product)) {
        failure = FindFailure::NotFound;
        return nullptr;
    }
    failure = FindFailure::None;
    // Counts at the moment of opening, so FindDevice's openings count before it compares the
    // strings.
    ++openCount_;
    return std::make_unique<Device>(*this);
}

std::vector<UsbPlace> EmulatedUsbasp::ListProgrammers(std::uint16_t vendor, std::uint16_t product)
{
    // Tests the ids alone and not Matches: a list shows the programmer even while another place is
    // chosen.
    if (vendor != usbasp::kVendorId || product != usbasp::kProductId) {
        return {};
    }
    return {place_};
}

// Opens by ids and place first, since the strings can only be read from a device, then gives the
// device up if they differ.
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
    // A local Device is enough to read the strings and leaves openCount_ alone, as listing is not
    // opening.
    Device device(*this);
    return CarriesStrings(device, match) ? ListProgrammers(match.vendor, match.product) : std::vector<UsbPlace>{};
}

// Writes one line per recorded transfer, the length in decimal and the rest in hexadecimal. An OUT
// transfer of type 0x40, request 0x06, value 0x0040, index 0x0180 and two bytes reads "control 40
// 06 0040 0180 2 12 34".
std::string EmulatedUsbasp::SentTransferLines() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    const auto hex = [&](std::uint32_t value, int digits) {
        // Goes from the highest digit down, so leading zeros are kept: 0x1A2 with 4 digits uses
        // shifts 12, 8, 4 and 0 and gives "01A2".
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
        // Bit 7 of the request type marks a transfer towards the host. Its bytes are the
        // programmer's answer and not something sent, so they are left out.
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

// Looks up the handler, runs it on the host's buffer and records the transfer afterwards, so that
// the record of an IN transfer holds the bytes delivered.
int EmulatedUsbasp::Control(const ControlSetup& setup, std::uint8_t* data)
{
    using Function = int (EmulatedUsbasp::*)(const ControlSetup&, std::span<std::uint8_t>);
    struct Handler {
        std::uint8_t request;
        std::uint8_t requestType;
        Function function;
    };
    // A new request needs a row here with its direction. Each handler returns how many bytes of
    // the buffer it used, and that may not exceed the buffer's size, because the record copies
    // that many.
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
    // A null buffer becomes an empty span, so handlers touch no memory, while setup.length still
    // records what the host asked for.
    const std::span<std::uint8_t> buffer(data, data != nullptr ? setup.length : 0);
    const auto handler = std::find_if(kHandlers.begin(), kHandlers.end(), [&](const Handler& candidate) {
        return candidate.request == setup.request && candidate.requestType == setup.requestType;
    });
    // An unknown request, or one in the wrong direction, is answered with no data.
    const int result = handler != kHandlers.end() ? (this->*(handler->function))(setup, buffer) : 0;
    // The count of bytes to copy must not be negative, whereas the record keeps the result itself
    // unchanged. An OUT request without a handler gives 0, so it is recorded with its length but
    // no data.
    const auto recorded = static_cast<std::size_t>(std::max(result, 0));
    record_.push_back({setup, std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(recorded)),
                       result});
    return result;
}

namespace {

// Copies the answer into the host's buffer as far as it asked; returns the bytes delivered.
int Answer(std::span<std::uint8_t> data, std::span<const std::uint8_t> answer)
{
    // The shorter side decides: a four-byte answer to a host asking for two delivers two, and an
    // empty buffer delivers none. The request itself has been carried out by then.
    const std::size_t size = std::min(data.size(), answer.size());
    std::copy_n(answer.begin(), size, data.begin());
    return static_cast<int>(size);
}

}  // namespace

int EmulatedUsbasp::Connect(const ControlSetup& /*setup*/, std::span<std::uint8_t> /*data*/)
{
    // Listens tests this flag before anything else. Connecting alone does not put the chip in
    // programming mode.
    connected_ = true;
    // The firmware sets its SPI clock as it connects: a setting made later waits for the next.
    connectedSckCode_ = sckCode_;
    // Every connection starts with addresses taken from each block, as older hosts send them.
    longAddressMode_ = false;
    return 0;
}

int EmulatedUsbasp::Disconnect(const ControlSetup& /*setup*/, std::span<std::uint8_t> /*data*/)
{
    connected_ = false;
    // Letting go of the target ends programming mode, so the next connection has to enable
    // programming again before the chip answers.
    programmingMode_ = false;
    return 0;
}

int EmulatedUsbasp::Transmit(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    // The instruction travels in the setup packet, low byte first in each field: value 0x1234 and
    // index 0x5678 become the bytes 34 12 78 56.
    const Instruction instruction = {static_cast<std::uint8_t>(setup.value & 0xFF),
                                     static_cast<std::uint8_t>(setup.value >> 8),
                                     static_cast<std::uint8_t>(setup.index & 0xFF),
                                     static_cast<std::uint8_t>(setup.index >> 8)};
    const InstructionAnswer answer = Execute(instruction);
    return Answer(data, answer);
}

// The answer is one byte, 0 for success and 1 for failure. Execute's own answer is not needed,
// since Listens leaves its verdict in programmingMode_.
int EmulatedUsbasp::EnableProgramming(const ControlSetup& /*setup*/, std::span<std::uint8_t> data)
{
    // Before CONNECT the lines are not driven and the chip hears nothing.
    if (connected_) {
        Execute({SerialInstruction::kWrite, SerialInstruction::kProgrammingEnable, 0x00, 0x00});
    }
    const std::array<std::uint8_t, 1> answer = {static_cast<std::uint8_t>(programmingMode_ ? 0 : 1)};
    return Answer(data, answer);
}

// Called at the start of each block request. In long-address mode the setup's value is ignored and
// address_ runs on from the previous block or from SetLongAddress; otherwise each block names its
// own 16-bit start.
void EmulatedUsbasp::TakeBlockAddress(const ControlSetup& setup)
{
    if (!longAddressMode_) {
        address_ = setup.value;
    }
}

// Reads by byte address without going through Execute. Outside programming mode the host still
// gets the full count, filled with 0xFF.
int EmulatedUsbasp::ReadFlash(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (std::uint8_t& byte : data) {
        byte = ReadFlashByte(address_++);
    }
    return static_cast<int>(data.size());
}

int EmulatedUsbasp::ReadEeprom(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (std::uint8_t& byte : data) {
        // Each byte is a separate read instruction, which carries only the low 16 bits of the
        // running address.
        const std::uint32_t address = address_++;
        byte = Execute({SerialInstruction::kReadEeprom, static_cast<std::uint8_t>(address >> 8),
                        static_cast<std::uint8_t>(address & 0xFF), 0x00})[isp::kAnswerDataAt];
    }
    return static_cast<int>(data.size());
}

// Loads the block byte by byte and writes a page whenever pageSize_ bytes have been counted. The
// count lives in pageCounter_ between requests, so a page may span several blocks. It counts bytes
// and does not look at addresses: the first block must start on a page boundary, and the host's
// page size must be the chip's, or pages are closed in the wrong place.
int EmulatedUsbasp::WriteFlash(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    // The page size has 12 bits: the low byte of index, and its top four bits moved down to bits 8
    // to 11. Index 0x1300 gives 0x00 | 0x100 = 256, and index 0x0180 gives 128.
    pageSize_ = static_cast<std::uint16_t>((setup.index & 0x00FF) | ((setup.index & 0xF000) >> 4));
    // Bits 8 to 11 of index are the flags, lying between the two parts of the page size: 3 for
    // index 0x1300.
    blockFlags_ = static_cast<std::uint8_t>((setup.index >> 8) & 0x0F);
    // Only a first block restarts the count; any other goes on with the page its predecessor left
    // part-filled.
    if ((blockFlags_ & usbasp::kBlockFirst) != 0) {
        pageCounter_ = pageSize_;
    }
    for (std::size_t position = 0; position < data.size(); ++position) {
        const std::uint32_t address = address_++;
        LoadPageByte(address, data[position]);
        // Without a page size the firmware writes byte by byte, which a paged chip's Flash
        // takes only into its page buffer.
        if (pageSize_ == 0) {
            continue;
        }
        // The page is written at the address of the byte just loaded. address_ has already moved
        // on: after byte 0x3F of a 64-byte page it is 0x40, which belongs to the next page.
        if (--pageCounter_ == 0) {
            WritePage(address);
            pageCounter_ = pageSize_;
        }
        const bool lastOfBlock = position + 1 == data.size();
        // Flushes a part-filled page at the end of the last block. With 200 bytes and a page of
        // 128, one page is written after byte 128 and the other 72 bytes here. If the last byte
        // completed a page, the counter is back at pageSize_ and no second write follows.
        if (lastOfBlock && (blockFlags_ & usbasp::kBlockLast) != 0 && pageCounter_ != pageSize_) {
            WritePage(address);
            pageCounter_ = pageSize_;
        }
    }
    return static_cast<int>(data.size());
}

// Sends one write instruction per byte. A locked chip ignores them, yet the host is told the full
// count, so only reading back shows the difference.
int EmulatedUsbasp::WriteEeprom(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    TakeBlockAddress(setup);
    for (const std::uint8_t byte : data) {
        const std::uint32_t address = address_++;
        Execute({SerialInstruction::kWriteEeprom, static_cast<std::uint8_t>(address >> 8),
                 static_cast<std::uint8_t>(address & 0xFF), byte});
    }
    return static_cast<int>(data.size());
}

int EmulatedUsbasp::SetLongAddress(const ControlSetup& setup, std::span<std::uint8_t> /*data*/)
{
    // Stays on until the next CONNECT, so one call serves a whole run of blocks.
    longAddressMode_ = true;
    // The index holds the upper half: value 0x0000 with index 0x0001 starts at 0x10000, the second
    // half of a 128 KB Flash, which a block's 16-bit value cannot name.
    address_ = static_cast<std::uint32_t>(setup.value) | (static_cast<std::uint32_t>(setup.index) << 16);
    return 0;
}

int EmulatedUsbasp::SetIspSck(const ControlSetup& setup, std::span<std::uint8_t> data)
{
    // Any code is taken and answered with 0. It is weighed only at programming enable, by way of
    // the copy CONNECT makes.
    sckCode_ = static_cast<std::uint8_t>(setup.value & 0xFF);
    const std::array<std::uint8_t, 1> answer = {0};
    return Answer(data, answer);
}

int EmulatedUsbasp::GetCapabilities(const ControlSetup& /*setup*/, std::span<std::uint8_t> data)
{
    // Sent lowest byte first, so that a value of 0x01020304 would go out as 04 03 02 01.
    const std::array<std::uint8_t, 4> answer = {
        static_cast<std::uint8_t>(kCapabilities & 0xFF), static_cast<std::uint8_t>((kCapabilities >> 8) & 0xFF),
        static_cast<std::uint8_t>((kCapabilities >> 16) & 0xFF), static_cast<std::uint8_t>(kCapabilities >> 24)};
    return Answer(data, answer);
}

// Shared by the block read and the chip's own read instruction, so both see the same locking and
// wrapping. An address past the end wraps: 0x2005 in a Flash of 0x2000 bytes reads cell 0x0005.
std::uint8_t EmulatedUsbasp::ReadFlashByte(std::uint32_t address) const
{
    if (!programmingMode_) {
        return kUndriven;
    }
    return ReadingLocked(chip_) ? kLockedReadValue : chip_.flash[address % geometry_.flashSize];
}

void EmulatedUsbasp::LoadPageByte(std::uint32_t address, std::uint8_t value)
{
    if (programmingMode_) {
        // Only the place within the page counts: address 0x45 with 64-byte pages fills offset 5.
        // Which page it goes to is settled later by WritePage, and a second load of the same
        // offset replaces the first.
        pageBuffer_[address % geometry_.pageSize] = value;
    }
}

// Programs the page buffer into the page that contains the address, then blanks the buffer. Any
// address within the page will do.
void EmulatedUsbasp::WritePage(std::uint32_t address)
{
    if (!programmingMode_) {
        return;
    }
    // A locked chip keeps its Flash but still loses the loaded bytes, so they cannot turn up in a
    // later write.
    if (ProgrammingLocked(chip_)) {
        std::fill(pageBuffer_.begin(), pageBuffer_.end(), chip_.blankValue);
        return;
    }
    // Wraps the address and rounds it down to its page: 0x2045 in 0x2000 bytes with pages of 64
    // becomes 0x45, page 1, base 0x40.
    const std::uint32_t base = (address % geometry_.flashSize) / geometry_.pageSize * geometry_.pageSize;
    // Programming moves bits only away from the erased state. Where blank is 0xFF, it can only
    // clear them: cell 0xF0 loaded with 0x3C becomes 0x30. Otherwise it can only set them. A blank
    // buffer byte therefore leaves its cell as it was.
    const bool erasedIsHigh = chip_.blankValue == 0xFF;
    for (std::uint32_t offset = 0; offset < geometry_.pageSize; ++offset) {
        std::uint8_t& cell = chip_.flash[base + offset];
        const std::uint8_t loaded = pageBuffer_[offset];
        const std::uint8_t programmed = erasedIsHigh ? (cell & loaded) : (cell | loaded);
        // When the chip is set up to have a stuck byte, the first cell that programming would
        // change is chosen, and its offset is kept in the chip. From then on WritePage skips that
        // cell, while Erase still fills it with the blank value.
        if (chip_.stuckFirstProgrammedByte && !chip_.stuckFlashByte && programmed != cell) {
            chip_.stuckFlashByte = base + offset;
        }
        if (chip_.stuckFlashByte != base + offset) {
            cell = programmed;
        }
    }
    // The page buffer is left as after an erase: loading nothing programs nothing.
    std::fill(pageBuffer_.begin(), pageBuffer_.end(), chip_.blankValue);
}

void EmulatedUsbasp::Erase()
{
    std::fill(chip_.flash.begin(), chip_.flash.end(), chip_.blankValue);
    // The bit reads 1 when unprogrammed, and then the EEPROM goes too: a high fuse of 0xD9 has bit
    // 3 set and clears it, 0xD1 keeps it. EEPROM is erased to 0xFF whatever the Flash's blank
    // value is.
    if ((chip_.fuseHigh & kEepromSaveBit) != 0) {
        std::fill(chip_.eeprom.begin(), chip_.eeprom.end(), std::uint8_t{0xFF});
    }
    // Unlocks the chip only once its contents have been cleared.
    chip_.lockBits = 0xFF;
}

namespace {

constexpr InstructionAnswer kNoAnswer = {kUndriven, kUndriven, kUndriven, kUndriven};

// The address an instruction carries in bytes 1 and 2, high byte first.
std::uint32_t AddressOf(const Instruction& instruction)
{
    // Reaches 0xFFFF at most. The Flash instructions double it, since they count words, and so
    // cover 0x20000 bytes.
    return static_cast<std::uint32_t>((instruction[1] << 8) | instruction[2]);
}

}  // namespace

// The chip's dispatch on the instruction's first byte; an instruction it does not know is
// shifted back and does nothing.
InstructionAnswer EmulatedUsbasp::Execute(const Instruction& instruction)
{
    using namespace SerialInstruction;
    using Handler = void (EmulatedUsbasp::*)(const Instruction&, std::uint8_t&);
    struct Known {
        std::uint8_t code;
        Handler handler;
    };
    // Low and high variants share a handler, which tells them apart by the first byte. A write
    // handler leaves the data reference alone, so its answer stays a plain echo.
    static constexpr std::array<Known, 12> kInstructions = {{
        {kWrite, &EmulatedUsbasp::ChipWrite},
        {kReadSignature, &EmulatedUsbasp::ChipReadSignature},
        {kReadCalibration, &EmulatedUsbasp::ChipReadCalibration},
        {kReadFuseLowOrExtended, &EmulatedUsbasp::ChipReadFuseLowOrExtended},
        {kReadLockOrFuseHigh, &EmulatedUsbasp::ChipReadLockOrFuseHigh},
        {kReadEeprom, &EmulatedUsbasp::ChipReadEeprom},
        {kWriteEeprom, &EmulatedUsbasp::ChipWriteEeprom},
        {kReadFlashLow, &EmulatedUsbasp::ChipReadFlash},
        {kReadFlashHigh, &EmulatedUsbasp::ChipReadFlash},
        {kLoadPageLow, &EmulatedUsbasp::ChipLoadPage},
        {kLoadPageHigh, &EmulatedUsbasp::ChipLoadPage},
        {kWritePage, &EmulatedUsbasp::ChipWritePage},
    }};

    // Must run before the lookup, as it may change the state: programming enable switches the mode
    // on here and then goes on to ChipWrite, so that its answer echoes the instruction.
    if (!Listens(instruction)) {
        return kNoAnswer;
    }
    // The chip shifts out each byte one byte late; a read's data comes last.
    InstructionAnswer answer = {0x00, instruction[0], instruction[1], instruction[2]};
    const auto known = std::find_if(kInstructions.begin(), kInstructions.end(),
                                    [&](const Known& candidate) { return candidate.code == instruction[0]; });
    if (known != kInstructions.end()) {
        (this->*(known->handler))(instruction, answer[isp::kAnswerDataAt]);
    }
    return answer;
}

// Judges the clock fixed at CONNECT, not the one set last. A code outside the table counts as
// followed, and the test for that comes first because there is no setting to read hz from.
bool EmulatedUsbasp::ChipFollowsSck() const
{
    const auto setting = std::find_if(usbasp::kSckSettings.begin(), usbasp::kSckSettings.end(),
                                      [&](const usbasp::SckSetting& known) { return known.code == connectedSckCode_; });
    // Code 0 leaves the choice to the firmware, which tries its settings from 375 kHz down.
    return setting == usbasp::kSckSettings.end() || FollowsSck(chip_, setting->hz, chip_.pinsClockHz);
}

// Whether the chip takes the instruction: only with the target in reset, and while reset is
// held the chip listens for programming enable only, which puts it in programming mode.
bool EmulatedUsbasp::Listens(const Instruction& instruction)
{
    using namespace SerialInstruction;
    if (!connected_) {
        return false;
    }
    // The conditions are checked on entry alone; once in programming mode every instruction passes
    // while the connection lasts.
    if (!programmingMode_) {
        const bool enable = instruction[0] == kWrite && instruction[1] == kProgrammingEnable;
        // ReadFlashByte, LoadPageByte and WritePage divide by the memory sizes, so a chip without
        // a geometry must be kept out here.
        if (!enable || geometry_.flashSize == 0 || chip_.refusesProgramming || !ChipFollowsSck()) {
            return false;
        }
        programmingMode_ = true;
    }
    return true;
}

// One first byte covers erase, fuses and lock bits, and the second selects among them. A refused
// fuse write gets the same echo as an accepted one, so the host must read the fuse back.
void EmulatedUsbasp::ChipWrite(const Instruction& instruction, std::uint8_t& /*data*/)
{
    using namespace SerialInstruction;
    switch (instruction[1]) {
    // Open to a locked chip as well, because erasing is what lifts the lock.
    case kChipErase:
        Erase();
        break;
    case kWriteFuseLow:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseLow = instruction[3];
        }
        break;
    case kWriteFuseHigh:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseHigh = instruction[3];
        }
        break;
    case kWriteFuseExtended:
        if (!ProgrammingLocked(chip_)) {
            chip_.fuseExtended = instruction[3];
        }
        break;
    // Not held back by the lock, as the AND can only tighten it: 0xFF written with 0xFC gives
    // 0xFC, and writing 0xFF afterwards leaves 0xFC.
    case kWriteLockBits:
        // Lock bits are only programmed; a chip erase clears them.
        chip_.lockBits &= instruction[3];
        break;
    default:
        break;
    }
}

void EmulatedUsbasp::ChipReadSignature(const Instruction& instruction, std::uint8_t& data)
{
    // Byte 2 selects the signature byte; an index past the end reads 0xFF. The lock bits do not
    // hide the signature.
    data = instruction[2] < chip_.signature.size() ? chip_.signature[instruction[2]] : kUndriven;
}

void EmulatedUsbasp::ChipReadCalibration(const Instruction& instruction, std::uint8_t& data)
{
    // Indexed by byte 2 and bounded in the same way as the signature.
    data = instruction[2] < chip_.calibration.size() ? chip_.calibration[instruction[2]] : kUndriven;
}

void EmulatedUsbasp::ChipReadFuseLowOrExtended(const Instruction& instruction, std::uint8_t& data)
{
    // Both fuses share the first byte, and byte 1 tells them apart; any value but kOtherByte reads
    // the low fuse.
    data = instruction[1] == SerialInstruction::kOtherByte ? chip_.fuseExtended : chip_.fuseLow;
}

void EmulatedUsbasp::ChipReadLockOrFuseHigh(const Instruction& instruction, std::uint8_t& data)
{
    // Here kOtherByte selects the high fuse, and anything else reads the lock bits. Both stay
    // readable on a locked chip, so a host can find out that it is locked.
    data = instruction[1] == SerialInstruction::kOtherByte ? chip_.fuseHigh : chip_.lockBits;
}

void EmulatedUsbasp::ChipReadEeprom(const Instruction& instruction, std::uint8_t& data)
{
    // The address wraps at the EEPROM's size: 0x0210 in 512 bytes reads cell 0x0010.
    data = ReadingLocked(chip_) ? kLockedReadValue : chip_.eeprom[AddressOf(instruction) % geometry_.eepromSize];
}

void EmulatedUsbasp::ChipWriteEeprom(const Instruction& instruction, std::uint8_t& /*data*/)
{
    if (ProgrammingLocked(chip_)) {
        return;
    }
    // The new value replaces the old one outright, with no erase needed first, unlike a Flash
    // cell.
    chip_.eeprom[AddressOf(instruction) % geometry_.eepromSize] = instruction[3];
}

// The low or high byte of the Flash word at the address.
void EmulatedUsbasp::ChipReadFlash(const Instruction& instruction, std::uint8_t& data)
{
    // Word address 0x0123 covers bytes 0x0246 (low) and 0x0247 (high).
    const std::uint32_t half = instruction[0] == SerialInstruction::kReadFlashHigh ? 1 : 0;
    data = ReadFlashByte(AddressOf(instruction) * 2 + half);
}

void EmulatedUsbasp::ChipLoadPage(const Instruction& instruction, std::uint8_t& /*data*/)
{
    const std::uint32_t half = instruction[0] == SerialInstruction::kLoadPageHigh ? 1 : 0;
    // Loading is not held back by the lock bits; WritePage checks them when the page is to be
    // programmed.
    LoadPageByte(AddressOf(instruction) * 2 + half, instruction[3]);
}

void EmulatedUsbasp::ChipWritePage(const Instruction& instruction, std::uint8_t& /*data*/)
{
    // Word address 0x0025 becomes byte 0x4A, and with pages of 64 WritePage rounds that down to
    // 0x40.
    WritePage(AddressOf(instruction) * 2);
}

}  // namespace liron
