// The Presentation page of the program options, driven through its controls
// inside a modeless options sheet.

#include "ProfileFolder.h"

#include "core/TextHelpers.h"

#include "DialogTestSupport.h"
#include "kelvora-app/dialogs/CVisOptionPage.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "signals/CSignalNameShorteningDlg.h"
#include "signals/PresentationSettings.h"
#include "ui/CCheckBox.h"
#include "ui/CComboBox.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/CLineEdit.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "ui/GuiTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include "TestPaths.h"

namespace {

using Page = CVisOptionPage;

// Runs a step inside whatever modal loop is running when its message arrives.
class Later : public plat::Wnd {
public:
    std::function<void()> step;
    void Post(std::function<void()> next)
    {
        if (!IsCreated())
            CreateMessageOnly();
        step = std::move(next);
        PostMessage(WM_APP);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && step) {
            auto run = std::move(step);
            step = nullptr;
            run();
            return 0;
        }
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }
};

class VisOptionPageTest : public app_test::ProfileFolder {
protected:
    void SetUp() override
    {
        ProfileFolder::SetUp();
        GetPresentationSettings() = PresentationSettings{};
    }
    void TearDown() override
    {
        sheet.reset();
        page.reset();
        GetPresentationSettings() = PresentationSettings{};
        // The drawing layer that the strings' set-up started.
        GraphEx_Exit();
        ProfileFolder::TearDown();
    }
    void Open()
    {
        // The sheet knows its pages: it goes first.
        sheet.reset();
        page = std::make_unique<Page>([this] { ++applied; });
        sheet = std::make_unique<CGuiFontPropertySheet>(L"Program Options", nullptr, 0);
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(nullptr, 0, RECT{50, 50, 800, 750}));
    }
    void Click(UINT id) { plat::SimulateClick(*page->GetDlgItem(id), plat::MouseButton::Left, POINT{4, 4}); }
    CComboBox& List(UINT id) { return dynamic_cast<CComboBox&>(*page->GetDlgItem(id)); }
    CCheckBox& Box(UINT id) { return dynamic_cast<CCheckBox&>(*page->GetDlgItem(id)); }
    // Picks an entry as the user does: focus and arrow keys.
    void Choose(UINT id, int index)
    {
        CComboBox& list = List(id);
        list.SetFocus();
        plat::SimulateKey(list, VK_HOME);
        for (int i = 0; i < index; ++i)
            plat::SimulateKey(list, VK_DOWN);
        ASSERT_EQ(list.GetCurSel(), index);
    }
    void ApplyWithOk() { sheet->SendMessage(WM_COMMAND, plat::IDOK, 0); }
    static int Stored(const wchar_t* name) { return plat::Profile::GetInt(L"Settings", name, -100); }

    dialog_test::UiStrings ui;
    std::unique_ptr<Page> page;
    std::unique_ptr<CGuiFontPropertySheet> sheet;
    int applied = 0;
};

// Time format 1 opens on absolute time with the second picture; relative
// time lists its own eight pictures at the pair's relative entry, and a new
// precision carries over to the other base.
TEST_F(VisOptionPageTest, TimePicturesFollowTheBaseAndKeepThePrecision)
{
    Open();
    plat::Bitmap picture;
    ASSERT_TRUE(PrintWindowTree(*page, picture));
    EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("presentation-page.png")));
    EXPECT_TRUE(Box(Page::IdAbsoluteTime).GetCheck());
    CComboBox& formats = List(Page::IdTimeFormat);
    ASSERT_EQ(formats.GetCount(), 8);
    EXPECT_EQ(formats.GetCurSel(), 1);
    const std::wstring absoluteFirst = formats.GetLBText(0);

    Click(Page::IdRelativeTime);
    ASSERT_EQ(formats.GetCount(), 8);
    EXPECT_NE(formats.GetLBText(0), absoluteFirst);
    EXPECT_EQ(formats.GetCurSel(), 9 - 8);

    // The nanosecond picture of the time of day, then back to relative.
    Click(Page::IdAbsoluteTime);
    Choose(Page::IdTimeFormat, 7);
    EXPECT_EQ(page->GetFormatPair()[0], 7);
    EXPECT_EQ(page->GetFormatPair()[1], 11);
    Click(Page::IdRelativeTime);
    EXPECT_EQ(formats.GetCurSel(), 3);

    ApplyWithOk();
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(GetPresentationSettings().RelativeTimeDisplay);
    EXPECT_EQ(GetPresentationSettings().TimeFormat, 11);
    EXPECT_EQ(Stored(L"TimeFormat"), 11);
}

