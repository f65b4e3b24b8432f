/*
 * Derives a chip's clock from its fuse bytes: the first matching row of the model's clock table
 * decides, and an external clock takes the caller's frequency.
 */
#include "chips/ChipClock.h"

#include "chips/ChipCatalogue.h"

namespace liron {

ChipFrequency ChipFrequencyOf(ChipModel model, std::uint8_t lowFuse, std::uint8_t highFuse,
                              std::optional<double> suppliedHz)
{
    const std::uint8_t cksel = lowFuse & kCkselMask;
    // A programmed fuse bit reads 0; for a model without a high byte, highFuse is ignored.
    const bool ckoptProgrammed = HasFuseByte(model, FuseByte::High) && (highFuse & kCkoptBit) == 0;
    for (const ClockSourceRule& rule : Chip(model).clockSources) {
        // A row without a CKOPT condition matches either state.
        if (cksel < rule.firstCksel || cksel > rule.lastCksel
            || (rule.ckoptProgrammed && *rule.ckoptProgrammed != ckoptProgrammed)) {
            continue;
        }
        ChipFrequency frequency{.basis = ClockBasis::Fuses, .kind = rule.kind, .lowestHz = rule.lowestHz,
                                .exact = rule.exact};
        if (rule.kind == ClockKind::ExternalClock) {
            // With no supplied frequency the kind stays ExternalClock, at 0 Hz and not exact.
            frequency.basis = suppliedHz ? ClockBasis::SuppliedClock : ClockBasis::Unknown;
            frequency.lowestHz = suppliedHz.value_or(0.0);
            frequency.exact = suppliedHz.has_value();
        } else if (rule.lowestHz <= 0) {
            frequency.basis = ClockBasis::Unknown;
        }
        return frequency;
    }
    // The 1882 chips end here, as their table is empty.
    return {};
}

}  // namespace liron
