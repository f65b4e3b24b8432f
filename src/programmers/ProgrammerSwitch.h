#pragma once

#include "programmers/ProgrammerList.h"

#include <memory>
#include <vector>

namespace liron {

// The programmer the window drives: one programmer of each kind over the one link, and every
// call passed to the kind chosen last. The window's tabs and operations hold this one, so the
// kind can change at a reconnect while they keep their reference.
class ProgrammerSwitch final : public Programmer {
public:
    // Each kind of Programmers(); the default is chosen until Choose is called.
    explicit ProgrammerSwitch(ProgrammerLink& link);

    // Rescans the bus and chooses the first kind attached in the list's order, or the default
    // when none is (or the bus cannot be read: the connect then reports it).
    void ChooseAttached(UsbBackend& backend);
    void Choose(const ProgrammerEntry& entry);
    const ProgrammerEntry& Chosen() const { return *chosen_; }

    ProgrammerAbilities Abilities() const override { return Current().Abilities(); }
    ProgrammerRefusals Refusals() const override { return Current().Refusals(); }
    ProgrammerLink& Link() override { return link_; }
    LinkTarget Target() const override { return Current().Target(); }
    void Prepare() override { Current().Prepare(); }
    void Release() override { Current().Release(); }
    void ChipChosen(ChipModel model) override { Current().ChipChosen(model); }

    bool EnterProgramming(RefusalOrder order) override { return Current().EnterProgramming(order); }
    bool EnableProgramming() override { return Current().EnableProgramming(); }
    void LeaveProgrammingMode() override { Current().LeaveProgrammingMode(); }

    Signature ReadSignature() override { return Current().ReadSignature(); }
    void ChipErase(ChipModel model) override { Current().ChipErase(model); }
    void ExtendedErase(ChipModel model) override { Current().ExtendedErase(model); }

    void WriteFlashPage(ChipModel model, std::uint32_t passStart, std::uint32_t address,
                        std::span<const std::uint8_t> page) override
    {
        Current().WriteFlashPage(model, passStart, address, page);
    }
    void ReadFlash(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override
    {
        Current().ReadFlash(model, address, bytes);
    }
    void ReadEeprom(ChipModel model, std::uint32_t address, std::span<std::uint8_t> bytes) override
    {
        Current().ReadEeprom(model, address, bytes);
    }
    void WriteEepromByte(std::uint32_t address, std::uint8_t value) override { Current().WriteEepromByte(address, value); }
    void WriteEepromChunk(std::uint32_t address, std::span<const std::uint8_t, 32> bytes) override
    {
        Current().WriteEepromChunk(address, bytes);
    }
    void ReadUserArray(std::span<std::uint8_t> bytes) override { Current().ReadUserArray(bytes); }
    void WriteUserArrayHalf(std::uint8_t half, std::span<const std::uint8_t, 32> bytes) override
    {
        Current().WriteUserArrayHalf(half, bytes);
    }

    std::uint8_t ReadFuse(FuseByte byte) override { return Current().ReadFuse(byte); }
    void WriteFuse(FuseByte byte, std::uint8_t value) override { Current().WriteFuse(byte, value); }
    std::uint8_t ReadLockBits() override { return Current().ReadLockBits(); }
    void WriteLockBits(std::uint8_t value) override { Current().WriteLockBits(value); }

    std::vector<double> IspClockSettings() const override { return Current().IspClockSettings(); }
    void ExpectIspClock(double hz) override { Current().ExpectIspClock(hz); }
    std::optional<double> IspClockFor(double hz) const override { return Current().IspClockFor(hz); }
    double SetIspClock(double hz) override { return Current().SetIspClock(hz); }
    void SetTargetClock(double hz) override { Current().SetTargetClock(hz); }
    void ResetTarget() override { Current().ResetTarget(); }
    void KeepProgrammingBetweenOperations(bool keep) override { Current().KeepProgrammingBetweenOperations(keep); }

private:
    Programmer& Current() const;

    ProgrammerLink& link_;
    std::vector<std::unique_ptr<Programmer>> kinds_;  // in the order of Programmers()
    const ProgrammerEntry* chosen_;
};

}  // namespace liron
