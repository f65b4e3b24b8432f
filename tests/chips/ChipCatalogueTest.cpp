#include "chips/ChipCatalogue.h"

#include "support/ChipModelPrinter.h"
#include "support/PerModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace liron {
namespace {

// Every constant of every row, written out: a changed byte anywhere in the catalogue fails here.
struct CatalogueRow {
    const char* listText;
    const char* label;
    Family family;
    int flashSize;
    int eepromSize;
    std::uint8_t blankValue;
    const char* fillText;
    int pageSize;
    int pageCount;
    bool bootSplitByHighFuse;
    bool skipBlankPages;
    const char* partId;
    std::optional<Signature> signature;
    std::optional<Signature> laterBatchSignature;
    bool offersSignatureRead;
    std::vector<FuseByte> fuseBytes;
    std::optional<BootList> bootList;
    HighFuseBoxes highFuseBoxes;  // not shown on the 1882 series
};

TEST(ChipCatalogue, EveryRowHoldsTheChipsConstants)
{
    using enum FuseByte;
    const auto rows = RowPerModel<CatalogueRow>({
        {.listText = "1887ВЕ4У", .label = "1887ВЕ4У", .family = Family::Avr, .flashSize = 8192, .eepromSize = 1024,
         .blankValue = 0x00, .fillText = "00", .pageSize = 64, .pageCount = 128,
         .bootSplitByHighFuse = false, .skipBlankPages = true, .partId = "1887ve4u",
         .signature = std::nullopt, .laterBatchSignature = Signature{0x1E, 0x93, 0x08}, .offersSignatureRead = true,
         .fuseBytes = {Low, High}, .bootList = BootList::Short,
         .highFuseBoxes = HighFuseBoxes::CompatibilityAndWatchdog},
        {.listText = "Atmega16", .label = "ATmega16", .family = Family::Avr, .flashSize = 16384, .eepromSize = 512,
         .blankValue = 0xFF, .fillText = "FF", .pageSize = 128, .pageCount = 128,
         .bootSplitByHighFuse = false, .skipBlankPages = true, .partId = "m16",
         .signature = Signature{0x1E, 0x94, 0x03}, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low, High}, .bootList = BootList::Short, .highFuseBoxes = HighFuseBoxes::DebugInterface},
        {.listText = "Atmega8535", .label = "ATmega8535", .family = Family::Avr, .flashSize = 8192, .eepromSize = 512,
         .blankValue = 0xFF, .fillText = "FF", .pageSize = 64, .pageCount = 128,
         .bootSplitByHighFuse = false, .skipBlankPages = true, .partId = "m8535",
         .signature = Signature{0x1E, 0x93, 0x08}, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low, High}, .bootList = BootList::Short,
         .highFuseBoxes = HighFuseBoxes::CompatibilityAndWatchdog},
        {.listText = "Atmega128", .label = "ATmega128", .family = Family::Avr, .flashSize = 131072, .eepromSize = 4096,
         .blankValue = 0xFF, .fillText = "FF", .pageSize = 256, .pageCount = 512,
         .bootSplitByHighFuse = false, .skipBlankPages = true, .partId = "m128",
         .signature = Signature{0x1E, 0x97, 0x02}, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low, High, Extended}, .bootList = BootList::Long,
         .highFuseBoxes = HighFuseBoxes::DebugInterface},
        {.listText = "1887ВЕ7Т", .label = "1887ВЕ7Т", .family = Family::Avr, .flashSize = 131072, .eepromSize = 4096,
         .blankValue = 0x00, .fillText = "00", .pageSize = 256, .pageCount = 512,
         .bootSplitByHighFuse = true, .skipBlankPages = true, .partId = "1887ve7t",
         .signature = std::nullopt, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low, High, Extended}, .bootList = BootList::Long,
         .highFuseBoxes = HighFuseBoxes::DebugInterface},
        {.listText = "1882ВЕ53У", .label = "1882ВЕ53У", .family = Family::Series1882, .flashSize = 12288,
         .eepromSize = 2048, .blankValue = 0xFF, .fillText = "FF", .pageSize = 64, .pageCount = 192,
         .bootSplitByHighFuse = false, .skipBlankPages = false, .partId = "1882ve53u",
         .signature = std::nullopt, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low}, .bootList = std::nullopt, .highFuseBoxes = HighFuseBoxes::CompatibilityAndWatchdog},
        {.listText = "1882ВМ1Т", .label = "1882ВМ1Т", .family = Family::Series1882, .flashSize = 32768,
         .eepromSize = 4096, .blankValue = 0xFF, .fillText = "FF", .pageSize = 64, .pageCount = 512,
         .bootSplitByHighFuse = false, .skipBlankPages = false, .partId = "1882vm1t",
         .signature = std::nullopt, .laterBatchSignature = std::nullopt, .offersSignatureRead = false,
         .fuseBytes = {Low}, .bootList = std::nullopt, .highFuseBoxes = HighFuseBoxes::CompatibilityAndWatchdog},
    });
    for (const ChipModel model : kChipModels) {
        SCOPED_TRACE(model);
        const CatalogueRow& row = rows[static_cast<std::size_t>(ListIndex(model))];
        const ChipInfo& chip = Chip(model);
        EXPECT_EQ(ListText(model), QString::fromUtf8(row.listText));
        EXPECT_EQ(ChipLabel(model), QString::fromUtf8(row.label));
        // A name given in either spelling finds the chip.
        EXPECT_EQ(ListText(model).compare(ChipLabel(model), Qt::CaseInsensitive), 0);
        EXPECT_EQ(chip.family, row.family);
        EXPECT_EQ(chip.flashSize, row.flashSize);
        EXPECT_EQ(chip.eepromSize, row.eepromSize);
        EXPECT_EQ(chip.blankValue, row.blankValue);
        EXPECT_EQ(FillText(model), QString::fromLatin1(row.fillText));
        EXPECT_EQ(chip.PageSize(), row.pageSize);
        EXPECT_EQ(chip.pageCount, row.pageCount);
        EXPECT_EQ(chip.bootSplitByHighFuse, row.bootSplitByHighFuse);
        EXPECT_EQ(chip.skipBlankPages, row.skipBlankPages);
        EXPECT_EQ(PartId(model), QString::fromLatin1(row.partId));
        EXPECT_EQ(chip.signature, row.signature);
        EXPECT_EQ(chip.laterBatchSignature, row.laterBatchSignature);
        EXPECT_EQ(chip.offersSignatureRead, row.offersSignatureRead);
        EXPECT_EQ(std::vector<FuseByte>(chip.fuseBytes.begin(), chip.fuseBytes.end()), row.fuseBytes);
        EXPECT_EQ(chip.bootList, row.bootList);
        EXPECT_EQ(chip.highFuseBoxes, row.highFuseBoxes);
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
