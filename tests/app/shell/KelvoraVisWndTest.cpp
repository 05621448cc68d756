/*
 * Exercises the shared behaviour of CKelvoraVisWnd through TestVisWnd, a minimal subclass whose
 * header rows are 20 pixels high, one per signal of the five-signal list opened in SetUp. Most
 * tests drive the base class directly through its handlers and then read back the document's
 * selection, focus, anchor and stack flags, or the window's drag, cursor and timer state. A
 * separate test builds the signal context menu from the application's menu resources, before and
 * after trimming. Helpers turn selections into strings of "x" and "." and rows into points inside
 * them.
 */
#include "DocumentTestSupport.h"
#include "PumpUntil.h"

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/views/CKelvoraVisWnd.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "kelvora-app/views/SignalContextMenu.h"
#include "platform/MenuResource.h"
#include "platform/MessageLoop.h"

#include <string>
#include <vector>

using namespace app_test;

namespace {

// Header rows of 20 pixels, one per signal of the document's array.
class TestVisWnd : public CKelvoraVisWnd {
public:
    explicit TestVisWnd(CKelvoraDoc* document) : CKelvoraVisWnd(document, {}) {}
    std::wstring GetViewName() override { return L"Test"; }
    std::int64_t GetTimePosition() override { return 0; }
    void SetTimePosition(std::int64_t) override {}
    void OnDocumentGrown(bool, std::int64_t) override {}
    // Row = y / 20, so y = 45 gives row 2. Integer division maps y = −19…−1 to row 0, hence the y
    // >= 0 check. Rows past the last signal give −1.
    int HitTestRow(POINT point) override
    {
        const int row = point.y / 20;
        return point.y >= 0 && row < int(GetDocument()->GetSignals().size()) ? row : -1;
    }
    void RedrawSignalArea(bool, bool) override { ++redraws; }
    void ScrollToBegin() override {}
    void ScrollToEnd() override {}

    // Opens the in-place editor over the first row, an 80×20 rectangle with id 7 and the text
    // "name".
    bool OpenEditor() { return m_inPlaceEditor.Create(RECT{0, 0, 80, 20}, this, 7, L"name", true, false, false, 0); }
    CInPlaceEditor& Editor() { return m_inPlaceEditor; }

    int redraws = 0;
    int dragTicks = 0;

protected:
    // Counts drag-scroll ticks, then forwards to the base so its timer handling still runs.
    void OnTimer(UINT id) override
    {
        if (id == kDragScrollTimer)
            ++dragTicks;
        CKelvoraVisWnd::OnTimer(id);
    }
};

class KelvoraVisWndTest : public ScratchFolder {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }
    void SetUp() override
    {
        ScratchFolder::SetUp();
        OpenFiveSignalList(document, Path("list.kvtrace"));
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown removes the scratch folder.
        window.DestroyWindow();
        ScratchFolder::TearDown();
    }

    // One letter a signal: "x" selected.
    std::string Selected()
    {
        std::string text;
        for (CSignal* signal : document->GetSignals())
            text += signal->IsSelected() ? "x" : ".";
        return text;
    }
    // Character i sets the selection of signal i; signals beyond the string are left as they are.
    void Select(const std::string& states)
    {
        for (std::size_t i = 0; i < states.size(); ++i)
            document->GetSignals()[i]->SetSelected(states[i] == 'x');
    }
    // A point 5 pixels into the row: Row(3) is (10, 65), which HitTestRow maps to 3, while Row(9)
    // lands beyond the five signals.
    static POINT Row(int row) { return POINT{10, row * 20 + 5}; }

    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    TestVisWnd window{document.document.get()};
};

