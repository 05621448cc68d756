/*
 * Tests IsBarStateValid, which checks a saved control bar layout against the bar IDs a frame has,
 * and the WriteBarState and ReadBarState pair that keeps such a layout in the profile. Matching
 * lists every frame bar, with the dock bars holding other bars' IDs and zero entries. Each case
 * copies it and breaks it in one way.
 */
#include "kelvora-app/shell/BarState.h"

#include "ProfileFolder.h"
#include "platform/Profile.h"

namespace {

// A frame with four dock bars, two tool bars, a status bar and two tool boxes.
const std::set<UINT> kFrameBars{59419, 59420, 59421, 59422, 145, 444, 59393, 3000, 3001};
constexpr size_t kNonDockBars = 5;

SavedBarState Matching()
{
    SavedBarState state;
    state.bars = {{59419, false, {145, 444, 0}}, {59420, false, {3000, 0}}, {59421, false, {0}},
                  {59422, false, {0}},           {145, false, {}},          {444, false, {}},
                  {59393, false, {}},            {3000, false, {}},         {3001, false, {}}};
    return state;
}

} // namespace

TEST(BarState, ValidityOnSyntheticStates)
{
    EXPECT_TRUE(IsBarStateValid(Matching(), kFrameBars, kNonDockBars));

    SavedBarState unknownContained = Matching();
    // An ID the frame lacks inside a dock bar makes the state invalid.
    unknownContained.bars[1].contained = {3007, 0};
    EXPECT_FALSE(IsBarStateValid(unknownContained, kFrameBars, kNonDockBars));

    // Large values count by their low 16 bits.
    SavedBarState wide = Matching();
    // Only the low 16 bits are compared, and those equal 3000 here.
    wide.bars[1].contained = {0x12340000u | 3000u, 0};
    EXPECT_TRUE(IsBarStateValid(wide, kFrameBars, kNonDockBars));

    SavedBarState unknownDocked = Matching();
    unknownDocked.bars.push_back({3009, false, {0}});
    EXPECT_FALSE(IsBarStateValid(unknownDocked, kFrameBars, kNonDockBars));

    // A floating bar need not exist itself, only what it holds.
    SavedBarState floating = Matching();
    // The floating bar's own ID is absent from the frame, but what it holds is present.
    floating.bars.push_back({59423, true, {3001}});
    EXPECT_TRUE(IsBarStateValid(floating, kFrameBars, kNonDockBars));

    SavedBarState missingBar = Matching();
    // Dropping the last entry leaves a frame bar unlisted.
    missingBar.bars.pop_back();
    EXPECT_FALSE(IsBarStateValid(missingBar, kFrameBars, kNonDockBars));

    // An empty state fails against the full frame but passes against an empty frame with zero
    // non-dock bars.
    EXPECT_FALSE(IsBarStateValid(SavedBarState{}, kFrameBars, kNonDockBars));
    EXPECT_TRUE(IsBarStateValid(SavedBarState{}, {}, 0));
}

class BarStateProfile : public app_test::ProfileFolder {};

TEST_F(BarStateProfile, WriteReadRoundTripDropsStaleBars)
{
    SavedBarState state = Matching();
    state.screenCx = 1920;
    state.screenCy = 1080;
    state.layout = {1, 2, 3};
    state.bars.push_back({59423, true, {3001}});
    WriteBarState(L"ControlBarState", state);
    SavedBarState shorter = Matching();
    // Writing a shorter state over a longer one must remove the longer one's extra bar section and
    // the screen size written before.
    WriteBarState(L"ControlBarState", shorter);

    SavedBarState read;
    ASSERT_TRUE(ReadBarState(L"ControlBarState", read));
    ASSERT_EQ(read.bars.size(), shorter.bars.size());
    for (size_t i = 0; i < read.bars.size(); ++i) {
        EXPECT_EQ(read.bars[i].id, shorter.bars[i].id);
        EXPECT_EQ(read.bars[i].contained, shorter.bars[i].contained);
    }
    EXPECT_EQ(read.screenCx, 0);
    EXPECT_EQ(plat::Profile::GetInt(L"ControlBarState-Bar9", L"BarID", -1), -1);
    EXPECT_TRUE(IsBarStateValid(read, kFrameBars, kNonDockBars));

    SavedBarState none;
    EXPECT_FALSE(ReadBarState(L"Other", none));
}
