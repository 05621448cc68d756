/*
 * Drives a lone Flags tool box, wired to a lone Flag Description box, over a sample document
 * through simulated mouse, key and window messages. It checks sorting, grouping, deleting,
 * editing, scrolling, visibility, menus, state saved in the profile and a document switch. The
 * fixture places the first document in a frame stub that the host reports as active, so the box's
 * view hints, scroll requests and tool box updates land in stubs that the tests read back. Helpers
 * locate rows by name and press at points computed from the list's column and row geometry.
 */
#include "DocFrameStub.h"
#include "DocumentTestSupport.h"
#include "LoneToolBoxFixture.h"
#include "PumpUntil.h"
#include "ViewHostStub.h"

#include "core/ResourceString.h"
#include "core/TimeStamp.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"
#include "platform/Beep.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "ui/gfx/GraphEx.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps who asked for each tool box update.
class Host : public app_test::ViewHostStub {
public:
    // Records each update request with its sender, so a test can check that the Flags box itself
    // asked for it.
    void UpdateToolBoxes(unsigned kind, const void* sender, bool) override { toolBoxes.push_back({kind, sender}); }

    std::vector<std::pair<unsigned, const void*>> toolBoxes;
};

// The sample trace (R, B, "Gap", the "Warm-up" range and the chain "Cycle")
// in a lone Flags box whose description editor is a lone Flag Description box.
class FlagToolBoxTest : public app_test::LoneToolBoxFixture {
protected:
    void SetUp() override
    {
        LoneToolBoxFixture::SetUp();
        // Beeps are counted instead of sounding; the previous handler is kept and restored in
        // TearDown.
        m_beeps = plat::SetBeepHandler([this](UINT) { ++beeps; });
        OpenSample(first, "first.kvtrace");
        // The frame must point at the document and view before the boxes are created and
        // refreshed, because the box fills its list from the active frame.
        frame.document = first.document.get();
        frame.view = &first.view;
        host.activeFrame = &frame;
        // The description box is created first so it already exists when it is attached as the
        // Flags box's editor.
        ASSERT_TRUE(description.Create(L"Flag Description", nullptr, CDescriptionToolBox::kId, 0));
        ASSERT_TRUE(box.Create(L"Flags", nullptr, CFlagToolBox::kId, 0));
        box.SetDescriptionEditor(&description);
        box.MoveWindow(0, 0, 760, 360);
        box.ShowWindow(SW_SHOW);
        // Refresh followed by a pump leaves the rows filled before any test reads them.
        box.Refresh(false);
        plat::PumpMessages();
    }
    void TearDown() override
    {
        // The Flags box is destroyed before the description box it edits through, then pending
        // messages are drained before the beep handler is restored.
        box.DestroyWindow();
        description.DestroyWindow();
        plat::PumpMessages();
        plat::SetBeepHandler(m_beeps);
        LoneToolBoxFixture::TearDown();
    }
    CFlagList& Flags() { return first->GetFlagList(); }
    CFlagListCtrl& List() { return box.GetList(); }
    std::vector<std::wstring> RowNames()
    {
        std::vector<std::wstring> names;
        for (int row = 0; row < List().GetItemCount(); ++row)
            names.push_back(List().GetRowEntry(row)->GetName());
        return names;
    }
    int Row(const std::wstring& name)
    {
        // Returns the first row whose name matches; rows share names only if entries do.
        for (int row = 0; row < List().GetItemCount(); ++row)
            if (List().GetRowEntry(row)->GetName() == name)
                return row;
        // Returns -1 after recording a failure, so a missing row fails the test instead of
        // silently pressing row -1.
        ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
        return -1;
    }
    POINT At(int row, int x)
    {
        const RECT rect = List().GetItemRect(row);
        // The vertical middle of the row's rectangle, at a caller-chosen x inside the list.
        return POINT{x, (rect.top + rect.bottom) / 2};
    }
    void Press(int row, UINT modifiers = 0, int x = 100)
    {
        plat::SimulateMouseDown(List(), plat::MouseButton::Left, At(row, x), modifiers);
        plat::SimulateMouseUp(List(), plat::MouseButton::Left, At(row, x), modifiers);
    }
    void Select(std::initializer_list<const wchar_t*> names)
    {
        bool first = true;
        for (const wchar_t* name : names) {
            // The first name replaces the selection with a plain press; each later one is added
            // with Ctrl held.
            Press(Row(name), first ? 0 : MK_CONTROL);
            first = false;
        }
    }
    void HeaderClick(int column)
    {
        // The header point is the sum of the widths of the preceding columns plus half the clicked
        // column's width; it assumes the list is not scrolled sideways.
        int x = 0;
        for (int index = 0; index < column; ++index)
            x += List().GetColumnWidth(index);
        const POINT point{x + List().GetColumnWidth(column) / 2, List().GetHeaderHeight() / 2};
        plat::SimulateMouseDown(List(), plat::MouseButton::Left, point);
        plat::SimulateMouseUp(List(), plat::MouseButton::Left, point);
    }
    void Key(UINT key, const std::wstring& text = {}) { plat::SimulateKey(List(), key, text); }
    // The in-place editor opened on the row's column, given a text and Enter.
    void EditCell(int row, int column, const std::wstring& text)
    {
        List().BeginEdit(row, column);
        ASSERT_TRUE(List().GetEditor().IsOpen());
        List().GetEditor().SetText(text);
        // Passing true ends the edit as accepted, and the pump then delivers the messages the
        // commit posts.
        List().GetEditor().EndEdit(true);
        plat::PumpMessages();
    }

