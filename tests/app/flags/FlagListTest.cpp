/*
 * Exercises the flag model in memory, with no trace behind it. It covers the name rules of flags
 * and groups, the uniqueness of the R and B cursors, the flag limit, ordering by time with
 * insertion order for equal times, and chain levels for overlapping chains. It also covers moves,
 * signal shifts, removal, merging of lists, lookup of groups by name, change hints to a listener,
 * and how chain-dimensioning mode ends. Flags and groups are made with new and handed to the list.
 * Where a test takes a flag or a group back out, it deletes them itself, and the ASan and LSan
 * notes mark where the list must drop or delete them.
 */
#include "kelvora-app/flags/CChainDimensioning.h"
#include "kelvora-app/flags/CFlagList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Signals are only compared by identity here.
CSignal* FakeSignal(int n)
{
    // The pointers are only compared, never dereferenced. Each n from 0 to 3 gives a distinct
    // address.
    static char slots[4];
    return reinterpret_cast<CSignal*>(&slots[n]);
}

CFlag* NewFlag(const std::wstring& name, std::int64_t time, FlagKind kind = FlagKind::Flag, bool visible = true)
{
    // Every flag gets colour 0x123456, which FlagGroupTest reads back as a group's shared colour.
    return new CFlag(name, time, 0x123456, kind, visible, L"");
}

std::vector<std::wstring> NamesInOrder(const CFlagList& list)
{
    std::vector<std::wstring> names;
    for (const CFlag* flag : list)
        names.push_back(flag->GetName());
    return names;
}

// A chain of kind-2 flags at the given times, added to the list.
CFlagGroup* AddChain(CFlagList& list, std::initializer_list<std::int64_t> times, bool visible = true)
{
    // Each flag joins the group before it is added, so the list meets it already grouped. The
    // group is returned so its level and members can be checked.
    auto* group = new CFlagGroup;
    for (std::int64_t time : times) {
        CFlag* flag = NewFlag(L"", time, FlagKind::TimeMeasurement, visible);
        flag->JoinGroup(group);
        EXPECT_TRUE(list.AddFlag(flag));
    }
    return group;
}

TEST(FlagNameTest, FlagNameRule)
{
    struct Case {
        FlagKind kind;
        const wchar_t* name;
        const wchar_t* stored;
        const wchar_t* shown;
    } cases[] = {
        {FlagKind::Flag, L"  Start \t\n", L"  Start", L"  Start"},
        {FlagKind::Flag, L"   ", L"old", L"old"},
        {FlagKind::Flag, L"Dimension", L"Dimension", L"Dimension"},
        {FlagKind::TimeMeasurement, L"Dimension ", L"", L"Dimension"},
        {FlagKind::BinaryMeasurement, L"Dimension", L"", L"Dimension"},
        {FlagKind::Shading, L"Dimension", L"Dimension", L"Dimension"},
        {FlagKind::TimeMeasurement, L"dimension", L"dimension", L"dimension"},
    };
    for (const Case& c : cases) {
        CFlag flag(L"old", 0, 0, c.kind, true, L"");
        flag.SetName(c.name);
        EXPECT_EQ(flag.GetStoredName(), c.stored) << c.name;
        EXPECT_EQ(flag.GetName(), c.shown) << c.name;
    }
    // A measurement built without a name shows "Dimension" while storing nothing.
    CFlag unnamed(L"", 0, 0, FlagKind::TimeMeasurement, true, L"");
    EXPECT_EQ(unnamed.GetStoredName(), L"");
    EXPECT_EQ(unnamed.GetName(), L"Dimension");
}

