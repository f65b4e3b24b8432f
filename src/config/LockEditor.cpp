#include "config/LockEditor.h"

namespace liron {

namespace {

struct FieldSelection {
    const LockField& field;
    int LockEditorState::*entry;
};

// The AVR fields of the lock byte with the list that chooses each.
const std::array<FieldSelection, 3> kAvrFields = {{
    {kLockModeField, &LockEditorState::lockModeEntry},
    {kApplicationField, &LockEditorState::applicationEntry},
    {kBootField, &LockEditorState::bootEntry},
}};

}  // namespace

ListEntries LockModeEntries(Family family)
{
    return family == Family::Series1882 ? ListEntries(kProtectionLevels) : ListEntries(kLockModes);
}

void LayoutProtectionTab(Family family, LockEditorState& state)
{
    state.lockList = family;
    state.lockModeEntry = 0;
    state.applicationAndBootShown = family == Family::Avr;
}

std::uint8_t ComposeLockByte(const LockEditorState& state)
{
    if (state.lockList == Family::Series1882) {
        const int entry = state.lockModeEntry;
        return (entry >= 0 && entry < static_cast<int>(kProtectionLevels.size()))
                   ? kProtectionLevels[static_cast<std::size_t>(entry)].bits
                   : 0xFF;
    }
    std::uint8_t value = 0xFF;
    for (const FieldSelection& selection : kAvrFields) {
        const int entry = state.*selection.entry;
        if (entry >= 0 && entry < static_cast<int>(selection.field.entries.size())) {
            value = (value & ~selection.field.mask) | selection.field.entries[static_cast<std::size_t>(entry)].bits;
        }
    }
    return value;
}

std::uint8_t Series1882LockWriteValue(const LockEditorState& state)
{
    const std::uint8_t level = ComposeLockByte(state);
    return level == 0xFF ? level : static_cast<std::uint8_t>(level | kProtectionWriteBits);
}

std::uint8_t LockByteToWrite(const LockEditorState& state)
{
    return state.lockList == Family::Series1882 ? Series1882LockWriteValue(state) : ComposeLockByte(state);
}

QString LockByteText(std::uint8_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

void ShowLockByte(LockEditorState& state)
{
    state.byteText = LockByteText(ComposeLockByte(state));
}

void FollowWritePermission(LockEditorState& state)
{
    state.writeEnabled = state.writePermission;
}

void ToggleWritePermission(LockEditorState& state)
{
    state.writePermission = !state.writePermission;
    FollowWritePermission(state);
}

std::uint8_t DecodeLockByte(Family family, std::uint8_t value, LockEditorState& state)
{
    if (family == Family::Series1882) {
        const std::uint8_t level = value & kProtectionLevelMask;
        if (const int entry = EntryFor(kProtectionLevels, level, kProtectionLevelMask); entry >= 0) {
            state.lockModeEntry = entry;
        }
        return level;
    }
    for (const FieldSelection& selection : kAvrFields) {
        if (const int entry = EntryFor(selection.field.entries, value, selection.field.mask); entry >= 0) {
            state.*selection.entry = entry;
        }
    }
    return value;
}

bool LockEditorMatches(const LockEditorState& state, Family family, std::uint8_t value)
{
    if (family == Family::Series1882) {
        const int entry = EntryFor(kProtectionLevels, value, kProtectionLevelMask);
        return entry < 0 || state.lockModeEntry == entry;
    }
    for (const FieldSelection& selection : kAvrFields) {
        const int entry = EntryFor(selection.field.entries, value, selection.field.mask);
        if (entry >= 0 && state.*selection.entry != entry) {
            return false;
        }
    }
    return true;
}

ValueToWrite LockValueToWrite(Family family, std::uint8_t value)
{
    LockEditorState state;
    LayoutProtectionTab(family, state);
    DecodeLockByte(family, value, state);
    ValueToWrite check{LockByteToWrite(state), ValueRefusal::None};
    std::uint8_t inUse = kProtectionLevelMask;
    if (family == Family::Avr) {
        inUse = 0;
        for (const FieldSelection& selection : kAvrFields) {
            inUse |= selection.field.mask;
        }
    }
    if (((check.written ^ value) & inUse) != 0) {
        check.refusal = ValueRefusal::NotSettable;
    }
    return check;
}

bool LockValueMatches(Family family, std::uint8_t expected, std::uint8_t chipValue)
{
    LockEditorState state;
    LayoutProtectionTab(family, state);
    DecodeLockByte(family, expected, state);
    return LockEditorMatches(state, family, chipValue);
}

LockRestriction LockRestrictionOf(std::uint8_t lockByte)
{
    return {.programming = (lockByte & 0x03) != 0x03, .reading = (lockByte & 0x02) == 0};
}

std::uint8_t LockBitsOnlyAnEraseClears(Family family, std::uint8_t chipValue, std::uint8_t written)
{
    const std::uint8_t used = family == Family::Series1882 ? kProtectionLevelMask : std::uint8_t{0x3F};
    return static_cast<std::uint8_t>(written & ~chipValue & used);
}

}  // namespace liron