    app_test::TestHost documents;
    app_test::OpenDocument first;
    app_test::DocFrameStub frame;
    Host host;
    CDescriptionToolBox description;
    CFlagToolBox box;
    int beeps = 0;

private:
    plat::BeepHandler m_beeps;
};

TEST_F(FlagToolBoxTest, ShowsTheDocumentInTimeOrderAndSortsByTheHeader)
{
    const std::vector<std::wstring> byTime{L"Warm-up", L"R", L"Gap", L"B", L"Cycle"};
    // The sample's five top-level rows, with the chain collapsed into its single group row.
    EXPECT_EQ(RowNames(), byTime);
    // The chain opens below its row, its points in time order.
    plat::SimulateMouseDown(List(), plat::MouseButton::Left, At(Row(L"Cycle"), 5));
    // Pressing the expand column at x = 5 opens the chain: 5 rows plus its 3 points gives 8.
    EXPECT_EQ(List().GetItemCount(), 8);
    EXPECT_EQ(AsGroup(List().GetRowEntry(4)), Flags().FindGroup(L"Cycle"));
    EXPECT_EQ(List().GetRowEntry(5)->GetGroup(), Flags().FindGroup(L"Cycle"));

    HeaderClick(CFlagListCtrl::kNameColumn);
    // A second click on the same header negates the mode, turning ascending into descending.
    EXPECT_EQ(List().GetSortMode(), 3);
    HeaderClick(CFlagListCtrl::kNameColumn);
    EXPECT_EQ(List().GetSortMode(), -3);
    // Descending by name puts "Warm-up" first, as W comes last among the sample's first letters.
    EXPECT_EQ(RowNames().front(), L"Warm-up");
    HeaderClick(CFlagListCtrl::kPositionColumn);
    // Switching to another column keeps the current direction, so descending by name becomes
    // descending by position.
    EXPECT_EQ(List().GetSortMode(), -5);
    EXPECT_EQ(RowNames().front(), L"Cycle");
    EXPECT_EQ(RowNames().back(), L"Warm-up");
    // The expand column does not sort; the group keeps its members below it.
    HeaderClick(CFlagListCtrl::kExpandColumn);
    EXPECT_EQ(List().GetSortMode(), -5);
    // Modes 8 and 0 are refused and leave the current mode in place.
    EXPECT_FALSE(List().SetSortMode(8));
    EXPECT_FALSE(List().SetSortMode(0));
    EXPECT_EQ(List().GetSortMode(), -5);
}

