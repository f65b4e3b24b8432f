#pragma once

#include "chips/ChipCatalogue.h"

#include <array>
#include <cstdint>
#include <span>

namespace liron {

// The check boxes of the configuration tab, each standing for one active-low bit, named after
// it. The first two high-byte bits differ by chip (see HighFuseBoxes).
enum class FuseCheckBox { OcdenOrS8535c, JtagenOrWdton, Ckopt, Eesave, Bodlevel, Boden, Bootrst, M103c, Wdton };
inline constexpr int kFuseCheckBoxCount = 9;

struct CheckBoxBit {
    FuseCheckBox box;
    FuseByte byte;
    std::uint8_t mask;
};

// Checked means the bit is 0 (programmed).
inline constexpr std::array<CheckBoxBit, kFuseCheckBoxCount> kCheckBoxBits = {{
    {FuseCheckBox::OcdenOrS8535c, FuseByte::High, 0x80},
    {FuseCheckBox::JtagenOrWdton, FuseByte::High, 0x40},
    {FuseCheckBox::Ckopt, FuseByte::High, 0x10},
    {FuseCheckBox::Eesave, FuseByte::High, 0x08},
    {FuseCheckBox::Bootrst, FuseByte::High, 0x01},
    {FuseCheckBox::Bodlevel, FuseByte::Low, 0x80},
    {FuseCheckBox::Boden, FuseByte::Low, 0x40},
    {FuseCheckBox::M103c, FuseByte::Extended, 0x02},
    {FuseCheckBox::Wdton, FuseByte::Extended, 0x01},
}};

// One entry of a drop-down list: its text (UTF-8) and the bits it puts into its byte.
struct ListEntry {
    const char* text;
    std::uint8_t bits;
};
using ListEntries = std::span<const ListEntry>;

// Boot-size list (ComboBox1): high byte bits 2..1 = entry index.
inline constexpr std::uint8_t kBootSizeMask = 0x06;
inline constexpr std::array<ListEntry, 4> kShortBootSizes = {{
    {"Объем области загрузчика - 1024 слова", 0x00},
    {"Объем области загрузчика - 512 слов", 0x02},
    {"Объем области загрузчика - 256 слов", 0x04},
    {"Объем области загрузчика - 128 слов", 0x06},
}};
inline constexpr std::array<ListEntry, 4> kLongBootSizes = {{
    {"Объем области загрузчика - 4096 слова", 0x00},
    {"Объем области загрузчика - 2048 слов", 0x02},
    {"Объем области загрузчика - 1024 слов", 0x04},
    {"Объем области загрузчика - 512 слов", 0x06},
}};

// Clock-source groups: each has its own start-up list, except that the external clock and the
// calibrated RC oscillator share one.
enum class ClockGroup { ExternalClock, CalibratedRc, ExternalRc, LowFrequencyCrystal, Crystal };

struct ClockSourceEntry {
    const char* text;
    std::uint8_t bits;  // low byte bits 3..0; for the crystal group bit 0 comes from the start-up entry
    ClockGroup group;
};

inline constexpr std::array<ClockSourceEntry, 13> kClockSources = {{
    {"Внешний тактовый сигнал", 0x0, ClockGroup::ExternalClock},
    {"Калиброванный внутренний RC-генератор: 1 МГц", 0x1, ClockGroup::CalibratedRc},
    {"Калиброванный внутренний RC-генератор: 2 МГц", 0x2, ClockGroup::CalibratedRc},
    {"Калиброванный внутренний RC-генератор: 4 МГц", 0x3, ClockGroup::CalibratedRc},
    {"Калиброванный внутренний RC-генератор: 8 МГц", 0x4, ClockGroup::CalibratedRc},
    {"Внешний RC-генератор: 0 - 0.9 МГц", 0x5, ClockGroup::ExternalRc},
    {"Внешний RC-генератор: 0.9 - 3.0 МГц", 0x6, ClockGroup::ExternalRc},
    {"Внешний RC-генератор: 3.0 - 8.0 МГц", 0x7, ClockGroup::ExternalRc},
    {"Внешний RC-генератор: 8.0 - 12.0 МГц", 0x8, ClockGroup::ExternalRc},
    {"Внешний низкочастотный кварцевый резонатор", 0x9, ClockGroup::LowFrequencyCrystal},
    {"Внешний кварцевый резонатор: 0.4 - 0.9 МГц", 0xA, ClockGroup::Crystal},
    {"Внешний кварцевый резонатор: 0.9 - 3.0 МГц", 0xC, ClockGroup::Crystal},
    {"Внешний кварцевый резонатор: 3.0 - 8.0 МГц", 0xE, ClockGroup::Crystal},
}};

// The clock-source entry a low byte stands for: the crystal entries cover two values each,
// bit 0 belonging to the start-up time.
constexpr int ClockSourceEntryFor(std::uint8_t lowByte)
{
    const int c = lowByte & kClockSourceMask;
    return c <= 9 ? c : 10 + (c - 0xA) / 2;
}

// The lists that ComboBox2 can hold: the AVR start-up lists and the 1882 user-page list.
enum class StartupList { ExternalClockOrCalibratedRc, ExternalRc, LowFrequencyCrystal, Crystal, UserPage };

constexpr StartupList StartupListOf(ClockGroup group)
{
    switch (group) {
    case ClockGroup::ExternalClock:
    case ClockGroup::CalibratedRc:
        return StartupList::ExternalClockOrCalibratedRc;
    case ClockGroup::ExternalRc:
        return StartupList::ExternalRc;
    case ClockGroup::LowFrequencyCrystal:
        return StartupList::LowFrequencyCrystal;
    case ClockGroup::Crystal:
        break;
    }
    return StartupList::Crystal;
}

// Start-up entries: low byte bits 5..4, and bit 0 for the crystal group.
inline constexpr std::uint8_t kStartupMask = 0x30;
inline constexpr std::uint8_t kCrystalStartupMask = 0x31;
inline constexpr std::array<ListEntry, 3> kExternalClockStartups = {{
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 6 СК", 0x00},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 6 СК", 0x10},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 6 СК", 0x20},
}};
inline constexpr std::array<ListEntry, 4> kExternalRcStartups = {{
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 18 СК", 0x00},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 18 СК", 0x10},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 18 СК", 0x20},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 6 СК", 0x30},
}};
inline constexpr std::array<ListEntry, 3> kLowFrequencyCrystalStartups = {{
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 1К СК", 0x00},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 1К СК", 0x10},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 32К СК", 0x20},
}};
inline constexpr std::array<ListEntry, 8> kCrystalStartups = {{
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 258 СК", 0x00},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 258 СК", 0x10},
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 1К СК", 0x20},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 1К СК", 0x30},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 1К СК", 0x01},
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 16К СК", 0x11},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 16К СК", 0x21},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 16К СК", 0x31},
}};