TEST(FlagNameTest, ReservedNamesAreCheckedAfterTrimming)
{
    struct Case {
        const wchar_t* text;
        bool reserved;
    } cases[] = {
        {L"R", true}, {L"R ", true}, {L"B\t ", true}, {L" R", false}, {L"r", false}, {L"RB", false}, {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsReservedFlagName(c.text), c.reserved) << c.text;
    // The limit in this message matches kMaxFlags, which LimitCountsNoCursors fills with 10000
    // plain flags.
    EXPECT_EQ(GetFlagLimitMessage(), L"At most 10000 flags can be placed into each document.");
}

TEST(FlagGroupTest, NameRuleKindAndColour)
{
    CFlagList list;
    CFlagGroup* chain = AddChain(list, {0, 10});
    // On a chain, the default name "Chain Dimensioning" is dropped once trimmed, and a blank name
    // keeps the stored one.
    chain->SetName(L"  Chain Dimensioning ");
    EXPECT_EQ(chain->GetStoredName(), L"");
    EXPECT_EQ(chain->GetName(), L"Chain Dimensioning");
    chain->SetName(L" Laps ");
    EXPECT_EQ(chain->GetStoredName(), L"Laps");
    chain->SetName(L"  ");
    EXPECT_EQ(chain->GetStoredName(), L"Laps");
    EXPECT_EQ(chain->GetKind(), FlagKind::TimeMeasurement);
    EXPECT_EQ(chain->GetColor(), CFlagListCtrlEntry::kNoColor) << "dimension groups have no colour";

    auto* plain = new CFlagGroup;
    CFlag* marker = NewFlag(L"m", 100);
    CFlag* range = NewFlag(L"s", 50, FlagKind::Shading);
    marker->JoinGroup(plain);
    range->JoinGroup(plain);
    list.AddFlag(marker);
    list.AddFlag(range);
    // The members differ in kind, so the group is Mixed. The earlier flag, the shading at 50, is
    // its first member and gives the group its time.
    EXPECT_EQ(plain->GetKind(), FlagKind::Mixed);
    EXPECT_EQ(plain->GetFirst(), range);
    EXPECT_EQ(plain->GetTime(), 50);
    // While all members share a colour the group shows it. After SetColor(0xFF) on one member, the
    // colours differ and the group has no colour.
    EXPECT_EQ(plain->GetColor(), 0x123456u);
    marker->SetColor(0xFF);
    EXPECT_TRUE(plain->HasMixedColors());
    EXPECT_EQ(plain->GetColor(), CFlagListCtrlEntry::kNoColor);
    plain->SetName(L"Chain Dimensioning");
    EXPECT_EQ(plain->GetStoredName(), L"Chain Dimensioning") << "only a chain drops its default name";

    // A member's visibility goes through its group.
    marker->SetVisible(false);
    // Hiding one member hides the other member and the group as well.
    EXPECT_FALSE(range->IsVisible());
    EXPECT_FALSE(plain->IsVisible());

    // With true, every member leaves the group and is selected. The group object stays with the
    // caller, which deletes it next.
    plain->Dissolve(true);
    EXPECT_FALSE(marker->HasGroup());
    EXPECT_FALSE(range->HasGroup());
    EXPECT_TRUE(marker->IsSelected());
    EXPECT_TRUE(range->IsSelected());
    delete plain;
}

TEST(FlagListTest, CursorsAreUniqueAndFoundDirectly)
{
    CFlagList list;
    CFlag* red = NewFlag(L"R ", 10);
    // The trailing space is trimmed, so this flag is the red cursor.
    EXPECT_EQ(red->GetStoredName(), L"R");
    ASSERT_TRUE(list.AddFlag(red));
    // A second R is refused and the list keeps one flag.
    EXPECT_FALSE(list.AddFlag(NewFlag(L"R", 20)));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.FindFlag(L"R"), red);
    EXPECT_TRUE(red->IsCursor());

    CFlag* lower = NewFlag(L"r", 5);
    CFlag* leading = NewFlag(L" R", 6);
    ASSERT_TRUE(list.AddFlag(lower));
    ASSERT_TRUE(list.AddFlag(leading));
    EXPECT_FALSE(leading->IsCursor());
    EXPECT_EQ(list.FindFlag(L"R"), red);
    EXPECT_EQ(list.FindFlag(L"B"), nullptr);

    // Once the red cursor is deleted, its place is free, and a new R is accepted and becomes the
    // cursor.
    ASSERT_TRUE(list.DeleteFlag(red));
    EXPECT_EQ(list.GetRedCursor(), nullptr);
    CFlag* again = NewFlag(L"R", 30);
    EXPECT_TRUE(list.AddFlag(again));
    EXPECT_EQ(list.GetRedCursor(), again);
}