TEST_F(FlagToolBoxTest, GroupAndUngroupFollowTheSelection)
{
    Select({L"Gap", L"Warm-up"});
    box.UpdateButtons();
    // Two plain flags can form a group, and nothing selected is a group yet.
    EXPECT_TRUE(List().CanGroup());
    EXPECT_FALSE(List().CanUngroup());
    // A cursor cannot join a group; the chain cannot be dissolved.
    Select({L"Gap", L"R"});
    EXPECT_FALSE(List().CanGroup());
    Select({L"Cycle"});
    EXPECT_FALSE(List().CanGroup());
    EXPECT_FALSE(List().CanUngroup());

    Select({L"Gap", L"Warm-up"});
    box.SendMessage(WM_COMMAND, CFlagToolBox::kGroupButtonId, 0);
    // A new group takes the name held in this string resource.
    const std::wstring groupName = plat::LoadString(CFlagListCtrl::kGroupNameText);
    CFlagGroup* group = Flags().FindGroup(groupName);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetMembers().size(), 2u);
    // The collapsed group row replaces its two members in the list.
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{groupName, L"R", L"B", L"Cycle"}));
    EXPECT_EQ(List().GetSelectedCount(), 1);
    EXPECT_TRUE(group->IsSelected());
    EXPECT_TRUE(List().CanUngroup());

    box.SendMessage(WM_COMMAND, CFlagToolBox::kUngroupButtonId, 0);
    EXPECT_EQ(Flags().FindGroup(groupName), nullptr);
    // Ungrouping puts the members back in time order.
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Warm-up", L"R", L"Gap", L"B", L"Cycle"}));
    // The former members stay selected.
    EXPECT_EQ(List().GetSelectedCount(), 2);
    EXPECT_TRUE(Flags().FindFlag(L"Gap")->IsSelected());
}

TEST_F(FlagToolBoxTest, DeleteRemovesGroupsMembersAndWhatTheEditorShows)
{
    // A collapsed chain with all its points; the chain band goes, so hint 0.
    Select({L"Cycle"});
    Key(VK_DELETE);
    EXPECT_EQ(Flags().FindGroup(L"Cycle"), nullptr);
    EXPECT_EQ(Flags().size(), 4u);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"Warm-up", L"R", L"Gap", L"B"}));
    ASSERT_FALSE(first.view.hints.empty());
    EXPECT_EQ(first.view.hints.back(), 0);

    // The last member's row takes its group's row along.
    Select({L"Gap", L"Warm-up"});
    box.SendMessage(WM_COMMAND, CFlagToolBox::kGroupButtonId, 0);
    CFlagGroup* group = Flags().FindGroup(plat::LoadString(CFlagListCtrl::kGroupNameText));
    ASSERT_NE(group, nullptr);
    // Right arrow on the focused group row expands it: the group, its 2 members, R and B give 5
    // rows.
    Key(VK_RIGHT);
    ASSERT_EQ(List().GetItemCount(), 5);
    Select({L"Gap", L"Warm-up"});
    // The editor shows the group whose member rows are all selected, while
    // its own row is not.
    description.SetEntry(group);
    ASSERT_FALSE(group->IsSelected());
    Key(VK_DELETE);
    // Deleting every member removes the group as well, so the editor, which showed that group, is
    // cleared.
    EXPECT_EQ(description.GetEntry(), nullptr);
    EXPECT_EQ(RowNames(), (std::vector<std::wstring>{L"R", L"B"}));
    EXPECT_EQ(Flags().size(), 2u);
    EXPECT_EQ(first.view.hints.back(), 4);
    plat::Bitmap shot;
    // Painting the editor after the deletion must still succeed.
    EXPECT_TRUE(description.PrintClient(shot));
}