// Every label, check box and radio button of the page shows its text whole
// in the page's font (the box or circle and its gap before a button's text),
// with a pixel to spare: a label exactly as wide as its measured text wraps.
TEST_F(VisOptionPageTest, EveryTextOfThePageIsShownWhole)
{
    Open();
    std::wstring cut;
    const std::vector<DialogControlTemplate>& items = page->GetTemplate().GetControls();
    const std::vector<RECT> rects = page->GetItemRects();
    ASSERT_EQ(rects.size(), items.size());
    std::vector<RECT> lines;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].kind == DialogControlKind::EtchedLine)
            lines.push_back(rects[i]);
    for (size_t i = 0; i < items.size(); ++i) {
        const DialogControlTemplate& item = items[i];
        const bool button = item.kind == DialogControlKind::CheckBox || item.kind == DialogControlKind::RadioButton;
        if (!button && item.kind != DialogControlKind::Static)
            continue;
        std::wstring shown = item.text;
        shown.erase(std::remove(shown.begin(), shown.end(), L'&'), shown.end());
        shown.erase(shown.find_last_not_of(L' ') + 1);
        const RECT& rect = rects[i];
        // The section titles' lines run beside them, not over them.
        for (const RECT& line : lines) {
            if (line.top >= rect.top && line.top < rect.bottom && line.right > rect.left) {
                EXPECT_GE(line.left, rect.right) << WideToUtf8(shown);
            }
        }
        if (item.id != UINT(-1)) {
            RECT window;
            page->GetDlgItem(item.id)->GetClientRect(&window);
            EXPECT_EQ(window.Width(), rect.Width()) << WideToUtf8(shown) << ": the control has the place laid out";
        }
        const int needed = (button ? 13 + 4 : 0) + GetTextExtentIn(page->GetPageFont(), shown).cx;
        if (needed >= rect.Width())
            cut += L" \"" + shown + L"\" (" + std::to_wstring(needed) + L" px in " + std::to_wstring(rect.Width()) + L");";
    }
    EXPECT_EQ(cut, L"");
}

// "(none)" as the second line: its rule button goes grey, the preview's
// second line is empty, and apply stores the choice.
TEST_F(VisOptionPageTest, SecondLineNoneDisablesItsRuleAndEmptiesThePreviewLine)
{
    Open();
    plat::Bitmap before;
    ASSERT_TRUE(page->PrintClient(before));
    EXPECT_TRUE(page->GetDlgItem(Page::IdSecondaryRule)->IsWindowEnabled());
    Choose(Page::IdSecondary, 4);
    EXPECT_FALSE(page->GetDlgItem(Page::IdSecondaryRule)->IsWindowEnabled());
    EXPECT_TRUE(page->IsModified());
    plat::PumpMessages();
    plat::Bitmap after;
    ASSERT_TRUE(page->PrintClient(after));
    // The preview cell was painted anew, and only the cell.
    const RECT cell = page->GetPreviewRect();
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < after.Height(); ++y)
        for (int x = 0; x < after.Width(); ++x)
            if (before.GetPixel(x, y) != after.GetPixel(x, y))
                ++(cell.Contains(POINT{x, y}) ? changedInside : changedOutside);
    EXPECT_GT(changedInside, 0);
    EXPECT_EQ(changedOutside, 0);

    ApplyWithOk();
    EXPECT_EQ(GetPresentationSettings().SecondaryHdrText, 4);
    EXPECT_EQ(Stored(L"SecondaryHdrText"), 4);
}

