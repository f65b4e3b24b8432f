#pragma once

#include "chips/ChipCatalogue.h"
#include "config/FuseFields.h"
#include "config/ValueToWrite.h"

#include <QString>

#include <array>
#include <cstdint>

namespace liron {

// A two-bit field of the AVR lock byte, chosen in one list.
struct LockField {
    std::uint8_t mask;
    std::span<const ListEntry> entries;  // bits already in place under the mask
};

inline constexpr std::array<ListEntry, 3> kLockModes = {{
    {"Блокировка памяти программ и данных отсутствует", 0x03, "no_lock"},
    {"Дальнейшее программирование запрещено", 0x02, "prog_disabled"},
    {"Дальнейшее программирование и чтение запрещены", 0x00, "prog_ver_disabled"},
}};
inline constexpr std::array<ListEntry, 4> kApplicationProtections = {{
    {"Нет ограничений SPM и LPM для доступа к области приложений", 0x0C, "no_lock_in_app"},
    {"SPM не разрешена для записи в область приложений", 0x08, "spm_disabled_in_app"},
    {"SPM не разрешена для записи в область приложений. LPM не читает из области приложений", 0x00, "lpm_spm_disabled_in_app"},
    {"LPM не читает данные, находящиеся в области приложений", 0x04, "lpm_disabled_in_app"},
}};
inline constexpr std::array<ListEntry, 4> kBootProtections = {{
    {"Нет ограничений SPM и LPM для доступа к области загрузчика", 0x30, "no_lock_in_boot"},
    {"SPM не разрешена для записи в область загрузчика", 0x20, "spm_disabled_in_boot"},
    {"SPM не разрешена для записи в область загрузчика. LPM не читает из области загрузчика", 0x00, "lpm_spm_disabled_in_boot"},
    {"LPM не читает данные, находящиеся в области загрузчика", 0x10, "lpm_disabled_in_boot"},
}};
// 1882-series protection levels: the list value is the level; the byte written also sets bits 7..5.
inline constexpr std::array<ListEntry, 4> kProtectionLevels = {{
    {"Защита внутренней памяти программ и данных отсутствует", 7, "no_lock"},
    {"Дальнейшее программирование запрещено", 6, "prog_disabled"},
    {"Дальнейшее программирование и чтение запрещены", 4, "prog_ver_disabled"},
    {"Запрещено выполнение программ из внешнего ПЗУ", 0, "ext_rom_exec_disabled"},
}};
inline constexpr std::uint8_t kProtectionLevelMask = 0x07;
inline constexpr std::uint8_t kProtectionWriteBits = 0xE0;

inline constexpr LockField kLockModeField{0x03, kLockModes};                  // ComboBox4
inline constexpr LockField kApplicationField{0x0C, kApplicationProtections};  // ComboBox5
inline constexpr LockField kBootField{0x30, kBootProtections};                // ComboBox6

// The protection tab as plain data. Lists hold an index, -1 for no entry.
struct LockEditorState {
    Family lockList = Family::Avr;  // which entries ComboBox4 holds
    int lockModeEntry = 0;          // ComboBox4
    int applicationEntry = 0;       // ComboBox5
    int bootEntry = 0;              // ComboBox6
    bool applicationAndBootShown = true;
    QString byteText = QStringLiteral("0xFF");  // Edit6
    bool writePermission = false;               // CheckBox8
    bool writeEnabled = false;                  // Button15
};

ListEntries LockModeEntries(Family family);

// Refills ComboBox4 for the family and selects its entry 0; Edit6 keeps its text.
void LayoutProtectionTab(Family family, LockEditorState& state);

// AVR: 0xFF with each field set by its list; 1882 series: the level (0xFF with no entry).
std::uint8_t ComposeLockByte(const LockEditorState& state);
// The byte a 1882-series lock write sends for the selected level.
std::uint8_t Series1882LockWriteValue(const LockEditorState& state);
// The byte a lock write sends for the lists: ComposeLockByte, or for the 1882 series
// Series1882LockWriteValue.
std::uint8_t LockByteToWrite(const LockEditorState& state);
// "0x" and upper-case digits without leading zeros ("0xFF", "0x7", "0x0").
QString LockByteText(std::uint8_t value);

// After a choice in one of the lock lists: the byte's text shows the composed value.
void ShowLockByte(LockEditorState& state);
// The write permission has changed; the write follows it.
void FollowWritePermission(LockEditorState& state);
// Toggles the write permission, then the write follows it.
void ToggleWritePermission(LockEditorState& state);

// Selects the entries a read byte stands for (fields without an entry keep their selection) and
// returns the value shown: for the 1882 series the level alone.
std::uint8_t DecodeLockByte(Family family, std::uint8_t value, LockEditorState& state);
// The lists stand as the byte says, for the fields that have an entry.
bool LockEditorMatches(const LockEditorState& state, Family family, std::uint8_t value);

// A lock byte given as a value goes through the tab of the family: decoded into fresh lists
// and composed again. Refused when a field would be written otherwise (a value no entry
// stands for, which the lists would quietly turn into no protection).
ValueToWrite LockValueToWrite(Family family, std::uint8_t value);
// The chip's byte matches a value as the compare matches it with the lists set from the value.
bool LockValueMatches(Family family, std::uint8_t expected, std::uint8_t chipValue);

// What a programmed lock byte stops in serial programming, alike in both families (the AVR
// modes 2 and 3, the 1882 levels 6, 4 and 0): bit 0 programmed, every write of the Flash, the
// EEPROM, the user array and the fuses; bit 1 programmed, their reads as well, which then
// answer a fixed pattern. The chip says nothing of it: a host knows only by reading the byte.
struct LockRestriction {
    bool programming = false;
    bool reading = false;
};
LockRestriction LockRestrictionOf(std::uint8_t lockByte);
// The bits a lock write of `written` would have to take back from programmed to 1 over the
// chip's `chipValue`, of the bits the family uses: only a chip erase clears them.
std::uint8_t LockBitsOnlyAnEraseClears(Family family, std::uint8_t chipValue, std::uint8_t written);

}  // namespace liron