TEST(FlagListTest, RefusedCursorLeavesItsGroup)
{
    CFlagList list;
    ASSERT_TRUE(list.AddFlag(NewFlag(L"R", 0)));
    auto* group = new CFlagGroup;
    CFlag* member = NewFlag(L"a", 10);
    member->JoinGroup(group);
    ASSERT_TRUE(list.AddFlag(member));
    CFlag* second = NewFlag(L"R", 5);
    second->JoinGroup(group);
    // The refused R had joined a group that already has a member in the list. The group must lose
    // it again before the flag is deleted.
    EXPECT_FALSE(list.AddFlag(second));
    // The group must not keep the deleted flag (ASan reports the access otherwise).
    ASSERT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(group->GetFirst(), member);

    // A refused flag that was alone in a new group takes the group with it
    // (LSan reports a leak otherwise).
    CFlag* lone = NewFlag(L"R", 7);
    lone->JoinGroup(new CFlagGroup);
    // Here the refused flag is the group's only member, so the group must go with it.
    EXPECT_FALSE(list.AddFlag(lone));
}

TEST(FlagListTest, LimitCountsNoCursors)
{
    CFlagList list;
    // These kMaxFlags plain flags fill the limit exactly.
    for (int i = 0; i < kMaxFlags; ++i)
        ASSERT_TRUE(list.AddFlag(NewFlag(L"f", i)));
    // Cursors are still accepted beyond the limit, which gives 10000 + 2 = 10002 flags.
    EXPECT_TRUE(list.AddFlag(NewFlag(L"R", 1)));
    EXPECT_TRUE(list.AddFlag(NewFlag(L"B", 2)));
    EXPECT_EQ(list.size(), 10002u);

    auto* group = new CFlagGroup;
    CFlag* grouped = list.FindFlag(L"f");
    grouped->JoinGroup(group);
    CFlag* refused = NewFlag(L"g", 3);
    refused->JoinGroup(group);
    // A flag refused for the limit also leaves the group it had joined, which still holds only the
    // earlier member.
    EXPECT_FALSE(list.AddFlag(refused));
    EXPECT_EQ(list.size(), 10002u);
    EXPECT_EQ(group->GetMembers().size(), 1u);
    EXPECT_EQ(list.FindFlag(L"g"), nullptr);

    ASSERT_TRUE(list.DeleteFlag(list.GetRedCursor()));
    // Deleting a cursor frees a place only for a cursor, not for a plain flag.
    EXPECT_FALSE(list.AddFlag(NewFlag(L"h", 4))) << "the freed place belonged to a cursor";
    EXPECT_TRUE(list.AddFlag(NewFlag(L"R", 5)));
}

TEST(FlagListTest, EqualTimesKeepInsertionOrder)
{
    CFlagList list;
    list.AddFlag(NewFlag(L"c", 20));
    CFlag* first = NewFlag(L"a1", 10);
    CFlag* second = NewFlag(L"a2", 10);
    CFlag* third = NewFlag(L"a3", 10);
    first->SetSignal(FakeSignal(1));
    second->SetSignal(FakeSignal(2));
    third->SetSignal(FakeSignal(2));
    list.AddFlag(first);
    list.AddFlag(second);
    list.AddFlag(third);
    list.AddFlag(NewFlag(L"b", 0));
    // Three flags at time 10 stay in the order they were added, between b at 0 and c at 20.
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring>{L"b", L"a1", L"a2", L"a3", L"c"}));
    // FindFlagAt matches both time and signal and returns the first match, a2 rather than a3. The
    // wrong signal or the wrong time gives null.
    EXPECT_EQ(list.FindFlagAt(10, FakeSignal(2)), second);
    EXPECT_EQ(list.FindFlagAt(10, FakeSignal(3)), nullptr);
    EXPECT_EQ(list.FindFlagAt(11, FakeSignal(1)), nullptr);
    EXPECT_EQ((*list.LowerBound(10))->GetName(), L"a1");
    // With no flag at or after 21, LowerBound returns end().
    EXPECT_EQ(list.LowerBound(21), list.end());
    EXPECT_EQ(list.FindSignalFlag(FakeSignal(2)), second);

    // A moved flag goes after the flags already at its new time.
    list.MoveFlag(first, 10);
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring>{L"b", L"a2", L"a3", L"a1", L"c"}));
}

