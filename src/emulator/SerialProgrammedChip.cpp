#include "emulator/SerialProgrammedChip.h"

#include <algorithm>
#include <array>

namespace liron {

using isp::Instruction;
using isp::InstructionAnswer;
namespace SerialInstruction = isp::SerialInstruction;

namespace {

// Each chip's serial-programming memory: Flash, its page and EEPROM in bytes, from the
// ATmega data sheets; the 1887 series as the ATmega8535 and ATmega128 it follows, with the
// memory sizes the chip list gives it. The 1882 series is not programmed this way: no row.
struct GeometryRow {
    ChipModel model;
    std::uint32_t flashSize;
    std::uint32_t pageSize;
    std::uint32_t eepromSize;
};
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

}  // namespace

SerialProgrammedChip::SerialProgrammedChip(ChipModel model) : SerialProgrammedChip(model, EmulatedChipFor(model)) {}

SerialProgrammedChip::SerialProgrammedChip(ChipModel model, EmulatedChip chip)
{
    ChangeChip(model, std::move(chip));
}

void SerialProgrammedChip::ChangeChip(ChipModel model, EmulatedChip chip)
{
    chip_ = std::move(chip);
    geometry_ = {0, 0, 0};
    const auto row = std::find_if(kGeometries.begin(), kGeometries.end(),
                                  [=](const GeometryRow& candidate) { return candidate.model == model; });
    if (row != kGeometries.end()) {
        geometry_ = {row->flashSize, row->pageSize, row->eepromSize};
    }
    pageBuffer_.assign(geometry_.pageSize, chip_.blankValue);
    programmingMode_ = false;
}

void SerialProgrammedChip::HoldReset(bool held)
{
    resetHeld_ = held;
    if (!held) {
        programmingMode_ = false;
    }
}

std::uint8_t SerialProgrammedChip::ReadFlashByte(std::uint32_t address) const
{
    if (!programmingMode_) {
        return kUndriven;
    }
    return ReadingLocked(chip_) ? kLockedReadValue : chip_.flash[address % geometry_.flashSize];
}

void SerialProgrammedChip::LoadPageByte(std::uint32_t address, std::uint8_t value)
{
    if (programmingMode_) {
        pageBuffer_[address % geometry_.pageSize] = value;
    }
}

void SerialProgrammedChip::WritePage(std::uint32_t address)
{
    if (!programmingMode_) {
        return;
    }
    if (ProgrammingLocked(chip_)) {
        std::fill(pageBuffer_.begin(), pageBuffer_.end(), chip_.blankValue);
        return;
    }
    const std::uint32_t base = (address % geometry_.flashSize) / geometry_.pageSize * geometry_.pageSize;
    const bool erasedIsHigh = chip_.blankValue == 0xFF;
    for (std::uint32_t offset = 0; offset < geometry_.pageSize; ++offset) {
        std::uint8_t& cell = chip_.flash[base + offset];
        const std::uint8_t loaded = pageBuffer_[offset];
        const std::uint8_t programmed = erasedIsHigh ? (cell & loaded) : (cell | loaded);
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

void SerialProgrammedChip::Erase()
{
    std::fill(chip_.flash.begin(), chip_.flash.end(), chip_.blankValue);
    if ((chip_.fuseHigh & kEepromSaveBit) != 0) {
        std::fill(chip_.eeprom.begin(), chip_.eeprom.end(), std::uint8_t{0xFF});
    }
    chip_.lockBits = 0xFF;
}

namespace {

constexpr InstructionAnswer kNoAnswer = {kUndriven, kUndriven, kUndriven, kUndriven};

// The address an instruction carries in bytes 1 and 2, high byte first.
std::uint32_t AddressOf(const Instruction& instruction)
{
    return static_cast<std::uint32_t>((instruction[1] << 8) | instruction[2]);
}

}  // namespace

// The chip's dispatch on the instruction's first byte; an instruction it does not know is
// shifted back and does nothing.
InstructionAnswer SerialProgrammedChip::Execute(const Instruction& instruction)
{
    using namespace SerialInstruction;
    using Handler = void (SerialProgrammedChip::*)(const Instruction&, std::uint8_t&);
    struct Known {
        std::uint8_t code;
        Handler handler;
    };
    static constexpr std::array<Known, 12> kInstructions = {{
        {kWrite, &SerialProgrammedChip::ChipWrite},
        {kReadSignature, &SerialProgrammedChip::ChipReadSignature},
        {kReadCalibration, &SerialProgrammedChip::ChipReadCalibration},
        {kReadFuseLowOrExtended, &SerialProgrammedChip::ChipReadFuseLowOrExtended},
        {kReadLockOrFuseHigh, &SerialProgrammedChip::ChipReadLockOrFuseHigh},
        {kReadEeprom, &SerialProgrammedChip::ChipReadEeprom},
        {kWriteEeprom, &SerialProgrammedChip::ChipWriteEeprom},
        {kReadFlashLow, &SerialProgrammedChip::ChipReadFlash},
        {kReadFlashHigh, &SerialProgrammedChip::ChipReadFlash},
        {kLoadPageLow, &SerialProgrammedChip::ChipLoadPage},
        {kLoadPageHigh, &SerialProgrammedChip::ChipLoadPage},
        {kWritePage, &SerialProgrammedChip::ChipWritePage},
    }};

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

// Whether the chip takes the instruction: only with the target in reset, and while reset is
// held the chip listens for programming enable only, which puts it in programming mode.
bool SerialProgrammedChip::Listens(const Instruction& instruction)
{
    using namespace SerialInstruction;
    if (!resetHeld_) {
        return false;
    }
    if (!programmingMode_) {
        const bool enable = instruction[0] == kWrite && instruction[1] == kProgrammingEnable;
        const bool followsSck = !sckHz_ || FollowsSck(chip_, *sckHz_, chip_.pinsClockHz);
        if (!enable || geometry_.flashSize == 0 || chip_.refusesProgramming || !followsSck) {
            return false;
        }
        programmingMode_ = true;
    }
    return true;
}

void SerialProgrammedChip::ChipWrite(const Instruction& instruction, std::uint8_t& /*data*/)
{
    using namespace SerialInstruction;
    switch (instruction[1]) {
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
    case kWriteLockBits:
        // Lock bits are only programmed; a chip erase clears them.
        chip_.lockBits &= instruction[3];
        break;
    default:
        break;
    }
}

void SerialProgrammedChip::ChipReadSignature(const Instruction& instruction, std::uint8_t& data)
{
    data = instruction[2] < chip_.signature.size() ? chip_.signature[instruction[2]] : kUndriven;
}

void SerialProgrammedChip::ChipReadCalibration(const Instruction& instruction, std::uint8_t& data)
{
    data = instruction[2] < chip_.calibration.size() ? chip_.calibration[instruction[2]] : kUndriven;
}

void SerialProgrammedChip::ChipReadFuseLowOrExtended(const Instruction& instruction, std::uint8_t& data)
{
    data = instruction[1] == SerialInstruction::kOtherByte ? chip_.fuseExtended : chip_.fuseLow;
}

void SerialProgrammedChip::ChipReadLockOrFuseHigh(const Instruction& instruction, std::uint8_t& data)
{
    data = instruction[1] == SerialInstruction::kOtherByte ? chip_.fuseHigh : chip_.lockBits;
}

void SerialProgrammedChip::ChipReadEeprom(const Instruction& instruction, std::uint8_t& data)
{
    data = ReadingLocked(chip_) ? kLockedReadValue : chip_.eeprom[AddressOf(instruction) % geometry_.eepromSize];
}

void SerialProgrammedChip::ChipWriteEeprom(const Instruction& instruction, std::uint8_t& /*data*/)
{
    if (ProgrammingLocked(chip_)) {
        return;
    }
    chip_.eeprom[AddressOf(instruction) % geometry_.eepromSize] = instruction[3];
}

// The low or high byte of the Flash word at the address.
void SerialProgrammedChip::ChipReadFlash(const Instruction& instruction, std::uint8_t& data)
{
    const std::uint32_t half = instruction[0] == SerialInstruction::kReadFlashHigh ? 1 : 0;
    data = ReadFlashByte(AddressOf(instruction) * 2 + half);
}

void SerialProgrammedChip::ChipLoadPage(const Instruction& instruction, std::uint8_t& /*data*/)
{
    const std::uint32_t half = instruction[0] == SerialInstruction::kLoadPageHigh ? 1 : 0;
    LoadPageByte(AddressOf(instruction) * 2 + half, instruction[3]);
}

void SerialProgrammedChip::ChipWritePage(const Instruction& instruction, std::uint8_t& /*data*/)
{
    WritePage(AddressOf(instruction) * 2);
}

}  // namespace liron
