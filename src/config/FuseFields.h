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

// The names avrdude's terminal gives a one-bit field and its two values, so that a user of
// its `config` finds the same words here.
struct BitNames {
    const char* field = nullptr;
    const char* programmed = nullptr;    // the bit 0
    const char* unprogrammed = nullptr;  // the bit 1
};

struct CheckBoxBit {
    FuseCheckBox box;
    FuseByte byte;
    std::uint8_t mask;
    BitNames names;  // on chips whose high-byte boxes are HighFuseBoxes::DebugInterface
    BitNames compatibilityNames{};  // on the others, where the box stands for another bit; none: the same
};

// Checked means the bit is 0 (programmed).
inline constexpr std::array<CheckBoxBit, kFuseCheckBoxCount> kCheckBoxBits = {{
    {FuseCheckBox::OcdenOrS8535c, FuseByte::High, 0x80, {"ocden", "ocd_enabled", "ocd_disabled"},
     {"s8535c", "c8535_enabled", "c8535_disabled"}},
    {FuseCheckBox::JtagenOrWdton, FuseByte::High, 0x40, {"jtagen", "jtag_enabled", "jtag_disabled"},
     {"wdton", "wdt_always_on", "wdt_programmable"}},
    {FuseCheckBox::Ckopt, FuseByte::High, 0x10, {"ckopt", "full_railtorail", "less_than_full_railtorail"}},
    {FuseCheckBox::Eesave, FuseByte::High, 0x08, {"eesave", "ee_preserved", "ee_erased"}},
    {FuseCheckBox::Bootrst, FuseByte::High, 0x01, {"bootrst", "boot_section", "application"}},
    {FuseCheckBox::Bodlevel, FuseByte::Low, 0x80, {"bodlevel", "bod_4v0", "bod_2v7"}},
    {FuseCheckBox::Boden, FuseByte::Low, 0x40, {"boden", "bod_enabled", "bod_disabled"}},
    {FuseCheckBox::M103c, FuseByte::Extended, 0x02, {"m103c", "c103_enabled", "c103_disabled"}},
    {FuseCheckBox::Wdton, FuseByte::Extended, 0x01, {"wdton", "wdt_always_on", "wdt_programmable"}},
}};

// Bit 5 of the AVR high byte, programmed (0) while serial programming is enabled; no control
// sets it, so every composed high byte keeps it 0.
inline constexpr std::uint8_t kSerialProgrammingEnableBit = 0x20;
inline constexpr BitNames kSerialProgrammingEnableNames{"spien", "isp_enabled",
                                                        "isp_disabled_warning_might_brick_the_board"};

// One entry of a drop-down list: its text (UTF-8), the bits it puts into its byte, and the
// name of its value in the terminal's config (avrdude's where avrdude has the field).
struct ListEntry {
    const char* text;
    std::uint8_t bits;
    const char* name = nullptr;
};
using ListEntries = std::span<const ListEntry>;

// Boot-size list (ComboBox1): high byte bits 2..1 = entry index.
inline constexpr std::uint8_t kBootSizeMask = 0x06;
inline constexpr std::array<ListEntry, 4> kShortBootSizes = {{
    {"Объем области загрузчика - 1024 слова", 0x00, "bs_1024w"},
    {"Объем области загрузчика - 512 слов", 0x02, "bs_512w"},
    {"Объем области загрузчика - 256 слов", 0x04, "bs_256w"},
    {"Объем области загрузчика - 128 слов", 0x06, "bs_128w"},
}};
inline constexpr std::array<ListEntry, 4> kLongBootSizes = {{
    {"Объем области загрузчика - 4096 слова", 0x00, "bs_4096w"},
    {"Объем области загрузчика - 2048 слов", 0x02, "bs_2048w"},
    {"Объем области загрузчика - 1024 слов", 0x04, "bs_1024w"},
    {"Объем области загрузчика - 512 слов", 0x06, "bs_512w"},
}};

// Clock-source groups: each has its own start-up list, except that the external clock and the
// calibrated RC oscillator share one.
enum class ClockGroup { ExternalClock, CalibratedRc, ExternalRc, LowFrequencyCrystal, Crystal };

struct ClockSourceEntry {
    const char* text;
    std::uint8_t bits;  // low byte bits 3..0; for the crystal group bit 0 comes from the start-up entry
    ClockGroup group;
    // The first part of avrdude's name of a sut_cksel value; its start-up entry's name follows.
    const char* name = nullptr;
};