TEST(FlagListTest, ChainLevels)
{
    CFlagList list;
    CFlagGroup* a = AddChain(list, {0, 10});
    CFlagGroup* b = AddChain(list, {5, 20});
    CFlagGroup* c = AddChain(list, {12, 30});
    // The chains span a [0,10], b [5,20] and c [12,30]. b overlaps a, so it takes level 2. c
    // overlaps only b, so it can use level 1. The level count is the highest level, 2.
    list.UpdateChainLevels();
    EXPECT_EQ(a->GetLevel(), 1);
    EXPECT_EQ(b->GetLevel(), 2);
    EXPECT_EQ(c->GetLevel(), 1);
    EXPECT_EQ(list.GetLevelCount(), 2);

    b->SetVisible(false);
    // With b hidden, it no longer takes a level, and the count drops to 1.
    list.UpdateChainLevels();
    EXPECT_EQ(a->GetLevel(), 1);
    EXPECT_EQ(c->GetLevel(), 1);
    EXPECT_EQ(list.GetLevelCount(), 1);

    // A one-member chain opens and closes on its only flag.
    CFlagGroup* single = AddChain(list, {11});
    // The one-point chain spans [11,11], which touches neither a [0,10] nor c [12,30], so it stays
    // on level 1.
    list.UpdateChainLevels();
    EXPECT_EQ(single->GetLevel(), 1);
    EXPECT_EQ(list.GetLevelCount(), 1);
}

TEST(FlagListTest, MovingAChainFlagKeepsMembershipAndRecomputesLevels)
{
    CFlagList list;
    CFlagGroup* a = AddChain(list, {0, 10});
    CFlagGroup* b = AddChain(list, {20, 30});
    list.UpdateChainLevels();
    EXPECT_EQ(list.GetLevelCount(), 1);
    a->SetName(L"A");
    a->SetDescription(L"kept");

    CFlag* first = a->GetFirst();
    // Moving a's first point from 0 to 25 makes a span [10,25]. No UpdateChainLevels call follows,
    // so MoveFlag recomputes the levels itself.
    list.MoveFlag(first, 25);
    EXPECT_EQ(first->GetGroup(), a);
    EXPECT_EQ(a->GetName(), L"A");
    EXPECT_EQ(a->GetDescription(), L"kept");
    EXPECT_EQ(a->GetFirst()->GetTime(), 10);
    EXPECT_EQ(a->GetLast(), first);
    EXPECT_EQ(list.GetLevelCount(), 2) << "A [10, 25] now overlaps B [20, 30]";
    EXPECT_EQ(b->GetLevel(), 2);

    // A cursor stays the cursor when moved.
    CFlag* red = NewFlag(L"R", 0);
    list.AddFlag(red);
    // A moved cursor stays the list's red cursor.
    list.MoveFlag(red, 100);
    EXPECT_EQ(list.GetRedCursor(), red);
    EXPECT_EQ(red->GetTime(), 100);
}

