/*
 * Tests dialogs and property sheets that take the system message font: point size conversion,
 * template rewriting, modal runs and page handling. The dialog subclasses post WM_APP from their
 * init hook and run a script when it arrives, so the script drives controls while the modal loop
 * is already running. The sheet tests create the sheet as a child of the GuiTest host and call
 * Pump to let pending size messages arrive before measuring. The modal sheet test instead posts
 * WM_APP to a separate SheetDriver window, which switches tabs and presses OK.
 */
#include "ui/gfx/GraphEx.h"
#include "ui/CDialogTemplate.h"
#include "ui/CFloatListDlg.h"
#include "ui/CGuiFontDialog.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/CLineEdit.h"
#include "ui/CNestedResizablePropertySheet.h"
#include "ui/CPropertySheetPage.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(GuiFontPointSize, FollowsHeightAndResolution)
{
    struct Case {
        int height, internalLeading, dpi, points;
    };
    // The cases fit pixels × 72 / dpi, truncated, where a negative height is used as it is and a
    // positive one first loses its internal leading: 16-3=13 gives 13×72/96=9.75, so 9, and -11
    // gives 11×72/96=8.25, so 8.
    for (const Case& c : {Case{-12, 0, 96, 9}, Case{-12, 0, 120, 7}, Case{16, 3, 96, 9}, Case{-11, 2, 96, 8},
                          Case{-16, 0, 144, 8}}) {
        EXPECT_EQ(GuiFontPointSize(c.height, c.internalLeading, c.dpi), c.points)
            << c.height << " " << c.internalLeading << " " << c.dpi;
    }
}

class GuiFontDialog : public GuiTest {};

TEST_F(GuiFontDialog, TemplateTakesTheMessageFont)
{
    CDialogTemplate layout;
    layout.Load(L"Test", SIZE{100, 50}, {});
    // A freshly loaded template has point size 8 until ApplyGuiFontToTemplate replaces its face
    // and size.
    EXPECT_EQ(layout.GetPointSize(), 8);
    ApplyGuiFontToTemplate(layout);
    EXPECT_EQ(layout.GetFaceName(), GetDefaultLogFont().lfFaceName);
    EXPECT_GT(layout.GetPointSize(), 0);
}

// A dialog whose layout is one button; it runs a script once its window is up.
class ScriptedDialog : public CGuiFontDialog {
public:
    ScriptedDialog(bool hasLayout, std::function<void(ScriptedDialog&)> script)
        : CGuiFontDialog(900, nullptr), hasLayout(hasLayout), script(std::move(script))
    {
    }
    int loads = 0;
    bool destroyed = false;

protected:
    bool LoadTemplate(UINT, CDialogTemplate& layout) const override
    {
        // LoadTemplate is const, so the counter is bumped through const_cast; loads shows how
        // often the dialog asked for its layout.
        ++const_cast<ScriptedDialog*>(this)->loads;
        // Returning false reports that there is no layout, which DoModal answers with -1.
        if (!hasLayout)
            return false;
        layout.Load(L"Scripted", SIZE{120, 60}, {{plat::IDOK, DialogControlKind::DefaultButton, L"OK", 10, 10, 50, 14}});
        return true;
    }
    bool OnInitDialogWindow() override
    {
        // Posting rather than running the script here lets it act once the modal loop is pumping
        // messages.
        PostMessage(WM_APP);
        return true;
    }
    void OnDialogDestroyed() override { destroyed = true; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            script(*this);
            return 0;
        }
        return CGuiFontDialog::WindowProc(message, wParam, lParam);
    }

private:
    bool hasLayout;
    std::function<void(ScriptedDialog&)> script;
};

TEST_F(GuiFontDialog, RunsModallyAndRewritesItsLayoutOnce)
{
    ScriptedDialog dialog(true, [](ScriptedDialog& d) {
        // A press and release at the button's client point 3,3 acts as a click, ending the dialog
        // with IDOK.
        d.GetDlgItem(plat::IDOK)->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
        d.GetDlgItem(plat::IDOK)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    });
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_TRUE(dialog.destroyed);
    EXPECT_EQ(dialog.GetTemplate().GetFaceName(), GetDefaultLogFont().lfFaceName);
    // A second run reuses the rewritten layout, so LoadTemplate was called once across both runs.
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.loads, 1);
}

TEST_F(GuiFontDialog, ClosedFromItsFrameItCancels)
{
    // The script only hides the dialog; DoModal still returns IDCANCEL and the dialog is
    // destroyed.
    ScriptedDialog dialog(true, [](ScriptedDialog& d) { d.ShowWindow(SW_HIDE); });
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_TRUE(dialog.destroyed);
}

