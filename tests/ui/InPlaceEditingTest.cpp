/*
 * Tests the in-place text editor and the text drop-down list that a grid cell opens, by sending
 * them window messages directly and reading what the host window recorded. Each InPlaceEditing
 * test opens an editor as child 5 of the host with the text "12" and a digits-only filter, types
 * through WM_CHAR, then checks the notification codes the host heard, the texts the filter was
 * told to commit, and whether the editor is gone after messages are pumped. DropDown tests give an
 * enumeration item three tables, select its third entry, and drive the list with keys and mouse
 * messages. One test checks the list's below-or-above placement with no window at all.
 */
#include "ui/CChoiceDropDownList.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CInPlaceEditor.h"
#include "ui/CTextChoiceDropDownList.h"
#include "ui/IEnumTypeTableSource.h"
#include "ui/IInPlaceEditInputFilter.h"
#include "ui/PropertyEditing.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lets control characters below 0x20, such as Enter, Tab and Escape, through together with the
// digits, so only printable non-digits like "x" are refused; CommitText keeps every committed text
// so tests can count the commits.
struct DigitsOnly : IInPlaceEditInputFilter {
    void CommitText(std::wstring text) override { committed.push_back(text); }
    bool AcceptsChar(UINT ch) const override { return ch < 0x20 || (ch >= L'0' && ch <= L'9'); }
    std::vector<std::wstring> committed;
};

// A second child that can take the focus away from an editor.
class FocusTaker : public plat::Wnd {};

class InPlaceEditing : public GuiTest {
protected:
    CInPlaceEditor* Open(bool modified, bool cancelOnFocusLoss = false)
    {
        // The editor is heap-allocated and the fixture never deletes it; the focus-loss test
        // checks that child 5 is gone after the editor ends and messages are pumped.
        auto* editor = new CInPlaceEditor(RECT{10, 10, 150, 30}, &host, 5, L"12", true, cancelOnFocusLoss, modified, 0);
        editor->SetInputFilter(&filter);
        // Handles whatever creating the editor queued before the test sends its own input.
        Pump();
        return editor;
    }
    void Type(CInPlaceEditor* editor, const std::wstring& text)
    {
        // Each character is a separate WM_CHAR, sent synchronously, so the filter judges them one
        // at a time.
        for (wchar_t ch : text)
            editor->SendMessage(WM_CHAR, ch, 0);
    }
    DigitsOnly filter;
};

TEST_F(InPlaceEditing, FocusLossCommitsOnlyAModifiedEditor)
{
    // presetModified opens the editor already marked modified, typed adds a "7" before the focus
    // leaves, and expected is the single code the host must hear.
    struct Case {
        bool presetModified, cancelOnFocusLoss, typed;
        UINT expected;
    };
    // A preset-modified editor commits, an untouched one only ends, typing makes it commit, and
    // with cancelOnFocusLoss even a modified, typed-in editor only ends.
    for (const Case& c : {Case{true, false, false, NotifyValueCommitted}, Case{false, false, false, NotifyEditEnded},
                          Case{false, false, true, NotifyValueCommitted}, Case{true, true, true, NotifyEditEnded}}) {
        // The host and the filter keep their records across iterations, so both are cleared each
        // time.
        host.codes.clear();
        filter.committed.clear();
        CInPlaceEditor* editor = Open(c.presetModified, c.cancelOnFocusLoss);
        if (c.typed)
            Type(editor, L"7");
        editor->SendMessage(WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(host.codes, std::vector<UINT>{c.expected});
        // A commit reaches the filter exactly once; an edit that only ends reaches it zero times.
        EXPECT_EQ(filter.committed.size(), c.expected == NotifyValueCommitted ? 1u : 0u);
        Pump();
        // Each iteration thus starts without the previous iteration's editor.
        EXPECT_EQ(host.GetDlgItem(5), nullptr);
    }
}

TEST_F(InPlaceEditing, EndsOnceAndFiltersTypedCharacters)
{
    CInPlaceEditor* editor = Open(false);
    EXPECT_EQ(editor->GetEditText(), L"12");
    Type(editor, L"3x4");
    // The whole text was selected, so typing replaced it; "x" was refused.
    EXPECT_EQ(editor->GetEditText(), L"34");
    // Enter commits; the focus loss and the Escape after it must add no second notification and no
    // second commit, which the one-element expectations check.
    editor->SendMessage(WM_CHAR, L'\r', 0);
    editor->SendMessage(WM_KILLFOCUS, 0, 0);
    editor->SendMessage(WM_CHAR, 27, 0);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyValueCommitted});
    EXPECT_EQ(filter.committed, std::vector<std::wstring>{L"34"});
    // The static last text still gives the edited text once the editor has ended.
    EXPECT_EQ(CInPlaceEditor::GetLastText(), L"34");
    Pump();
}

