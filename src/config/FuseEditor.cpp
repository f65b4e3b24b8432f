#include "config/FuseEditor.h"

#include "image/CellText.h"
#include "link/Messages.h"
#include "link/StatusLog.h"

#include <QCoreApplication>

#include <optional>

namespace liron {

namespace {

// The bits a byte's check boxes give: 1 for every unchecked box.
std::uint8_t CheckBoxBits(const FuseEditorState& state, FuseByte byte)
{
    std::uint8_t bits = 0;
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        if (bit.byte == byte && !state.Checked(bit.box)) {
            bits |= bit.mask;
        }
    }
    return bits;
}

void DecodeCheckBoxes(FuseByte byte, std::uint8_t value, FuseEditorState& state)
{
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        if (bit.byte == byte) {
            state.SetChecked(bit.box, (value & bit.mask) == 0);
        }
    }
}

bool CheckBoxesMatch(const FuseEditorState& state, FuseByte byte, std::uint8_t value)
{
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        if (bit.byte == byte && state.Checked(bit.box) != ((value & bit.mask) == 0)) {
            return false;
        }
    }
    return true;
}

std::optional<ClockSourceEntry> SelectedClockSource(const FuseEditorState& state)
{
    if (state.clockEntry < 0 || state.clockEntry >= static_cast<int>(kClockSources.size())) {
        return std::nullopt;
    }
    return kClockSources[static_cast<std::size_t>(state.clockEntry)];
}

// The start-up entry a low byte names in the group of its clock source; -1 when it names none
// (bits 5..4 = 11 in a three-entry group), in which case the list stays as it is.
int StartupEntryFor(std::uint8_t lowByte)
{
    const ClockGroup group = kClockSources[static_cast<std::size_t>(ClockSourceEntryFor(lowByte))].group;
    const StartupList list = StartupListOf(group);
    return EntryFor(StartupEntries(list), lowByte, StartupMaskOf(list));
}

// The value of a typed field text: "0x" (or "$") introduces hexadecimal digits, anything else
// is read as a decimal integer. None when the text is no integer at all.
std::optional<int> IntegerValue(const QString& text)
{
    QString digits = text;
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits = digits.mid(2);
        base = 16;
    } else if (digits.startsWith(QLatin1Char('$'))) {
        digits = digits.mid(1);
        base = 16;
    }
    bool ok = false;
    const int value = digits.toInt(&ok, base);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// The 1882-series byte always goes out with bit 4 set and bit 0 (serial programming) as 0,
// whatever the serial-programming list shows.
constexpr std::uint8_t kConfigByteWriteBits = 0x10;

constexpr std::uint8_t CheckBoxMask(FuseByte byte)
{
    std::uint8_t mask = 0;
    for (const CheckBoxBit& bit : kCheckBoxBits) {
        if (bit.byte == byte) {
            mask |= bit.mask;
        }
    }
    return mask;
}

// The bits of a byte that the chip uses: those some control of the tab stands for, and the
// serial programming bit.
constexpr std::uint8_t BitsInUse(ChipModel model, FuseByte byte)
{
    if (Is1882(model)) {
        return kSeries1882ClockMask | kUserPageMask | kFrequencyDoublingMask | kSerialProgrammingMask;
    }
    switch (byte) {
    case FuseByte::High:
        return CheckBoxMask(FuseByte::High) | kBootSizeMask | kSerialProgrammingEnableBit;
    case FuseByte::Low:
        return CheckBoxMask(FuseByte::Low) | kClockSourceMask | kStartupMask | kCrystalStartupMask;
    case FuseByte::Extended:
        break;
    }
    return CheckBoxMask(FuseByte::Extended);
}
static_assert(BitsInUse(ChipModel::Atmega16, FuseByte::High) == 0xFF && BitsInUse(ChipModel::Atmega16, FuseByte::Low) == 0xFF);
static_assert(BitsInUse(ChipModel::Atmega128, FuseByte::Extended) == 0x03 && BitsInUse(ChipModel::Ve53u1882, FuseByte::Low) == 0x0F);

