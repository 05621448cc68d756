#include "GraphExSuite.h"
#include "SignalTreeFixture.h"

#include "core/ResourceString.h"
#include "dm/Signal.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalListCtrl.h"
#include "kelvora-app/toolboxes/signallist/MatchMark.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/PresentationSettings.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using signal_tree_test::SignalTreeFixture;

// Records the list's notifications.
class Parent : public plat::Wnd {
public:
    std::vector<UINT> codes;

protected:
    bool OnNotify(WPARAM, NMHDR* header, LRESULT* result) override
    {
        if (header->code == CSignalListCtrl::kNotifyChecksChanged || header->code == CSignalListCtrl::kNotifyKeys)
            codes.push_back(header->code);
        *result = 0;
        return true;
    }
};

// Lets the test draw single rows in a given state.
class RowDrawingList : public CSignalListCtrl {
public:
    using CSignalListCtrl::DrawItem;
};

class SignalListCtrlTest : public app_test::GraphExSuite<SignalTreeFixture> {
protected:
    void SetUp() override
    {
        SignalTreeFixture::SetUp();
        m_strings = SetStringTableLoader(&plat::LoadString);
        ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 600, 400}, plat::WS_POPUP | plat::WS_VISIBLE));
        ASSERT_TRUE(list.Create(&parent, 3300, RECT{0, 0, 600, 400}, plat::WS_CHILD | plat::WS_VISIBLE));
        list.ModifyListStyle(0, LVS_EDITLABELS);
        list.SetDisplayFlags(14);
        list.ResetColumnWidths();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        parent.DestroyWindow();
        plat::PumpMessages();
        SetStringTableLoader(m_strings);
        SignalTreeFixture::TearDown();
    }
    void Show(const std::wstring& pattern = {})
    {
        list.ShowDocument(document.document.get(), nullptr, 2, pattern.empty() ? nullptr : pattern.c_str());
    }
    // One text per row: group names in brackets, signal names bare, each
    // indented by its level.
    std::vector<std::wstring> Rows() const
    {
        std::vector<std::wstring> rows;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const CSignalListCtrlItem* item = list.GetRowItem(row);
            std::wstring text(std::size_t(item->GetLevel()), L' ');
            if (const CSignalGroupItem* group = list.GetRowGroup(row))
                text += L"[" + group->GetDisplayName() + L"]";
            else
                text += static_cast<const CSignalItem*>(item)->GetNameText();
            rows.push_back(text);
        }
        return rows;
    }
    int RowOf(const std::wstring& text) const
    {
        const auto rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].find_first_not_of(L' ') != std::wstring::npos &&
                rows[i].substr(rows[i].find_first_not_of(L' ')) == text)
                return int(i);
        return -1;
    }
    POINT RowPoint(int row, int x) const
    {
        const RECT rect = list.GetItemRect(row);
        return POINT{x, (rect.top + rect.bottom) / 2};
    }
    POINT CheckBox(int row) const
    {
        const CSignalListCtrlItem* item = list.GetRowItem(row);
        return RowPoint(row, 34 * item->GetLevel() + (item->IsSignal() ? 10 : 24));
    }

    Parent parent;
    RowDrawingList list;

private:
    StringTableLoader m_strings = nullptr;
};

using RowTexts = std::vector<std::wstring>;

// Everything a row shows: level, texts, expander, check box and the
// filter's marks in both columns.
RowTexts RowStates(const CSignalListCtrl& shown)
{
    RowTexts rows;
    for (int row = 0; row < shown.GetItemCount(); ++row) {
        const CSignalListCtrlItem* item = shown.GetRowItem(row);
        std::wstring text = std::to_wstring(item->GetLevel()) + L" ";
        if (const CSignalGroupItem* group = shown.GetRowGroup(row)) {
            text += L"[" + group->GetDisplayName() + L"]";
        } else {
            const auto* signal = static_cast<const CSignalItem*>(item);
            text += std::wstring(signal->GetNameText()) + L"/" + std::wstring(signal->GetSymbolText());
        }
        text += L" image " + std::to_wstring(shown.GetItemImage(row)) + L" check " +
                std::to_wstring(item->GetCheckState());
        for (int column : {0, 1}) {
            const auto [first, end] = item->GetMatchRange(column);
            text += L" mark " + std::to_wstring(first) + L"-" + std::to_wstring(end);
        }
        rows.push_back(text);
    }
    return rows;
}

