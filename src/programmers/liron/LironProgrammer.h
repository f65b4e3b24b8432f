#pragma once

#include "programmers/liron/DeviceCommands.h"
#include "programmers/Programmer.h"

namespace liron {

// The USB programmer 03EB:2050: every piece of work as the 64-byte packets of DeviceCommands.
class LironProgrammer final : public Programmer {
public:
    explicit LironProgrammer(ProgrammerLink& link);

    ProgrammerAbilities Abilities() const override { return KnownAbilities(); }
    static ProgrammerAbilities KnownAbilities();
    ProgrammerLink& Link() override { return link_; }
    LinkTarget Target() const override;
    // The USB programmer 03EB:2050 and its connect line.
    static LinkTarget DeviceTarget();
    void Prepare() override;
    void ChipChosen(ChipModel model) override;

    bool EnterProgramming(RefusalOrder order) override;
    bool EnableProgramming() override;
    void LeaveProgrammingMode() override;

    Signature ReadSignature() override;
    void ChipErase(ChipModel model) override;
    void ExtendedErase(ChipModel model) override;

    void WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                        std::span<const std::uint8_t> page) override;
    void ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override;
    void WriteEepromByte(std::uint32_t address, std::uint8_t value) override;
    void WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes) override;
    void ReadUserArray(std::span<std::uint8_t> bytes) override;
    void WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes) override;

    std::uint8_t ReadFuse(FuseByte byte) override;
    void WriteFuse(FuseByte byte, std::uint8_t value) override;
    std::uint8_t ReadLockBits() override;
    void WriteLockBits(std::uint8_t value) override;

    // Its ISP clock settings, the same whichever programmer of its kind is found.
    static std::vector<double> IspClocks();
    std::vector<double> IspClockSettings() const override { return IspClocks(); }
    std::optional<double> IspClockFor(double hz) const override;
    double SetIspClock(double hz) override;
    void SetTargetClock(double hz) override;
    void ResetTarget() override;

private:
    ProgrammerLink& link_;
    DeviceCommands commands_;
};

}  // namespace liron