const QString& RefusalLine(FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return Message::lowFuseRefused;
    case FuseByte::High:
        return Message::highFuseRefused;
    case FuseByte::Extended:
        break;
    }
    return Message::extendedFuseRefused;
}

}  // namespace

ListEntries BootEntries(BootList list)
{
    return list == BootList::Long ? ListEntries(kLongBootSizes) : ListEntries(kShortBootSizes);
}

ListEntries ClockEntries(ClockList list)
{
    static const std::array<ListEntry, kClockSources.size()> avrEntries = [] {
        std::array<ListEntry, kClockSources.size()> entries{};
        for (std::size_t index = 0; index < entries.size(); ++index) {
            entries[index] = {kClockSources[index].text, kClockSources[index].bits};
        }
        return entries;
    }();
    return list == ClockList::Series1882 ? ListEntries(kSeries1882Clocks) : ListEntries(avrEntries);
}

FuseFieldsShown LayoutFuseEditor(ChipModel model, FuseEditorState& state)
{
    const ChipInfo& chip = Chip(model);
    const bool series1882 = Is1882(model);
    if (chip.bootList) {
        state.bootList = *chip.bootList;
        state.bootEntry = 0;
    }
    if (series1882) {
        state.startupList = StartupList::UserPage;
        state.startupEntry = 0;
        state.clockList = ClockList::Series1882;
        state.clockEntry = 0;
    } else {
        state.startupList = StartupList::ExternalClockOrCalibratedRc;
        state.startupEntry = 2;
        state.clockList = ClockList::Avr;
        state.clockEntry = 1;
    }
    return {.avrControls = !series1882,
            .extendedByte = HasFuseByte(model, FuseByte::Extended),
            .series1882 = series1882,
            .highByte = HasFuseByte(model, FuseByte::High),
            .highFuseBoxes = chip.highFuseBoxes};
}

std::uint8_t ComposeHighFuse(const FuseEditorState& state)
{
    return CheckBoxBits(state, FuseByte::High) | BitsOf(BootEntries(state.bootList), state.bootEntry);
}

std::uint8_t ComposeLowFuse(const FuseEditorState& state)
{
    std::uint8_t value = CheckBoxBits(state, FuseByte::Low);
    if (const auto source = SelectedClockSource(state)) {
        value |= source->bits;
        value |= BitsOf(StartupEntries(StartupListOf(source->group)), state.startupEntry);
    }
    return value;
}

std::uint8_t ComposeExtendedFuse(const FuseEditorState& state)
{
    return 0xFC | CheckBoxBits(state, FuseByte::Extended);
}

std::uint8_t ComposeConfigByte(const FuseEditorState& state)
{
    return BitsOf(kSeries1882Clocks, state.clockEntry) | BitsOf(kUserPages, state.startupEntry)
           | BitsOf(kFrequencyDoublings, state.frequencyDoublingEntry);
}

void DecodeHighFuse(std::uint8_t value, FuseEditorState& state)
{
    state.bootEntry = (value & kBootSizeMask) >> 1;
    DecodeCheckBoxes(FuseByte::High, value, state);
}

void DecodeLowFuse(std::uint8_t value, FuseEditorState& state)
{
    state.clockEntry = ClockSourceEntryFor(value);
    RefillStartupList(kClockSources[static_cast<std::size_t>(state.clockEntry)].group, state);
    if (const int startup = StartupEntryFor(value); startup >= 0) {
        state.startupEntry = startup;
    }
    DecodeCheckBoxes(FuseByte::Low, value, state);
}

void DecodeExtendedFuse(std::uint8_t value, FuseEditorState& state)
{
    DecodeCheckBoxes(FuseByte::Extended, value, state);
}

void DecodeConfigByte(std::uint8_t value, FuseEditorState& state)
{
    state.serialProgrammingEntry = EntryFor(kSerialProgrammings, value, kSerialProgrammingMask);
    state.frequencyDoublingEntry = EntryFor(kFrequencyDoublings, value, kFrequencyDoublingMask);
    state.startupEntry = EntryFor(kUserPages, value, kUserPageMask);
    state.clockEntry = EntryFor(kSeries1882Clocks, value, kSeries1882ClockMask);
}

