#include "programmers/usbasp/UsbaspProgrammer.h"

#include "link/Messages.h"
#include "link/ProgrammerClocks.h"
#include "link/StatusLog.h"
#include "programmers/usbasp/UsbaspMessages.h"

#include <QCoreApplication>

#include <algorithm>

namespace liron {

namespace {
using isp::ConfigurationByte;

// The longest waits the chips' data sheets give: a chip erase (tWD_ERASE, 9 ms) and a fuse or
// lock byte (tWD_FUSE, 4.5 ms). The firmware waits for a page and for the EEPROM bytes of a
// block itself.
constexpr int kChipEraseMs = 10;
constexpr int kConfigurationWriteMs = 5;
// After the reset line goes low, at least 20 ms before the programming-enable instruction.
constexpr int kResetSettleMs = 20;

ConfigurationByte ConfigurationOf(FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return ConfigurationByte::FuseLow;
    case FuseByte::High:
        return ConfigurationByte::FuseHigh;
    case FuseByte::Extended:
        break;
    }
    return ConfigurationByte::FuseExtended;
}

}  // namespace

UsbaspProgrammer::UsbaspProgrammer(ProgrammerLink& link)
    : link_(link),
      commands_([&link](const ControlSetup& setup, std::uint8_t* data) {
          return link.ControlTransfer(setup, data, usbasp::kTimeoutMs);
      })
{
}

LinkTarget UsbaspProgrammer::DeviceTarget()
{
    return {.match = {usbasp::kVendorId, usbasp::kProductId, usbasp::kManufacturerString, usbasp::kProductString},
            .claimsInterface = false,
            .connectedLine = usbasp::Message::connected};
}

ProgrammerRefusals UsbaspProgrammer::Refusals() const
{
    return {.no1882 = usbasp::Message::no1882, .noExtendedErase = usbasp::Message::noExtendedErase};
}

bool UsbaspProgrammer::Checked(bool ok)
{
    if (!ok) {
        link_.ReportTransferFailure();
    }
    return ok;
}

template <typename Value>
Value UsbaspProgrammer::Checked(const std::optional<Value>& value)
{
    Checked(value.has_value());
    return value.value_or(Value{});
}

void UsbaspProgrammer::Prepare()
{
    targetConnected_ = false;
    programming_ = false;
    sckHz_.reset();
    readAhead_.Drop();
    pendingEeprom_ = {};
    const std::optional<std::uint32_t> capabilities = commands_.Capabilities();
    has3MHz_ = capabilities && (*capabilities & usbasp::kCapability3MHz) != 0;
    SetIspClock(IspClockHz(kConnectIspClock));
}

void UsbaspProgrammer::Release()
{
    Settle();
    if (targetConnected_) {
        keepProgramming_ = false;
        LeaveProgrammingMode();
    }
}

void UsbaspProgrammer::ChipChosen(ChipModel model)
{
    const bool refused = model_ && Is1882(*model_);
    model_ = model;
    if (Is1882(model)) {
        // The choice is answered at once, and every operation on it again, sending nothing.
        link_.Log().Clear();
        RefuseSeries1882();
    } else if (refused) {
        // The refusal no longer holds: the log says the clock the new chip is programmed at.
        link_.Log().Clear();
        link_.Log().SetColour(LogColour::Black);
        if (sckHz_) {
            ReportSck(*sckHz_);
        }
    }
}

void UsbaspProgrammer::RefuseSeries1882()
{
    // The family has no AVR serial programming.
    link_.Log().SetColour(LogColour::Red);
    link_.Log().Append(usbasp::Message::no1882);
}

bool UsbaspProgrammer::EnterProgramming(RefusalOrder order)
{
    Settle();
    if (model_ && Is1882(*model_)) {
        // Said once, before anything is sent.
        RefuseSeries1882();
        return false;
    }
    return EnterOrRefuse(order, Message::lowerIspClock);
}

bool UsbaspProgrammer::EnableProgramming()
{
    Settle();
    if (model_ && Is1882(*model_)) {
        return false;
    }
    if (keepProgramming_ && programming_) {
        return true;
    }
    if (!targetConnected_) {
        if (!Checked(commands_.Connect())) {
            return false;
        }
        targetConnected_ = true;
        link_.Wait(kResetSettleMs);
    }
    programming_ = commands_.EnableProgramming();
    return programming_;
}

void UsbaspProgrammer::LeaveProgrammingMode()
{
    Settle();
    if (keepProgramming_ && programming_) {
        return;
    }
    // A chip stopped by the user is still let go: the USBasp holds it in reset until then.
    link_.AllowClosingExchange(true);
    Checked(commands_.Disconnect());
    link_.AllowClosingExchange(false);
    targetConnected_ = false;
    programming_ = false;
}

Signature UsbaspProgrammer::ReadSignature()
{
    Settle();
    const auto signature = Checked(commands_.ReadSignature());
    return {signature[0], signature[1], signature[2]};
}

void UsbaspProgrammer::ChipErase(ChipModel /*model*/)
{
    Settle();
    if (!Checked(commands_.ChipErase())) {
        return;
    }
    link_.Wait(kChipEraseMs);
    // Entering programming mode again is the sign that the erase completed.
    programming_ = Checked(commands_.EnableProgramming());
}

void UsbaspProgrammer::WriteFlashPage(ChipModel /*model*/, std::uint32_t /*passStart*/, std::uint32_t address,
                                      std::span<const std::uint8_t> page)
{
    Settle();
    Checked(commands_.WriteFlash(address, page, static_cast<int>(page.size())));
}

