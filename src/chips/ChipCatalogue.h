#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QString>
#include <QStringView>

namespace liron {

// Index of the selected entry of the chip list: 0..6.
using ChipModel = int;
inline constexpr int kChipModelCount = 7;

enum class Family { Avr, Series1882 };

// How the chip's Flash is read back: word pairs (low bytes, then high bytes of 64 words)
// or plain bytes.
enum class FlashReadMode { WordPairs, Bytes };

// The three bytes a chip answers to ReadSignature.
using ChipSignature = std::array<std::uint8_t, 3>;

struct ChipInfo {
    const char* listText;   // UTF-8, the text of the chip list
    const char* label;      // UTF-8, the chip label at the foot of the window
    Family family;
    int flashSize;
    const char* flashFill;
    int eepromSize;
    const char* eepromFill;
    std::uint8_t blankValue;
    int pageSize;           // model 4: see BootSplit
    int pageCount;          // model 4: see BootSplit
    std::uint8_t pageKind;  // model 4: application pages (boot pages: kBootPageKind)
    bool skipBlankPages;
    std::uint8_t eraseCode;  // chip code of ChipErase
    const char* partId;      // the command line's -p: avrdude's id where the chip has one
    std::optional<ChipSignature> signature;  // none where no signature is known
};

inline constexpr int kUserArraySize = 64;
inline constexpr int kBytesPerRow = 16;
inline constexpr std::uint8_t kBootPageKind = 8;
inline constexpr int kBootPageSize = 64;
inline constexpr int kApplicationPageSize = 256;

inline constexpr std::array<ChipInfo, kChipModelCount> kChips = {{
    {"1887ВЕ4У", "1887ВЕ4У", Family::Avr, 0x2000, "00", 1024, "00", 0x00, 64, 128, 0, true, 0, "1887ve4u", {}},
    {"Atmega16", "ATmega16", Family::Avr, 0x4000, "FF", 512, "FF", 0xFF, 128, 128, 1, true, 1, "m16",
     ChipSignature{0x1E, 0x94, 0x03}},
    {"Atmega8535", "ATmega8535", Family::Avr, 0x2000, "FF", 512, "FF", 0xFF, 64, 128, 2, true, 2, "m8535",
     ChipSignature{0x1E, 0x93, 0x08}},
    {"Atmega128", "ATmega128", Family::Avr, 0x20000, "FF", 4096, "FF", 0xFF, 256, 512, 3, true, 3, "m128",
     ChipSignature{0x1E, 0x97, 0x02}},
    {"1887ВЕ7Т", "1887ВЕ7Т", Family::Avr, 0x20000, "00", 4096, "00", 0x00, 256, 512, 7, true, 4, "1887ve7t", {}},
    {"1882ВЕ53У", "1882ВЕ53У", Family::Series1882, 0x3000, "FF", 2048, "FF", 0xFF, 64, 192, 5, false, 5, "1882ve53u",
     {}},
    {"1882ВМ1Т", "1882ВМ1Т", Family::Series1882, 0x8000, "FF", 4096, "FF", 0xFF, 64, 512, 5, false, 5, "1882vm1t", {}},
}};

constexpr bool PagesCoverFlash()
{
    for (const ChipInfo& chip : kChips) {
        if (chip.pageSize * chip.pageCount != chip.flashSize || chip.flashSize % kBytesPerRow != 0) {
            return false;
        }
    }
    return true;
}
static_assert(PagesCoverFlash(), "page size x page count must equal the Flash size");

// The 1887ВЕ7Т splits its Flash by bits 2..1 of the high fuse byte into 256-byte application
// pages and 64-byte boot loader pages.
struct BootSplit {
    int applicationPages;
    int bootPages;
};
constexpr BootSplit BootSplitFor(std::uint8_t highFuse)
{
    constexpr std::array<BootSplit, 4> splits = {{{480, 128}, {496, 64}, {504, 32}, {508, 16}}};
    return splits[(highFuse & 0x06) >> 1];
}
static_assert(BootSplitFor(0x00).applicationPages * kApplicationPageSize + BootSplitFor(0x00).bootPages * kBootPageSize
              == 0x20000);
static_assert(BootSplitFor(0x06).applicationPages * kApplicationPageSize + BootSplitFor(0x06).bootPages * kBootPageSize
              == 0x20000);

inline constexpr int kBootSplitModel = 4;
inline constexpr int kSignatureModel = 0;
// Later 1887ВЕ4У chips answer with the Atmega8535's signature; they take a plain chip erase
// and a lock write at any clock.
inline constexpr ChipSignature kAtmega8535Signature = *kChips[2].signature;

constexpr bool IsValidModel(ChipModel model) { return model >= 0 && model < kChipModelCount; }
constexpr const ChipInfo& Chip(ChipModel model) { return kChips[static_cast<std::size_t>(model)]; }
constexpr Family FamilyOf(ChipModel model) { return Chip(model).family; }
constexpr bool Is1882(ChipModel model) { return FamilyOf(model) == Family::Series1882; }
constexpr FlashReadMode FlashReadModeOf(ChipModel model)
{
    return Is1882(model) ? FlashReadMode::Bytes : FlashReadMode::WordPairs;
}
// Models 3 and 4 have an extended fuse byte.
constexpr bool HasExtendedFuse(ChipModel model) { return model == 3 || model == 4; }
// The EEPROM image: the 64-byte user array when it is selected on a 1882-series chip.
constexpr int EepromImageSize(ChipModel model, bool userArray)
{
    return (Is1882(model) && userArray) ? kUserArraySize : Chip(model).eepromSize;
}
constexpr int DataRows(int imageSize) { return imageSize / kBytesPerRow; }

inline QString ListText(ChipModel model) { return QString::fromUtf8(Chip(model).listText); }
inline QString ChipLabel(ChipModel model) { return QString::fromUtf8(Chip(model).label); }
inline QString PartId(ChipModel model) { return QString::fromLatin1(Chip(model).partId); }

// The model a name stands for: its part id, list text or label, case ignored.
std::optional<ChipModel> ChipModelNamed(QStringView name);

// ISP clock list and target clock list: item text and the code that choosing it sends.
struct ClockEntry {
    const char* text;
    std::uint8_t code;
};
inline constexpr std::array<ClockEntry, 7> kIspClocks = {{
    {"2МГц", 0xA1}, {"1МГц", 0xA2}, {"500кГц", 0xA3}, {"250кГц", 0xA4},
    {"125кГц", 0xA5}, {"62,5кГц", 0xA6}, {"5кГц", 0xA7},
}};
inline constexpr std::array<ClockEntry, 6> kTargetClocks = {{
    {"4МГц", 0xB0}, {"2МГц", 0xB4}, {"1МГц", 0xB1}, {"500кГц", 0xB2}, {"250кГц", 0xB3}, {"32кГц", 0xB5},
}};

// Clocks each family runs with: the list entries and the codes chip selection sends.
struct FamilyClocks {
    int ispIndex;
    int targetIndex;
};
constexpr FamilyClocks ClocksOf(Family family)
{
    return family == Family::Series1882 ? FamilyClocks{5, 0} : FamilyClocks{4, 2};
}
static_assert(kIspClocks[4].code == 0xA5 && kIspClocks[5].code == 0xA6);
static_assert(kTargetClocks[2].code == 0xB1 && kTargetClocks[0].code == 0xB0);

}  // namespace liron