// Subgroups come before signals within a group, a group whose signals are
// all filtered out has no row, and collapsing and expanding keep nested
// groups' states.
TEST_F(SignalListCtrlTest, RowsFollowTheTree)
{
    Open({{L"Bus", {{L"first", L"", L""}, {L"speed", L"", L"Motor"}, {L"temp", L"", L"Motor\tThermal"},
                    {L"other", L"", L"Chassis"}}}});
    Show();
    // Groups made for their own signals start open, an ancestor-only one closed.
    EXPECT_EQ(Rows(), (RowTexts{L"[Bus]", L" [Motor]", L"  [Thermal]", L"  speed", L" [Chassis]", L"  other", L" first"}));
    list.Expand(RowOf(L"[Thermal]"), nullptr, nullptr);
    const RowTexts all{L"[Bus]", L" [Motor]", L"  [Thermal]", L"   temp", L"  speed", L" [Chassis]", L"  other", L" first"};
    EXPECT_EQ(Rows(), all);
    EXPECT_EQ(list.GetItemImage(RowOf(L"[Motor]")), CSignalListCtrl::kExpanded);

    list.Collapse(RowOf(L"[Motor]"));
    EXPECT_EQ(Rows(), (RowTexts{L"[Bus]", L" [Motor]", L" [Chassis]", L"  other", L" first"}));
    EXPECT_EQ(list.GetItemImage(RowOf(L"[Motor]")), CSignalListCtrl::kCollapsed);
    list.Expand(RowOf(L"[Motor]"), nullptr, nullptr);
    EXPECT_EQ(Rows(), all);

    // The saved tree carries the expanded states into the next build.
    Show(L"te");
    EXPECT_EQ(Rows(), (RowTexts{L"[Bus]", L" [Motor]", L"  [Thermal]", L"   temp"}));
    Show();
    EXPECT_EQ(Rows(), all);

    list.ShowDocument(nullptr, nullptr, 2, nullptr);
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetContext(), nullptr);
}

// The columns share the width in halves; a list too narrow for the name
// column's default width at half gives names that width first, as long as
// the symbol column keeps its own.
TEST_F(SignalListCtrlTest, ResetColumnsGiveNamesTheirDefaultWidthFirst)
{
    const int name = CSignalListCtrl::GetDefaultNameColumnWidth();
    const int symbol = CSignalListCtrl::GetDefaultSymbolColumnWidth();
    const int reserve = 3 * plat::GetSystemMetrics(SM_CXVSCROLL) / 2;
    ASSERT_GT(name, 2 * symbol + 20);
    struct Case {
        int room;
        int nameWidth;
    };
    const Case cases[] = {
        {2 * name + 10, name + 5},        // halves are wide enough
        {name + symbol + 20, name},       // names first
        {name, name - symbol},            // as far as the symbols keep theirs
        {symbol, symbol / 2},             // too narrow for either: halves
    };
    for (const Case& c : cases) {
        list.MoveWindow(0, 0, c.room + reserve, 200);
        list.ResetColumnWidths();
        EXPECT_EQ(list.GetColumnWidth(0), c.nameWidth) << c.room;
        EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1), c.room) << c.room;
    }
}

// Until the user sizes a column, the symbol column widens for the symbols,
// taking from the name column only what its names need. It fits the rows
// shown without a filter when a document comes into the list or its
// signals change; typing in the filter never moves it.
TEST_F(SignalListCtrlTest, TheSymbolColumnFitsTheDocumentsSignalsNotTheFilter)
{
    const std::wstring symbol = L"errOvTemperature";
    const std::wstring longName(40, L'n');
    Open({{L"S", {{L"Temp", symbol, L""}, {L"Other", L"x", L""}, {longName, L"y", L""}}}});
    const int reserve = 3 * plat::GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int room = CSignalListCtrl::GetDefaultNameColumnWidth() + CSignalListCtrl::GetDefaultSymbolColumnWidth();
    const int symbolWidth = 6 + GetTextExtentIn(*GetDefaultFont(), symbol).cx;
    ASSERT_GT(symbolWidth, CSignalListCtrl::GetDefaultSymbolColumnWidth());
    list.MoveWindow(0, 0, room + reserve, 200);
    list.ResetColumnWidths();
    const int resetSymbol = list.GetColumnWidth(1);
    CKelvoraDoc& shown = *document.document;
    struct Step {
        const char* what;
        std::function<void()> change;
        std::wstring filter;
        int symbolColumn;
    };
    const Step steps[] = {
        {"shown with a filter that hides the long name", [] {}, L"Temp", resetSymbol},
        {"the long name removed", [&] {
             const auto& signals = shown.GetSignals();
             shown.RemoveSignalAt(int(std::find(signals.begin(), signals.end(), Signal(longName)) - signals.begin()));
         }, L"Other", symbolWidth},
        {"a filter that hides the long symbol", [] {}, L"x", symbolWidth},
        {"the filter taken back", [] {}, L"", symbolWidth},
        {"shown anew after none, the columns reset", [&] {
             list.ShowDocument(nullptr, nullptr, 2, nullptr);
             list.ResetColumnWidths();
         }, L"Other", symbolWidth},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Show(step.filter);
        EXPECT_EQ(list.GetColumnWidth(0) + list.GetColumnWidth(1), room);
        EXPECT_EQ(list.GetColumnWidth(1), step.symbolColumn);
    }
    // A width the user chose stays.
    list.SetColumnWidth(1, 40);
    list.ShowDocument(nullptr, nullptr, 2, nullptr);
    Show();
    EXPECT_EQ(list.GetColumnWidth(1), 40);
}

