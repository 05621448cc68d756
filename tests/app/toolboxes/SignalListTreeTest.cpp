#include "SignalTreeFixture.h"

#include "core/CXmlArchive.h"
#include "dm/Signal.h"
#include "kelvora-app/document/CSignalListCtrlSettings.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalListCtrlContext.h"

#include <string>

namespace {

using signal_tree_test::SignalTreeFixture;

// "name{children}" for groups (expanded ones marked "+"), signal names bare,
// siblings separated by blanks.
std::wstring Dump(const CSignalGroupItem& group)
{
    std::wstring text;
    for (const auto& child : group.GetChildren()) {
        if (!text.empty())
            text += L' ';
        if (child->IsSignal()) {
            text += static_cast<const CSignalItem&>(*child).GetNameText();
            continue;
        }
        const auto& sub = static_cast<const CSignalGroupItem&>(*child);
        text += sub.GetName() + (sub.IsExpanded() ? L"+" : L"") + L"{" + Dump(sub) + L"}";
    }
    return text;
}

CSignalListCtrlSettings Settings(bool sources, bool groups, bool autoGroup = false, wchar_t separator = L'/')
{
    CSignalListCtrlSettings settings(sources, groups);
    settings.AutoGroup = autoGroup;
    settings.AutoGroupSeparator = separator;
    return settings;
}

class SignalListTreeTest : public SignalTreeFixture {};

// The shapes a tree takes from the same signals under each setting.
TEST_F(SignalListTreeTest, SettingsShapeTheTree)
{
    Open({{L"src", {{L"a/b/c", L"S1", L"G"}, {L"plain", L"S2", L""}, {L"a//d", L"S3", L"A\tB"}, {L"x", L"S4", L"p/q"}}}});
    struct Case {
        CSignalListCtrlSettings settings;
        std::wstring tree;
    };
    const Case cases[] = {
        // Flat: document order, nothing sorted.
        {Settings(false, false), L"a/b/c plain a//d x"},
        // Group texts; a tab nests, a "/" is part of the name.
        {Settings(false, true), L"G+{a/b/c} plain A+{B{a//d}} p/q+{x}"},
        // AutoGroup without groups forms only the data-source groups.
        {Settings(true, false, true), L"00+{a/b/c plain a//d x}"},
        // AutoGroup: a/b/c in b inside a, a//d in an empty-named group inside a.
        {Settings(false, true, true), L"a+{b{a/b/c} {a//d}} plain x"},
        // Groups below a data source made only as ancestors start collapsed.
        {Settings(true, true, true), L"00+{a{b{a/b/c} {a//d}} plain x}"},
    };
    for (const Case& c : cases) {
        auto tree = BuildSignalTree(*document.document, c.settings);
        EXPECT_EQ(Dump(tree->GetRoot()), c.tree);
    }
}

// Data-source groups come in the order of their two-digit keys and show the
// sources' names; levels follow the depth.
TEST_F(SignalListTreeTest, DataSourceGroupsAreOrderedByTheirKeys)
{
    std::vector<signal_tree_test::SourceOfSignals> sources;
    for (int i = 0; i <= 10; ++i)
        sources.push_back({L"source " + std::to_wstring(i), {}});
    sources[10].signals = {{L"ten", L"", L"g"}};
    sources[2].signals = {{L"two", L"", L""}};
    Open(sources);
    auto tree = BuildSignalTree(*document.document, Settings(true, true));
    EXPECT_EQ(Dump(tree->GetRoot()), L"02+{two} 10+{g+{ten}}");
    const auto& top = tree->GetRoot().GetChildren();
    ASSERT_EQ(top.size(), 2u);
    const auto& ten = static_cast<const CSignalGroupItem&>(*top[1]);
    EXPECT_TRUE(ten.IsDataSource());
    EXPECT_EQ(ten.GetDisplayName(), L"source 10");
    EXPECT_EQ(ten.GetLevel(), 0);
    const CSignalGroupItem* g = tree->FindGroup(L"10\tg");
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->IsDataSource());
    EXPECT_EQ(g->GetDisplayName(), L"g");
    EXPECT_EQ(g->GetLevel(), 1);
    EXPECT_EQ(g->GetChildren()[0]->GetLevel(), 2);
    EXPECT_EQ(tree->StripSourceKey(L"10\tg\th"), L"g\th");
    EXPECT_EQ(tree->StripSourceKey(L"10"), L"");
}