// The click that opens an editor may reach a window that is not active yet:
// the control clicked asks for the focus, then the editor does. Once the
// window is active the editor has the focus, so that it hears when it loses
// it again.
TEST_F(InPlaceEditing, HasTheFocusOnceItsWindowIsActive)
{
    FocusTaker clicked;
    ASSERT_TRUE(clicked.Create(&host, 6, RECT{0, 0, 10, 10}, plat::WS_CHILD | plat::WS_VISIBLE));
    ASSERT_EQ(plat::Wnd::GetFocus(), nullptr) << "the window must not be active yet";
    // The child takes the focus first, in the order the click would give it.
    clicked.SetFocus();
    CInPlaceEditor* editor = Open(false);
    EXPECT_EQ(plat::Wnd::GetFocus(), editor);
    // Escape ends the editor before tear-down.
    editor->SendMessage(WM_CHAR, 27, 0);
    Pump();
}

TEST_F(InPlaceEditing, TabStaysInTheEditor)
{
    CInPlaceEditor* editor = Open(true);
    // Tab passes the filter as a control character, yet no notification or command follows and the
    // text stays "12".
    editor->SendMessage(WM_CHAR, L'\t', 0);
    EXPECT_TRUE(host.codes.empty());
    EXPECT_TRUE(host.commands.empty());
    EXPECT_EQ(editor->GetEditText(), L"12");
    editor->SendMessage(WM_CHAR, 27, 0);
    Pump();
}

TEST_F(InPlaceEditing, EscapeKeepsTheInitialTextAndTheLimitHolds)
{
    CInPlaceEditor* editor = Open(true);
    // 1200 nines against a limit of 1000: the last 200 are dropped.
    Type(editor, std::wstring(1200, L'9'));
    EXPECT_EQ(editor->GetEditText().size(), 1000u);
    // Escape ends without a commit even though the editor opened modified and was typed into, so
    // both GetText and GetLastText return the initial "12".
    editor->SendMessage(WM_CHAR, 27, 0);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    EXPECT_EQ(editor->GetText(), L"12");
    EXPECT_EQ(CInPlaceEditor::GetLastText(), L"12");
    EXPECT_TRUE(filter.committed.empty());
    Pump();
}

TEST_F(InPlaceEditing, CreatedAtAPointItFitsItsText)
{
    // A stack editor created by CreateAtPoint instead of the rectangle constructor; IsOpen tells
    // whether its window still exists.
    CInPlaceEditor editor;
    ASSERT_TRUE(editor.CreateAtPoint(POINT{20, 30}, &host, 6, L"Signal name", false, true, false, 0));
    EXPECT_TRUE(editor.IsOpen());
    RECT rect;
    editor.GetWindowRect(&rect);
    const SIZE text = editor.MeasureText(L"Signal name");
    // The window is the measured text plus 25 pixels wide and plus 4 high; a text measuring 70 by
    // 16 gives 95 by 20.
    EXPECT_EQ(rect.Width(), text.cx + 25);
    EXPECT_EQ(rect.Height(), text.cy + 4);
    // Losing the focus cancels this editor even after typing.
    editor.SendMessage(WM_CHAR, L'x', 0);
    editor.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    EXPECT_EQ(editor.GetText(), L"Signal name");
    Pump();
    EXPECT_FALSE(editor.IsOpen());
}

TEST(ChoiceDropDownList, OpensUpwardNearTheBottomOfTheWorkArea)
{
    const RECT work{0, 0, 800, 600};
    // With a 17-pixel cell and a 50-pixel list in an 800 by 600 area: at top 100 the list goes
    // below (117 to 167); at 560 below would end at 627, so it goes above (510 to 560); at 533
    // below ends at exactly 600 and still fits.
    EXPECT_EQ(CChoiceDropDownList::PlaceBelowOrAbove(RECT{10, 100, 110, 117}, 50, work), (RECT{10, 117, 110, 167}));
    EXPECT_EQ(CChoiceDropDownList::PlaceBelowOrAbove(RECT{10, 560, 110, 577}, 50, work), (RECT{10, 510, 110, 560}));
    EXPECT_EQ(CChoiceDropDownList::PlaceBelowOrAbove(RECT{10, 533, 110, 550}, 50, work), (RECT{10, 550, 110, 600}));
}