TEST(FlagListTest, ShiftingSignalFlagsKeepsGroupsOrdered)
{
    CFlagList list;
    auto* group = new CFlagGroup;
    CFlag* marker = NewFlag(L"m", 100);
    CFlag* dimension = NewFlag(L"d", 50, FlagKind::BinaryMeasurement);
    CFlag* other = NewFlag(L"o", 60, FlagKind::BinaryMeasurement);
    dimension->SetSignal(FakeSignal(1));
    other->SetSignal(FakeSignal(2));
    marker->JoinGroup(group);
    dimension->JoinGroup(group);
    list.AddFlag(marker);
    list.AddFlag(dimension);
    list.AddFlag(other);

    // Only flags bound to FakeSignal(1) shift: d goes from 50 to 50 + 500000000, and o stays at
    // 60.
    list.ShiftSignalFlags(FakeSignal(1), 500000000);
    EXPECT_EQ(dimension->GetTime(), 500000050);
    EXPECT_EQ(other->GetTime(), 60);
    // The list re-sorts to o 60, m 100, d 500000050, and the group's first and last follow the new
    // times.
    EXPECT_EQ(NamesInOrder(list), (std::vector<std::wstring>{L"o", L"m", L"d"}));
    EXPECT_EQ(group->GetFirst(), marker);
    EXPECT_EQ(group->GetLast(), dimension);
    // Found by time inside its group, so it can leave it again.
    ASSERT_EQ(list.RemoveFlag(dimension), dimension);
    EXPECT_EQ(group->GetMembers().size(), 1u);
    delete dimension;
}

TEST(FlagListTest, RemovingTheLastMember)
{
    CFlagList list;
    auto* kept = new CFlagGroup;
    CFlag* a = NewFlag(L"a", 1);
    a->JoinGroup(kept);
    list.AddFlag(a);
    CFlagGroup* former = nullptr;
    // RemoveFlag hands back the flag and reports its former group through the pointer. The group
    // is left empty and with the caller, and the flag is ungrouped.
    ASSERT_EQ(list.RemoveFlag(a, &former), a);
    EXPECT_EQ(former, kept);
    EXPECT_TRUE(kept->IsEmpty());
    EXPECT_FALSE(a->HasGroup());
    // A flag no longer in the list gives null and resets the former-group pointer to null.
    EXPECT_EQ(list.RemoveFlag(a, &former), nullptr) << "no longer in the list";
    EXPECT_EQ(former, nullptr);
    delete a;
    delete kept;

    // DeleteFlag takes the emptied group along (LSan reports it otherwise).
    CFlag* b = NewFlag(L"b", 2);
    b->JoinGroup(new CFlagGroup);
    list.AddFlag(b);
    // DeleteFlag, unlike RemoveFlag, also deletes the group that it leaves empty.
    EXPECT_TRUE(list.DeleteFlag(b));
    EXPECT_TRUE(list.empty());
}

TEST(FlagListTest, TakeFlagsDropsPresentCursorsAndKeepsGroups)
{
    CFlagList target;
    target.AddFlag(NewFlag(L"R", 1));
    CFlagList source;
    CFlag* incomingRed = NewFlag(L"R", 2);
    CFlag* blue = NewFlag(L"B", 3);
    source.AddFlag(incomingRed);
    source.AddFlag(blue);
    CFlagGroup* chain = AddChain(source, {4, 8});
    // The incoming R is dropped because the target has a red cursor, while B and both chain points
    // move over. That gives 1 + 1 + 2 = 4 flags, and the source is left empty with no cursors.
    target.TakeFlags(source);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(source.GetBlueCursor(), nullptr);
    EXPECT_EQ(target.size(), 4u);
    EXPECT_EQ(target.GetRedCursor()->GetTime(), 1);
    EXPECT_EQ(target.GetBlueCursor(), blue);
    EXPECT_EQ(chain->GetMembers().size(), 2u);
    // The chain's level is computed in the target once the flags arrive.
    EXPECT_EQ(chain->GetLevel(), 1);
    EXPECT_EQ(target.GetLevelCount(), 1);
}

