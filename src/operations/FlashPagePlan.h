#pragma once

#include "chips/ChipCatalogue.h"

#include <array>
#include <cstdint>
#include <span>

namespace liron {

// One run over consecutive Flash pages of one kind. Page numbers of every pass start at 0:
// the programmer places a boot loader page by its number within the boot section.
struct FlashPass {
    int pageSize;
    int pageCount;
    std::uint32_t startAddress;
};

// How a model's Flash is written: one pass, or for the 1887ВЕ7Т the application section and
// then the boot loader section, split where the high fuse byte says.
struct FlashPagePlan {
    std::array<FlashPass, 2> passes{};
    int passCount = 0;
    bool skipBlankPages = false;
    std::uint8_t blankValue = 0;

    std::span<const FlashPass> Passes() const { return {passes.data(), static_cast<std::size_t>(passCount)}; }
};

// Only the boot-split model needs the high fuse byte read before its plan is known.
constexpr bool PlanNeedsHighFuse(ChipModel model) { return Chip(model).bootSplitByHighFuse; }

constexpr FlashPagePlan FlashPagePlanFor(ChipModel model, std::uint8_t highFuse = 0)
{
    const ChipInfo& chip = Chip(model);
    FlashPagePlan plan;
    plan.skipBlankPages = chip.skipBlankPages;
    plan.blankValue = chip.blankValue;
    if (!PlanNeedsHighFuse(model)) {
        plan.passes[0] = {chip.PageSize(), chip.pageCount, 0};
        plan.passCount = 1;
        return plan;
    }
    const BootSplit split = BootSplitFor(highFuse);
    const auto bootStart = static_cast<std::uint32_t>(split.applicationPages * kApplicationPageSize);
    plan.passes[0] = {kApplicationPageSize, split.applicationPages, 0};
    plan.passes[1] = {kBootPageSize, split.bootPages, bootStart};
    plan.passCount = 2;
    return plan;
}

constexpr bool PlansCoverFlash()
{
    for (const ChipModel model : kChipModels) {
        for (std::uint8_t fuse : {0x00, 0x02, 0x04, 0x06}) {
            const FlashPagePlan plan = FlashPagePlanFor(model, fuse);
            std::uint32_t next = 0;
            for (int i = 0; i < plan.passCount; ++i) {
                const FlashPass& pass = plan.passes[static_cast<std::size_t>(i)];
                if (pass.startAddress != next || pass.pageSize > kApplicationPageSize) {
                    return false;
                }
                next += static_cast<std::uint32_t>(pass.pageSize * pass.pageCount);
            }
            if (next != static_cast<std::uint32_t>(Chip(model).flashSize)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(PlansCoverFlash(), "the passes of every plan must cover the Flash without gaps");
static_assert(FlashPagePlanFor(ChipModel::Ve7t1887, 0xD9).passes[1].startAddress == 0x1E000);

}  // namespace liron
