/*
 * Tests SnapTime, which moves a requested time onto the nearest visible flag, signal value change
 * or sample stamp of a selected signal, within a pixel limit converted to ns by timeScale.
 * FakeSignal stands in for a selected signal with one optional value change and one block of
 * stamps, and counts its open locks. Request and AddFlag build the inputs each test feeds to
 * SnapTime together with a CFlagList and a list of signals.
 */
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagSnapping.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// A selected signal with at most one value change and one block of samples.
class FakeSignal : public ISnapSignal {
public:
    // The window is inclusive: a change exactly window ns away is still found and written back
    // through time. With no change set, or one further away, time is left alone and false is
    // returned.
    bool FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD) override
    {
        if (!change || std::llabs(*change - *time) > window)
            return false;
        *time = *change;
        return true;
    }
    // Reports one block. time gets the first stamp with the high bit masked off and blockEnd gets
    // the last stamp. The return value counts all stamps but the last, so {0, 400, 2000} gives 2
    // with the block ending at 2000.
    int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const std::int64_t** times) override
    {
        // Fewer than two stamps make no block, and returning 0 here leaves locks untouched.
        if (stamps.size() < 2)
            return 0;
        // SourcesInOrder checks that locks is back at 0 afterwards, so SnapTime must pair every
        // lock it takes with Unlock.
        ++locks;
        *time = stamps.front() & ~0x4000000000000000LL;
        *blockEnd = stamps.back();
        *times = stamps.data();
        return static_cast<int>(stamps.size()) - 1;
    }
    void Unlock() override { --locks; }

    // Empty means the signal has no value change to offer.
    std::optional<std::int64_t> change;
    std::vector<std::int64_t> stamps; // the block's stamps and the one after it
    int locks = 0;
};

// The limit is 7 px at 0.01 px/ns: 700 ns.
SnapRequest Request(std::int64_t time, int alignment = 7, const CFlag* moving = nullptr)
{
    SnapRequest request;
    request.time = time;
    request.alignment = alignment;
    request.timeScale = 0.01;
    // No moving flag by default, so no visible target flag is skipped.
    request.moving = moving;
    return request;
}

CFlag* AddFlag(CFlagList& list, std::int64_t time, FlagKind kind = FlagKind::Flag, bool visible = true,
               std::int64_t diff = -1)
{
    auto* flag = new CFlag(L"f", time, 0, kind, visible, L"");
    // Point flags get -1. The range test passes 1000, which gives a flag at 10000 the ends 10000
    // and 11000.
    flag->SetDiff(diff);
    list.AddFlag(flag);
    return flag;
}

TEST(FlagSnappingTest, FlagsWithinTheInclusiveLimit)
{
    CFlagList list;
    AddFlag(list, 1000);
    AddFlag(list, 3000, FlagKind::BinaryMeasurement);
    AddFlag(list, 3100, FlagKind::Flag, false);
    AddFlag(list, 5000, FlagKind::TimeMeasurement);
    struct Case {
        std::int64_t time;
        std::int64_t expected;
    } cases[] = {
        {1700, 1000}, // exactly at the limit
        {1701, 1701}, {300, 1000}, {299, 299},
        {3050, 3050}, // signal dimensions and hidden flags are no targets
        {4400, 5000}, {1000, 1000},
    };
    // Traced against the 700 ns limit: 1700 and 300 lie exactly 700 from 1000 and snap, while 1701
    // and 299 lie 701 away and stay. 3050 is 1950 and 2050 from the nearest counted flags at 5000
    // and 1000. 4400 is 600 from 5000.
    for (const Case& c : cases)
        EXPECT_EQ(SnapTime(Request(c.time, AlignToFlags), list, {}), c.expected) << c.time;

    // Holding Alt turns snapping off, even though the flag at 1000 is only 100 away.
    SnapRequest alt = Request(1100);
    alt.altDown = true;
    EXPECT_EQ(SnapTime(alt, list, {}), 1100);
    // Without AlignToFlags and with no selected signals, nothing is a target.
    EXPECT_EQ(SnapTime(Request(1100, AlignToSignalFeatures | AlignToSamples), list, {}), 1100);
}

