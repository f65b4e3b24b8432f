#pragma once

#include "chips/ChipClock.h"
#include "link/Programming.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QString>
#include <QStringView>

namespace liron {

// The chips of the chip list, in the list's order.
enum class ChipModel { Ve4u1887, Atmega16, Atmega8535, Atmega128, Ve7t1887, Ve53u1882, Vm1t1882 };
inline constexpr int kChipModelCount = 7;
inline constexpr std::array<ChipModel, kChipModelCount> kChipModels = {
    ChipModel::Ve4u1887, ChipModel::Atmega16,  ChipModel::Atmega8535, ChipModel::Atmega128,
    ChipModel::Ve7t1887, ChipModel::Ve53u1882, ChipModel::Vm1t1882,
};
// The model at a position of the chip list; IsValidModel tells whether there is one.
constexpr ChipModel ChipModelAt(int listIndex) { return static_cast<ChipModel>(listIndex); }
constexpr int ListIndex(ChipModel model) { return static_cast<int>(model); }
constexpr bool IsValidModel(ChipModel model) { return ListIndex(model) >= 0 && ListIndex(model) < kChipModelCount; }

enum class Family { Avr, Series1882 };

// How the chip's Flash is read back: word pairs (low bytes, then high bytes of 64 words)
// or plain bytes.
enum class FlashReadMode { WordPairs, Bytes };

// The configuration (fuse) bytes a chip can have, each with its own read and write command.
// The 1882 series has a single configuration byte, which goes by the low byte's commands and
// takes the low byte's field.
enum class FuseByte { Low, High, Extended };
inline constexpr int kFuseByteCount = 3;

// The bytes of each kind of chip, in the order they are read and written.
inline constexpr std::array<FuseByte, 3> kLowHighAndExtendedFuses = {FuseByte::Low, FuseByte::High, FuseByte::Extended};
inline constexpr std::array<FuseByte, 2> kLowAndHighFuses = {FuseByte::Low, FuseByte::High};
inline constexpr std::array<FuseByte, 1> kSingleConfigurationByte = {FuseByte::Low};

// The boot loader sizes bits 2..1 of the high fuse byte choose: 1024 down to 128 words, or
// 4096 down to 512 words.
enum class BootList { Short, Long };

// What the first two boxes of the high fuse byte stand for: the debug interface (OCDEN,
// JTAGEN) or the ATmega8535 compatibility and the watchdog (S8535C, WDTON).
enum class HighFuseBoxes { DebugInterface, CompatibilityAndWatchdog };

struct ChipInfo {
    const char* listText;  // UTF-8, the text of the chip list
    const char* label;     // UTF-8, the chip label at the foot of the window
    Family family;
    int flashSize;
    int eepromSize;
    std::uint8_t blankValue;  // Flash after an erase; also what empty image cells show
    int pageSize;
    int pageCount;
    bool bootSplitByHighFuse = false;  // see BootSplit; pageSize and pageCount are then the application's
    bool skipBlankPages;
    const char* partId;      // the command line's -p: avrdude's id where the chip has one
    std::optional<Signature> signature;  // none where no signature is known
    std::span<const FuseByte> fuseBytes;  // one of the lists above
    std::optional<BootList> bootList;     // none without a high fuse byte
    HighFuseBoxes highFuseBoxes = HighFuseBoxes::CompatibilityAndWatchdog;
    // The signature list is offered on a double click.
    bool offersSignatureRead = false;
    // Chips of later batches answer with this signature and take a plain chip erase and a
    // lock write at any clock; earlier ones only on the calibrated RC oscillator.
    std::optional<Signature> laterBatchSignature = std::nullopt;
    // The RC oscillator's calibration bytes a serial read gives (1, 2, 4 and 8 MHz on the AVR
    // parts); none where the data sheet at hand gives no calibration read.
    int calibrationBytes = 0;
    // What the clock fuses select, row by row (ChipClock.h); none where the catalogue cannot
    // say what the chip's fuses mean for its clock.
    std::span<const ClockSourceRule> clockSources = {};