TEST_F(FlagToolBoxTest, ReservedNamesAreRefusedWithTheMessage)
{
    app_test::MessageBoxes boxes;
    const int gap = Row(L"Gap");
    // Each cursor name is refused, including "B" with a trailing space; each refusal shows one
    // message and keeps the old name.
    for (const wchar_t* name : {L"B", L"B ", L"R"}) {
        EditCell(gap, CFlagListCtrl::kNameColumn, name);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown.back().text, plat::LoadString(CFlagListCtrl::kReservedNameText));
        EXPECT_EQ(Flags().FindFlag(L"Gap")->GetName(), L"Gap");
    }
    EXPECT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(Flags().GetBlueCursor(), Flags().FindFlag(L"B"));

    EditCell(gap, CFlagListCtrl::kNameColumn, L"Stop");
    // After the rename the focused row holds the renamed flag.
    EXPECT_EQ(Flags().FindFlag(L"Stop"), List().GetRowEntry(List().GetNextItem(-1, LVNI_FOCUSED)));
    EXPECT_EQ(boxes.shown.size(), 3u);
    // A successful rename asks for a Flags tool box update and sends the same view hint as a
    // visibility change of a plain flag.
    EXPECT_EQ(host.toolBoxes.back().first, CFlagToolBox::kId);
    EXPECT_EQ(first.view.hints.back(), 4);

    // A cursor's name does not open; a group's position neither.
    List().BeginEdit(Row(L"R"), CFlagListCtrl::kNameColumn);
    EXPECT_FALSE(List().GetEditor().IsOpen());
    List().BeginEdit(Row(L"Cycle"), CFlagListCtrl::kPositionColumn);
    EXPECT_FALSE(List().GetEditor().IsOpen());
    // Each refused edit beeps once, so the two refusals give 2.
    EXPECT_EQ(beeps, 2);
}