// A refresh takes the tree it shows again only while building anew would
// give the same tree: after every kind of change the rows are those of a
// list that builds its tree afresh.
TEST_F(SignalListCtrlTest, RefreshShowsWhatANewBuildShows)
{
    Open({{L"Bus", {{L"m_speed", L"SPD", L"Motor"}, {L"m_temp", L"TMP", L"Motor\tThermal"}, {L"c_roll", L"RLL", L"Chassis"},
                    {L"first", L"FST", L""}}},
          {L"Aux", {{L"a_volt", L"VLT", L"Motor"}}}});
    PresentationSettings& presentation = GetPresentationSettings();
    struct Restore {
        PresentationSettings& settings;
        const PresentationSettings kept;
        ~Restore() { settings = kept; }
    } restore{presentation, presentation};
    UINT flags = 14;
    Show();
    struct Step {
        const char* what;
        std::function<void()> change;
        std::wstring pattern;
        bool sameTree;
    };
    const Step steps[] = {
        {"a filter keystroke", [] {}, L"m", true},
        {"the filter taken back", [] {}, L"", true},
        {"a group collapsed", [&] { list.Collapse(RowOf(L"[Motor]")); }, L"", true},
        {"a check box clicked", [&] { list.ToggleCheck(RowOf(L"first"), CSignalListCtrlItem::Mixed); }, L"", true},
        {"a group text", [&] { Signal(L"c_roll")->SetGroup(L"Motor"); }, L"o", false},
        {"a symbol", [&] { Signal(L"first")->GetStoredSignal()->SetSymbol(L"ZZZ"); }, L"zz", false},
        {"a sort by symbol", [&] { list.SortByColumn(1); }, L"", false},
        {"a shortening rule", [&] { presentation.NameShortening.Split = 1; }, L"", false},
        {"the arrangement", [&] { document.document->GetSignalListSettings().IncludeSources = false; }, L"", false},
        {"a group collapsed without sources", [&] { list.Collapse(RowOf(L"[Chassis]")); }, L"", true},
        {"a group renamed", [&] { list.GetContext()->RenameGroup(L"Motor", L"Engine"); }, L"", false},
        {"no kept tree state", [&] { list.SetDisplayFlags(flags = 6); }, L"e", true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::shared_ptr<CSignalListCtrlContext> before = list.GetContext();
        step.change();
        Show(step.pattern);
        EXPECT_EQ(list.GetContext() == before, step.sameTree);
        CSignalListCtrl fresh;
        ASSERT_TRUE(fresh.Create(&parent, 3301, RECT{0, 0, 600, 400}, plat::WS_CHILD));
        fresh.SetDisplayFlags(flags);
        fresh.ShowDocument(document.document.get(), nullptr, 2, step.pattern.empty() ? nullptr : step.pattern.c_str());
        EXPECT_EQ(RowStates(list), RowStates(fresh));
        fresh.DestroyWindow();
    }
}

// Cut cells get a tool tip with the full text; cells that fit get none.
TEST_F(SignalListCtrlTest, ToolTipsOnlyForCutTexts)
{
    const std::wstring longName(120, L'x');
    Open({{L"S", {{L"short", L"sym", L""}, {longName, L"sym2", L""}}}});
    list.MoveWindow(0, 0, 300, 200);
    list.ResetColumnWidths();
    Show();
    plat::Bitmap image;
    ASSERT_TRUE(list.PrintClient(image));
    const auto& tips = list.GetToolTipRecords();
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, longName);
    const int row = RowOf(longName);
    EXPECT_EQ(tips[0].id, UINT(row * (row + 1) / 2 + row));
    const POINT inside{(tips[0].rect.left + tips[0].rect.right) / 2, (tips[0].rect.top + tips[0].rect.bottom) / 2};
    ASSERT_NE(list.HitTestToolTip(inside), nullptr);
    EXPECT_EQ(list.HitTestToolTip(RowPoint(RowOf(L"short"), inside.x)), nullptr);

    // The mouse resting on the cut cell shows the whole text; on the cell
    // that fits, nothing.
    CToolTipCtrl& shown = list.GetToolTips();
    shown.SetDelayTime(CToolTipCtrl::TTDT_AUTOMATIC, 0);
    plat::SimulateMouseMove(list, inside);
    ASSERT_TRUE(shown.IsTipShown());
    EXPECT_EQ(shown.GetShownText(), longName);
    plat::SimulateMouseMove(list, RowPoint(RowOf(L"short"), inside.x));
    EXPECT_FALSE(shown.IsTipShown());
}

