#pragma once

#include "programmers/BlockReadAhead.h"
#include "programmers/Programmer.h"
#include "programmers/usbasp/UsbaspCommands.h"

#include <optional>
#include <vector>

namespace liron {

// A USBasp (16C0:05DC, "www.fischl.de" / "USBasp") behind the programmer seam: every piece of
// work as the firmware's control transfers. It gives the chip no clock, pulses no reset on
// request, has no family mode and no extended erase; the 1882 series and an early-batch
// 1887ВЕ4У are refused with their reason.
class UsbaspProgrammer final : public Programmer {
public:
    explicit UsbaspProgrammer(ProgrammerLink& link);

    ProgrammerAbilities Abilities() const override { return KnownAbilities(); }
    static ProgrammerAbilities KnownAbilities() { return {.calibrationRead = true}; }
    ProgrammerRefusals Refusals() const override;
    ProgrammerLink& Link() override { return link_; }
    LinkTarget Target() const override { return DeviceTarget(); }
    static LinkTarget DeviceTarget();
    void Prepare() override;
    void Release() override;
    // An 1882-series chip is refused at once, in a log of its own, which the next chip clears.
    void ChipChosen(ChipModel model) override;
    void KeepProgrammingBetweenOperations(bool keep) override { keepProgramming_ = keep; }

    bool EnterProgramming(RefusalOrder order) override;
    bool EnableProgramming() override;
    void LeaveProgrammingMode() override;

    Signature ReadSignature() override;
    void ChipErase(ChipModel model) override;

    void WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                        std::span<const std::uint8_t> page) override;
    void ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void WriteEepromByte(std::uint32_t address, std::uint8_t value) override;
    void WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes) override;

    std::uint8_t ReadCalibrationByte(std::uint8_t index) override;
    std::uint8_t ReadFuse(FuseByte byte) override;
    void WriteFuse(FuseByte byte, std::uint8_t value) override;
    std::uint8_t ReadLockBits() override;
    void WriteLockBits(std::uint8_t value) override;

    // Its ISP clock settings before a firmware is asked what it offers: without 3 MHz.
    static std::vector<double> IspClocks();
    std::vector<double> IspClockSettings() const override;
    void ExpectIspClock(double hz) override;
    std::optional<double> IspClockFor(double hz) const override;
    double SetIspClock(double hz) override;

private:
    // EEPROM bytes written one after another, sent as one block when the run ends.
    struct PendingEeprom {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
    };

    // The one line that refuses the 1882 series.
    void RefuseSeries1882();
    void ReportSck(double hz);
    bool Checked(bool ok);
    template <typename Value>
    Value Checked(const std::optional<Value>& value);
    void Read(bool flash, std::uint32_t memorySize, std::uint32_t address, std::span<std::uint8_t> bytes);
    // Sends the pending EEPROM run and forgets what was read ahead; every call but an EEPROM
    // byte write starts with it.
    void Settle();

    ProgrammerLink& link_;
    usbasp::UsbaspCommands commands_;
    std::optional<ChipModel> model_;
    bool has3MHz_ = false;
    bool targetConnected_ = false;  // between CONNECT and DISCONNECT: the target is held in reset
    bool programming_ = false;      // the chip took the programming-enable instruction since CONNECT
    bool keepProgramming_ = false;
    std::optional<double> sckHz_;
    // The clock the run will ask for (-B): only its setting is reported.
    std::optional<double> expectedIspClockHz_;
    BlockReadAhead readAhead_;  // in the firmware's blocks
    PendingEeprom pendingEeprom_;
};

}  // namespace liron
