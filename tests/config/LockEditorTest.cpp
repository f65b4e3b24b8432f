#include "config/LockEditor.h"

#include <gtest/gtest.h>

namespace liron {
namespace {

struct ComposeCase {
    int lockMode;
    int application;
    int boot;
    std::uint8_t value;
    const char* text;
};

TEST(LockEditorTest, AvrListsComposeTheByte)
{
    const ComposeCase cases[] = {
        {0, 0, 0, 0xFF, "0xFF"}, {1, 0, 0, 0xFE, "0xFE"}, {2, 0, 0, 0xFC, "0xFC"},
        {0, 1, 0, 0xFB, "0xFB"}, {0, 2, 0, 0xF3, "0xF3"}, {0, 3, 0, 0xF7, "0xF7"},
        {0, 0, 1, 0xEF, "0xEF"}, {0, 0, 2, 0xCF, "0xCF"}, {0, 0, 3, 0xDF, "0xDF"},
        {1, 2, 3, 0xD2, "0xD2"}, {2, 2, 2, 0xC0, "0xC0"}, {-1, -1, -1, 0xFF, "0xFF"},
    };
    for (const ComposeCase& c : cases) {
        LockEditorState state;
        state.lockModeEntry = c.lockMode;
        state.applicationEntry = c.application;
        state.bootEntry = c.boot;
        EXPECT_EQ(ComposeLockByte(state), c.value);
        ShowLockByte(state);
        EXPECT_EQ(state.byteText, c.text);
    }
}

TEST(LockEditorTest, SeriesLevelsShowTheLevelAndWriteBits7To5)
{
    const struct {
        int entry;
        const char* text;
        std::uint8_t written;
    } cases[] = {{0, "0x7", 0xE7}, {1, "0x6", 0xE6}, {2, "0x4", 0xE4}, {3, "0x0", 0xE0}, {-1, "0xFF", 0xFF}};
    for (const auto& c : cases) {
        LockEditorState state;
        LayoutProtectionTab(Family::Series1882, state);
        state.lockModeEntry = c.entry;
        ShowLockByte(state);
        EXPECT_EQ(state.byteText, c.text);
        EXPECT_EQ(Series1882LockWriteValue(state), c.written);
    }
}

TEST(LockEditorTest, LayoutRefillsTheModeListAndKeepsTheText)
{
    LockEditorState state;
    state.lockModeEntry = 2;
    state.applicationEntry = 3;
    state.byteText = "0xF0";
    LayoutProtectionTab(Family::Series1882, state);
    EXPECT_EQ(LockModeEntries(state.lockList).size(), 4u);
    EXPECT_EQ(state.lockModeEntry, 0);
    EXPECT_FALSE(state.applicationAndBootShown);
    LayoutProtectionTab(Family::Avr, state);
    EXPECT_EQ(LockModeEntries(state.lockList).size(), 3u);
    EXPECT_TRUE(state.applicationAndBootShown);
    EXPECT_EQ(state.applicationEntry, 3);
    EXPECT_EQ(state.byteText, "0xF0");
}

TEST(LockEditorTest, PermissionFollowsTheBoxAndTheLabel)
{
    LockEditorState state;
    EXPECT_FALSE(state.writeEnabled);
    ToggleWritePermission(state);
    EXPECT_TRUE(state.writePermission);
    EXPECT_TRUE(state.writeEnabled);
    state.writePermission = false;
    FollowWritePermission(state);
    EXPECT_FALSE(state.writeEnabled);
}

TEST(LockEditorTest, DecodeSelectsEntriesAndKeepsFieldsWithoutOne)
{
    LockEditorState state;
    state.lockModeEntry = 1;
    EXPECT_EQ(DecodeLockByte(Family::Avr, 0xFC, state), 0xFC);
    EXPECT_EQ(state.bootEntry, 0);
    EXPECT_EQ(state.applicationEntry, 0);
    EXPECT_EQ(state.lockModeEntry, 2);
    EXPECT_EQ(DecodeLockByte(Family::Avr, 0xFD, state), 0xFD);
    EXPECT_EQ(state.lockModeEntry, 2);  // bits 1..0 = 01 have no entry

    LayoutProtectionTab(Family::Series1882, state);
    EXPECT_EQ(DecodeLockByte(Family::Series1882, 0xE6, state), 0x06);
    EXPECT_EQ(state.lockModeEntry, 1);
    EXPECT_EQ(DecodeLockByte(Family::Series1882, 0xE5, state), 0x05);
    EXPECT_EQ(state.lockModeEntry, 1);
}

TEST(LockEditorTest, DecodedListsMatchEveryByteAndAnotherEntryDoesNot)
{
    for (int v = 0; v < 256; ++v) {
        const auto value = static_cast<std::uint8_t>(v);
        for (Family family : {Family::Avr, Family::Series1882}) {
            LockEditorState state;
            LayoutProtectionTab(family, state);
            DecodeLockByte(family, value, state);
            EXPECT_TRUE(LockEditorMatches(state, family, value)) << v;
        }
    }
    LockEditorState state;
    EXPECT_FALSE(LockEditorMatches(state, Family::Avr, 0xDF));  // boot field 01 wants entry 3
    EXPECT_TRUE(LockEditorMatches(state, Family::Avr, 0xFD));   // mode 01 is not compared
    EXPECT_TRUE(LockEditorMatches(state, Family::Avr, 0x3F));   // bits 7..6 are not compared
}

}  // namespace
}  // namespace liron