// Groups created only as ancestors of a deeper group start collapsed.
TEST_F(SignalListTreeTest, ExpandLevelsOfNewGroups)
{
    Open({{L"src", {{L"deep", L"", L"a\tb\tc"}}}});
    EXPECT_EQ(Dump(BuildSignalTree(*document.document, Settings(true, true))->GetRoot()),
              L"00+{a{b{c{deep}}}}");
    EXPECT_EQ(Dump(BuildSignalTree(*document.document, Settings(false, true))->GetRoot()), L"a+{b{c{deep}}}");
}

TEST_F(SignalListTreeTest, FilterMatchesNameFirstThenSymbolWithoutCase)
{
    Open({{L"src", {{L"EngineSpeed", L"n_eng", L"grp"}, {L"Torque", L"TQ_ENGINE", L"grp"}, {L"Other", L"o", L"x"}}}});
    auto tree = BuildSignalTree(*document.document, Settings(false, true));
    tree->GetRoot().ApplyFilter(L"eng");
    const auto& grp = *tree->FindGroup(L"grp");
    const auto& speed = static_cast<const CSignalItem&>(*grp.GetChildren()[0]);
    const auto& torque = static_cast<const CSignalItem&>(*grp.GetChildren()[1]);
    // Both texts of the first signal match: the name wins.
    EXPECT_EQ(speed.GetMatchColumn(), 0);
    EXPECT_EQ(speed.GetMatchRange(0), (std::pair<std::size_t, std::size_t>{0, 3}));
    EXPECT_EQ(speed.GetMatchRange(1), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_EQ(torque.GetMatchColumn(), 1);
    EXPECT_EQ(torque.GetMatchRange(1), (std::pair<std::size_t, std::size_t>{3, 6}));
    EXPECT_EQ(grp.GetMatchCount(), 2);
    EXPECT_EQ(tree->FindGroup(L"x")->GetMatchCount(), 0);
    EXPECT_EQ(tree->GetRoot().GetMatchCount(), 2);

    // Wildcards; an empty pattern passes everything and records no match.
    tree->GetRoot().ApplyFilter(L"t*q?e");
    EXPECT_EQ(tree->GetRoot().GetMatchCount(), 1);
    EXPECT_EQ(torque.GetMatchColumn(), 0);
    tree->GetRoot().ApplyFilter(L"q_e*i");
    EXPECT_EQ(tree->GetRoot().GetMatchCount(), 1);
    EXPECT_EQ(torque.GetMatchColumn(), 1);
    EXPECT_EQ(torque.GetMatchRange(1), (std::pair<std::size_t, std::size_t>{1, 7}));
    tree->GetRoot().ApplyFilter(L"***?**");
    EXPECT_EQ(tree->GetRoot().GetMatchCount(), 3);
    tree->GetRoot().ApplyFilter(L"");
    EXPECT_EQ(tree->GetRoot().GetMatchCount(), 3);
    EXPECT_EQ(speed.GetMatchColumn(), -1);
}

// A group counts its hidden children too: 9 when a filtered-out signal is
// unchecked; checking the group checks it. Stored states reach the flags.
TEST_F(SignalListTreeTest, CheckStatesMirrorTheShownFlag)
{
    Open({{L"src", {{L"one", L"", L"g"}, {L"two", L"", L"g"}, {L"hidden", L"", L"g"}}}});
    Signal(L"hidden")->SetShown(false);
    auto tree = BuildSignalTree(*document.document, Settings(false, true));
    tree->ApplyCheckStates(2);
    tree->GetRoot().ApplyFilter(L"o");
    CSignalGroupItem& g = *tree->FindGroup(L"g");
    EXPECT_EQ(g.GetMatchCount(), 2);
    EXPECT_EQ(g.GetCheckState(), CSignalListCtrlItem::Mixed);
    g.SetCheckState(CSignalListCtrlItem::Checked);
    EXPECT_EQ(g.GetCheckState(), CSignalListCtrlItem::Checked);
    EXPECT_FALSE(Signal(L"hidden")->IsShown());
    tree->StoreCheckStates(2);
    EXPECT_TRUE(Signal(L"hidden")->IsShown());
    g.SetCheckState(CSignalListCtrlItem::Unchecked);
    EXPECT_EQ(g.GetCheckState(), CSignalListCtrlItem::Unchecked);
    tree->StoreCheckStates(2);
    for (const wchar_t* name : {L"one", L"two", L"hidden"})
        EXPECT_FALSE(Signal(name)->IsShown());
    // An empty group answers unchecked.
    EXPECT_EQ(CSignalGroupItem(nullptr, 0, L"e", L"e", true).GetCheckState(), CSignalListCtrlItem::Unchecked);
}

TEST_F(SignalListTreeTest, SortingPutsGroupsFirstAndIgnoresCase)
{
    Open({{L"src", {{L"beta", L"z", L""}, {L"Alpha", L"Y", L""}, {L"gamma", L"x", L"Zed"}, {L"delta", L"w", L"ant"}}}});
    auto tree = BuildSignalTree(*document.document, Settings(false, true));
    tree->GetRoot().SortChildren(false);
    EXPECT_EQ(Dump(tree->GetRoot()), L"ant+{delta} Zed+{gamma} Alpha beta");
    tree->GetRoot().SortChildren(true);
    EXPECT_EQ(Dump(tree->GetRoot()), L"ant+{delta} Zed+{gamma} Alpha beta");
    tree = BuildSignalTree(*document.document, Settings(false, false));
    tree->GetRoot().SortChildren(true);
    EXPECT_EQ(Dump(tree->GetRoot()), L"delta gamma Alpha beta");
}

TEST_F(SignalListTreeTest, RenameMovesTheGroupAndItsSignals)
{
    Open({{L"src", {{L"s1", L"", L"a\tb"}, {L"s2", L"", L"a\tb\tc"}, {L"s3", L"", L"a\tother"}}}});
    auto tree = BuildSignalTree(*document.document, Settings(true, true));
    // Onto an existing key, from a missing one: refused, nothing changes.
    EXPECT_FALSE(tree->RenameGroup(L"00\ta\tb", L"00\ta\tother"));
    EXPECT_FALSE(tree->RenameGroup(L"00\tnone", L"00\tnew"));
    EXPECT_TRUE(tree->RenameGroup(L"00\ta\tb", L"00\ta\tb"));
    EXPECT_EQ(Signal(L"s1")->GetGroup(), L"a\tb");
    EXPECT_EQ(tree->FindGroup(L"00\ta\tb")->GetName(), L"b");

    EXPECT_TRUE(tree->RenameGroup(L"00\ta\tb", L"00\ta\tB2"));
    EXPECT_EQ(tree->FindGroup(L"00\ta\tb"), nullptr);
    ASSERT_NE(tree->FindGroup(L"00\ta\tB2"), nullptr);
    EXPECT_EQ(tree->FindGroup(L"00\ta\tB2")->GetName(), L"B2");
    ASSERT_NE(tree->FindGroup(L"00\ta\tB2\tc"), nullptr);
    EXPECT_EQ(tree->FindGroup(L"00\ta\tB2\tc")->GetName(), L"c");
    EXPECT_EQ(Signal(L"s1")->GetGroup(), L"a\tB2");
    EXPECT_EQ(Signal(L"s2")->GetGroup(), L"a\tB2\tc");
    EXPECT_EQ(Signal(L"s3")->GetGroup(), L"a\tother");
    // The renamed groups carry their new sourceless keys into the next tree.
    auto next = BuildSignalTree(*document.document, Settings(false, true));
    tree->FindGroup(L"00\ta\tB2\tc")->SetExpanded(true);
    next->CopyExpandedFrom(*tree);
    EXPECT_TRUE(next->FindGroup(L"a\tB2\tc")->IsExpanded());
}

// Under AutoGroup the rename rewrites the group texts, yet the next build
// groups by the identifiers again.
TEST_F(SignalListTreeTest, RenameUnderAutoGroupChangesOnlyGroupTexts)
{
    Open({{L"src", {{L"x/y", L"", L"old"}}}});
    auto tree = BuildSignalTree(*document.document, Settings(false, true, true));
    ASSERT_TRUE(tree->RenameGroup(L"x", L"renamed"));
    EXPECT_EQ(Signal(L"x/y")->GetGroup(), L"renamed");
    EXPECT_EQ(Dump(BuildSignalTree(*document.document, Settings(false, true, true))->GetRoot()), L"x+{x/y}");
}

// Expanded states survive switching data-source groups off and on; each
// data-source group keeps its own.
TEST_F(SignalListTreeTest, ExpandedStatesAreCarriedAcrossIncludeSources)
{
    Open({{L"first", {{L"s1", L"", L"a\tb"}}}, {L"second", {{L"s2", L"", L"c"}}}});
    auto withSources = BuildSignalTree(*document.document, Settings(true, true));
    withSources->FindGroup(L"00")->SetExpanded(false);
    withSources->FindGroup(L"01")->SetExpanded(true);
    withSources->FindGroup(L"00\ta\tb")->SetExpanded(true);
    withSources->FindGroup(L"01\tc")->SetExpanded(false);

    auto without = BuildSignalTree(*document.document, Settings(false, true));
    without->CopyExpandedFrom(*withSources);
    EXPECT_TRUE(without->FindGroup(L"a\tb")->IsExpanded());
    EXPECT_FALSE(without->FindGroup(L"c")->IsExpanded());

    auto again = BuildSignalTree(*document.document, Settings(true, true));
    again->CopyExpandedFrom(*without);
    EXPECT_TRUE(again->FindGroup(L"00\ta\tb")->IsExpanded());
    EXPECT_FALSE(again->FindGroup(L"01\tc")->IsExpanded());
    // Not in the sourceless tree: the data-source groups keep their defaults...
    EXPECT_TRUE(again->FindGroup(L"00")->IsExpanded());
    // ...and from a tree with sources each takes its own source's state.
    again->CopyExpandedFrom(*withSources);
    EXPECT_FALSE(again->FindGroup(L"00")->IsExpanded());
    EXPECT_TRUE(again->FindGroup(L"01")->IsExpanded());
}

// A new tree takes the text widths measured for an older one only where a
// text stayed the same: a changed symbol is measured again, the name beside
// it and the texts of other rows are not. A width the older tree lacks
// leaves the new one's as it is.
TEST_F(SignalListTreeTest, MeasuredTextWidthsCarryOverWhereTheTextIsTheSame)
{
    Open({{L"src", {{L"kept", L"K", L"g"}, {L"changed", L"OLD", L"g"}}}});
    const auto item = [](const CSignalListCtrlContext& tree, const std::wstring& name) {
        for (CSignalListCtrlItem* child : tree.FindGroup(L"00\tg")->GetChildren())
            if (static_cast<const CSignalItem*>(child)->GetNameText() == name)
                return child;
        ADD_FAILURE() << "no row for a signal";
        return static_cast<CSignalListCtrlItem*>(nullptr);
    };
    auto old = BuildSignalTree(*document.document, Settings(true, true));
    item(*old, L"kept")->SetTextWidth(0, 10);
    item(*old, L"changed")->SetTextWidth(0, 20);
    item(*old, L"changed")->SetTextWidth(1, 21);
    old->FindGroup(L"00\tg")->SetTextWidth(0, 30);
    Signal(L"changed")->GetStoredSignal()->SetSymbol(L"NEW");

    auto next = BuildSignalTree(*document.document, Settings(true, true));
    item(*next, L"kept")->SetTextWidth(1, 12);
    next->CopyTextWidthsFrom(*old);
    EXPECT_EQ(item(*next, L"kept")->GetTextWidth(0), 10);
    EXPECT_EQ(item(*next, L"kept")->GetTextWidth(1), 12);
    EXPECT_EQ(item(*next, L"changed")->GetTextWidth(0), 20);
    EXPECT_EQ(item(*next, L"changed")->GetTextWidth(1), -1);
    EXPECT_EQ(next->FindGroup(L"00\tg")->GetTextWidth(0), 30);
    // A renamed group is measured again.
    ASSERT_TRUE(next->RenameGroup(L"00\tg", L"00\tlonger"));
    EXPECT_EQ(next->FindGroup(L"00\tlonger")->GetTextWidth(0), -1);
}

TEST(SignalListSettingsTest, WritesTheElementAndReadsItBack)
{
    CSignalListCtrlSettings settings(false, true);
    settings.AutoGroup = true;
    settings.AutoGroupColumn = 1;
    settings.AutoGroupSeparator = L'.';
    CXmlArchive writer(false);
    EXPECT_TRUE(settings.WriteXml(writer));
    EXPECT_EQ(writer.GetOutput(), "\n<CSignalListCtrlSettings>\n"
                                  "\t<IncludeSources>0</IncludeSources>\n"
                                  "\t<IncludeGroups>1</IncludeGroups>\n"
                                  "\t<AutoGroup>1</AutoGroup>\n"
                                  "\t<AutoGroupColumn>1</AutoGroupColumn>\n"
                                  "\t<AutoGroupSeparator>.</AutoGroupSeparator>\n"
                                  "</CSignalListCtrlSettings>");

    const std::string text = "<Document>" + writer.GetOutput() + "</Document>";
    CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
    ASSERT_TRUE(reader.FindElement("Document", false, true));
    CXmlArchive scope = reader.GetElementArchive(true);
    CSignalListCtrlSettings read(true, true);
    EXPECT_TRUE(read.ReadXml(scope));
    EXPECT_FALSE(read.IncludeSources);
    EXPECT_TRUE(read.IncludeGroups);
    EXPECT_TRUE(read.AutoGroup);
    EXPECT_EQ(read.AutoGroupColumn, 1);
    EXPECT_EQ(read.AutoGroupSeparator, L'.');
}

// Damaged or partial elements: missing children count one error each and
// keep their fields; the separator is the text's first character.
TEST(SignalListSettingsTest, ReadsPartialElements)
{
    struct Case {
        const char* inner;
        bool ok;
        wchar_t separator;
        bool sources;
        unsigned errors;
    };
    const Case cases[] = {
        {"", true, L'/', true, 0},
        {"<CSignalListCtrlSettings/>", false, L'/', true, 5},
        {"<CSignalListCtrlSettings><IncludeSources>0</IncludeSources><IncludeGroups>1</IncludeGroups>"
         "<AutoGroup>0</AutoGroup><AutoGroupColumn>7</AutoGroupColumn></CSignalListCtrlSettings>",
         false, L'/', false, 1},
        {"<CSignalListCtrlSettings><IncludeSources>2</IncludeSources><IncludeGroups>1</IncludeGroups>"
         "<AutoGroup>0</AutoGroup><AutoGroupColumn>7</AutoGroupColumn>"
         "<AutoGroupSeparator>::</AutoGroupSeparator></CSignalListCtrlSettings>",
         true, L':', true, 0},
        {"<CSignalListCtrlSettings><IncludeSources>0</IncludeSources><IncludeGroups>1</IncludeGroups>"
         "<AutoGroup>0</AutoGroup><AutoGroupColumn>7</AutoGroupColumn>"
         "<AutoGroupSeparator></AutoGroupSeparator></CSignalListCtrlSettings>",
         true, L'/', false, 0},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("<Document>") + c.inner + "</Document>";
        CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
        ASSERT_TRUE(reader.FindElement("Document", false, true));
        CXmlArchive scope = reader.GetElementArchive(true);
        CSignalListCtrlSettings settings(true, true);
        EXPECT_EQ(settings.ReadXml(scope), c.ok) << c.inner;
        EXPECT_EQ(settings.AutoGroupSeparator, c.separator) << c.inner;
        EXPECT_EQ(settings.IncludeSources, c.sources) << c.inner;
        EXPECT_EQ(scope.GetErrorCount(), c.errors) << c.inner;
    }
}

} // namespace