inline constexpr std::array<ClockSourceEntry, 13> kClockSources = {{
    {"Внешний тактовый сигнал", 0x0, ClockGroup::ExternalClock, "extclk"},
    {"Калиброванный внутренний RC-генератор: 1 МГц", 0x1, ClockGroup::CalibratedRc, "intrcosc_1mhz"},
    {"Калиброванный внутренний RC-генератор: 2 МГц", 0x2, ClockGroup::CalibratedRc, "intrcosc_2mhz"},
    {"Калиброванный внутренний RC-генератор: 4 МГц", 0x3, ClockGroup::CalibratedRc, "intrcosc_4mhz"},
    {"Калиброванный внутренний RC-генератор: 8 МГц", 0x4, ClockGroup::CalibratedRc, "intrcosc_8mhz"},
    {"Внешний RC-генератор: 0 - 0.9 МГц", 0x5, ClockGroup::ExternalRc, "extrcosc_xx_0mhz9"},
    {"Внешний RC-генератор: 0.9 - 3.0 МГц", 0x6, ClockGroup::ExternalRc, "extrcosc_0mhz9_3mhz"},
    {"Внешний RC-генератор: 3.0 - 8.0 МГц", 0x7, ClockGroup::ExternalRc, "extrcosc_3mhz_8mhz"},
    {"Внешний RC-генератор: 8.0 - 12.0 МГц", 0x8, ClockGroup::ExternalRc, "extrcosc_8mhz_12mhz"},
    {"Внешний низкочастотный кварцевый резонатор", 0x9, ClockGroup::LowFrequencyCrystal, "extlofxtal"},
    {"Внешний кварцевый резонатор: 0.4 - 0.9 МГц", 0xA, ClockGroup::Crystal, "extlofxtalres"},
    {"Внешний кварцевый резонатор: 0.9 - 3.0 МГц", 0xC, ClockGroup::Crystal, "extmedfxtalres"},
    {"Внешний кварцевый резонатор: 3.0 - 8.0 МГц", 0xE, ClockGroup::Crystal, "exthifxtalres"},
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
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 6 СК", 0x00, "6ck_0ms"},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 6 СК", 0x10, "6ck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 6 СК", 0x20, "6ck_64ms"},
}};
inline constexpr std::array<ListEntry, 4> kExternalRcStartups = {{
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 18 СК", 0x00, "18ck_0ms"},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 18 СК", 0x10, "18ck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 18 СК", 0x20, "18ck_64ms"},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 6 СК", 0x30, "6ck_4ms"},
}};
inline constexpr std::array<ListEntry, 3> kLowFrequencyCrystalStartups = {{
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 1К СК", 0x00, "1kck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 1К СК", 0x10, "1kck_64ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 32К СК", 0x20, "32kck_64ms"},
}};
inline constexpr std::array<ListEntry, 8> kCrystalStartups = {{
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 258 СК", 0x00, "258ck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 258 СК", 0x10, "258ck_64ms"},
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 1К СК", 0x20, "1kck_0ms"},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 1К СК", 0x30, "1kck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 1К СК", 0x01, "1kck_64ms"},
    {"Задержка после сброса отсутствует. Задержка по пробуждении - 16К СК", 0x11, "16kck_0ms"},
    {"Задержка после сброса 4.1 мс. Задержка по пробуждении - 16К СК", 0x21, "16kck_4ms"},
    {"Задержка после сброса 65 мс. Задержка по пробуждении - 16К СК", 0x31, "16kck_64ms"},
}};

// The 1882-series configuration byte: one bit per list.
inline constexpr std::array<ListEntry, 2> kSeries1882Clocks = {{
    {"Внешний генератор", 0x00, "ext_generator"},
    {"Кварцевый резонатор", 0x08, "crystal"},
}};
inline constexpr std::array<ListEntry, 2> kUserPages = {{
    {"Страница пользователя запрещена", 0x04, "userpage_disabled"},
    {"Страница пользователя разрешена", 0x00, "userpage_enabled"},
}};
inline constexpr std::array<ListEntry, 2> kFrequencyDoublings = {{
    {"Удвоение частоты разрешено (x2)", 0x00, "x2_enabled"},
    {"Удвоение частоты отсутствует", 0x02, "x2_disabled"},
}};
// Shown only: the write always sends bit 0 as 0.
inline constexpr std::array<ListEntry, 2> kSerialProgrammings = {{
    {"Запрет последовательного программирования", 0x01, "isp_disabled"},
    {"Разрешение последовательного программирования", 0x00, "isp_enabled"},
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