TEST_F(GuiFontDialog, MissingLayoutAnswersMinusOne)
{
    ScriptedDialog dialog(false, [](ScriptedDialog&) {});
    // Without a layout no window is made, so OnDialogDestroyed never runs.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.destroyed);
}

// The float-list dialog driven through its controls.
class ScriptedFloatListDlg : public CFloatListDlg {
public:
    using CFloatListDlg::CFloatListDlg;
    std::function<void(ScriptedFloatListDlg&)> script;

protected:
    bool OnInitDialogWindow() override
    {
        // The base init runs first, so the dialog's controls exist before the script is posted.
        CFloatListDlg::OnInitDialogWindow();
        PostMessage(WM_APP);
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP) {
            script(*this);
            return 0;
        }
        return CFloatListDlg::WindowProc(message, wParam, lParam);
    }
};

TEST_F(GuiFontDialog, FloatListDialogAddsThroughItsControls)
{
    CFloatListProperty item(L"Levels", L"", false);
    item.SetValues({0.123456789, 5});
    ScriptedFloatListDlg dialog(item, nullptr);
    dialog.script = [](ScriptedFloatListDlg& d) {
        auto* edit = dynamic_cast<CLineEdit*>(d.GetDlgItem(CFloatListDlg::IdEdit));
        ASSERT_NE(edit, nullptr);
        // Add is disabled while the edit field is empty and enabled once 3 is typed.
        EXPECT_FALSE(d.GetDlgItem(CFloatListDlg::IdAdd)->IsWindowEnabled());
        edit->SendMessage(WM_CHAR, L'3', 0);
        EXPECT_TRUE(d.GetDlgItem(CFloatListDlg::IdAdd)->IsWindowEnabled());
        // The Add command inserts the typed 3, and the result keeps the values in order with the
        // first value at full precision.
        d.SendMessage(WM_COMMAND, CFloatListDlg::IdAdd, 0);
        // Enter in the edit field chooses the default button.
        edit->SendMessage(WM_CHAR, L'\r', 0);
    };
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetWorkingProperty().GetValues(), (std::vector<double>{0.123456789, 3, 5}));
    EXPECT_EQ(dialog.GetTitle(), L"Levels");
}

// A page whose layout is one edit control with id 100; its caption becomes the tab text.
class TextPage : public CPropertySheetPage {
public:
    explicit TextPage(const wchar_t* caption) : caption(caption) {}

protected:
    bool LoadTemplate(CDialogTemplate& layout) const override
    {
        layout.Load(caption, SIZE{150, 80}, {{100, DialogControlKind::Edit, L"", 7, 7, 100, 14}});
        return true;
    }

private:
    const wchar_t* caption;
};

TEST_F(GuiFontDialog, NestedSheetKeepsItsMarginsWhenResized)
{
    TextPage first(L"General"), second(L"Axis");
    CNestedResizablePropertySheet sheet;
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(&host, plat::WS_CHILD, RECT{0, 0, 300, 220}));
    EXPECT_EQ(first.GetTemplate().GetFaceName(), GetDefaultLogFont().lfFaceName);
    Pump(); // the first size message measures the margins
    RECT tabBefore, pageBefore;
    sheet.GetTabControl()->GetWindowRect(&tabBefore);
    second.GetWindowRect(&pageBefore);
    sheet.MoveWindow(0, 0, 400, 270);
    Pump();
    RECT tabAfter, pageAfter;
    sheet.GetTabControl()->GetWindowRect(&tabAfter);
    second.GetWindowRect(&pageAfter);
    // Growing the sheet by 100×50 grows both the tab control and the page by the same amount with
    // the page's left edge fixed, so the margins measured at the first size are kept.
    EXPECT_EQ(tabAfter.Width() - tabBefore.Width(), 100);
    EXPECT_EQ(tabAfter.Height() - tabBefore.Height(), 50);
    EXPECT_EQ(pageAfter.Width() - pageBefore.Width(), 100);
    EXPECT_EQ(pageAfter.Height() - pageBefore.Height(), 50);
    EXPECT_EQ(pageAfter.left, pageBefore.left);
    sheet.DestroyWindow();
}

// Counts how often the sheet made it the active page.
class CountingPage : public TextPage {
public:
    using TextPage::TextPage;
    int activations = 0;

protected:
    void OnSetActive() override { ++activations; }
};

// Clicks along the tab row until the tab at index is the active one.
void ClickTab(CGuiFontPropertySheet& sheet, int index)
{
    CSheetTabCtrl* tabs = sheet.GetTabControl();
    RECT client;
    tabs->GetClientRect(&client);
    // Clicks in 4-pixel steps along y=8 until the wanted tab is active or the row ends; tabs
    // passed on the way may be activated in turn.
    for (int x = 4; x < client.right && sheet.GetActiveIndex() != index; x += 4)
        tabs->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, 8));
}