TEST_F(KelvoraVisWndTest, RightClickSelectsAnUnselectedSignalAloneAndKeepsASelectedGroup)
{
    struct Case {
        const char* before;
        int anchor;
        int row;
        UINT flags;
        const char* after;
        int focus;
        const char* what;
    };
    const Case cases[] = {
        {"xx...", 0, 3, 0, "...x.", 3, "unselected: selected alone"},
        {"xx.x.", 0, 1, 0, "xx.x.", -1, "selected: the group stays"},
        {"xx...", 0, 3, MK_CONTROL, "...x.", 3, "Ctrl does not add to the selection"},
        {"x....", 0, 2, MK_SHIFT, "xxx..", 2, "Shift extends from the anchor"},
        {"xx...", 0, 9, 0, "xx...", -1, "beside the list: nothing happens"},
    };
    for (const Case& c : cases) {
        Select(c.before);
        // Anchor, focus and recorded hints are reset on every case, so results do not carry over.
        document->SetAnchorSignalIndex(c.anchor);
        document->SetFocusSignalIndex(-1);
        document.view.hints.clear();
        // No application runs here, so no menu opens after the selection.
        window.OnSignalRButtonDown(c.flags, Row(c.row), true);
        EXPECT_EQ(Selected(), c.after) << c.what;
        EXPECT_EQ(document->GetFocusSignalIndex(), c.focus) << c.what;
        EXPECT_FALSE(window.IsPressed()) << c.what;
        // Hint 2 is sent only when the selection actually changed, as in the first, third and
        // fourth cases.
        const bool changed = std::string(c.before) != c.after;
        EXPECT_EQ(!document.view.hints.empty(), changed) << c.what;
        if (changed) {
            EXPECT_EQ(document.view.hints.back(), 2) << c.what;
        }
    }
}

TEST_F(KelvoraVisWndTest, DragCursorAndScrollTimerLastExactlyAsLongAsTheDrag)
{
    ASSERT_TRUE(window.Create(nullptr, 0, RECT{0, 0, 200, 200}, 0));
    // Pressed at (10, 25).
    window.OnSignalButtonDown(0, Row(1));
    // A move to (12, 27) is 2 + 2 = 4 pixels and only presses; (12, 28) makes 5 and starts the
    // drag.
    EXPECT_TRUE(window.OnSignalMouseMove(POINT{12, 27}, 5)) << "4 pixels: still only pressed";
    EXPECT_FALSE(window.IsDragging());
    EXPECT_EQ(window.GetCursor(), plat::IDC_ARROW);

    EXPECT_TRUE(window.OnSignalMouseMove(POINT{12, 28}, 5));
    ASSERT_TRUE(window.IsDragging());
    EXPECT_NE(window.GetCursor(), plat::IDC_ARROW);
    EXPECT_TRUE(PumpUntil([&] { return window.dragTicks >= 2; })) << "timer 2 ticks while dragging";

    window.CancelDrag();
    EXPECT_FALSE(window.IsDragging());
    EXPECT_FALSE(window.IsPressed());
    EXPECT_EQ(window.GetCursor(), plat::IDC_ARROW);
    // KillTimer returning false shows the timer no longer exists.
    EXPECT_FALSE(window.KillTimer(CKelvoraVisWnd::kDragScrollTimer)) << "stopped with the drag";

    // A wheel turn while pressed starts the drag at once.
    window.OnSignalButtonDown(0, Row(2));
    // Pressing alone does not drag; the wheel starts the drag at once, and releasing the button
    // ends it along with its timer and cursor.
    window.StartDragByWheel();
    EXPECT_TRUE(window.IsDragging());
    window.OnSignalButtonUp();
    EXPECT_FALSE(window.IsDragging());
    EXPECT_FALSE(window.KillTimer(CKelvoraVisWnd::kDragScrollTimer));
    EXPECT_EQ(window.GetCursor(), plat::IDC_ARROW);
}

TEST_F(KelvoraVisWndTest, KeysWhileTheEditorIsOpenGoToItBeforeAnything)
{
    ASSERT_TRUE(window.Create(nullptr, 0, RECT{0, 0, 200, 200}, 0));
    // Returns true only when a message was consumed.
    EXPECT_FALSE(window.PreTranslateMessage(WM_KEYDOWN, VK_DOWN, 0)) << "no editor open";

    ASSERT_TRUE(window.OpenEditor());
    for (UINT message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN})
        EXPECT_TRUE(window.PreTranslateMessage(message, 'A', 0)) << message;
    EXPECT_FALSE(window.PreTranslateMessage(WM_MOUSEMOVE, 0, 0)) << "only keyboard messages";

    // Waits until the editor reports closed before checking that keys pass through again.
    window.Editor().EndEdit(false);
    ASSERT_TRUE(PumpUntil([&] { return !window.Editor().IsOpen(); }));
    EXPECT_FALSE(window.PreTranslateMessage(WM_KEYDOWN, VK_DOWN, 0));
}