TEST_F(FlagToolBoxTest, APositionPastTheEndLandsAtTheEnd)
{
    const std::int64_t end = first->GetEndTime();
    // A time 3 seconds past the document's end, formatted as the position column shows times.
    const std::wstring beyond = first->FormatTime(TimeStamp().FromNanoseconds(end + 3'000'000'000LL), 4);
    EditCell(Row(L"Gap"), CFlagListCtrl::kPositionColumn, beyond);
    CFlag* gap = Flags().FindFlag(L"Gap");
    // The position is clamped to the document's end.
    EXPECT_EQ(gap->GetTime(), end);
    EXPECT_EQ(RowNames().back(), L"Gap");
    // The moved flag is re-sorted to the last row, and that row is the only selected one.
    EXPECT_EQ(List().GetNextItem(-1, LVNI_SELECTED), List().GetItemCount() - 1);
    EXPECT_EQ(List().GetSelectedCount(), 1);

    const std::int64_t start = first->GetStartTime();
    EditCell(Row(L"Gap"), CFlagListCtrl::kPositionColumn,
             first->FormatTime(TimeStamp().FromNanoseconds(start - 3'000'000'000LL), 4));
    // A time 3 seconds before the start is clamped to the start in the same way.
    EXPECT_EQ(gap->GetTime(), start);
}

// A box narrower than the columns scrolls them sideways: an edit first
// brings its cell to the view's left edge, and the icon columns are hit
// where they are drawn.
TEST_F(FlagToolBoxTest, ANarrowBoxScrollsSidewaysToTheCellItEdits)
{
    box.MoveWindow(0, 0, 300, 360);
    plat::PumpMessages();
    CFlagListCtrl& list = List();
    RECT client;
    list.GetClientRect(&client);
    // The row area stops above the client bottom only when a horizontal scroll bar takes space
    // below it.
    ASSERT_LT(list.GetRowArea().bottom, client.bottom) << "the sideways bar is shown";
    const int view = list.GetRowArea().Width();
    int columns = 0;
    for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
        columns += list.GetColumnWidth(column);
    const auto columnLeft = [&](int column) {
        int left = 0;
        for (int index = 0; index < column; ++index)
            left += list.GetColumnWidth(index);
        return left;
    };
    const int gap = Row(L"Gap");
    // The editor lies over the cell, inside the view.
    const auto editorInView = [&] {
        RECT editor;
        list.GetEditor().GetWindowRect(&editor);
        POINT origin{0, 0};
        list.ClientToScreen(&origin);
        // The editor is in view when both its edges, measured from the list's client origin, lie
        // within the row area's width.
        return editor.left - origin.x >= 0 && editor.right - origin.x <= view;
    };
    struct Case {
        int column;
        int scrollBefore;
        int scrollAfter;
    };
    const int position = columnLeft(CFlagListCtrl::kPositionColumn);
    const int name = columnLeft(CFlagListCtrl::kNameColumn);
    // The position column must reach past the view, or the first case could not test a scroll.
    ASSERT_GT(position + list.GetColumnWidth(CFlagListCtrl::kPositionColumn), view) << "Position reaches past the view";
    // A cell not fully visible is scrolled to the view's left edge, such as the position column
    // from 0, or the name column from the position's offset; a fully visible cell, such as the
    // name column at scroll 0, leaves the scroll unchanged.
    for (const Case& c : {Case{CFlagListCtrl::kPositionColumn, 0, position},
                          Case{CFlagListCtrl::kNameColumn, position, name},
                          Case{CFlagListCtrl::kNameColumn, 0, 0}}) {
        list.Scroll(SIZE{c.scrollBefore - list.GetScrollX(), 0});
        ASSERT_EQ(list.GetScrollX(), c.scrollBefore);
        list.BeginEdit(gap, c.column);
        ASSERT_TRUE(list.GetEditor().IsOpen()) << c.column;
        EXPECT_EQ(list.GetScrollX(), c.scrollAfter) << c.column << " from " << c.scrollBefore;
        EXPECT_TRUE(editorInView()) << c.column << " from " << c.scrollBefore;
        // False cancels the edit, so no case changes the flag before the next one starts.
        list.GetEditor().EndEdit(false);
        plat::PumpMessages();
    }
    // The description goes to the left edge as far as the columns reach.
    list.BeginEdit(gap, CFlagListCtrl::kDescriptionColumn);
    // The scroll stops at its largest value, the columns' total width minus the view's width, when
    // the description's left edge lies beyond it.
    EXPECT_EQ(list.GetScrollX(), std::min(columnLeft(CFlagListCtrl::kDescriptionColumn), columns - view));

    // Scrolled by 20 pixels, the eye column starts at the view's left edge.
    list.Scroll(SIZE{20 - list.GetScrollX(), 0});
    ASSERT_TRUE(Flags().FindFlag(L"Gap")->IsVisible());
    plat::SimulateMouseDown(list, plat::MouseButton::Left, At(gap, 5));
    // A press at x = 5 while scrolled by 20 toggles the eye column, showing that hits are tested
    // in scrolled coordinates.
    EXPECT_FALSE(Flags().FindFlag(L"Gap")->IsVisible());
}

// The list scrolled by its bars while a cell is being edited: the editor
// does not stay behind over another cell; what was typed is kept, as when
// the editor loses the focus.
TEST_F(FlagToolBoxTest, ScrollingTheListEndsTheEditKeepingTheText)
{
    box.MoveWindow(0, 0, 300, 130);
    plat::PumpMessages();
    CFlagListCtrl& list = List();
    // Both preconditions are checked so that either bar can actually scroll the list.
    ASSERT_LT(list.GetCountPerPage(), list.GetItemCount()) << "the rows reach past the view";
    ASSERT_LT(list.GetRowArea().Width(), list.GetColumnWidth(0) + list.GetColumnWidth(1) + list.GetColumnWidth(2) +
                                             list.GetColumnWidth(CFlagListCtrl::kNameColumn) +
                                             list.GetColumnWidth(CFlagListCtrl::kPositionColumn))
        << "the columns reach past the view";
    struct Case {
        UINT message;
        const wchar_t* name;
    };
    for (const Case& c : {Case{CScrollBarCtrl::WM_HSCROLL, L"Sideways"}, Case{CScrollBarCtrl::WM_VSCROLL, L"Down"}}) {
        SCOPED_TRACE(c.message);
        // Scrolls back to the top-left before each case so the row positions are known.
        list.Scroll(SIZE{-list.GetScrollX(), -list.GetTopIndex() * 100});
        // Sideways edits Gap; the downward case edits the top row, Warm-up, which one line down
        // scrolls out of the view.
        const int gap = Row(c.message == CScrollBarCtrl::WM_HSCROLL ? L"Gap" : L"Warm-up");
        list.BeginEdit(gap, CFlagListCtrl::kNameColumn);
        ASSERT_TRUE(list.GetEditor().IsOpen());
        list.GetEditor().SetText(c.name);
        const int scrollX = list.GetScrollX();
        const int top = list.GetTopIndex();
        // One line toward the end, as a click on the scroll bar's arrow sends it.
        list.SendMessage(c.message, CScrollBarCtrl::SB_LINEDOWN, 0);
        ASSERT_TRUE(list.GetScrollX() != scrollX || list.GetTopIndex() != top) << "the list scrolled";
        plat::PumpMessages();
        EXPECT_FALSE(list.GetEditor().IsOpen());
        // The typed text becomes the flag's name, so it can be found under that name.
        EXPECT_NE(Flags().FindFlag(c.name), nullptr) << "the typed name was kept";
    }
}

TEST_F(FlagToolBoxTest, VisibilityTogglesSendTheHintTheChainLevelsNeed)
{
    // The eye of a plain flag: hint 4.
    plat::SimulateMouseDown(List(), plat::MouseButton::Left, At(Row(L"Gap"), 30));
    EXPECT_FALSE(Flags().FindFlag(L"Gap")->IsVisible());
    // A plain flag's visibility toggle sends exactly this one hint, and the tool box update names
    // the Flags box as its sender.
    EXPECT_EQ(first.view.hints, (std::vector<int>{4}));
    EXPECT_EQ(host.toolBoxes.back(), (std::pair<unsigned, const void*>{CFlagToolBox::kId, &box}));
    // The chain's eye takes its band away: hint 0.
    ASSERT_EQ(Flags().GetLevelCount(), 1);
    plat::SimulateMouseDown(List(), plat::MouseButton::Left, At(Row(L"Cycle"), 30));
    // Hiding the chain removes its band, leaving no levels.
    EXPECT_EQ(Flags().GetLevelCount(), 0);
    EXPECT_EQ(first.view.hints.back(), 0);

    // Space on the focused, unselected hidden flag shows only that flag.
    Select({L"B"});
    // Focus moves to the hidden Gap while B alone stays selected.
    List().SetItemState(Row(L"Gap"), LVIS_FOCUSED, LVIS_FOCUSED);
    Key(VK_SPACE, L" ");
    EXPECT_TRUE(Flags().FindFlag(L"Gap")->IsVisible());
    // Space on an unselected focused row acts on that row only: Gap is shown and the selected B is
    // left as it was.
    EXPECT_TRUE(Flags().FindFlag(L"B")->IsVisible());
    // On a selected row it hides the whole selection.
    Select({L"Gap", L"B"});
    Key(VK_SPACE, L" ");
    EXPECT_FALSE(Flags().FindFlag(L"Gap")->IsVisible());
    EXPECT_FALSE(Flags().FindFlag(L"B")->IsVisible());
    // On a selected row, Space toggles every selected row and leaves the unselected R alone.
    EXPECT_TRUE(Flags().FindFlag(L"R")->IsVisible());
}

TEST_F(FlagToolBoxTest, ARightPressSelectsAnUnselectedRowOnly)
{
    Select({L"Gap", L"B"});
    plat::SimulateMouseDown(List(), plat::MouseButton::Right, At(Row(L"Gap"), 100));
    // A right press on an already selected row keeps the selection and moves only the focus.
    EXPECT_EQ(List().GetSelectedCount(), 2);
    EXPECT_EQ(List().GetNextItem(-1, LVNI_FOCUSED), Row(L"Gap"));
    plat::SimulateMouseDown(List(), plat::MouseButton::Right, At(Row(L"R"), 100));
    // A right press on an unselected row replaces the selection with that row.
    EXPECT_EQ(List().GetSelectedCount(), 1);
    EXPECT_TRUE(Flags().GetRedCursor()->IsSelected());
    EXPECT_FALSE(Flags().FindFlag(L"Gap")->IsSelected());
    // The menu for a cursor: measuring yes, renaming and moving by text no.
    std::unique_ptr<plat::Menu> menu = List().MakeContextMenu();
    ASSERT_NE(menu, nullptr);
    const plat::Menu& popup = *menu->GetSubMenu(0);
    auto grayed = [&popup](UINT id) { return (popup.GetMenuState(id, plat::MF_BYCOMMAND) & plat::MF_GRAYED) != 0; };
    // For a cursor the menu allows measuring, moving by position and deleting, and grays renaming,
    // colour, showing and grouping.
    EXPECT_FALSE(grayed(CFlagListCtrl::kCmdMeasure));
    EXPECT_TRUE(grayed(CFlagListCtrl::kCmdRename));
    EXPECT_FALSE(grayed(CFlagListCtrl::kCmdPosition));
    EXPECT_TRUE(grayed(CFlagListCtrl::kCmdColor));
    EXPECT_TRUE(grayed(CFlagListCtrl::kCmdShow));
    EXPECT_TRUE(grayed(CFlagListCtrl::kCmdGroup));
    EXPECT_FALSE(grayed(CFlagListCtrl::kCmdDelete));
    // A command arrives as the menu sends it.
    List().SendMessage(WM_COMMAND, CFlagListCtrl::kCmdMeasure, 0);
    EXPECT_EQ(host.measurePopUps, 1);
    List().SendMessage(WM_COMMAND, CFlagListCtrl::kCmdScrollTo, 0);
    // Scroll-to asks the view to scroll to the red cursor's time.
    EXPECT_EQ(first.view.scrolledTo, (std::vector<std::int64_t>{Flags().GetRedCursor()->GetTime()}));
}

TEST_F(FlagToolBoxTest, EnterScrollsToTheFocusedFlagAndTheEditorFollowsTheFocus)
{
    Select({L"Gap"});
    EXPECT_EQ(description.GetEntry(), Flags().FindFlag(L"Gap"));
    // Enter asks the view to scroll to the focused flag's time.
    Key(VK_RETURN);
    EXPECT_EQ(first.view.scrolledTo, (std::vector<std::int64_t>{Flags().FindFlag(L"Gap")->GetTime()}));
    Key(VK_DOWN);
    // Down moves focus and selection to the next row in time order, B, and the editor follows.
    EXPECT_EQ(description.GetEntry(), Flags().GetBlueCursor());
    EXPECT_TRUE(Flags().GetBlueCursor()->IsSelected());
    EXPECT_FALSE(Flags().FindFlag(L"Gap")->IsSelected());
    // Without an active view the list's notifications change nothing.
    host.activeFrame = nullptr;
    Key(VK_RETURN);
    // With no active frame Enter records no further scroll.
    EXPECT_EQ(first.view.scrolledTo.size(), 1u);
}

TEST_F(FlagToolBoxTest, TwoButtonUpdatesInOneTickRetryOnceByTimer)
{
    DWORD tick = 1000;
    box.SetTickSource([&tick] { return tick; });
    // The first update in a tick applies at once.
    EXPECT_TRUE(box.UpdateButtons());
    Select({L"Gap", L"Warm-up"});
    // A second update within the same tick is refused and a retry timer is armed, so the group
    // button stays disabled for now.
    EXPECT_FALSE(box.UpdateButtons());
    EXPECT_TRUE(box.IsButtonTimerPending());
    EXPECT_FALSE(box.GetGroupButton().IsWindowEnabled());
    // A further refused update in the same tick still arms just the one timer.
    EXPECT_FALSE(box.UpdateButtons());
    ++tick;
    // Once the tick moves on, the timer's single retry applies the buttons for the current
    // selection.
    EXPECT_TRUE(app_test::PumpUntil([&] { return !box.IsButtonTimerPending(); }));
    EXPECT_TRUE(box.GetGroupButton().IsWindowEnabled());
    EXPECT_FALSE(box.GetUngroupButton().IsWindowEnabled());
}

TEST_F(FlagToolBoxTest, SortModeAndColumnWidthsRoundTripThroughTheProfile)
{
    List().SetSortMode(-4);
    List().SetColumnWidth(CFlagListCtrl::kNameColumn, 77);
    box.SaveState(L"Test");
    const std::wstring section = CToolBox::StateSection(L"Test", CFlagToolBox::kId);
    std::vector<BYTE> stored;
    ASSERT_TRUE(plat::Profile::GetBinary(section, L"TableColumns", stored));
    // The widths are stored as 8 values of 4 bytes each, 32 bytes in all.
    ASSERT_EQ(stored.size(), 32u);

    CFlagToolBox other;
    ASSERT_TRUE(other.Create(L"Flags", nullptr, CFlagToolBox::kId, 0));
    other.LoadState(L"Test");
    EXPECT_EQ(other.GetList().GetSortMode(), -4);
    EXPECT_EQ(other.GetList().GetColumnWidth(CFlagListCtrl::kNameColumn), 77);

    // Wrong sizes, negative widths and icon columns are not applied; a mode
    // out of range changes nothing.
    auto widths = [](std::int32_t name, std::int32_t icon) {
        std::vector<BYTE> bytes(32);
        // In stored order: three icon columns, the name column, then four other columns.
        const std::int32_t values[8] = {icon, icon, icon, name, 60, 60, 60, 60};
        std::memcpy(bytes.data(), values, 32);
        return bytes;
    };
    // A blob one byte short or long is ignored as a whole, so the name keeps 77.
    for (std::size_t size : {31u, 33u}) {
        std::vector<BYTE> wrong = widths(99, 20);
        wrong.resize(size);
        plat::Profile::WriteBinary(section, L"TableColumns", wrong);
        other.LoadState(L"Test");
        EXPECT_EQ(other.GetList().GetColumnWidth(CFlagListCtrl::kNameColumn), 77) << size;
    }
    plat::Profile::WriteBinary(section, L"TableColumns", widths(-5, 90));
    plat::Profile::WriteInt(section, L"SortMode", 9);
    other.LoadState(L"Test");
    // A negative width is skipped, icon columns keep their fixed width, the remaining columns take
    // 60, and sort mode 9 is ignored.
    EXPECT_EQ(other.GetList().GetColumnWidth(CFlagListCtrl::kNameColumn), 77);
    EXPECT_EQ(other.GetList().GetColumnWidth(CFlagListCtrl::kVisibilityColumn), CFlagListCtrl::kIconColumnWidth);
    EXPECT_EQ(other.GetList().GetColumnWidth(CFlagListCtrl::kColorColumn), 60);
    EXPECT_EQ(other.GetList().GetSortMode(), -4);
    other.DestroyWindow();
}

// Another document becomes active, then the first one closes: no row and
// no editor is left on its flags (the address sanitizer watches).
TEST_F(FlagToolBoxTest, ASwitchOfDocumentsLeavesNothingOnTheOldFlags)
{
    Select({L"Gap"});
    ASSERT_EQ(description.GetEntry(), Flags().FindFlag(L"Gap"));
    app_test::OpenDocument second;
    OpenSample(second, "second.kvtrace");
    frame.document = second.document.get();
    frame.view = &second.view;
    box.Refresh(false);
    // Refresh follows the frame's new document, and the editor no longer shows a flag of the old
    // one.
    EXPECT_EQ(List().GetDocument(), second.document.get());
    EXPECT_NE(description.GetEntry(), Flags().FindFlag(L"Gap"));
    first.document->RemoveView(&first.view);
    first.document.reset();
    plat::Bitmap shot;
    // Both boxes still paint after the first document is destroyed, so neither may touch its
    // flags.
    EXPECT_TRUE(box.PrintClient(shot));
    EXPECT_TRUE(description.PrintClient(shot));
    // The last document goes: an empty list.
    frame.document = nullptr;
    frame.view = nullptr;
    box.Refresh(false);
    // With no document the list is empty and the editor shows nothing.
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(description.GetEntry(), nullptr);
}

} // namespace