// Three tables named T0 to T2; GetTable hands out a distinct address per index, taken from tags,
// so index must be 0 to 2.
struct Tables : IEnumTypeTableSource {
    std::int32_t GetTableCount() const override { return 3; }
    const EnumTypeDefinition* GetTable(std::int32_t index) const override
    {
        return reinterpret_cast<const EnumTypeDefinition*>(&tags[index]);
    }
    std::wstring GetTableName(std::int32_t index) const override { return L"T" + std::to_wstring(index); }
    char tags[3] = {};
};

class DropDown : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The item selects index 2 so that each test can see whether a choice changed that
        // selection.
        item.SetEnumTypeLists({&tables});
        item.SelectIndex(2);
    }
    // Opens a text list for the item below a cell near the top of the screen.
    CTextChoiceDropDownList* Open(std::int32_t preselect, bool byPress)
    {
        // The list is heap-allocated and shown under the cell; a preselect of -1 leaves no entry
        // selected, and byPress opens it as from a press whose release is still to come.
        auto* list = new CTextChoiceDropDownList(item, item);
        list->Run(host, RECT{100, 100, 300, 117}, preselect, byPress);
        return list;
    }
    Tables tables;
    CEnumTypeProperty item{L"Enumeration", L"", false};
};

TEST_F(DropDown, EscapeOnlyCloses)
{
    CTextChoiceDropDownList* list = Open(2, false);
    EXPECT_EQ(list->GetCurSel(), 2);
    list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    // Escape only ends: the selection stays at 2.
    EXPECT_EQ(item.GetSelectedIndex(), 2);
}

TEST_F(DropDown, EnterWithoutSelectionCommitsNothingButReportsBoth)
{
    CTextChoiceDropDownList* list = Open(-1, false);
    EXPECT_EQ(list->GetCurSel(), -1);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    // Enter with nothing selected still reports a commit and an end, but the item keeps 2.
    EXPECT_EQ(host.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyEditEnded}));
    EXPECT_EQ(item.GetSelectedIndex(), 2);
}

TEST_F(DropDown, ReleaseOfTheOpeningPressIsNotAChoice)
{
    CTextChoiceDropDownList* list = Open(-1, true);
    RECT client;
    list->GetClientRect(&client);
    // Takes four rows of equal height inside a one-pixel frame above and below; a client height of
    // 70 gives rows of 17 and a point at y 26, the middle of the second row.
    const int rowHeight = (client.Height() - 2) / 4;
    const LPARAM onSecondEntry = MAKELPARAM(20, 1 + rowHeight + rowHeight / 2);
    list->SendMessage(WM_MOUSEMOVE, 0, onSecondEntry);
    EXPECT_EQ(list->GetCurSel(), 1);
    // The first release after the opening press finishes that press and chooses nothing; only the
    // full press and release after it choose entry 1.
    list->SendMessage(WM_LBUTTONUP, 0, onSecondEntry);
    EXPECT_TRUE(host.codes.empty());
    list->SendMessage(WM_LBUTTONDOWN, 0, onSecondEntry);
    list->SendMessage(WM_LBUTTONUP, 0, onSecondEntry);
    Pump();
    EXPECT_EQ(item.GetSelectedIndex(), 1);
    EXPECT_EQ(host.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyEditEnded}));
}

// After a click chose an entry the list only waits for its close: keys that
// still reach it choose nothing more, as its item may be gone by then.
TEST_F(DropDown, KeysAfterTheChoiceChooseNothing)
{
    CTextChoiceDropDownList* list = Open(-1, false);
    // y 3 lies in the first row, just below the frame.
    const LPARAM onFirstEntry = MAKELPARAM(20, 3);
    list->SendMessage(WM_MOUSEMOVE, 0, onFirstEntry);
    list->SendMessage(WM_LBUTTONDOWN, 0, onFirstEntry);
    list->SendMessage(WM_LBUTTONUP, 0, onFirstEntry);
    EXPECT_EQ(item.GetSelectedIndex(), 0);
    // Down and Enter after the click's choice leave the selection at 0 and add no codes.
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(item.GetSelectedIndex(), 0);
    EXPECT_EQ(host.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyEditEnded}));
}

TEST_F(DropDown, ClickOutsideClosesWithoutCommit)
{
    CTextChoiceDropDownList* list = Open(1, false);
    // A press at y -40, above the client area, counts as outside: the list closes with no commit.
    list->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(20, -40));
    Pump();
    EXPECT_EQ(host.codes, std::vector<UINT>{NotifyEditEnded});
    EXPECT_EQ(item.GetSelectedIndex(), 2);
}

} // namespace