TEST_F(KelvoraVisWndTest, HeaderGlyphsLastAsLongAsAnyWindow)
{
    // The fixture's window has loaded the glyphs.
    ASSERT_NE(CSignalHeaderGlyphs::Linked(), nullptr) << "loaded with the window";
    ASSERT_NE(CSignalHeaderGlyphs::OffsetLater(true), nullptr);
    {
        // A second window is created and destroyed while the fixture's window still exists.
        TestVisWnd second(document.document.get());
    }
    EXPECT_NE(CSignalHeaderGlyphs::Linked(), nullptr) << "another window still shows them";
}

TEST_F(KelvoraVisWndTest, StacksRelinkAroundAGivenSignalAndShownNeighboursAreFound)
{
    const std::vector<CSignal*>& signals = document->GetSignals();
    // Signals 0 and 3 are stacked; signals 1 and 3 are selected.
    signals[0]->SetBackground(true);
    signals[1]->SetSelected(true);
    signals[3]->SetBackground(true);
    signals[3]->SetSelected(true);
    // Renumbering finds 2 stacks.
    EXPECT_EQ(window.NumberStacks(), 2);
    EXPECT_EQ(window.GetFirstSelected(), signals[1]);
    EXPECT_EQ(window.GetLastSelected(), signals[3]);

    // Hiding the stack's last signal leaves signal 3 the last shown one.
    signals[4]->SetShown(false);
    // Hiding signal 4 makes 3 the last shown signal, so relinking clears its stack flag, keeps
    // signal 0's, and sets focus and anchor to the given signal's index, 2.
    window.RelinkStacks(signals[2]);
    EXPECT_FALSE(signals[3]->IsBackground()) << "the last shown signal is never stacked";
    EXPECT_TRUE(signals[0]->IsBackground());
    EXPECT_EQ(document->GetFocusSignalIndex(), 2);
    EXPECT_EQ(document->GetAnchorSignalIndex(), 2);
    // With nullptr, focus goes to −1.
    window.RelinkStacks(nullptr);
    EXPECT_EQ(document->GetFocusSignalIndex(), -1);

    // From 3 forward there is only the hidden 4, so −1. From −1 forward the first is 0. Once 2 is
    // hidden, stepping back from 3 skips it and returns 1.
    EXPECT_EQ(window.NextShownSignal(3, 1), -1);
    EXPECT_EQ(window.NextShownSignal(-1, 1), 0);
    signals[2]->SetShown(false);
    EXPECT_EQ(window.NextShownSignal(3, -1), 1);
}

TEST_F(KelvoraVisWndTest, PagesCountEntriesOfShownSignals)
{
    struct Case {
        const char* states; // "-" plain, "b" stacked with the next shown, "h" hidden
        int a, b, c, d;
        bool widthMode;
        int pages;
        const char* what;
    };
    // Every plot is 40 high, every column 100 wide.
    const Case cases[] = {
        {"hhhhh", 100, 100, 0, 5, false, 1, "nothing shown: one page"},
        {"-----", -1, 100, 0, 5, false, 0, "no room on the first page"},
        {"-----", 100, 10, 20, 5, false, 0, "later pages smaller than the room after the last"},
        {"hh-hh", 30, 30, 0, 0, false, 1, "one entry larger than the page: one page for it"},
        {"----h", 100, 100, 0, 5, false, 2, "45 + 45, then 45 + 45"},
        {"----h", 50, 200, 0, 0, false, 2, "one on the small first page, three later"},
        {"----h", 100, 100, 30, 0, false, 3, "no room left after the last: one more page"},
        {"bh--h", 60, 60, 0, 0, false, 2, "a stack across a hidden signal: 15 + 40, then 40"},
        {"----h", 120, 120, 0, 0, true, 2, "columns at half scale: 50 each"},
    };
    // Each case sets all five signals' sizes and flags, renumbers stacks, then compares
    // CountSignalPages with the expected count; 0.5 is the scale that the last case's text calls
    // half scale.
    const std::vector<CSignal*>& signals = document->GetSignals();
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < signals.size(); ++i) {
            signals[i]->SetPlotHeight(40);
            signals[i]->SetColumnWidth(100);
            signals[i]->SetBackground(c.states[i] == 'b');
            signals[i]->SetShown(c.states[i] != 'h');
        }
        // Stacks are renumbered after the flags change and before counting.
        window.NumberStacks();
        EXPECT_EQ(window.CountSignalPages(c.a, c.b, c.c, c.d, c.widthMode, 0.5), c.pages) << c.what;
    }
}

