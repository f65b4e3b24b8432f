// The Liron programmer's own codes for each chip of the catalogue: the page kind its
// LoadFlashPage takes and the chip code of its erase, written out.
#include "chips/ChipCatalogue.h"
#include "link/ProgrammerClocks.h"
#include "programmers/liron/LironCodes.h"

#include "support/ChipModelPrinter.h"

#include <gtest/gtest.h>

#include <QString>

namespace liron {
namespace {

TEST(LironCodes, EveryChipHasItsPageKindAndEraseCode)
{
    struct Row {
        ChipModel model;
        std::uint8_t pageKind;
        std::uint8_t eraseCode;
    };
    const Row rows[] = {
        {ChipModel::Ve4u1887, 0, 0},
        {ChipModel::Atmega16, 1, 1},
        {ChipModel::Atmega8535, 2, 2},
        {ChipModel::Atmega128, 3, 3},
        {ChipModel::Ve7t1887, 7, 4},
        {ChipModel::Ve53u1882, 5, 5},
        {ChipModel::Vm1t1882, 5, 5},
    };
    static_assert(std::size(rows) == kChipModelCount);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        EXPECT_EQ(LironCodesOf(row.model).pageKind, row.pageKind);
        EXPECT_EQ(LironCodesOf(row.model).eraseCode, row.eraseCode);
    }
}

TEST(LironCodes, ClockCodesDoNotFollowTheListOrder)
{
    EXPECT_EQ(QString::fromUtf8(kTargetClocks[1].text), QStringLiteral("2МГц"));
    EXPECT_EQ(LironClockFor(kLironTargetClockCodes, TargetClockHz(1))->code, 0xB4);
    EXPECT_EQ(QString::fromUtf8(kIspClocks[5].text), QStringLiteral("62,5кГц"));
    EXPECT_EQ(LironClockFor(kLironIspClockCodes, IspClockHz(5))->code, 0xA6);
    // Every caption is a setting of the Liron programmer's own.
    for (int index = 0; index < static_cast<int>(kIspClocks.size()); ++index) {
        EXPECT_EQ(LironClockFor(kLironIspClockCodes, IspClockHz(index))->hz, IspClockHz(index));
    }
    for (int index = 0; index < static_cast<int>(kTargetClocks.size()); ++index) {
        EXPECT_EQ(LironClockFor(kLironTargetClockCodes, TargetClockHz(index))->hz, TargetClockHz(index));
    }
}

}  // namespace
}  // namespace liron