    constexpr int PageSize() const { return pageSize; }
};

inline constexpr int kUserArraySize = 64;
inline constexpr int kBytesPerRow = 16;
inline constexpr int kBootPageSize = 64;
inline constexpr int kApplicationPageSize = 256;
// The ATmega8535 answers with it, and so do later batches of the 1887ВЕ4У.
inline constexpr Signature kAtmega8535Signature = {0x1E, 0x93, 0x08};

inline constexpr std::array<ChipInfo, kChipModelCount> kChips = {{
    {.listText = "1887ВЕ4У", .label = "1887ВЕ4У", .family = Family::Avr, .flashSize = 0x2000, .eepromSize = 1024,
     .blankValue = 0x00, .pageSize = 64, .pageCount = 128, .skipBlankPages = true,
     .partId = "1887ve4u", .signature = std::nullopt, .fuseBytes = kLowAndHighFuses,
     .bootList = BootList::Short, .offersSignatureRead = true,
     .laterBatchSignature = kAtmega8535Signature, .clockSources = kAvrClockSources},
    {.listText = "Atmega16", .label = "ATmega16", .family = Family::Avr, .flashSize = 0x4000, .eepromSize = 512,
     .blankValue = 0xFF, .pageSize = 128, .pageCount = 128, .skipBlankPages = true, .partId = "m16",
     .signature = Signature{0x1E, 0x94, 0x03}, .fuseBytes = kLowAndHighFuses, .bootList = BootList::Short,
     .highFuseBoxes = HighFuseBoxes::DebugInterface, .calibrationBytes = 4,
     .clockSources = kAvrClockSources},
    {.listText = "Atmega8535", .label = "ATmega8535", .family = Family::Avr, .flashSize = 0x2000, .eepromSize = 512,
     .blankValue = 0xFF, .pageSize = 64, .pageCount = 128, .skipBlankPages = true,
     .partId = "m8535", .signature = kAtmega8535Signature, .fuseBytes = kLowAndHighFuses,
     .bootList = BootList::Short, .calibrationBytes = 4, .clockSources = kAvrClockSources},
    {.listText = "Atmega128", .label = "ATmega128", .family = Family::Avr, .flashSize = 0x20000, .eepromSize = 4096,
     .blankValue = 0xFF, .pageSize = 256, .pageCount = 512, .skipBlankPages = true, .partId = "m128",
     .signature = Signature{0x1E, 0x97, 0x02}, .fuseBytes = kLowHighAndExtendedFuses,
     .bootList = BootList::Long, .highFuseBoxes = HighFuseBoxes::DebugInterface, .calibrationBytes = 4,
     .clockSources = kAvrClockSources},
    {.listText = "1887ВЕ7Т", .label = "1887ВЕ7Т", .family = Family::Avr, .flashSize = 0x20000, .eepromSize = 4096,
     .blankValue = 0x00, .pageSize = 256, .pageCount = 512, .bootSplitByHighFuse = true, .skipBlankPages = true,
     .partId = "1887ve7t", .signature = std::nullopt, .fuseBytes = kLowHighAndExtendedFuses,
     .bootList = BootList::Long, .highFuseBoxes = HighFuseBoxes::DebugInterface, .clockSources = kAvrClockSources},
    {.listText = "1882ВЕ53У", .label = "1882ВЕ53У", .family = Family::Series1882, .flashSize = 0x3000,
     .eepromSize = 2048, .blankValue = 0xFF, .pageSize = 64, .pageCount = 192, .skipBlankPages = false,
     .partId = "1882ve53u", .signature = std::nullopt, .fuseBytes = kSingleConfigurationByte,
     .bootList = std::nullopt},
    {.listText = "1882ВМ1Т", .label = "1882ВМ1Т", .family = Family::Series1882, .flashSize = 0x8000,
     .eepromSize = 4096, .blankValue = 0xFF, .pageSize = 64, .pageCount = 512, .skipBlankPages = false,
     .partId = "1882vm1t", .signature = std::nullopt, .fuseBytes = kSingleConfigurationByte,
     .bootList = std::nullopt},
}};

constexpr const ChipInfo& Chip(ChipModel model) { return kChips[static_cast<std::size_t>(ListIndex(model))]; }

constexpr bool PagesCoverFlash()
{
    for (const ChipInfo& chip : kChips) {
        if (chip.PageSize() * chip.pageCount != chip.flashSize || chip.flashSize % kBytesPerRow != 0) {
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
static_assert(Chip(ChipModel::Ve7t1887).PageSize() == kApplicationPageSize);
static_assert(BootSplitFor(0x00).applicationPages * kApplicationPageSize + BootSplitFor(0x00).bootPages * kBootPageSize
              == 0x20000);
static_assert(BootSplitFor(0x06).applicationPages * kApplicationPageSize + BootSplitFor(0x06).bootPages * kBootPageSize
              == 0x20000);

// Bits 3..0 of the low fuse byte select the clock source; 1 to 4 the calibrated internal RC
// oscillator, the only clock on which early 1887ВЕ4У batches take an extended erase or a lock write.
inline constexpr std::uint8_t kClockSourceMask = 0x0F;
constexpr bool RunsOnCalibratedRc(std::uint8_t lowFuse)
{
    const int clockSource = lowFuse & kClockSourceMask;
    return clockSource >= 1 && clockSource <= 4;
}

constexpr Family FamilyOf(ChipModel model) { return Chip(model).family; }
constexpr bool Is1882(ChipModel model) { return FamilyOf(model) == Family::Series1882; }
constexpr FlashReadMode FlashReadModeOf(ChipModel model)
{
    return Is1882(model) ? FlashReadMode::Bytes : FlashReadMode::WordPairs;
}
constexpr std::span<const FuseByte> FuseBytesOf(ChipModel model) { return Chip(model).fuseBytes; }
constexpr bool HasFuseByte(ChipModel model, FuseByte byte)
{
    return std::ranges::find(FuseBytesOf(model), byte) != FuseBytesOf(model).end();
}

// Every chip has the low byte (or the configuration byte in its place) first; a boot loader
// list goes with the high byte that chooses it.
constexpr bool FuseBytesHangTogether()
{
    for (const ChipInfo& chip : kChips) {
        const bool hasHigh = std::ranges::find(chip.fuseBytes, FuseByte::High) != chip.fuseBytes.end();
        if (chip.fuseBytes.empty() || chip.fuseBytes.front() != FuseByte::Low || hasHigh != chip.bootList.has_value()) {
            return false;
        }
    }
    return true;
}
static_assert(FuseBytesHangTogether(), "every chip starts with the low byte; a boot list needs a high byte");
// The EEPROM image: the 64-byte user array when it is selected on a 1882-series chip.
constexpr int EepromImageSize(ChipModel model, bool userArray)
{
    return (Is1882(model) && userArray) ? kUserArraySize : Chip(model).eepromSize;
}
constexpr int DataRows(int imageSize) { return imageSize / kBytesPerRow; }

inline QString ListText(ChipModel model) { return QString::fromUtf8(Chip(model).listText); }
inline QString ChipLabel(ChipModel model) { return QString::fromUtf8(Chip(model).label); }
inline QString PartId(ChipModel model) { return QString::fromLatin1(Chip(model).partId); }
// What an empty cell of the model's Flash and EEPROM images shows: its blank value.
inline QString FillText(ChipModel model)
{
    return QStringLiteral("%1").arg(Chip(model).blankValue, 2, 16, QLatin1Char('0')).toUpper();
}

// The model a name stands for: its part id, list text or label, case ignored.
std::optional<ChipModel> ChipModelNamed(QStringView name);

}  // namespace liron