// Every level: no separator first, last or twice in a row.
void ExpectNoSurplusSeparators(const plat::Menu& menu)
{
    const int count = menu.GetMenuItemCount();
    bool previousSeparator = true;
    for (int i = 0; i < count; ++i) {
        const bool separator = menu.GetMenuItemID(i) == 0;
        EXPECT_FALSE(separator && previousSeparator) << "separator at " << i;
        previousSeparator = separator;
        if (const plat::Menu* sub = menu.GetSubMenu(i))
            ExpectNoSurplusSeparators(*sub);
    }
    EXPECT_FALSE(count > 0 && previousSeparator) << "separator at the end";
}

TEST(SignalContextMenu, TableMenuLacksTheStackingEntriesAndSurplusSeparators)
{
    // The same checks run on the untrimmed menus and on menus passed through TrimMenus.
    for (bool trimmed : {false, true}) {
        std::unique_ptr<plat::Menu> documentMenu = plat::LoadMenu(128);
        std::unique_ptr<plat::Menu> frameMenu = plat::LoadMenu(1);
        ASSERT_NE(documentMenu, nullptr);
        ASSERT_NE(frameMenu, nullptr);
        if (trimmed)
            CKelvoraApp::TrimMenus(*documentMenu, *frameMenu);
        const plat::Menu& signalPopup = *documentMenu->GetSubMenu(2);
        ASSERT_EQ(documentMenu->GetMenuString(2), L"&Signal");

        // false builds the graph's menu: a popup copy of the Signal submenu with the same item
        // count, containing all four listed ids.
        std::unique_ptr<plat::Menu> graph = MakeSignalContextMenu(*documentMenu, false);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(graph->GetMenuItemCount(), signalPopup.GetMenuItemCount());
        EXPECT_TRUE(graph->IsPopup());
        for (UINT id : {32868u, 32895u, 32869u, 32875u})
            EXPECT_NE(graph->FindCommand(id), -1) << id;
        // Deleting from the copy leaves the main menu unchanged.
        graph->DeleteMenu(32875, plat::MF_BYCOMMAND);
        EXPECT_NE(signalPopup.FindCommand(32875), -1) << "a deep copy: the main menu is untouched";

        // true builds the table's menu: the first three ids are removed, 32875 stays, and the item
        // after it is still a submenu.
        std::unique_ptr<plat::Menu> table = MakeSignalContextMenu(*documentMenu, true);
        ASSERT_NE(table, nullptr);
        for (UINT id : {32868u, 32895u, 32869u})
            EXPECT_EQ(table->FindCommand(id), -1) << id;
        EXPECT_NE(table->FindCommand(32875), -1);
        ASSERT_NE(table->GetSubMenu(table->FindCommand(32875) + 1), nullptr) << "submenus are copied";
        ExpectNoSurplusSeparators(*table);
        EXPECT_NE(signalPopup.FindCommand(32868), -1);
    }
    // A menu without the Signal submenu yields nullptr.
    plat::Menu empty;
    empty.CreateMenu();
    EXPECT_EQ(MakeSignalContextMenu(empty, true), nullptr);
}

} // namespace