void UsbaspProgrammer::Read(bool flash, std::uint32_t memorySize, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    readAhead_.Read(flash ? 1 : 0, address, bytes,
                    [&](std::uint32_t at, std::uint32_t& start, std::vector<std::uint8_t>& block) {
                        start = at;
                        block.assign(std::min<std::uint32_t>(usbasp::kBlockSize, std::max(memorySize, at + 1) - at), 0);
                        return Checked(flash ? commands_.ReadFlash(at, block) : commands_.ReadEeprom(at, block));
                    });
}

void UsbaspProgrammer::ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    if (!pendingEeprom_.bytes.empty()) {
        Settle();
    }
    Read(true, static_cast<std::uint32_t>(Chip(model).flashSize), address, bytes);
}

void UsbaspProgrammer::ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes)
{
    if (!pendingEeprom_.bytes.empty()) {
        Settle();
    }
    Read(false, static_cast<std::uint32_t>(Chip(model).eepromSize), address, bytes);
}

void UsbaspProgrammer::WriteEepromByte(std::uint32_t address, std::uint8_t value)
{
    readAhead_.Drop();
    PendingEeprom& run = pendingEeprom_;
    if (!run.bytes.empty()
        && (address != run.address + run.bytes.size() || run.bytes.size() >= static_cast<std::size_t>(usbasp::kBlockSize))) {
        Settle();
    }
    if (run.bytes.empty()) {
        run.address = address;
    }
    run.bytes.push_back(value);
}

void UsbaspProgrammer::WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes)
{
    Settle();
    Checked(commands_.WriteEeprom(address, bytes));
}

std::uint8_t UsbaspProgrammer::ReadCalibrationByte(std::uint8_t index)
{
    Settle();
    return Checked(commands_.ReadCalibration(index));
}

std::uint8_t UsbaspProgrammer::ReadFuse(FuseByte byte)
{
    Settle();
    return Checked(commands_.ReadConfiguration(ConfigurationOf(byte)));
}

void UsbaspProgrammer::WriteFuse(FuseByte byte, std::uint8_t value)
{
    Settle();
    if (Checked(commands_.WriteConfiguration(ConfigurationOf(byte), value))) {
        link_.Wait(kConfigurationWriteMs);
    }
}

std::uint8_t UsbaspProgrammer::ReadLockBits()
{
    Settle();
    return Checked(commands_.ReadConfiguration(ConfigurationByte::LockBits));
}

void UsbaspProgrammer::WriteLockBits(std::uint8_t value)
{
    Settle();
    if (Checked(commands_.WriteConfiguration(ConfigurationByte::LockBits, value))) {
        link_.Wait(kConfigurationWriteMs);
    }
    // The lock write is the last of its operation and nothing leaves programming mode after
    // it; a USBasp would hold the chip in reset until the next operation.
    LeaveProgrammingMode();
}

namespace {

std::vector<double> SckFrequencies(bool has3MHz)
{
    std::vector<double> settings;
    for (const usbasp::SckSetting& setting : usbasp::SckSettingsOffered(has3MHz)) {
        settings.push_back(setting.hz);
    }
    return settings;
}

// The setting SetIspClock makes for `hz`: below the slowest, the slowest, as the firmware's
// own choice would be far faster.
usbasp::SckSetting SckSettingSet(double hz, bool has3MHz)
{
    return usbasp::SckSettingFor(hz, has3MHz).value_or(usbasp::kSckSettings.back());
}

}  // namespace

std::vector<double> UsbaspProgrammer::IspClocks() { return SckFrequencies(false); }

std::vector<double> UsbaspProgrammer::IspClockSettings() const { return SckFrequencies(has3MHz_); }

void UsbaspProgrammer::ExpectIspClock(double hz) { expectedIspClockHz_ = hz; }

std::optional<double> UsbaspProgrammer::IspClockFor(double hz) const
{
    const std::optional<usbasp::SckSetting> setting = usbasp::SckSettingFor(hz, has3MHz_);
    if (!setting) {
        return std::nullopt;
    }
    return setting->hz;
}

double UsbaspProgrammer::SetIspClock(double hz)
{
    Settle();
    const usbasp::SckSetting setting = SckSettingSet(hz, has3MHz_);
    // Every chip selection asks for its family's clock again: a setting already made is not sent.
    if (sckHz_ == setting.hz) {
        return setting.hz;
    }
    if (!Checked(commands_.SetIspSck(setting))) {
        return 0.0;
    }
    // Whether the firmware offers 3 MHz is known only now, so the expected setting is found here.
    if (!expectedIspClockHz_ || SckSettingSet(*expectedIspClockHz_, has3MHz_).hz == setting.hz) {
        ReportSck(setting.hz);
    }
    sckHz_ = setting.hz;
    return setting.hz;
}

void UsbaspProgrammer::ReportSck(double hz)
{
    link_.Log().Append(QCoreApplication::translate("Liron", "Частота ISP программатора USBasp: %1 Гц")
                           .arg(static_cast<long long>(hz)));
}

void UsbaspProgrammer::Settle()
{
    readAhead_.Drop();
    if (pendingEeprom_.bytes.empty()) {
        return;
    }
    const PendingEeprom run = std::exchange(pendingEeprom_, {});
    Checked(commands_.WriteEeprom(run.address, run.bytes));
}

}  // namespace liron
