#include "emulator/EmulatedChip.h"

#include <algorithm>

namespace liron {

namespace {

// What each chip does, from its datasheet and not from the catalogue, so that a wrong
// catalogue row shows against it: the value its Flash takes after an
// erase, the signature it answers, and its configuration byte as delivered.
struct ChipKind {
    ChipModel model;
    std::uint8_t blankValue;
    std::optional<Signature> signature;  // none: the emulator's default answer stays
    std::uint8_t fuseLow;
};
constexpr std::array<ChipKind, kChipModelCount> kChipKinds = {{
    {ChipModel::Ve4u1887, 0x00, std::nullopt, 0xE1},  // erased cells read 00
    {ChipModel::Atmega16, 0xFF, Signature{0x1E, 0x94, 0x03}, 0xE1},
    {ChipModel::Atmega8535, 0xFF, Signature{0x1E, 0x93, 0x08}, 0xE1},
    {ChipModel::Atmega128, 0xFF, Signature{0x1E, 0x97, 0x02}, 0xE1},
    {ChipModel::Ve7t1887, 0x00, std::nullopt, 0xE1},  // erased cells read 00
    // The 1882 series: crystal clock, user page disabled, no doubling, serial programming
    // allowed; bit 4 as every write leaves it.
    {ChipModel::Ve53u1882, 0xFF, std::nullopt, 0x1E},
    {ChipModel::Vm1t1882, 0xFF, std::nullopt, 0x1E},
}};

constexpr bool EveryChipHasItsKind()
{
    for (std::size_t index = 0; index < kChipKinds.size(); ++index) {
        if (kChipKinds[index].model != kChipModels[index]) {
            return false;
        }
    }
    return true;
}
static_assert(EveryChipHasItsKind(), "the emulator needs a row for every chip, in the chip list's order");

const ChipKind& KindOf(ChipModel model)
{
    return kChipKinds[static_cast<std::size_t>(ListIndex(model))];
}

}  // namespace

bool ProgrammingLocked(const EmulatedChip& chip)
{
    return (chip.lockBits & 0x03) != 0x03;
}

bool FollowsSck(const EmulatedChip& chip, double sckHz, std::optional<double> pinsHz)
{
    constexpr std::array<double, 4> kRcHz = {1e6, 2e6, 4e6, 8e6};
    const int cksel = chip.fuseLow & 0x0F;
    const std::optional<double> clockHz =
        cksel >= 1 && cksel <= 4 ? std::optional(kRcHz[static_cast<std::size_t>(cksel - 1)]) : pinsHz;
    if (!clockHz || sckHz <= 0) {
        return true;
    }
    return sckHz <= *clockHz / (*clockHz >= 12e6 ? 6 : 4) * (1 + 1e-9);
}

bool ReadingLocked(const EmulatedChip& chip)
{
    return (chip.lockBits & 0x02) == 0;
}

EmulatedChip EmulatedChipFor(ChipModel model)
{
    EmulatedChip chip;
    chip.userArray.fill(0xFF);
    const ChipKind& kind = KindOf(model);
    chip.blankValue = kind.blankValue;
    if (kind.signature) {
        chip.signature = *kind.signature;
    }
    chip.fuseLow = kind.fuseLow;
    std::fill(chip.flash.begin(), chip.flash.end(), chip.blankValue);
    return chip;
}

}  // namespace liron