// The match mark follows the filter's range onto the cut text.
TEST(MatchMarkTest, RangeMovesOntoTheCutText)
{
    struct Case {
        std::size_t start, end, full, cut;
        bool wasCut, atStart;
        std::pair<std::size_t, std::size_t> expected;
    };
    const Case cases[] = {
        {2, 5, 10, 10, false, false, {2, 5}},
        {2, 9, 10, 6, true, false, {2, 6}},   // "abc..." : runs over the dots
        {1, 2, 10, 6, true, false, {1, 2}},
        {8, 10, 10, 6, true, true, {4, 6}},  // "...hij": o = 7
        {2, 9, 10, 6, true, true, {0, 5}},
        {0, 2, 10, 6, true, true, {0, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoveMatchOntoCutText(c.start, c.end, c.full, c.cut, c.wasCut, c.atStart), c.expected)
            << c.start << ".." << c.end;
}

// A lower-case pattern marks the mixed-case letters of the name: the marked
// pixels lie over those characters.
TEST_F(SignalListCtrlTest, MatchMarkCoversMixedCaseLetters)
{
    Open({{L"S", {{L"EngineSPEed", L"", L""}}}});
    Show(L"spe");
    list.SetMatchHighlight(true);
    const int row = RowOf(L"EngineSPEed");
    ASSERT_GE(row, 0);
    const auto* item = list.GetRowItem(row);
    EXPECT_EQ(item->GetMatchRange(0), (std::pair<std::size_t, std::size_t>{6, 9}));
    plat::Bitmap image;
    ASSERT_TRUE(list.PrintClient(image));
    const RECT rect = list.GetItemRect(row);
    const int textStart = list.GetTextStart(*item);
    const int before = GetTextExtentIn(*GetDefaultFont(), L"Engine").cx;
    const int marked = GetTextExtentIn(*GetDefaultFont(), L"SPE").cx;
    auto isMark = [&](int x) {
        const COLORREF pixel = image.GetPixel(x, rect.top + 1);
        return pixel != image.GetPixel(2, rect.top + 1);
    };
    EXPECT_TRUE(isMark(textStart + before + marked / 2));
    EXPECT_FALSE(isMark(textStart + before / 2));
    EXPECT_FALSE(isMark(textStart + before + marked + 6));
    // Leaving the edit switches the mark off.
    list.SetMatchHighlight(false);
    ASSERT_TRUE(list.PrintClient(image));
    EXPECT_FALSE(isMark(textStart + before + marked / 2));
}

// The focused row gets its focus rectangle only while the list has the
// keyboard focus.
TEST_F(SignalListCtrlTest, FocusRectangleOnlyWhileTheListHasTheFocus)
{
    Open({{L"S", {{L"alpha", L"", L""}, {L"beta", L"", L""}}}});
    Show();
    const int row = RowOf(L"beta");
    ASSERT_GE(row, 0);
    list.SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    const RECT rect = list.GetItemRect(row);
    // The row drawn on its own, as focused or not.
    const auto draw = [&](UINT state) {
        plat::Bitmap image;
        EXPECT_TRUE(image.Create(rect.Width(), rect.bottom));
        plat::DC dc(image);
        list.DrawItem(dc, row, rect, state);
        return image;
    };
    const auto same = [&](const plat::Bitmap& a, const plat::Bitmap& b) {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = 0; x < rect.Width(); ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y))
                    return false;
        return true;
    };
    for (const bool listFocused : {false, true}) {
        (listFocused ? static_cast<plat::Wnd&>(list) : parent).SetFocus();
        plat::PumpMessages();
        ASSERT_EQ(plat::Wnd::GetFocus() == &list, listFocused);
        EXPECT_EQ(same(draw(LVIS_FOCUSED), draw(0)), !listFocused) << listFocused;
        // The list's own painting agrees.
        plat::Bitmap painted;
        ASSERT_TRUE(list.PrintClient(painted));
        const plat::Bitmap plain = draw(0);
        bool framed = false;
        for (int x = 0; x < rect.Width(); ++x)
            framed = framed || painted.GetPixel(x, rect.top) != plain.GetPixel(x, rect.top);
        EXPECT_EQ(framed, listFocused) << listFocused;
    }
}

