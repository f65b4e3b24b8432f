#include "programmers/liron/LironProgrammer.h"

#include "link/Messages.h"
#include "link/ProgrammerClocks.h"
#include "programmers/liron/LironCodes.h"

#include <algorithm>

namespace liron {

namespace {
std::uint16_t Address16(std::uint32_t address) { return static_cast<std::uint16_t>(address); }

// Copies a reply's first bytes into `bytes`, as many as both hold.
void CopyReply(const ReplyPacket& reply, std::span<std::uint8_t> bytes)
{
    std::copy_n(reply.begin(), std::min(bytes.size(), reply.size()), bytes.begin());
}
}  // namespace

LironProgrammer::LironProgrammer(ProgrammerLink& link) : link_(link), commands_(link) {}

ProgrammerAbilities LironProgrammer::KnownAbilities()
{
    return {.targetClock = true, .targetReset = true, .extendedErase = true, .series1882 = true};
}

LinkTarget LironProgrammer::DeviceTarget()
{
    return {.match = {Usb::kVendorId, Usb::kProductId, {}, {}},
            .claimsInterface = true,
            .configuration = Usb::kConfiguration,
            .interface = Usb::kInterface,
            .endpointOut = Usb::kEndpointOut,
            .endpointIn = Usb::kEndpointIn,
            .connectedLine = Message::connected};
}

LinkTarget LironProgrammer::Target() const { return DeviceTarget(); }

void LironProgrammer::Prepare()
{
    SetTargetClock(TargetClockHz(kConnectTargetClock));
    SetIspClock(IspClockHz(kConnectIspClock));
    commands_.SelectAvrMode();
}

void LironProgrammer::ChipChosen(ChipModel model)
{
    if (FamilyOf(model) == Family::Series1882) {
        commands_.SelectSeries1882Mode();
    } else {
        commands_.SelectAvrMode();
    }
}

bool LironProgrammer::EnterProgramming(RefusalOrder order) { return EnterOrRefuse(order); }

bool LironProgrammer::EnableProgramming() { return commands_.ProgrammingEnable(); }

void LironProgrammer::LeaveProgrammingMode() { commands_.LeaveProgrammingMode(); }

Signature LironProgrammer::ReadSignature() { return commands_.ReadSignature(); }

void LironProgrammer::ChipErase(ChipModel model) { commands_.ChipErase(LironCodesOf(model).eraseCode); }

void LironProgrammer::ExtendedErase(ChipModel model) { commands_.ExtendedErase(LironCodesOf(model).eraseCode); }

void LironProgrammer::WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                                     std::span<const std::uint8_t> page)
{
    // A page of another size than the chip's is the 1887ВЕ7Т's boot loader page, which the
    // programmer numbers within the boot section.
    const std::uint8_t kind =
        static_cast<int>(page.size()) == Chip(model).PageSize() ? LironCodesOf(model).pageKind : kBootPageKind;
    commands_.LoadFlashPage(kind, page);
    commands_.WriteFlashPage(static_cast<std::uint16_t>((address - passStart) / page.size()));
}

void LironProgrammer::ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    if (FlashReadModeOf(model) == FlashReadMode::Bytes) {
        for (std::size_t offset = 0; offset < bytes.size(); offset += kPacketSize) {
            CopyReply(commands_.ReadFlashBlock(Address16(address + offset), false), bytes.subspan(offset));
        }
        return;
    }
    // An AVR answers a word address with 64 low bytes, and again with their 64 high bytes.
    constexpr std::size_t kPairBytes = std::size_t{2} * kPacketSize;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPairBytes) {
        const auto wordAddress = Address16((address + offset) / 2);
        const ReplyPacket low = commands_.ReadFlashBlock(wordAddress, false);
        const ReplyPacket high = commands_.ReadFlashBlock(wordAddress, true);
        const std::size_t words = std::min(std::size_t{kPacketSize}, (bytes.size() - offset) / 2);
        for (std::size_t word = 0; word < words; ++word) {
            bytes[offset + 2 * word] = low[word];
            bytes[offset + 2 * word + 1] = high[word];
        }
    }
}

void LironProgrammer::ReadEeprom(ChipModel /*model*/, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    for (std::size_t offset = 0; offset < bytes.size(); offset += kPacketSize) {
        CopyReply(commands_.ReadEepromBlock(Address16(address + offset)), bytes.subspan(offset));
    }
}

void LironProgrammer::WriteEepromByte(std::uint32_t address, std::uint8_t value)
{
    commands_.WriteEepromByte(Address16(address), value);
}

void LironProgrammer::WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes)
{
    commands_.WriteEepromBlock(Address16(address), bytes);
}

void LironProgrammer::ReadUserArray(std::span<std::uint8_t> bytes) { CopyReply(commands_.ReadUserArray(), bytes); }

void LironProgrammer::WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes)
{
    commands_.WriteUserArrayHalf(half, bytes);
}

std::uint8_t LironProgrammer::ReadFuse(FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return commands_.ReadFuseLow();
    case FuseByte::High:
        return commands_.ReadFuseHigh();
    case FuseByte::Extended:
        return commands_.ReadFuseExtended();
    }
    return 0;
}

void LironProgrammer::WriteFuse(FuseByte byte, std::uint8_t value)
{
    switch (byte) {
    case FuseByte::Low:
        commands_.WriteFuseLow(value);
        return;
    case FuseByte::High:
        commands_.WriteFuseHigh(value);
        return;
    case FuseByte::Extended:
        commands_.WriteFuseExtended(value);
        return;
    }
}

std::uint8_t LironProgrammer::ReadLockBits() { return commands_.ReadLockBits(); }

void LironProgrammer::WriteLockBits(std::uint8_t value) { commands_.WriteLockBits(value); }

std::vector<double> LironProgrammer::IspClocks()
{
    std::vector<double> settings;
    settings.reserve(kLironIspClockCodes.size());
    for (const LironClockCode& entry : kLironIspClockCodes) {
        settings.push_back(entry.hz);
    }
    return settings;
}

std::optional<double> LironProgrammer::IspClockFor(double hz) const
{
    const LironClockCode* entry = LironClockFor(kLironIspClockCodes, hz);
    return entry != nullptr ? std::optional(entry->hz) : std::nullopt;
}

double LironProgrammer::SetIspClock(double hz)
{
    const LironClockCode* entry = LironClockFor(kLironIspClockCodes, hz);
    const LironClockCode& chosen = entry != nullptr ? *entry : kLironIspClockCodes.back();
    commands_.SetIspClock(chosen.code);
    return chosen.hz;
}

void LironProgrammer::SetTargetClock(double hz)
{
    const LironClockCode* entry = LironClockFor(kLironTargetClockCodes, hz);
    commands_.SetTargetClock((entry != nullptr ? *entry : kLironTargetClockCodes.back()).code);
}

void LironProgrammer::ResetTarget() { commands_.ResetTarget(); }

}  // namespace liron