// The 1882-series configuration byte: one bit per list.
inline constexpr std::array<ListEntry, 2> kSeries1882Clocks = {{
    {"Внешний генератор", 0x00},
    {"Кварцевый резонатор", 0x08},
}};
inline constexpr std::array<ListEntry, 2> kUserPages = {{
    {"Страница пользователя запрещена", 0x04},
    {"Страница пользователя разрешена", 0x00},
}};
inline constexpr std::array<ListEntry, 2> kFrequencyDoublings = {{
    {"Удвоение частоты разрешено (x2)", 0x00},
    {"Удвоение частоты отсутствует", 0x02},
}};
// Shown only: the write always sends bit 0 as 0.
inline constexpr std::array<ListEntry, 2> kSerialProgrammings = {{
    {"Запрет последовательного программирования", 0x01},
    {"Разрешение последовательного программирования", 0x00},
}};
inline constexpr std::uint8_t kSeries1882ClockMask = 0x08;
inline constexpr std::uint8_t kUserPageMask = 0x04;
inline constexpr std::uint8_t kFrequencyDoublingMask = 0x02;
inline constexpr std::uint8_t kSerialProgrammingMask = 0x01;

constexpr ListEntries StartupEntries(StartupList list)
{
    switch (list) {
    case StartupList::ExternalClockOrCalibratedRc:
        return kExternalClockStartups;
    case StartupList::ExternalRc:
        return kExternalRcStartups;
    case StartupList::LowFrequencyCrystal:
        return kLowFrequencyCrystalStartups;
    case StartupList::Crystal:
        return kCrystalStartups;
    case StartupList::UserPage:
        break;
    }
    return kUserPages;
}

constexpr std::uint8_t StartupMaskOf(StartupList list)
{
    return list == StartupList::Crystal ? kCrystalStartupMask : kStartupMask;
}

// The bits of a list entry; an index the list does not have (none selected) gives none.
constexpr std::uint8_t BitsOf(ListEntries entries, int index)
{
    return (index >= 0 && index < static_cast<int>(entries.size())) ? entries[static_cast<std::size_t>(index)].bits : 0;
}

// The entry whose bits a byte carries under the field's mask; -1 when no entry has them.
constexpr int EntryFor(ListEntries entries, std::uint8_t byte, std::uint8_t mask)
{
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].bits == (byte & mask)) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

static_assert(EntryFor(kCrystalStartups, 0x3F, kCrystalStartupMask) == 7);
static_assert(EntryFor(kExternalClockStartups, 0x30, kStartupMask) == -1);
static_assert(ClockSourceEntryFor(0x0B) == 10 && ClockSourceEntryFor(0x0F) == 12);

}  // namespace liron