// Clicking the eye of a selected row sets every selected signal row alike
// and tells the parent once.
TEST_F(SignalListCtrlTest, CheckBoxOfASelectedRowSetsAllSelected)
{
    Open({{L"S", {{L"a", L"", L""}, {L"b", L"", L""}, {L"c", L"", L""}, {L"d", L"", L""}}}});
    Signal(L"b")->SetShown(false);
    Show();
    for (const wchar_t* name : {L"a", L"b", L"c"})
        list.SetItemState(RowOf(name), LVIS_SELECTED, LVIS_SELECTED);
    plat::SimulateClick(list, plat::MouseButton::Left, CheckBox(RowOf(L"a")));
    EXPECT_EQ(parent.codes, (std::vector<UINT>{CSignalListCtrl::kNotifyChecksChanged}));
    for (const wchar_t* name : {L"a", L"b", L"c"})
        EXPECT_EQ(list.GetRowItem(RowOf(name))->GetCheckState(), CSignalListCtrlItem::Unchecked) << name;
    EXPECT_EQ(list.GetRowItem(RowOf(L"d"))->GetCheckState(), CSignalListCtrlItem::Checked);
    // The list never writes the signals itself.
    EXPECT_TRUE(Signal(L"a")->IsShown());

    // The data-source group's eye toggles all its signals.
    plat::SimulateClick(list, plat::MouseButton::Left, CheckBox(0));
    EXPECT_EQ(list.GetRowItem(0)->GetCheckState(), CSignalListCtrlItem::Checked);
    list.StoreCheckStates(2);
    EXPECT_TRUE(Signal(L"b")->IsShown());
}

// Columns wider than the list scroll sideways; an eye is hit where it is
// drawn, moved with the columns.
TEST_F(SignalListCtrlTest, EyesOfSidewaysScrolledRowsAreHitWhereDrawn)
{
    Open({{L"S", {{L"a", L"", L""}, {L"b", L"", L""}}}});
    Show();
    list.SetColumnWidth(0, 500);
    list.SetColumnWidth(1, 400);
    list.Scroll(SIZE{8, 0});
    ASSERT_EQ(list.GetScrollX(), 8);
    const int row = RowOf(L"a");
    const POINT eye = CheckBox(row);
    plat::SimulateClick(list, plat::MouseButton::Left, POINT{eye.x - 8, eye.y});
    EXPECT_EQ(list.GetRowItem(row)->GetCheckState(), CSignalListCtrlItem::Unchecked);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{CSignalListCtrl::kNotifyChecksChanged}));
}

TEST_F(SignalListCtrlTest, KeysNotifyTheParent)
{
    Open({{L"S", {{L"a", L"", L""}}}});
    Show();
    list.SetFocus();
    list.SetItemState(RowOf(L"a"), LVIS_FOCUSED, LVIS_FOCUSED);
    plat::SimulateKey(list, 'A', L"", MK_CONTROL | MK_ALT);
    EXPECT_TRUE(parent.codes.empty());
    plat::SimulateKey(list, 'A', L"", MK_CONTROL);
    EXPECT_EQ(parent.codes, (std::vector<UINT>{CSignalListCtrl::kNotifyKeys}));
    EXPECT_EQ(list.GetNotifiedKey(), UINT('A'));
    plat::SimulateKey(list, 'P', L"p");
    EXPECT_EQ(parent.codes.size(), 2u);
    EXPECT_EQ(list.GetNotifiedKey(), UINT('P'));
    // Space toggles the focused row's eye.
    plat::SimulateKey(list, VK_SPACE, L" ");
    EXPECT_EQ(parent.codes.back(), CSignalListCtrl::kNotifyChecksChanged);
    EXPECT_EQ(list.GetRowItem(RowOf(L"a"))->GetCheckState(), CSignalListCtrlItem::Unchecked);
}

