#pragma once

#include "chips/ChipCatalogue.h"
#include "emulator/EmulatedChip.h"
#include "isp/SerialProgramming.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace liron {

// An AVR-family chip's side of serial programming, for every emulated programmer that drives
// one over its SPI lines: it takes instructions only while its reset is held, listens for
// programming enable alone until it has had one, shifts each byte out one byte late, and moves
// Flash bits away from the blank value only, until a chip erase. The 1882 series has no serial
// programming: such a chip never enters programming mode.
class SerialProgrammedChip {
public:
    // A new chip of the model (EmulatedChipFor).
    explicit SerialProgrammedChip(ChipModel model);
    SerialProgrammedChip(ChipModel model, EmulatedChip chip);

    EmulatedChip& chip() { return chip_; }
    const EmulatedChip& chip() const { return chip_; }
    // Another chip in the socket, of the model's memories: the page buffer starts blank.
    void ChangeChip(ChipModel model, EmulatedChip chip);

    // The programmer holds the chip's reset (the chip listens) or lets it go (it leaves
    // programming mode and runs).
    void HoldReset(bool held);
    bool ResetHeld() const { return resetHeld_; }
    // The SCK the programmer drives while it holds reset; the chip refuses programming enable
    // at a clock its own does not follow (FollowsSck). None: the programmer's firmware picks,
    // which a chip always follows.
    void DriveSck(std::optional<double> hz) { sckHz_ = hz; }
    bool InProgrammingMode() const { return programmingMode_; }

    isp::InstructionAnswer Execute(const isp::Instruction& instruction);

    // What a programmer's firmware reaches without a 4-byte instruction of its own: a Flash
    // byte at a byte address (the data line's idle value outside programming mode), and the
    // page buffer by byte address, written as a page by WritePage.
    std::uint8_t ReadFlashByte(std::uint32_t address) const;
    void LoadPageByte(std::uint32_t address, std::uint8_t value);
    void WritePage(std::uint32_t address);

    std::uint32_t FlashSize() const { return geometry_.flashSize; }
    std::uint32_t PageSize() const { return geometry_.pageSize; }
    std::uint32_t EepromSize() const { return geometry_.eepromSize; }

private:
    struct Geometry {
        std::uint32_t flashSize;
        std::uint32_t pageSize;
        std::uint32_t eepromSize;
    };
    bool Listens(const isp::Instruction& instruction);
    // A handler per instruction, as Execute dispatches them; a read leaves its byte in `data`.
    void ChipWrite(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadSignature(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadCalibration(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadFuseLowOrExtended(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadLockOrFuseHigh(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadEeprom(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipWriteEeprom(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipReadFlash(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipLoadPage(const isp::Instruction& instruction, std::uint8_t& data);
    void ChipWritePage(const isp::Instruction& instruction, std::uint8_t& data);
    void Erase();

    EmulatedChip chip_;
    Geometry geometry_{0, 0, 0};
    std::vector<std::uint8_t> pageBuffer_;
    bool resetHeld_ = false;
    std::optional<double> sckHz_;
    bool programmingMode_ = false;
};

}  // namespace liron
