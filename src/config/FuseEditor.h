#pragma once

#include "chips/ChipCatalogue.h"
#include "config/FuseFields.h"
#include "config/ValueToWrite.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace liron {

class StatusLog;

enum class ClockList { Avr, Series1882 };

// The font colour of a field's label: its mark colour while a typed value waits to be applied,
// black once a click has taken the mark away, the normal text colour before either happened.
enum class LabelMark { None, Pending, Cleared };

// Everything the configuration tab shows, as plain data. The controls are the state: the bytes
// are composed from it, and reads decode into it. Lists hold an index, -1 for no entry.
struct FuseEditorState {
    std::array<bool, kFuseCheckBoxCount> checked{false, false, false, false, false, false, false, true, false};

    BootList bootList = BootList::Short;  // ComboBox1
    int bootEntry = 0;
    StartupList startupList = StartupList::ExternalClockOrCalibratedRc;  // ComboBox2
    int startupEntry = 2;
    ClockList clockList = ClockList::Avr;  // ComboBox3
    int clockEntry = 1;
    int serialProgrammingEntry = 0;  // ComboBox11
    int frequencyDoublingEntry = 0;  // ComboBox12

    // Edit3, Edit4, Edit8 and the marks of Label3, Label2, Label7, indexed by FuseByte.
    std::array<QString, kFuseByteCount> fieldText{QStringLiteral("0xFF"), QStringLiteral("0xFF"),
                                                  QStringLiteral("0xFF")};
    std::array<LabelMark, kFuseByteCount> marks{LabelMark::None, LabelMark::None, LabelMark::None};

    bool Checked(FuseCheckBox box) const { return checked[static_cast<std::size_t>(box)]; }
    void SetChecked(FuseCheckBox box, bool value) { checked[static_cast<std::size_t>(box)] = value; }
    QString& Text(FuseByte byte) { return fieldText[static_cast<std::size_t>(byte)]; }
    const QString& Text(FuseByte byte) const { return fieldText[static_cast<std::size_t>(byte)]; }
    LabelMark& Mark(FuseByte byte) { return marks[static_cast<std::size_t>(byte)]; }
    LabelMark Mark(FuseByte byte) const { return marks[static_cast<std::size_t>(byte)]; }
};

// Entries of the lists as they are loaded now.
ListEntries BootEntries(BootList list);
ListEntries ClockEntries(ClockList list);

// Which fields the editor offers for a chip; the lists are loaded into the state itself.
// Where the controls stand and what the boxes are called is the window's business.
struct FuseFieldsShown {
    bool avrControls;    // the AVR bit boxes and the boot loader list
    bool extendedByte;   // the extended byte: its boxes and its field
    bool series1882;     // the 1882 lists (serial programming shown disabled, frequency doubling)
    bool highByte;       // the high byte's field
    HighFuseBoxes highFuseBoxes;  // which two bits the first high-byte boxes stand for
};

// Lays the editor out for the model and loads its lists. Check boxes, the 1882 lists, the
// field texts and the marks are kept.
FuseFieldsShown LayoutFuseEditor(ChipModel model, FuseEditorState& state);

std::uint8_t ComposeHighFuse(const FuseEditorState& state);
std::uint8_t ComposeLowFuse(const FuseEditorState& state);
std::uint8_t ComposeExtendedFuse(const FuseEditorState& state);
std::uint8_t ComposeConfigByte(const FuseEditorState& state);

// Set check boxes and list selections only; nothing is recomposed.
void DecodeHighFuse(std::uint8_t value, FuseEditorState& state);
void DecodeLowFuse(std::uint8_t value, FuseEditorState& state);
void DecodeExtendedFuse(std::uint8_t value, FuseEditorState& state);
void DecodeConfigByte(std::uint8_t value, FuseEditorState& state);
// The one of the model's bytes that `byte` names (the configuration byte on the 1882 series).
void DecodeFuseByte(ChipModel model, FuseByte byte, std::uint8_t value, FuseEditorState& state);

// Loads the start-up list of the group into ComboBox2 and selects its entry 0.
void RefillStartupList(ClockGroup group, FuseEditorState& state);

// "0x" and upper-case digits without leading zeros ("0x1", "0xD9"): a byte after a user change.
QString ComposedFuseText(std::uint8_t value);
// "0x" and exactly two upper-case digits ("0x0E"): the 1882 byte and every byte read.
QString TwoDigitFuseText(std::uint8_t value);

// After a user change of a field (the state already holds it): the byte's text shows the
// composed value. ShowLowFuse serves the 1882 series' configuration byte too.
void ShowHighFuse(FuseEditorState& state);
void ShowLowFuse(Family family, FuseEditorState& state);
void ShowExtendedFuse(FuseEditorState& state);
// The one of the three the byte names.
void ShowFuse(FuseByte byte, Family family, FuseEditorState& state);
// A new clock source: the AVR start-up list follows its group, then the low byte is shown.
void ChooseClockSource(Family family, FuseEditorState& state);
// A key released in the byte's field marks its label.
void MarkPendingFuse(FuseByte byte, FuseEditorState& state);

// The click on a field's label: applies the typed value when the label is marked. A text of
// the wrong form is refused with the byte's line in the status log.
void ApplyTypedFuse(FuseByte byte, Family family, FuseEditorState& state, StatusLog& log);

// The controls stand exactly as the decode of these bytes would set them (bits the decode uses;
// the start-up entry is not compared where the byte names none).
struct FuseBytes {
    std::uint8_t low = 0xFF;  // the configuration byte for the 1882 series
    std::uint8_t high = 0xFF;
    std::uint8_t extended = 0xFF;

    std::uint8_t& Of(FuseByte byte) { return byte == FuseByte::Low ? low : byte == FuseByte::High ? high : extended; }
    std::uint8_t Of(FuseByte byte) const { return byte == FuseByte::Low ? low : byte == FuseByte::High ? high : extended; }
};
bool FuseEditorMatches(const FuseEditorState& state, ChipModel model, const FuseBytes& bytes);
// The same compare for one of the model's bytes.
bool FuseByteMatches(const FuseEditorState& state, ChipModel model, FuseByte byte, std::uint8_t value);

// The bytes a write sends for the controls: composed, and for the 1882 series with bit 4 set
// and bit 0 (serial programming) as 0.
FuseBytes FuseBytesToWrite(ChipModel model, const FuseEditorState& state);

// A byte given as a value goes through the tab of the model: decoded into a fresh tab and
// composed again. Refused when it would disable serial programming (bit 5 of the AVR high
// byte, bit 0 of the 1882 byte set), or when a bit the chip uses would be written otherwise.
ValueToWrite FuseValueToWrite(ChipModel model, FuseByte byte, std::uint8_t value);
// The chip's byte matches a value as the compare matches it with the tab set from the value.
bool FuseValueMatches(ChipModel model, FuseByte byte, std::uint8_t expected, std::uint8_t chipValue);

// What the program shows when it lays the controls out afresh, and after a write: each field of
// the model holds the byte its controls compose (the bytes a write sends); a typed value that
// was never applied gives way.
void ShowComposedFuses(ChipModel model, FuseEditorState& state);
// A write while a typed value waits to be applied would send other bytes than the field shows:
// the line that refuses it, or nothing.
std::optional<QString> PendingFuseLine(ChipModel model, const FuseEditorState& state);

}  // namespace liron