TEST(FlagListTest, ModuleFlagsJoinGroupsByName)
{
    CFlagList list;
    // This overload joins flags to groups by name, with the name trimmed. The first flag makes the
    // group and sets its description, so the later "ignored" is not used.
    EXPECT_TRUE(list.AddFlag(L"a", 10, 0xFF, true, L"first", FlagKind::Shading, 5, L" Tests ", L"group text"));
    EXPECT_TRUE(list.AddFlag(L"b", 20, 0xFF, false, L"", FlagKind::Shading, 5, L"Tests", L"ignored"));
    CFlagGroup* group = list.FindGroup(L"Tests");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().size(), 2u);
    EXPECT_EQ(group->GetDescription(), L"group text");
    EXPECT_FALSE(group->IsVisible()) << "the group takes the visibility of the flag that joined last";
    EXPECT_EQ(group->GetFirst()->GetDiff(), 5);
    EXPECT_TRUE(list.AddFlag(L"R", 0));
    // A second R is refused even with a group name, and the group does not grow.
    EXPECT_FALSE(list.AddFlag(L"R", 1, 0, true, L"", FlagKind::Flag, -1, L"Tests"));
    EXPECT_EQ(group->GetMembers().size(), 2u);
}

TEST(FlagListTest, InterleavedGroupsAreEachFoundByName)
{
    CFlagList list;
    const std::pair<std::int64_t, const wchar_t*> flags[] = {{10, L"One"}, {20, L"Two"}, {30, L"One"},
                                                             {40, L"Two"}, {50, L"One"}, {25, L"Three"}};
    for (const auto& [time, group] : flags)
        ASSERT_TRUE(list.AddFlag(L"f", time, 0xFF, true, L"", FlagKind::Shading, 1, group, L""));
    const std::pair<const wchar_t*, std::size_t> sizes[] = {{L"One", 3}, {L"Two", 2}, {L"Three", 1}};
    for (const auto& [name, members] : sizes) {
        CFlagGroup* group = list.FindGroup(name);
        ASSERT_NE(group, nullptr) << name;
        EXPECT_EQ(group->GetMembers().size(), members) << name;
    }
    EXPECT_EQ(list.FindGroup(L"Four"), nullptr);
}

