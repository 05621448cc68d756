#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/toolboxes/flags/FlagRowOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A flag list and the rows the Flags window would show for it (every group
// expanded), sorted by a mode.
class FlagRowOrderTest : public ::testing::Test {
protected:
    CFlag* Add(const std::wstring& name, std::int64_t time, COLORREF colour = 0, FlagKind kind = FlagKind::Flag,
               bool visible = true)
    {
        auto* flag = new CFlag(name, time, colour, kind, visible, L"");
        EXPECT_TRUE(flags.AddFlag(flag));
        return flag;
    }
    CFlagGroup* Group(const std::wstring& name, std::initializer_list<CFlag*> members)
    {
        auto* group = new CFlagGroup();
        for (CFlag* member : members)
            member->JoinGroup(group);
        group->SetName(name);
        group->Expand();
        return group;
    }
    std::vector<CFlagListCtrlEntry*> Rows() const
    {
        std::vector<CFlagListCtrlEntry*> rows;
        for (CFlag* flag : flags) {
            if (!flag->HasGroup()) {
                rows.push_back(flag);
            } else if (flag->IsFirstInGroup()) {
                rows.push_back(flag->GetGroup());
                rows.insert(rows.end(), flag->GetGroup()->GetMembers().begin(), flag->GetGroup()->GetMembers().end());
            }
        }
        return rows;
    }
    std::vector<CFlagListCtrlEntry*> Sorted(int mode) const
    {
        std::vector<CFlagListCtrlEntry*> rows = Rows();
        std::reverse(rows.begin(), rows.end());
        CFlagRowOrder(mode, flags).Sort(rows);
        return rows;
    }
    // Every pair answers opposite signs both ways; "before" and "equal" are
    // transitive over every triple.
    void ExpectConsistentOrder(int mode) const
    {
        const CFlagRowOrder order(mode, flags);
        const std::vector<CFlagListCtrlEntry*> rows = Rows();
        auto sign = [&order](const CFlagListCtrlEntry* a, const CFlagListCtrlEntry* b) {
            const int result = order.Compare(*a, *b);
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        };
        for (const auto* a : rows)
            for (const auto* b : rows) {
                ASSERT_EQ(sign(a, b), -sign(b, a)) << "mode " << mode;
                for (const auto* c : rows) {
                    if (sign(a, b) < 0 && sign(b, c) < 0) {
                        ASSERT_LT(sign(a, c), 0) << "mode " << mode;
                    }
                    if (sign(a, b) == 0 && sign(b, c) == 0) {
                        ASSERT_EQ(sign(a, c), 0) << "mode " << mode;
                    }
                    if (sign(a, b) == 0 && sign(b, c) < 0) {
                        ASSERT_LT(sign(a, c), 0) << "mode " << mode;
                    }
                }
            }
    }

    CFlagList flags;
};

TEST_F(FlagRowOrderTest, TimeOrderKeepsMembersRightAfterTheirGroup)
{
    CFlag* a = Add(L"a", 10);
    CFlag* b = Add(L"b", 15);
    CFlag* first = Add(L"first", 5);
    CFlag* late = Add(L"late", 20);
    CFlagGroup* group = Group(L"G", {first, late});
    const std::vector<CFlagListCtrlEntry*> expected{group, first, late, a, b};
    EXPECT_EQ(Sorted(kSortTime), expected);
    const std::vector<CFlagListCtrlEntry*> descending{b, a, group, late, first};
    EXPECT_EQ(Sorted(-kSortTime), descending);
}

TEST_F(FlagRowOrderTest, ColourPutsLargerHueFirstAndMixedGroupsLast)
{
    CFlag* red = Add(L"red", 40, 0x0000FF);
    CFlag* blue = Add(L"blue", 30, 0xFF0000);
    CFlag* green = Add(L"green", 20, 0x00FF00);
    CFlag* mixedRed = Add(L"m1", 1, 0x0000FF);
    CFlag* mixedBlue = Add(L"m2", 2, 0xFF0000);
    CFlagGroup* mixed = Group(L"mixed", {mixedRed, mixedBlue});
    // Equal colours: kind, then time, then name.
    CFlag* redShading = Add(L"shade", 5, 0x0000FF, FlagKind::Shading);
    CFlag* redEarly = Add(L"zz", 35, 0x0000FF);
    CFlag* redEarlyA = Add(L"aa", 35, 0x0000FF);
    // Within the mixed group its members sort by their own colours.
    const std::vector<CFlagListCtrlEntry*> expected{blue,       green, redEarlyA, redEarly, red,
                                                    redShading, mixed, mixedBlue, mixedRed};
    EXPECT_EQ(Sorted(kSortColor), expected);
}