// Automatic formatting with every aspect cleared is switched off on apply;
// the label column stores its kind + 1, or 0 when it is off.
TEST_F(VisOptionPageTest, ApplyNormalisesAutoFormatAndLabelColumn)
{
    Open();
    ASSERT_TRUE(Box(Page::IdAutoFormat).GetCheck());
    Click(Page::IdAutoColor);
    Click(Page::IdAutoLineStyle);
    EXPECT_FALSE(List(Page::IdLabelKind).IsWindowEnabled());
    Click(Page::IdLabelColumn);
    EXPECT_TRUE(List(Page::IdLabelKind).IsWindowEnabled());
    Choose(Page::IdLabelKind, 2);
    ApplyWithOk();
    EXPECT_FALSE(Box(Page::IdAutoFormat).GetCheck());
    EXPECT_FALSE(page->GetDlgItem(Page::IdAutoMarker)->IsWindowEnabled());
    EXPECT_EQ(Stored(L"AutoFormat"), 0);
    EXPECT_EQ(Stored(L"LabelBar"), 3);

    Click(Page::IdLabelColumn);
    Click(Page::IdAutoFormat);
    Click(Page::IdAutoMarker);
    ApplyWithOk();
    EXPECT_EQ(Stored(L"LabelBar"), 0);
    EXPECT_EQ(Stored(L"AutoFormat"), 1 | 8);
    EXPECT_EQ(GetPresentationSettings().AutoFormatFlags.GetFlags(), 1 | 8);
}

// The "..." button opens the shortening dialog on the symbolic-name rule;
// OK there marks the page modified, apply stores the rule as JSON, and a
// cancelled sheet stores nothing.
TEST_F(VisOptionPageTest, ShorteningRuleIsEditedInItsDialog)
{
    Open();
    Later later;
    std::wstring title;
    later.Post([&] {
        CGuiFontDialog* dialog = CGuiFontDialog::GetRunningDialog();
        ASSERT_NE(dialog, nullptr);
        title = dialog->GetWindowText();
        plat::SimulateClick(*dialog->GetDlgItem(CSignalNameShorteningDlg::IdSplit), plat::MouseButton::Left, {3, 3});
        dynamic_cast<CLineEdit&>(*dialog->GetDlgItem(CSignalNameShorteningDlg::IdSeparator)).SetText(L".");
        dialog->SendMessage(WM_COMMAND, plat::IDOK, 0);
    });
    Click(Page::IdPrimaryRule);
    EXPECT_EQ(title, L"Shortening Symbolic Signal Names");
    EXPECT_TRUE(page->IsModified());
    EXPECT_EQ(page->GetSymbolRule().Split, 1);
    EXPECT_EQ(page->GetSymbolRule().Char, L".");
    // Cancelling the sheet keeps the stored rules.
    sheet->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"SymbolShortening", L"none"), L"none");
    EXPECT_EQ(GetPresentationSettings().SymbolShortening.Split, 0);

    sheet->DestroyWindow();
    Open();
    later.Post([] {
        CGuiFontDialog* dialog = CGuiFontDialog::GetRunningDialog();
        ASSERT_NE(dialog, nullptr);
        plat::SimulateClick(*dialog->GetDlgItem(CSignalNameShorteningDlg::IdSplit), plat::MouseButton::Left, {3, 3});
        dialog->SendMessage(WM_COMMAND, plat::IDOK, 0);
    });
    Click(Page::IdSecondaryRule);
    ApplyWithOk();
    EXPECT_EQ(plat::Profile::GetString(L"Settings", L"NameShortening", L""),
              LR"({"Split":1,"Char":95,"Mode":0,"Ellipsize":1})");
    EXPECT_EQ(GetPresentationSettings().NameShortening.Split, 1);
}

} // namespace