// The lookup by name must see every change made to the groups since the
// list last looked (renames, members moved or deleted, groups made or
// deleted elsewhere) as a walk of the list would; a module flag then joins
// the group found, or makes one.
TEST(FlagListTest, GroupLookupFollowsChangesToTheGroups)
{
    using Change = std::function<void(CFlagList&, CFlagGroup* one, CFlagGroup* two)>;
    struct Case {
        const char* what;
        Change change;
        // Each name with the time of its group's first member; -1: no group.
        std::vector<std::pair<std::wstring, std::int64_t>> found;
    };
    // Builds a group outside the by-name path: it is named only after its flag joins, and only
    // then added to the list.
    const auto madeElsewhere = [](CFlagList& list, const wchar_t* name, std::int64_t time) {
        auto* group = new CFlagGroup;
        CFlag* flag = NewFlag(L"m", time);
        flag->JoinGroup(group);
        group->SetName(name);
        ASSERT_TRUE(list.AddFlag(flag));
    };
    // Among namesakes, lookup returns the group whose first member is earliest. In "a member moved
    // behind", One's point at 10 moves to 40, so One spans 30 to 40. Two, now also named One,
    // starts at 20 and is the group found. A name with no group gives -1.
    const Case cases[] = {
        {"nothing changed", [](CFlagList&, CFlagGroup*, CFlagGroup*) {}, {{L"One", 10}, {L"Two", 20}}},
        {"renamed", [](CFlagList&, CFlagGroup* one, CFlagGroup*) { one->SetName(L"Uno"); },
         {{L"One", -1}, {L"Uno", 10}, {L"Two", 20}}},
        {"renamed as a later group", [](CFlagList&, CFlagGroup* one, CFlagGroup*) { one->SetName(L"Two"); },
         {{L"One", -1}, {L"Two", 10}}},
        {"renamed as an earlier group", [](CFlagList&, CFlagGroup*, CFlagGroup* two) { two->SetName(L"One"); },
         {{L"One", 10}, {L"Two", -1}}},
        {"the later of two namesakes moved ahead",
         [](CFlagList& list, CFlagGroup*, CFlagGroup* two) {
             two->SetName(L"One");
             list.MoveFlag(two->GetFirst(), 5);
         },
         {{L"One", 5}, {L"Two", -1}}},
        {"a member moved behind the other group",
         [](CFlagList& list, CFlagGroup* one, CFlagGroup* two) {
             two->SetName(L"One");
             list.MoveFlag(one->GetFirst(), 40);
         },
         {{L"One", 20}}},
        {"last member deleted", [](CFlagList& list, CFlagGroup*, CFlagGroup* two) { list.DeleteFlag(two->GetFirst()); },
         {{L"One", 10}, {L"Two", -1}}},
        {"members taken out, the group kept",
         [](CFlagList& list, CFlagGroup*, CFlagGroup* two) {
             CFlagGroup* former = nullptr;
             // The removed flag is deleted here, and the former group, now empty, is deleted right
             // after.
             delete list.RemoveFlag(two->GetFirst(), &former);
             EXPECT_EQ(former, two);
             delete former;
         },
         {{L"One", 10}, {L"Two", -1}}},
        {"dissolved and deleted",
         [](CFlagList&, CFlagGroup* one, CFlagGroup*) {
             // Dissolve(false) leaves every member ungrouped, and the group is then deleted
             // outside the list.
             one->Dissolve(false);
             delete one;
         },
         {{L"One", -1}, {L"Two", 20}}},
        {"made elsewhere", [&](CFlagList& list, CFlagGroup*, CFlagGroup*) { madeElsewhere(list, L"Made", 50); },
         {{L"Made", 50}, {L"One", 10}}},
        {"made elsewhere as an earlier namesake",
         [&](CFlagList& list, CFlagGroup*, CFlagGroup*) { madeElsewhere(list, L"Two", 5); }, {{L"Two", 5}}},
        {"a grouped flag added after the last look",
         [](CFlagList& list, CFlagGroup*, CFlagGroup*) {
             auto* group = new CFlagGroup;
             CFlag* flag = NewFlag(L"m", 5);
             flag->JoinGroup(group);
             group->SetName(L"Two");
             // The lookup runs before the flag is added, so the list has already looked when the
             // new group arrives and must still find it.
             ASSERT_NE(list.FindGroup(L"One"), nullptr);
             ASSERT_TRUE(list.AddFlag(flag));
         },
         {{L"Two", 5}, {L"One", 10}}},
    };
    for (const Case& c : cases) {
        CFlagList list;
        // Every case starts from One at 10 and 30 and Two at 20.
        ASSERT_TRUE(list.AddFlag(L"a", 10, 0xFF, true, L"", FlagKind::Shading, 1, L"One", L""));
        ASSERT_TRUE(list.AddFlag(L"b", 20, 0xFF, true, L"", FlagKind::Shading, 1, L"Two", L""));
        ASSERT_TRUE(list.AddFlag(L"c", 30, 0xFF, true, L"", FlagKind::Shading, 1, L"One", L""));
        CFlagGroup* one = list.FindGroup(L"One");
        CFlagGroup* two = list.FindGroup(L"Two");
        ASSERT_TRUE(one != nullptr && two != nullptr && one != two) << c.what;
        c.change(list, one, two);
        for (const auto& [name, firstTime] : c.found) {
            CFlagGroup* group = list.FindGroup(name);
            if (firstTime < 0) {
                EXPECT_EQ(group, nullptr) << c.what << ": " << std::string(name.begin(), name.end());
            } else {
                ASSERT_NE(group, nullptr) << c.what << ": " << std::string(name.begin(), name.end());
                EXPECT_EQ(group->GetTime(), firstTime) << c.what << ": " << std::string(name.begin(), name.end());
            }
            const std::size_t members = group != nullptr ? group->GetMembers().size() : 0;
            // A module flag at 100 with the name either joins the group found or makes a new one.
            // Either way its group ends up one member larger than before.
            ASSERT_TRUE(list.AddFlag(L"new", 100, 0xFF, true, L"", FlagKind::Shading, 1, name, L""));
            // No other flag sits at 100, and the module flag is bound to no signal, so this finds
            // it.
            CFlagGroup* joined = list.FindFlagAt(100, nullptr)->GetGroup();
            ASSERT_NE(joined, nullptr) << c.what;
            if (group != nullptr) {
                EXPECT_EQ(joined, group) << c.what << ": the module flag joins the group found";
            }
            EXPECT_EQ(joined->GetMembers().size(), members + 1) << c.what;
            // After the join, the lookup gives the same group: the one found before, or the new
            // one.
            EXPECT_EQ(list.FindGroup(name), group != nullptr ? group : joined) << c.what;
            // Removing the flag at 100 restores the list for the next name. A group made just for
            // it is its only member and goes with it.
            list.DeleteFlag(list.FindFlagAt(100, nullptr));
        }
    }
}

