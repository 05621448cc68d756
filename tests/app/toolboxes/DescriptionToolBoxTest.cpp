/*
 * Covers the Flag Description tool box, which shows and edits the description of one flag or group
 * from the open document's flag list. The fixture writes and opens a sample trace, makes it the
 * active document, and docks the box on the left of a host frame. SetEntry drives the label and
 * the editor's enabled and read-only state. Typing writes straight into the entry's description.
 * ForgetFlag and ForgetFlagsOf clear the entry when it belongs to what goes away. PopUpAt shows a
 * hidden floating box and arms auto-close until the user types.
 */
#include "DocumentTestSupport.h"
#include "ProfileFolder.h"
#include "PumpUntil.h"
#include "SampleTrace.h"
#include "ToolBoxPaneHost.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/flags/CDescriptionToolBox.h"
#include "platform/CursorPos.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "ui/gfx/GraphEx.h"

#include <cstdlib>
#include <cwctype>

namespace {

// The sample trace's flags in a Flag Description box docked in a main window.
class DescriptionToolBox : public app_test::ProfileFolder {
protected:
    // UI and graphics start before the document is opened; GraphEx_Exit in TearDown pairs with
    // GraphEx_Init.
    void SetUp() override
    {
        ProfileFolder::SetUp();
        plat::InitUi();
        GraphEx_Init();
        const auto trace = Path("sample.kvtrace");
        ASSERT_TRUE(app_test::WriteSampleTrace(trace));
        ASSERT_TRUE(document->OnOpenDocument(trace.wstring()));
        documents.active = document.document.get();

        ASSERT_TRUE(host.Dock(box, L"Flag Description", plat::DockSide::Left));
        host.frame.ShowPane(CDescriptionToolBox::kId, true);
    }
    void TearDown() override
    {
        // The host goes before the graphics library shuts down, the reverse of SetUp.
        host.Close();
        GraphEx_Exit();
        ProfileFolder::TearDown();
    }
    CFlagList& Flags() { return document->GetFlagList(); }
    bool Visible() const { return host.PaneVisible(); }
    void Type(const std::wstring& text)
    {
        // '\n' becomes VK_RETURN with "\r". Any other character is sent as its upper-case key plus
        // the character itself, so 'a' sends key 'A' with text "a".
        for (wchar_t c : text)
            plat::SimulateKey(box.GetEditor(), c == L'\n' ? VK_RETURN : UINT(std::towupper(c)),
                              std::wstring(1, c == L'\n' ? L'\r' : c));
    }

