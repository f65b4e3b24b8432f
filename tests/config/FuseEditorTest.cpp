/*
 * Checks the state behind the fuse controls with no window or device involved. Compose functions
 * turn check boxes and list entries into a byte, decode functions set the controls from a byte,
 * and show functions put the composed byte into its text field. A layout call loads the lists that
 * suit a chip model, so it comes before the decode of a 1882 configuration byte. Typed text takes
 * a longer path: it is stored in the field, the field is marked pending, and applying it either
 * sets the controls or logs a refusal, clearing the mark in both cases.
 */
#include "config/FuseEditor.h"

#include "support/ChipModelPrinter.h"
#include "support/RecordingStatusLog.h"

#include <gtest/gtest.h>

namespace liron {
namespace {

using testing::RecordingStatusLog;

// An unchecked box composes to a 1 bit, so the two BOD boxes give 0xC0 here and the rest of the
// low byte comes from the list entries, which keep their start values.
FuseEditorState AllUnchecked()
{
    FuseEditorState state;
    state.checked.fill(false);
    return state;
}

TEST(FuseEditorTest, StartStateStandsForE1D9FdWhileTheFieldsShowFf)
{
    const FuseEditorState state;
    EXPECT_EQ(ComposeLowFuse(state), 0xE1);
    EXPECT_EQ(ComposeHighFuse(state), 0xD9);
    EXPECT_EQ(ComposeExtendedFuse(state), 0xFD);
    // Field texts are stored apart from the controls and follow them only when something writes
    // them, so 0xFF can stand beside controls worth 0xE1.
    for (const QString& text : state.fieldText) {
        EXPECT_EQ(text, "0xFF");
    }
}

// Both BOD boxes unchecked (0xC0); each case selects a clock source and a start-up entry
// from the list that source loads.
struct LowCase {
    // Index into kClockSources; -1 means that no source is chosen.
    int clockEntry;
    int startupEntry;
    std::uint8_t low;
};
// The crystal list holds two runs of four entries, the first with bit 0 as 0, the second with bit
// 0 as 1. For {12, 5}, 0xC0 and the source's 0x0E are joined by start-up bits 01 (0x10) and bit 0
// (0x01), giving 0xDF.
const LowCase kLowCases[] = {
    {0, 0, 0xC0}, {0, 1, 0xD0}, {0, 2, 0xE0},                                   // external clock
    {1, 2, 0xE1}, {2, 0, 0xC2}, {3, 1, 0xD3}, {4, 2, 0xE4},                     // calibrated RC
    {5, 0, 0xC5}, {6, 1, 0xD6}, {7, 2, 0xE7}, {8, 3, 0xF8},                     // external RC
    {9, 0, 0xC9}, {9, 1, 0xD9}, {9, 2, 0xE9},                                   // low-frequency crystal
    {12, 0, 0xCE}, {12, 1, 0xDE}, {12, 2, 0xEE}, {12, 3, 0xFE},                 // crystal, bit 0 = 0
    {12, 4, 0xCF}, {12, 5, 0xDF}, {12, 6, 0xEF}, {12, 7, 0xFF},                 // crystal, bit 0 = 1
    {10, 0, 0xCA}, {10, 5, 0xDB}, {11, 2, 0xEC}, {11, 7, 0xFD},
    {0, 3, 0xC0},   // an entry the group's table does not have adds nothing
    {-1, 2, 0xC0},  // no clock source: no clock or start-up bits
};

TEST(FuseEditorTest, LowByteComposesEveryClockSourceAndStartUpEntry)
{
    for (const LowCase& c : kLowCases) {
        FuseEditorState state = AllUnchecked();
        state.clockEntry = c.clockEntry;
        // Without this check -1 would turn into a huge index and read outside the table.
        if (c.clockEntry >= 0) {
            RefillStartupList(kClockSources[static_cast<std::size_t>(c.clockEntry)].group, state);
        }
        // Set after the list is loaded, because loading goes back to entry 0 and would undo the
        // case.
        state.startupEntry = c.startupEntry;
        EXPECT_EQ(ComposeLowFuse(state), c.low) << c.clockEntry << "/" << c.startupEntry;
    }
}

TEST(FuseEditorTest, RefillLoadsTheGroupsListWithEntryZero)
{
    struct {
        int clockEntry;
        StartupList list;
        std::size_t entries;
    } cases[] = {{0, StartupList::ExternalClockOrCalibratedRc, 3}, {4, StartupList::ExternalClockOrCalibratedRc, 3},
                 {8, StartupList::ExternalRc, 4},  {9, StartupList::LowFrequencyCrystal, 3},
                 {10, StartupList::Crystal, 8}};
    for (const auto& c : cases) {
        FuseEditorState state;
        state.clockEntry = c.clockEntry;
        // The start state stands on start-up entry 2, as its low byte 0xE1 shows, so entry 0
        // afterwards comes from this call.
        ChooseClockSource(Family::Avr, state);
        EXPECT_EQ(state.startupList, c.list);
        EXPECT_EQ(state.startupEntry, 0);
        EXPECT_EQ(StartupEntries(state.startupList).size(), c.entries);
    }
}

TEST(FuseEditorTest, DecodeThenComposeGivesEveryByteBack)
{
    for (int v = 0; v < 256; ++v) {
        const auto value = static_cast<std::uint8_t>(v);
        FuseEditorState state;
        DecodeHighFuse(value, state);
        EXPECT_EQ(ComposeHighFuse(state), value & 0xDF) << v;  // bit 5 is never programmed

        DecodeLowFuse(value, state);
        const StartupList list = state.startupList;
        // The other lists have three entries and none for start-up bits 11, so those bits are
        // lost: 0x31 comes back as 0x01. The external RC and crystal lists cover all four
        // patterns, so 0x3F comes back whole.
        const bool namesNoStartUp = list != StartupList::ExternalRc && list != StartupList::Crystal
                                    && (value & 0x30) == 0x30;
        EXPECT_EQ(ComposeLowFuse(state), namesNoStartUp ? (value & 0xCF) : value) << v;

        DecodeExtendedFuse(value, state);
        EXPECT_EQ(ComposeExtendedFuse(state), value | 0xFC) << v;

        FuseEditorState series;
        LayoutFuseEditor(ChipModel::Ve53u1882, series);
        DecodeConfigByte(value, series);
        // Only bits 3..1 are composed, so 0xFF gives 0x0E. Bit 0 is decoded into the serial
        // programming entry instead, where a 0 bit means entry 1.
        EXPECT_EQ(ComposeConfigByte(series), value & 0x0E) << v;
        EXPECT_EQ(series.serialProgrammingEntry, (value & 1) ? 0 : 1) << v;

        for (ChipModel model : {ChipModel::Ve4u1887, ChipModel::Atmega128, ChipModel::Ve53u1882}) {
            FuseEditorState decoded;
            LayoutFuseEditor(model, decoded);
            if (Is1882(model)) {
                DecodeConfigByte(value, decoded);
            } else {
                DecodeHighFuse(value, decoded);
                DecodeLowFuse(value, decoded);
                DecodeExtendedFuse(value, decoded);
            }
            // A state must match the bytes it was decoded from even when it composes to something
            // else: low byte 0x31 composes to 0x01 and still has to match 0x31.
            EXPECT_TRUE(FuseEditorMatches(decoded, model, {value, value, value})) << model << " " << v;
        }
    }
}

TEST(FuseEditorTest, HighExtendedAndConfigByteEdgeValues)
{
    FuseEditorState state;
    for (FuseCheckBox box : {FuseCheckBox::OcdenOrS8535c, FuseCheckBox::JtagenOrWdton, FuseCheckBox::Ckopt,
                             FuseCheckBox::Eesave, FuseCheckBox::Bootrst}) {
        state.SetChecked(box, true);
    }
    ShowHighFuse(state);
    // A checked box composes to 0. With all five checked, bit 5 at 0 and boot entry 0, no bit is
    // left, and the text has no leading zero.
    EXPECT_EQ(state.Text(FuseByte::High), "0x0");
    // The boot entry fills bits 2..1, so entry 3 gives 0x06.
    state.bootEntry = 3;
    EXPECT_EQ(ComposeHighFuse(state), 0x06);

    // The M103c box is checked from the start, which is why the byte begins as 0xFD; checking
    // Wdton as well clears bit 0.
    state.SetChecked(FuseCheckBox::Wdton, true);
    ShowExtendedFuse(state);
    EXPECT_EQ(state.Text(FuseByte::Extended), "0xFC");
    state.SetChecked(FuseCheckBox::M103c, false);
    state.SetChecked(FuseCheckBox::Wdton, false);
    ShowExtendedFuse(state);
    EXPECT_EQ(state.Text(FuseByte::Extended), "0xFF");

    FuseEditorState series;
    LayoutFuseEditor(ChipModel::Vm1t1882, series);
    series.clockEntry = 1;
    // The start-up entry counts the other way from the clock and doubling entries: entry 0 gives a
    // 1 bit. Entries 1, 0, 1 therefore set bits 3..1 (0x0E), and 0, 1, 0 below clear them all.
    series.startupEntry = 0;
    series.frequencyDoublingEntry = 1;
    ChooseClockSource(Family::Series1882, series);
    EXPECT_EQ(series.Text(FuseByte::Low), "0x0E");
    EXPECT_EQ(series.startupList, StartupList::UserPage);  // the clock keeps the user-page list
    series.clockEntry = 0;
    series.startupEntry = 1;
    series.frequencyDoublingEntry = 0;
    ShowLowFuse(Family::Series1882, series);
    EXPECT_EQ(series.Text(FuseByte::Low), "0x00");
}

TEST(FuseEditorTest, ToggledBoxesComposeTheStartValues)
{
    FuseEditorState state;
    state.SetChecked(FuseCheckBox::Bodlevel, true);
    ShowLowFuse(Family::Avr, state);
    state.SetChecked(FuseCheckBox::Bodlevel, false);
    ShowLowFuse(Family::Avr, state);
    EXPECT_EQ(state.Text(FuseByte::Low), "0xE1");
    state.SetChecked(FuseCheckBox::Ckopt, true);
    ShowHighFuse(state);
    state.SetChecked(FuseCheckBox::Ckopt, false);
    ShowHighFuse(state);
    EXPECT_EQ(state.Text(FuseByte::High), "0xD9");

    state.checked.fill(false);
    state.clockEntry = 12;
    // Choosing a source also rewrites the field at once: crystal with entry 0 gives 0xCE without a
    // call to ShowLowFuse.
    ChooseClockSource(Family::Avr, state);
    EXPECT_EQ(state.startupList, StartupList::Crystal);
    EXPECT_EQ(state.Text(FuseByte::Low), "0xCE");
    state.startupEntry = 7;
    ShowLowFuse(Family::Avr, state);
    EXPECT_EQ(state.Text(FuseByte::Low), "0xFF");
}

TEST(FuseEditorTest, HexTextForms)
{
    // AVR bytes are shown without a leading zero, while the 1882 configuration byte is shown with
    // two digits.
    EXPECT_EQ(ComposedFuseText(0xD9), "0xD9");
    EXPECT_EQ(ComposedFuseText(0x01), "0x1");
    EXPECT_EQ(ComposedFuseText(0x00), "0x0");
    EXPECT_EQ(TwoDigitFuseText(0x0E), "0x0E");
    EXPECT_EQ(TwoDigitFuseText(0x00), "0x00");
}

TEST(FuseEditorTest, LayoutsLoadListsAndKeepEverythingElse)
{
    FuseEditorState state;
    state.checked.fill(true);
    state.serialProgrammingEntry = 1;
    state.frequencyDoublingEntry = 1;
    state.Text(FuseByte::Low) = "0x12";
    state.Mark(FuseByte::High) = LabelMark::Pending;
    // The values set above differ from the start state, so a layout that reset one of them would
    // show up against this copy at the end.
    const FuseEditorState before = state;

    const FuseFieldsShown series = LayoutFuseEditor(ChipModel::Ve53u1882, state);
    EXPECT_FALSE(series.avrControls);
    EXPECT_FALSE(series.highByte);
    EXPECT_FALSE(series.extendedByte);
    EXPECT_TRUE(series.series1882);
    EXPECT_EQ(state.startupList, StartupList::UserPage);
    EXPECT_EQ(state.clockList, ClockList::Series1882);
    EXPECT_EQ(state.startupEntry, 0);
    EXPECT_EQ(state.clockEntry, 0);

    const FuseFieldsShown big = LayoutFuseEditor(ChipModel::Ve7t1887, state);
    EXPECT_TRUE(big.extendedByte);
    EXPECT_FALSE(big.series1882);
    EXPECT_EQ(big.highFuseBoxes, HighFuseBoxes::DebugInterface);
    EXPECT_EQ(state.bootList, BootList::Long);
    EXPECT_EQ(state.startupList, StartupList::ExternalClockOrCalibratedRc);
    // Going back to an AVR model restores entries 2 and 1, the pair behind the low byte 0xE1, and
    // not the zeros left by the 1882 layout.
    EXPECT_EQ(state.startupEntry, 2);
    EXPECT_EQ(state.clockEntry, 1);

    const FuseFieldsShown atmega16 = LayoutFuseEditor(ChipModel::Atmega16, state);
    EXPECT_FALSE(atmega16.extendedByte);
    EXPECT_EQ(atmega16.highFuseBoxes, HighFuseBoxes::DebugInterface);
    EXPECT_EQ(state.bootList, BootList::Short);

    EXPECT_EQ(LayoutFuseEditor(ChipModel::Atmega8535, state).highFuseBoxes, HighFuseBoxes::CompatibilityAndWatchdog);
    EXPECT_EQ(LayoutFuseEditor(ChipModel::Ve4u1887, state).highFuseBoxes, HighFuseBoxes::CompatibilityAndWatchdog);

    EXPECT_EQ(state.checked, before.checked);
    EXPECT_EQ(state.serialProgrammingEntry, 1);
    EXPECT_EQ(state.frequencyDoublingEntry, 1);
    EXPECT_EQ(state.fieldText, before.fieldText);
    EXPECT_EQ(state.marks, before.marks);
}

struct ApplyCase {
    // Becomes part of the GoogleTest test name, so it may hold only letters and digits and must be
    // unique.
    const char* name;
    FuseByte byte;
    Family family;
    const char* typed;
    const char* shown;        // the field afterwards
    const char* refusedWith;  // nullptr when applied
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ApplyCase;
// otherwise failures print the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class ApplyTypedFuseTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyTypedFuseTest, AppliesOrRefusesAndClearsTheMark)
{
    const ApplyCase& c = GetParam();
    FuseEditorState state;
    LayoutFuseEditor(c.family == Family::Avr ? ChipModel::Atmega128 : ChipModel::Ve53u1882, state);
    state.Text(c.byte) = QString::fromUtf8(c.typed);
    // Needed before applying: a field without the pending mark is left alone.
    MarkPendingFuse(c.byte, state);
    const FuseEditorState before = state;
    RecordingStatusLog log;
    // This line must survive in each case, which shows that applying adds to the log and does not
    // clear it.
    log.Append("earlier");

    ApplyTypedFuse(c.byte, c.family, state, log);

    EXPECT_EQ(state.Mark(c.byte), LabelMark::Cleared);
    EXPECT_EQ(state.Text(c.byte), QString::fromUtf8(c.shown));
    if (c.refusedWith) {
        EXPECT_EQ(log.lines, QStringList({"earlier", QString::fromUtf8(c.refusedWith)}));
        // A refusal leaves the controls as they were, and the typed text stays in the field to be
        // corrected.
        EXPECT_EQ(state.checked, before.checked);
        EXPECT_EQ(state.clockEntry, before.clockEntry);
        EXPECT_EQ(state.bootEntry, before.bootEntry);
    } else {
        EXPECT_EQ(log.lines, QStringList({"earlier"}));
    }
}

const char* const kLow = "Некорректное значение в поле младшего конфигурационного байта";
const char* const kHigh = "Некорректное значение в поле старшего конфигурационного байта";
const char* const kExtended = "Некорректное значение в поле расширенного конфигурационного байта";

// Text is rewritten when boxes change: 0x09 clears bits 7 and 6, checks two boxes and is shown as
// 0x9, while 0xd9 changes none and keeps its lower case. Texts of up to two characters count as
// zero, even "5". With three or four, a 0x prefix means hexadecimal, and 252 is read as decimal
// 0xFC. Five characters are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTypedFuseTest,
    ::testing::Values(
        ApplyCase{"HighFfDropsBit5", FuseByte::High, Family::Avr, "0xFF", "0xDF", nullptr},
        ApplyCase{"HighLowerCaseKeptWhenNoBoxChanges", FuseByte::High, Family::Avr, "0xd9", "0xd9", nullptr},
        ApplyCase{"HighBoxesChangedRecomposes", FuseByte::High, Family::Avr, "0x09", "0x9", nullptr},
        ApplyCase{"LowCalibratedRcKeepsText", FuseByte::Low, Family::Avr, "0xE3", "0xE3", nullptr},
        ApplyCase{"LowCrystalChecksBodRecomposes", FuseByte::Low, Family::Avr, "0x3f", "0x3F", nullptr},
        ApplyCase{"EmptyIsZero", FuseByte::Low, Family::Avr, "", "0x0", nullptr},
        ApplyCase{"PrefixAloneIsZero", FuseByte::Low, Family::Avr, "0x", "0x0", nullptr},
        ApplyCase{"OneDigitIsZero", FuseByte::Low, Family::Avr, "5", "0x0", nullptr},
        ApplyCase{"TwoLettersAreZero", FuseByte::Low, Family::Avr, "zz", "0x0", nullptr},
        ApplyCase{"OneHexDigit", FuseByte::Extended, Family::Avr, "0xC", "0xFC", nullptr},
        ApplyCase{"DecimalWithoutPrefix", FuseByte::Extended, Family::Avr, "252", "0xFC", nullptr},
        ApplyCase{"ConfigByteKeepsTypedText", FuseByte::Low, Family::Series1882, "0x0e", "0x0e", nullptr},
        ApplyCase{"NoHexDigits", FuseByte::Low, Family::Avr, "0xZZ", "0xZZ", kLow},
        ApplyCase{"FiveCharacters", FuseByte::High, Family::Avr, "0x1FF", "0x1FF", kHigh},
        ApplyCase{"BadDigitsAfterOtherPrefix", FuseByte::Extended, Family::Avr, "12zz", "12zz", kExtended},
        ApplyCase{"NoIntegerAtAll", FuseByte::High, Family::Avr, "ab12", "ab12", kHigh},
        ApplyCase{"ConfigByteRefusal", FuseByte::Low, Family::Series1882, "0xG", "0xG", kLow}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

TEST(FuseEditorTest, AppliedValuesSetTheControls)
{
    RecordingStatusLog log;
    FuseEditorState state;
    auto apply = [&](FuseByte byte, Family family, const char* text) {
        state.Text(byte) = text;
        MarkPendingFuse(byte, state);
        ApplyTypedFuse(byte, family, state, log);
    };
    apply(FuseByte::Low, Family::Avr, "0xE3");
    EXPECT_EQ(state.clockEntry, 3);
    EXPECT_EQ(state.startupEntry, 2);
    // Start-up bits 11 name no entry in this list, so the decode falls back to entry 0.
    apply(FuseByte::Low, Family::Avr, "0xF1");
    EXPECT_EQ(state.clockEntry, 1);
    EXPECT_EQ(state.startupEntry, 0);
    // Low bits 1111 are clock entry 12 with bit 0 set, which selects the second run of the crystal
    // list; start-up bits 11 are its last entry, 4 + 3 = 7. Bits 7 and 6 are 0, so both BOD boxes
    // become checked.
    apply(FuseByte::Low, Family::Avr, "0x3F");
    EXPECT_EQ(state.clockEntry, 12);
    EXPECT_EQ(state.startupList, StartupList::Crystal);
    EXPECT_EQ(state.startupEntry, 7);
    EXPECT_TRUE(state.Checked(FuseCheckBox::Bodlevel));
    EXPECT_TRUE(state.Checked(FuseCheckBox::Boden));
    apply(FuseByte::High, Family::Avr, "0xFF");
    EXPECT_EQ(state.bootEntry, 3);
    EXPECT_FALSE(state.Checked(FuseCheckBox::OcdenOrS8535c));

    // A label without its mark applies nothing.
    state.Text(FuseByte::High) = "0x00";
    // Had 0x00 been applied, the boot entry would have become 0 and the text 0x0.
    ApplyTypedFuse(FuseByte::High, Family::Avr, state, log);
    EXPECT_EQ(state.bootEntry, 3);
    EXPECT_EQ(state.Text(FuseByte::High), "0x00");
    EXPECT_TRUE(log.lines.isEmpty());
}

}  // namespace
}  // namespace liron