TEST(FlagListTest, GroupsTakenByAnotherListAreFoundThereOnly)
{
    CFlagList source;
    ASSERT_TRUE(source.AddFlag(L"a", 10, 0xFF, true, L"", FlagKind::Shading, 1, L"Moved", L""));
    CFlagGroup* group = source.FindGroup(L"Moved");
    ASSERT_NE(group, nullptr);
    CFlagList target;
    target.TakeFlags(source);
    // The group moves with its flags, so only the target finds it by name.
    EXPECT_EQ(source.FindGroup(L"Moved"), nullptr);
    EXPECT_EQ(target.FindGroup(L"Moved"), group);
}

class RecordingListener : public IFlagListListener {
public:
    void OnFlagsChanged(int hint) override { hints.push_back(hint); }
    std::vector<int> hints;
};

TEST(FlagListTest, ChangeHintFollowsTheLevelCount)
{
    CFlagList list;
    RecordingListener listener;
    list.SetListener(&listener);
    int before = list.GetLevelCount();
    list.AddFlag(NewFlag(L"x", 0));
    // NotifyFlagsChanged takes the level count from before the change. The expected hints are 4
    // here, where only a plain flag was added, and 0 after a chain, as the test name ties the hint
    // to the level count.
    list.NotifyFlagsChanged(before);
    before = list.GetLevelCount();
    AddChain(list, {0, 10});
    list.UpdateChainLevels();
    list.NotifyFlagsChanged(before);
    EXPECT_EQ(listener.hints, (std::vector<int>{4, 0}));
}

TEST(ChainDimensioningTest, EndingCleansUpShortChainsOnly)
{
    CFlagList list;
    RecordingListener listener;
    list.SetListener(&listener);
    CChainDimensioning mode;

    // Switched on without a chain under way: ending touches nothing.
    mode.Start();
    // Ending with no chain under way sends no hint.
    mode.End(list);
    EXPECT_FALSE(mode.IsActive());
    EXPECT_TRUE(listener.hints.empty());

    // After a single click the lone point goes, with an overlay refresh.
    CFlagGroup* lone = AddChain(list, {10});
    list.UpdateChainLevels();
    CFlagGroup* other = AddChain(list, {100, 200});
    list.UpdateChainLevels();
    // Continuing the one-point chain and then ending removes that lone point, leaving other's two
    // points and sending one hint 4.
    mode.Continue(list, lone);
    EXPECT_TRUE(mode.IsContinuing(lone));
    mode.End(list);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(listener.hints, (std::vector<int>{4}));
    EXPECT_EQ(mode.GetChain(), nullptr);

    // A chain of two points stays; continuing another chain ends the first.
    mode.Continue(list, other);
    auto* empty = new CFlagGroup;
    // Continuing another group ends the chain under way. other keeps both its points because it
    // has two.
    mode.Continue(list, empty);
    EXPECT_EQ(other->GetMembers().size(), 2u);
    EXPECT_TRUE(mode.IsContinuing(empty));
    // Ending while the empty group is continued deletes it and leaves one more hint 4.
    mode.End(list); // deletes the empty group (LSan reports it otherwise)
    EXPECT_EQ(listener.hints, (std::vector<int>{4, 4}));
}

} // namespace