void DecodeFuseByte(ChipModel model, FuseByte byte, std::uint8_t value, FuseEditorState& state)
{
    if (Is1882(model)) {
        DecodeConfigByte(value, state);
        return;
    }
    switch (byte) {
    case FuseByte::High:
        DecodeHighFuse(value, state);
        break;
    case FuseByte::Low:
        DecodeLowFuse(value, state);
        break;
    case FuseByte::Extended:
        DecodeExtendedFuse(value, state);
        break;
    }
}

void RefillStartupList(ClockGroup group, FuseEditorState& state)
{
    state.startupList = StartupListOf(group);
    state.startupEntry = 0;
}

QString ComposedFuseText(std::uint8_t value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

QString TwoDigitFuseText(std::uint8_t value)
{
    return QStringLiteral("0x") + ByteToCellText(value);
}

void ShowHighFuse(FuseEditorState& state)
{
    state.Text(FuseByte::High) = ComposedFuseText(ComposeHighFuse(state));
}

void ShowLowFuse(Family family, FuseEditorState& state)
{
    state.Text(FuseByte::Low) = family == Family::Series1882 ? TwoDigitFuseText(ComposeConfigByte(state))
                                                             : ComposedFuseText(ComposeLowFuse(state));
}

void ChooseClockSource(Family family, FuseEditorState& state)
{
    if (family == Family::Avr) {
        if (const auto source = SelectedClockSource(state)) {
            RefillStartupList(source->group, state);
        }
    }
    ShowLowFuse(family, state);
}

void ShowExtendedFuse(FuseEditorState& state)
{
    state.Text(FuseByte::Extended) = ComposedFuseText(ComposeExtendedFuse(state));
}

void ShowFuse(FuseByte byte, Family family, FuseEditorState& state)
{
    switch (byte) {
    case FuseByte::High:
        ShowHighFuse(state);
        break;
    case FuseByte::Low:
        ShowLowFuse(family, state);
        break;
    case FuseByte::Extended:
        ShowExtendedFuse(state);
        break;
    }
}

void MarkPendingFuse(FuseByte byte, FuseEditorState& state)
{
    state.Mark(byte) = LabelMark::Pending;
}

void ApplyTypedFuse(FuseByte byte, Family family, FuseEditorState& state, StatusLog& log)
{
    if (state.Mark(byte) != LabelMark::Pending) {
        return;
    }
    state.Mark(byte) = LabelMark::Cleared;

    // Only the digits after the two-character prefix are checked; the prefix itself is not.
    QString& text = state.Text(byte);
    bool valid = true;
    if (text.size() >= 5) {
        valid = false;
    } else if (text.size() >= 3) {
        valid = !IsInvalidCellText(text.mid(2));
    } else {
        text = QStringLiteral("0x0");
    }
    const std::optional<int> integer = valid ? IntegerValue(text) : std::nullopt;
    if (!integer) {
        log.Append(RefusalLine(byte));
        return;
    }
    const auto value = static_cast<std::uint8_t>(*integer & 0xFF);

    const auto checkedBefore = state.checked;
    switch (byte) {
    case FuseByte::High:
        // Bit 5 of the high byte is never programmed: the field shows the value without it.
        if ((value & kSerialProgrammingEnableBit) != 0) {
            text = TwoDigitFuseText(value & static_cast<std::uint8_t>(~kSerialProgrammingEnableBit));
        }
        DecodeHighFuse(value, state);
        break;
    case FuseByte::Low:
        if (family == Family::Series1882) {
            DecodeConfigByte(value, state);
        } else {
            DecodeLowFuse(value, state);
        }
        break;
    case FuseByte::Extended:
        DecodeExtendedFuse(value, state);
        break;
    }
    if (state.checked == checkedBefore) {
        return;
    }
    ShowFuse(byte, family, state);
}

bool FuseByteMatches(const FuseEditorState& state, ChipModel model, FuseByte byte, std::uint8_t value)
{
    if (Is1882(model)) {
        return state.serialProgrammingEntry == EntryFor(kSerialProgrammings, value, kSerialProgrammingMask)
               && state.frequencyDoublingEntry == EntryFor(kFrequencyDoublings, value, kFrequencyDoublingMask)
               && state.startupEntry == EntryFor(kUserPages, value, kUserPageMask)
               && state.clockEntry == EntryFor(kSeries1882Clocks, value, kSeries1882ClockMask);
    }
    switch (byte) {
    case FuseByte::High:
        return CheckBoxesMatch(state, FuseByte::High, value) && state.bootEntry == (value & kBootSizeMask) >> 1;
    case FuseByte::Low: {
        bool match = CheckBoxesMatch(state, FuseByte::Low, value) && state.clockEntry == ClockSourceEntryFor(value);
        if (const int startup = StartupEntryFor(value); startup >= 0) {
            match = match && state.startupEntry == startup;
        }
        return match;
    }
    case FuseByte::Extended:
        break;
    }
    return CheckBoxesMatch(state, FuseByte::Extended, value);
}

bool FuseEditorMatches(const FuseEditorState& state, ChipModel model, const FuseBytes& bytes)
{
    for (const FuseByte byte : FuseBytesOf(model)) {
        if (!FuseByteMatches(state, model, byte, bytes.Of(byte))) {
            return false;
        }
    }
    return true;
}

FuseBytes FuseBytesToWrite(ChipModel model, const FuseEditorState& state)
{
    const std::uint8_t low = Is1882(model) ? static_cast<std::uint8_t>(ComposeConfigByte(state) | kConfigByteWriteBits)
                                           : ComposeLowFuse(state);
    return {low, ComposeHighFuse(state), ComposeExtendedFuse(state)};
}

ValueToWrite FuseValueToWrite(ChipModel model, FuseByte byte, std::uint8_t value)
{
    FuseEditorState state;
    LayoutFuseEditor(model, state);
    DecodeFuseByte(model, byte, value, state);
    ValueToWrite check{FuseBytesToWrite(model, state).Of(byte), ValueRefusal::None};
    const bool series1882 = Is1882(model);
    const std::uint8_t serialBit = series1882 ? kSerialProgrammingMask : kSerialProgrammingEnableBit;
    if ((series1882 || byte == FuseByte::High) && (value & serialBit) != 0) {
        check.refusal = ValueRefusal::DisablesSerialProgramming;
    } else if (((check.written ^ value) & BitsInUse(model, byte)) != 0) {
        check.refusal = ValueRefusal::NotSettable;
    }
    return check;
}

bool FuseValueMatches(ChipModel model, FuseByte byte, std::uint8_t expected, std::uint8_t chipValue)
{
    FuseEditorState state;
    LayoutFuseEditor(model, state);
    DecodeFuseByte(model, byte, expected, state);
    return FuseByteMatches(state, model, byte, chipValue);
}

}  // namespace liron

namespace liron {

namespace {
const QString& PendingLine(FuseByte byte)
{
    switch (byte) {
    case FuseByte::Low:
        return Message::lowFusePending;
    case FuseByte::High:
        return Message::highFusePending;
    case FuseByte::Extended:
        break;
    }
    return Message::extendedFusePending;
}
}  // namespace

void ShowComposedFuses(ChipModel model, FuseEditorState& state)
{
    const Family family = FamilyOf(model);
    for (const FuseByte byte : FuseBytesOf(model)) {
        ShowFuse(byte, family, state);
        if (state.Mark(byte) == LabelMark::Pending) {
            state.Mark(byte) = LabelMark::Cleared;
        }
    }
}

std::optional<QString> PendingFuseLine(ChipModel model, const FuseEditorState& state)
{
    for (const FuseByte byte : FuseBytesOf(model)) {
        if (state.Mark(byte) == LabelMark::Pending) {
            return PendingLine(byte);
        }
    }
    return std::nullopt;
}

}  // namespace liron