// F2 renames only groups that are not data sources; a name in use is
// refused with a message and the old name stays.
TEST_F(SignalListCtrlTest, RenamingGroups)
{
    Open({{L"S", {{L"a", L"", L"One"}, {L"b", L"", L"Two"}}}});
    Show();
    list.SetFocus();
    for (const wchar_t* row : {L"[S]", L"a"}) {
        if (std::wstring(row) == L"a")
            list.Expand(RowOf(L"[One]"), nullptr, nullptr);
        list.SetItemState(RowOf(row), LVIS_FOCUSED, LVIS_FOCUSED);
        plat::SimulateKey(list, VK_F1 + 1);
        EXPECT_FALSE(list.IsRenaming()) << row;
    }
    list.SetItemState(RowOf(L"[One]"), LVIS_FOCUSED, LVIS_FOCUSED);
    plat::SimulateKey(list, VK_F1 + 1);
    ASSERT_TRUE(list.IsRenaming());
    EXPECT_EQ(list.GetEditor().GetEditText(), L"One");

    app_test::MessageBoxes boxes;
    list.GetEditor().SetText(L"Two");
    plat::SimulateKey(list.GetEditor(), VK_RETURN, L"\r");
    plat::PumpMessages();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"A signal group with this name already exists.");
    EXPECT_EQ(Signal(L"a")->GetGroup(), L"One");
    EXPECT_NE(RowOf(L"[One]"), -1);

    list.StartRename(RowOf(L"[One]"));
    ASSERT_TRUE(list.IsRenaming());
    list.GetEditor().SetText(L"Three");
    plat::SimulateKey(list.GetEditor(), VK_RETURN, L"\r");
    plat::PumpMessages();
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(Signal(L"a")->GetGroup(), L"Three");
    EXPECT_NE(RowOf(L"[Three]"), -1);
}

// Menus open on signal rows only: not over the header or a group row.
TEST_F(SignalListCtrlTest, ContextMenuOnlyOnSignalRows)
{
    Open({{L"S", {{L"a", L"", L""}}}});
    Show();
    POINT at;
    const POINT header{20, 2};
    EXPECT_FALSE(list.GetContextMenuPoint(&header, at));
    const POINT group = RowPoint(RowOf(L"[S]"), 60);
    EXPECT_FALSE(list.GetContextMenuPoint(&group, at));
    const POINT signal = RowPoint(RowOf(L"a"), 60);
    EXPECT_TRUE(list.GetContextMenuPoint(&signal, at));
    // From the keyboard: the focused row's centre.
    EXPECT_FALSE(list.GetContextMenuPoint(nullptr, at));
    list.SetItemState(RowOf(L"a"), LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_TRUE(list.GetContextMenuPoint(nullptr, at));

    // The copy of "&Signal" leaves out stacking and shifting.
    plat::Menu main;
    main.CreateMenu();
    for (int i = 0; i < 2; ++i) {
        auto empty = std::make_unique<plat::Menu>();
        empty->CreatePopupMenu();
        main.AppendPopup(std::move(empty), L"x");
    }
    auto signalMenu = std::make_unique<plat::Menu>();
    signalMenu->CreatePopupMenu();
    for (UINT id : {32868u, 32895u, 0u, 32875u, 0u, 32869u, 32888u, 32887u, 0u, 32870u})
        signalMenu->AppendMenu(id == 0 ? plat::MF_SEPARATOR : plat::MF_STRING, id, L"item");
    main.AppendPopup(std::move(signalMenu), L"&Signal");
    auto menu = CSignalListCtrl::MakeContextMenu(main);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> ids;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        ids.push_back(menu->GetMenuItemID(i));
    EXPECT_EQ(ids, (std::vector<UINT>{32875, 0, 32870}));
}

TEST_F(SignalListCtrlTest, DividerDoubleClickFitsTheColumn)
{
    Open({{L"S", {{L"a rather long signal name", L"s", L""}}}});
    list.ShowDocument(nullptr, nullptr, 2, nullptr);
    list.FitColumn(0);
    EXPECT_EQ(list.GetColumnWidth(0), 0);
    Show();
    list.FitColumn(0);
    const int start = list.GetTextStart(*list.GetRowItem(RowOf(L"a rather long signal name")));
    EXPECT_EQ(list.GetColumnWidth(0), start + GetTextExtentIn(*GetDefaultFont(), L"a rather long signal name").cx);
}

} // namespace