TEST_F(FlagRowOrderTest, NamesSortWithoutCaseAndCursorsAfterTheirTwin)
{
    CFlag* red = Add(kRedCursorName, 10, kRedCursorColor);
    CFlag* twin = Add(L"r", 10);
    CFlag* alpha = Add(L"Alpha", 50);
    CFlag* beta = Add(L"beta", 1);
    CFlag* blank = Add(L" blank", 0);
    const std::vector<CFlagListCtrlEntry*> ascending{alpha, beta, twin, red, blank};
    EXPECT_EQ(Sorted(kSortName), ascending);
    // Descending reverses the names only: the cursor still follows its twin.
    const std::vector<CFlagListCtrlEntry*> descending{blank, twin, red, beta, alpha};
    EXPECT_EQ(Sorted(-kSortName), descending);
}

// Plain "b", plain " a" and group " c" once formed a cycle; so did two
// groups equal in every key, whose members then compared equal to the other
// group.
TEST_F(FlagRowOrderTest, EveryModeIsAConsistentOrder)
{
    Add(L"b", 10);
    Add(L" a", 10);
    CFlag* c1 = Add(L"c1", 10);
    Group(L" c", {c1});
    CFlag* x1 = Add(L"x", 30, 0x00FF00);
    CFlag* x2 = Add(L"x", 40, 0x00FF00);
    CFlag* y1 = Add(L"x", 30, 0x00FF00);
    CFlag* y2 = Add(L"x", 40, 0x00FF00);
    CFlagGroup* first = Group(L"Twin", {x1, x2});
    CFlagGroup* second = Group(L"Twin", {y1, y2});
    Add(kRedCursorName, 30, kRedCursorColor);
    Add(L"x", 30, 0x00FF00, FlagKind::Flag, false);
    Add(L"span", 35, 0x00FF00, FlagKind::Shading)->SetDiff(5);
    for (int mode = 1; mode <= 7; ++mode) {
        ExpectConsistentOrder(mode);
        ExpectConsistentOrder(-mode);
        // The twins keep the list's order, each with its own members.
        const std::vector<CFlagListCtrlEntry*> rows = Sorted(mode);
        const auto at = std::find(rows.begin(), rows.end(), first);
        ASSERT_LE(at + 6, rows.end());
        EXPECT_EQ((std::vector<CFlagListCtrlEntry*>(at, at + 6)),
                  (std::vector<CFlagListCtrlEntry*>{first, x1, x2, second, y1, y2}))
            << "mode " << mode;
    }
    const std::vector<CFlagListCtrlEntry*> byName = Sorted(kSortName);
    EXPECT_EQ(byName.front()->GetName(), L"b");
}

// A sort places names where comparing them one pair at a time does, also
// where they share a long start, end early, differ only in case or beyond
// the first few units, or hold units above the ASCII range.
TEST_F(FlagRowOrderTest, SortedNamesAgreeWithPairwiseComparison)
{
    const wchar_t* names[] = {L"flag 1",    L"Flag 10",   L"FLAG 100", L"flag 1a",  L"flag 2",  L"flag 20b",
                              L"flag 200",  L"flag 2000x", L"flag ",   L"flag",     L"flag \u00e9", L"flag e",
                              L"flag \u00ffz", L"flag Z",  L"flag zz", L"flag \U0001F600", L"flag 2000y"};
    std::int64_t time = 1000;
    for (const wchar_t* name : names)
        Add(name, time -= 10);
    for (const int mode : {int(kSortName), -kSortName}) {
        const CFlagRowOrder order(mode, flags);
        std::vector<CFlagListCtrlEntry*> expected = Rows();
        std::sort(expected.begin(), expected.end(),
                  [&order](const CFlagListCtrlEntry* a, const CFlagListCtrlEntry* b) { return order.Compare(*a, *b) < 0; });
        EXPECT_EQ(Sorted(mode), expected) << "mode " << mode;
    }
}

TEST_F(FlagRowOrderTest, LengthsOfChainsDimensionsAndShadings)
{
    CFlag* p1 = Add(L"", 100, 0, FlagKind::TimeMeasurement);
    CFlag* p2 = Add(L"", 130, 0, FlagKind::TimeMeasurement);
    CFlag* p3 = Add(L"", 180, 0, FlagKind::TimeMeasurement);
    CFlagGroup* chain = Group(L"Chain", {p1, p2, p3});
    CFlag* lone = Add(L"", 10, 0, FlagKind::TimeMeasurement);
    CFlag* shading = Add(L"s", 5, 0, FlagKind::Shading);
    shading->SetDiff(25);
    struct Case {
        const CFlagListCtrlEntry* entry;
        std::int64_t length;
    } cases[] = {{chain, 80}, {p1, 30}, {p2, 50}, {p3, -1}, {lone, -1}, {shading, 25}, {flags.FindFlag(L"s"), 25}};
    for (const Case& test : cases)
        EXPECT_EQ(GetEntryLength(*test.entry), test.length) << test.entry->GetName();
    // Rows without a length first, then shorter first; members by their own.
    const std::vector<CFlagListCtrlEntry*> expected{lone, shading, chain, p3, p1, p2};
    EXPECT_EQ(Sorted(kSortLength), expected);
}

} // namespace
