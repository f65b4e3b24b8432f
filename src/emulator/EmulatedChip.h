#pragma once

#include "chips/ChipCatalogue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace liron {

// The chip behind an emulated programmer, whichever programmer it is.
struct EmulatedChip {
    std::vector<std::uint8_t> flash = std::vector<std::uint8_t>(0x20000, 0xFF);  // up to 128 KiB
    std::vector<std::uint8_t> eeprom = std::vector<std::uint8_t>(4096, 0xFF);    // up to 4 KiB
    std::array<std::uint8_t, 64> userArray{};
    std::uint8_t fuseLow = 0xE1;
    std::uint8_t fuseHigh = 0xD9;
    std::uint8_t fuseExtended = 0xFD;
    std::uint8_t lockBits = 0xFF;
    std::array<std::uint8_t, 3> signature{0x1E, 0x93, 0x08};
    // The RC oscillator's calibration bytes (1, 2, 4 and 8 MHz). Distinct made-up values, so that a
    // byte read from the wrong index shows.
    std::array<std::uint8_t, 4> calibration{0xA1, 0xA2, 0xA3, 0xA4};
    // Flash after an erase. Programming only moves bits away from it: over 0xFF a page write
    // leaves old AND new, over 0x00 old OR new, until the next erase.
    std::uint8_t blankValue = 0xFF;
    bool refusesProgramming = false;  // ProgrammingEnable answers without 0x53
    // What drives the clock pins: a crystal, a resonator, an RC or a clock from outside the
    // programmer. None: the emulator knows the chip's clock only from its RC oscillator (and, on
    // the Liron programmer, from the clock the programmer gives it).
    std::optional<double> pinsClockHz;
    // A Flash byte that no page write changes: a faulty chip. With `stuckFirstProgrammedByte`,
    // the first byte a page write would change becomes that byte, wherever an image puts it.
    std::optional<std::uint32_t> stuckFlashByte;
    bool stuckFirstProgrammedByte = false;
};

// What the lock byte leaves serial programming, as the data sheets give it for both families:
// bit 0 programmed (0) stops every Flash, EEPROM, user-array and fuse write (AVR mode 2, the
// 1882 level 6), bit 1 programmed stops them and makes Flash, EEPROM and user-array reads
// answer kLockedReadValue instead of the contents (AVR mode 3, the 1882 levels 4 and 0). The
// other bits (BLB0, BLB1) guard the chip's own program against itself and change nothing here.
// Signature, fuses, lock byte and calibration stay readable, and lock bits only go from 1 to 0:
// only a chip erase takes the lock away, and a locked chip answers as if nothing were wrong.
bool ProgrammingLocked(const EmulatedChip& chip);
// Whether the chip follows serial programming at `sckHz`, as the data sheets allow it: SCK at
// most a quarter of the chip's clock, a sixth from 12 MHz. The clock is the calibrated RC
// oscillator's by the low fuse byte (1, 2, 4 or 8 MHz), else `pinsHz` (what drives its clock
// pins); with none known it follows any clock.
bool FollowsSck(const EmulatedChip& chip, double sckHz, std::optional<double> pinsHz);
bool ReadingLocked(const EmulatedChip& chip);
inline constexpr std::uint8_t kLockedReadValue = 0x00;

// A new chip of the model: erased (Flash at the model's blank value), with the signature and
// low fuse byte of the emulator's own row for the model (written from the data sheets, not
// taken from the catalogue, so that a wrong catalogue row shows against it).
EmulatedChip EmulatedChipFor(ChipModel model);

}  // namespace liron