TEST(FlagSnappingTest, NearerFlagWinsAndTheMovingFlagIsSkipped)
{
    CFlagList list;
    CFlag* left = AddFlag(list, 1000);
    AddFlag(list, 1500);
    // 1200 is 200 from 1000 and 300 from 1500.
    EXPECT_EQ(SnapTime(Request(1200, AlignToFlags), list, {}), 1000);
    EXPECT_EQ(SnapTime(Request(1300, AlignToFlags), list, {}), 1500);
    EXPECT_EQ(SnapTime(Request(1250, AlignToFlags), list, {}), 1000) << "equal distance keeps the earlier find";
    // Asking at the moving flag's own time skips that flag and takes 1500, which is 500 away and
    // inside the limit.
    EXPECT_EQ(SnapTime(Request(1000, AlignToFlags, left), list, {}), 1500);

    // A range flag counts with its nearer end, the end on equal distance,
    // and even while it is the one being moved.
    CFlagList ranges;
    CFlag* range = AddFlag(ranges, 10000, FlagKind::Shading, true, 1000);
    // 10300 is 300 from the start and 700 from the end.
    EXPECT_EQ(SnapTime(Request(10300, AlignToFlags), ranges, {}), 10000);
    EXPECT_EQ(SnapTime(Request(10500, AlignToFlags), ranges, {}), 11000);
    // 9400 is 600 before the start of the range being moved.
    EXPECT_EQ(SnapTime(Request(9400, AlignToFlags, range), ranges, {}), 10000);
}

TEST(FlagSnappingTest, SourcesInOrder)
{
    CFlagList list;
    AddFlag(list, 1300);
    FakeSignal signal;
    signal.change = 700;
    signal.stamps = {0, 400, 2000};
    std::vector<ISnapSignal*> selected{&signal};

    // Both candidates lie 300 from 1000: the change at 700 and the flag at 1300.
    EXPECT_EQ(SnapTime(Request(1000), list, selected), 700) << "a tie keeps the signal feature";
    signal.change = 600;
    // The change now lies 400 away and the flag 300, so the flag wins.
    EXPECT_EQ(SnapTime(Request(1000), list, selected), 1300);
    // Leaving AlignToFlags out lets the change at 600 win.
    EXPECT_EQ(SnapTime(Request(1000, AlignToSignalFeatures | AlignToSamples), list, selected), 600);
    // Samples only count when nothing else was found; they have no limit.
    signal.change.reset();
    // In the block {0, 400} ending at 2000, 1000 is 600 from 400 and 1000 from 2000.
    EXPECT_EQ(SnapTime(Request(1000, AlignToSignalFeatures | AlignToSamples), list, selected), 400);
    EXPECT_EQ(SnapTime(Request(1900, AlignToSamples), list, selected), 2000);
    // 1200 is 800 from both 400 and 2000; 800 is over the 700 ns limit, yet it still snaps.
    EXPECT_EQ(SnapTime(Request(1200, AlignToSamples), list, selected), 2000) << "equal distance takes the later";
    EXPECT_EQ(SnapTime(Request(1900, AlignToSamples), list, {}), 1900);
    // 2500 lies past the block end at 2000, so samples offer nothing.
    EXPECT_EQ(SnapTime(Request(2500, AlignToSamples), list, selected), 2500) << "outside the locked block";
    EXPECT_EQ(signal.locks, 0);
}

TEST(FlagSnappingTest, SampleStampsWithoutValueCount)
{
    FakeSignal signal;
    signal.stamps = {100, 200 | 0x4000000000000000LL, 900};
    CFlagList list;
    // The middle stamp carries the same high bit the fake masks off the first stamp. The expected
    // 200 shows that SnapTime compares and returns it with that bit cleared: 260 is 60 from it and
    // 160 from 100.
    EXPECT_EQ(SnapTime(Request(260, AlignToSamples), list, {&signal}), 200);
}

} // namespace