std::vector<std::wstring> TabTexts(CGuiFontPropertySheet& sheet)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < sheet.GetTabControl()->GetItemCount(); ++i)
        texts.push_back(sheet.GetTabControl()->GetItemText(i, 1000));
    return texts;
}

TEST_F(GuiFontDialog, PagesComeAndGoAfterTheSheetExists)
{
    CountingPage first(L"General"), added(L"Later"), last(L"Last");
    CNestedResizablePropertySheet sheet;
    sheet.AddPage(&first);
    ASSERT_TRUE(sheet.Create(&host, plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 300, 220}));
    Pump();
    EXPECT_EQ(first.activations, 1) << "the first page is told when the sheet shows it";
    sheet.MoveWindow(0, 0, 380, 260);
    Pump();

    sheet.AddPage(&added);
    sheet.AddPage(&last);
    // A page added after creation is created at once, stays hidden and unactivated, takes the
    // message font and gets the same rectangle as the resized first page.
    ASSERT_TRUE(added.IsCreated());
    EXPECT_FALSE(added.IsWindowVisible());
    EXPECT_EQ(added.activations, 0);
    EXPECT_EQ(added.GetTemplate().GetFaceName(), GetDefaultLogFont().lfFaceName);
    RECT firstRect, addedRect;
    first.GetWindowRect(&firstRect);
    added.GetWindowRect(&addedRect);
    EXPECT_EQ(addedRect, firstRect) << "in the place of the resized pages";
    EXPECT_EQ(TabTexts(sheet), (std::vector<std::wstring>{L"General", L"Later", L"Last"}));

    sheet.GetTabControl()->SetItemText(1, L"CAN1");
    EXPECT_EQ(sheet.GetTabControl()->GetItemText(1, 3), L"CA") << "cut to the buffer, less its zero";
    ClickTab(sheet, 1);
    ASSERT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(added.activations, 1);
    EXPECT_TRUE(added.IsWindowVisible());
    EXPECT_FALSE(first.IsWindowVisible());

    // Removing the active page activates the one that takes its index.
    sheet.RemovePage(&added);
    EXPECT_FALSE(added.IsCreated());
    EXPECT_EQ(sheet.GetPageCount(), 2);
    // The Last page moves into index 1 and is activated for the first time.
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(last.activations, 1);
    EXPECT_TRUE(last.IsWindowVisible());
    EXPECT_EQ(TabTexts(sheet), (std::vector<std::wstring>{L"General", L"Last"}));

    // Removing a page before the active one keeps the active page.
    sheet.RemovePage(0);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetPage(0), &last);
    EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
    EXPECT_EQ(last.activations, 1);
    sheet.RemovePage(5); // no such page
    EXPECT_EQ(sheet.GetPageCount(), 1);
    sheet.DestroyWindow();
}

// Ends the modal sheet that is running when the posted message arrives,
// after choosing its second page by a click on the tab.
class SheetDriver : public RecordingHost {
public:
    CGuiFontPropertySheet* sheet = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return RecordingHost::WindowProc(message, wParam, lParam);
        CSheetTabCtrl* tabs = sheet->GetTabControl();
        RECT client;
        tabs->GetClientRect(&client);
        // The second tab starts right of the first one's text.
        for (int x = 10; x < client.right && sheet->GetActiveIndex() == 0; x += 10)
            tabs->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(x, 8));
        // Press and release on OK end the modal sheet with IDOK.
        sheet->GetDlgItem(plat::IDOK)->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(3, 3));
        sheet->GetDlgItem(plat::IDOK)->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        return 0;
    }
};

TEST_F(GuiFontDialog, ModalSheetSwitchesPagesAndEndsWithOk)
{
    TextPage first(L"General"), second(L"Axis");
    CGuiFontPropertySheet sheet(L"Options", nullptr, 0);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    SheetDriver driver;
    driver.sheet = &sheet;
    ASSERT_TRUE(driver.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
    driver.PostMessage(WM_APP);
    // DoModal runs its own loop, which delivers the WM_APP posted to the driver.
    EXPECT_EQ(sheet.DoModal(), plat::IDOK);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(second.GetTemplate().GetFaceName(), GetDefaultLogFont().lfFaceName);
    // After the sheet ended, the first page's window no longer exists, while the active index
    // still reads 1.
    EXPECT_FALSE(first.IsCreated());
    driver.DestroyWindow();
}

} // namespace