    app_test::TestHost documents;
    app_test::OpenDocument document;
    app_test::ToolBoxPaneHost host{CDescriptionToolBox::kId};
    CDescriptionToolBox box;
};

TEST_F(DescriptionToolBox, TheRedCursorShowsItsDescriptionReadOnly)
{
    // With no entry the label says so and the editor is disabled.
    EXPECT_EQ(box.GetLabelText(), L"Flag: (no flag selected)");
    EXPECT_FALSE(box.GetEditor().IsWindowEnabled());
    // The red cursor flag R has a fixed description, so the editor is read-only.
    box.SetEntry(Flags().FindFlag(L"R"));
    EXPECT_EQ(box.GetLabelText(), L"Flag: R");
    EXPECT_EQ(box.GetEditor().GetText(), L"(red cursor)");
    EXPECT_TRUE(box.GetEditor().IsReadOnly());
    EXPECT_TRUE(box.GetEditor().IsWindowEnabled());

    CFlag* gap = Flags().FindFlag(L"Gap");
    ASSERT_NE(gap, nullptr);
    box.SetEntry(gap);
    EXPECT_FALSE(box.GetEditor().IsReadOnly());
    EXPECT_EQ(box.GetEditor().GetText(), L"Recording paused");
}

TEST_F(DescriptionToolBox, AGroupIsNamedAsAGroup)
{
    CFlagGroup* cycle = Flags().FindGroup(L"Cycle");
    ASSERT_NE(cycle, nullptr);
    box.SetEntry(cycle);
    EXPECT_TRUE(box.IsEntryGroup());
    EXPECT_EQ(box.GetLabelText(), L"Group: Cycle");
    EXPECT_FALSE(box.GetEditor().IsReadOnly());
}

TEST_F(DescriptionToolBox, TwoTypedLinesAreStoredWithALineFeedAndShownAgain)
{
    CFlag* gap = Flags().FindFlag(L"Gap");
    // Emptied first, so the stored text is exactly what was typed.
    gap->SetDescription(L"");
    box.SetEntry(gap);
    box.GetEditor().SetFocus();
    Type(L"ab\ncd");
    EXPECT_EQ(gap->GetDescription(), L"ab\ncd");
    box.SetEntry(nullptr);
    EXPECT_EQ(box.GetEditor().GetText(), L"");
    EXPECT_FALSE(box.GetEditor().IsWindowEnabled());
    box.SetEntry(gap);
    // The editor shows the stored line feed as CR LF.
    EXPECT_EQ(box.GetEditor().GetText(), L"ab\r\ncd");
}

TEST_F(DescriptionToolBox, TheSameEntryTwiceIsNotReloaded)
{
    CFlag* gap = Flags().FindFlag(L"Gap");
    box.SetEntry(gap);
    gap->SetDescription(L"changed elsewhere");
    // Passing the same pointer again skips the reload, so the outside change is not shown.
    box.SetEntry(gap);
    EXPECT_EQ(box.GetEditor().GetText(), L"Recording paused");
}

TEST_F(DescriptionToolBox, ShowingAnEntryKeepsTheBoxArmedAndTypingKeepsItOpen)
{
    host.frame.DockPane(CDescriptionToolBox::kId, plat::DockSide::Floating);
    host.frame.ShowPane(CDescriptionToolBox::kId, false);
    plat::SetCursorPos(POINT{300, 400});
    // The box is floating and hidden, so popping up shows it and arms auto-close.
    box.PopUpAt(300, 400);
    ASSERT_TRUE(Visible());
    ASSERT_TRUE(box.IsAutoCloseArmed());
    box.SetEntry(Flags().FindFlag(L"Gap"));
    EXPECT_TRUE(box.IsAutoCloseArmed());
    box.GetEditor().SetFocus();
    Type(L"x");
    EXPECT_FALSE(box.IsAutoCloseArmed());
    // The typed character lands after the existing text.
    EXPECT_EQ(Flags().FindFlag(L"Gap")->GetDescription(), L"Recording pausedx");
}

TEST_F(DescriptionToolBox, CloseHidesAFloatingBoxAndADockedOneStays)
{
    // A docked box ignores WM_CLOSE as far as visibility goes.
    box.SendMessage(WM_CLOSE);
    EXPECT_TRUE(Visible());
    host.frame.DockPane(CDescriptionToolBox::kId, plat::DockSide::Floating);
    ASSERT_TRUE(box.IsFloating());
    box.SendMessage(WM_CLOSE);
    EXPECT_FALSE(Visible());
}

// A dying document's flags are let go; another list's entry is kept.
TEST_F(DescriptionToolBox, AnEntryOfAClosingDocumentIsLetGo)
{
    box.SetEntry(Flags().FindGroup(L"Cycle"));
    CFlagList other;
    // An unrelated flag list leaves the entry alone, and only the document's own list clears it.
    box.ForgetFlagsOf(other);
    EXPECT_NE(box.GetEntry(), nullptr);
    box.ForgetFlagsOf(Flags());
    EXPECT_EQ(box.GetEntry(), nullptr);

    CFlag* gap = Flags().FindFlag(L"Gap");
    box.SetEntry(gap);
    // Forgetting a different flag keeps the current entry.
    box.ForgetFlag(Flags().FindFlag(L"R"));
    EXPECT_EQ(box.GetEntry(), gap);
    box.ForgetFlag(gap);
    EXPECT_EQ(box.GetEntry(), nullptr);
}

// Near the top left corner the floating box stays on the screen.
TEST_F(DescriptionToolBox, PoppingUpNearTheCornerClampsToTheScreen)
{
    host.frame.DockPane(CDescriptionToolBox::kId, plat::DockSide::Floating);
    host.frame.ShowPane(CDescriptionToolBox::kId, false);
    box.PopUpAt(2, 3);
    ASSERT_TRUE(Visible());
    // The box would end above the screen: its top is clamped to 0.
    const RECT frame = host.frame.GetPaneFrameRect(CDescriptionToolBox::kId);
    EXPECT_EQ(frame.left, 2);
    EXPECT_EQ(frame.top, 0);
    // Already visible: shown again, not moved.
    box.PopUpAt(400, 500);
    EXPECT_EQ(host.frame.GetPaneFrameRect(CDescriptionToolBox::kId).left, 2);
}

} // namespace
