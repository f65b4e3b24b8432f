#include "chips/ChipCatalogue.h"

#include "support/ChipModelPrinter.h"

#include <gtest/gtest.h>

namespace liron {
namespace {

TEST(ChipCatalogue, ListTextsAndLabelsDifferOnlyInCase)
{
    const char* expectedList[] = {"1887ВЕ4У", "Atmega16", "Atmega8535", "Atmega128", "1887ВЕ7Т", "1882ВЕ53У", "1882ВМ1Т"};
    const char* expectedLabel[] = {"1887ВЕ4У", "ATmega16", "ATmega8535", "ATmega128", "1887ВЕ7Т", "1882ВЕ53У", "1882ВМ1Т"};
    for (const ChipModel model : kChipModels) {
        EXPECT_EQ(ListText(model), QString::fromUtf8(expectedList[ListIndex(model)]));
        EXPECT_EQ(ChipLabel(model), QString::fromUtf8(expectedLabel[ListIndex(model)]));
        EXPECT_EQ(ListText(model).compare(ChipLabel(model), Qt::CaseInsensitive), 0);
    }
}

TEST(ChipCatalogue, EepromOfThe1882SeriesShrinksToTheUserArray)
{
    struct Case {
        ChipModel model;
        bool userArray;
        int size;
    };
    const Case cases[] = {{ChipModel::Ve4u1887, true, 1024}, {ChipModel::Atmega128, true, 4096}, {ChipModel::Ve53u1882, false, 2048}, {ChipModel::Ve53u1882, true, 64}, {ChipModel::Vm1t1882, false, 4096}, {ChipModel::Vm1t1882, true, 64}};
    for (const Case& c : cases) {
        EXPECT_EQ(EepromImageSize(c.model, c.userArray), c.size) << c.model;
    }
}

TEST(ChipCatalogue, BootSplitCoversTheWholeFlashAndStartsTheBootSection)
{
    struct Case {
        std::uint8_t highFuse;
        int applicationPages;
        int bootStart;
    };
    const Case cases[] = {{0xD9, 480, 0x1E000}, {0x02, 496, 0x1F000}, {0xFC, 504, 0x1F800}, {0xFF, 508, 0x1FC00}};
    for (const Case& c : cases) {
        const BootSplit split = BootSplitFor(c.highFuse);
        EXPECT_EQ(split.applicationPages, c.applicationPages);
        EXPECT_EQ(split.applicationPages * kApplicationPageSize, c.bootStart);
        EXPECT_EQ(c.bootStart + split.bootPages * kBootPageSize, 0x20000);
    }
}

TEST(ChipCatalogue, ClockCodesDoNotFollowTheListOrder)
{
    EXPECT_EQ(kTargetClocks[1].code, 0xB4);
    EXPECT_EQ(QString::fromUtf8(kTargetClocks[1].text), QStringLiteral("2МГц"));
    EXPECT_EQ(kIspClocks[5].code, 0xA6);
    EXPECT_EQ(QString::fromUtf8(kIspClocks[5].text), QStringLiteral("62,5кГц"));
}

TEST(ChipCatalogue, PartIdsAndSignatures)
{
    struct Case {
        const char* partId;
        std::optional<Signature> signature;
    };
    const Case cases[] = {
        {"1887ve4u", std::nullopt},
        {"m16", Signature{0x1E, 0x94, 0x03}},
        {"m8535", Signature{0x1E, 0x93, 0x08}},
        {"m128", Signature{0x1E, 0x97, 0x02}},
        {"1887ve7t", std::nullopt},
        {"1882ve53u", std::nullopt},
        {"1882vm1t", std::nullopt},
    };
    for (const ChipModel model : kChipModels) {
        const Case& c = cases[ListIndex(model)];
        EXPECT_EQ(PartId(model), QString::fromLatin1(c.partId));
        EXPECT_EQ(Chip(model).signature, c.signature) << c.partId;
    }
}

TEST(ChipCatalogue, ModelNamedByPartIdListTextOrLabelInAnyCase)
{
    struct Case {
        const char* name;
        std::optional<ChipModel> model;
    };
    const Case cases[] = {
        {"m128", ChipModel::Atmega128},      {"M128", ChipModel::Atmega128},         {"Atmega128", ChipModel::Atmega128}, {"ATMEGA16", ChipModel::Atmega16}, {"atmega8535", ChipModel::Atmega8535},
        {"1887ВЕ4У", ChipModel::Ve4u1887},  {"1887ве7т", ChipModel::Ve7t1887},     {"1887VE7T", ChipModel::Ve7t1887},  {"1882ve53u", ChipModel::Ve53u1882}, {"1882ВМ1Т", ChipModel::Vm1t1882},
        {"m8", std::nullopt}, {"", std::nullopt}, {"m1280", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChipModelNamed(QString::fromUtf8(c.name)), c.model) << c.name;
    }
}

}  // namespace
}  // namespace liron
