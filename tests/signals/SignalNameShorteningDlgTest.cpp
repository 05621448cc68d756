// The name-shortening dialog driven through its controls while it runs.

#include "signals/CSignalNameShorteningDlg.h"
#include "ui/CCheckBox.h"
#include "ui/CComboBox.h"
#include "ui/CLineEdit.h"
#include "ui/ControlHelpers.h"
#include "ui/GuiTestSupport.h"
#include "ui/InputScript.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include "TestPaths.h"

namespace {

// Runs a test's script inside the dialog's own message loop. Initialisation posts WM_APP, and
// WindowProc hands that message to script, so the script runs after setup has returned. DoModal
// then returns whichever button the script clicks.
class ScriptedShorteningDlg : public CSignalNameShorteningDlg {
public:
    using CSignalNameShorteningDlg::CSignalNameShorteningDlg;
    using CSignalNameShorteningDlg::GetDialogFont;
    // Must be set before DoModal. It runs once, when the posted WM_APP arrives.
    std::function<void(ScriptedShorteningDlg&)> script;

    std::wstring Text(UINT id) const { return GetDlgItem(id)->GetWindowText(); }
    bool Enabled(UINT id) const { return GetDlgItem(id)->IsWindowEnabled(); }
    // A reference dynamic_cast throws std::bad_cast if the control is not of the asked type.
    template <class Control>
    Control& Item(UINT id) const
    {
        return dynamic_cast<Control&>(*GetDlgItem(id));
    }
    // Presses the left button at (3, 3), a point inside the control.
    void Click(UINT id) { plat::SimulateClick(*GetDlgItem(id), plat::MouseButton::Left, POINT{3, 3}); }
    // The width the shortened example may take, and the one it takes.
    int PreviewWidth() { return GetDivider().GetPosition() - GetNameColumnLeft(); }
    // Measured in the dialog's own font, so it compares with PreviewWidth in the same units.
    int ShortenedWidth() const { return GetTextExtentIn(GetDialogFont(), Text(IdShortenedName)).cx; }

protected:
    bool OnInitDialogWindow() override
    {
        // The base builds the controls first. Posting, rather than calling the script here, lets
        // initialisation finish before the script starts.
        const bool result = CSignalNameShorteningDlg::OnInitDialogWindow();
        PostMessage(WM_APP);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Every other message keeps the dialog's normal handling.
        if (message != WM_APP)
            return CSignalNameShorteningDlg::WindowProc(message, wParam, lParam);
        script(*this);
        return 0;
    }
};

using Dlg = CSignalNameShorteningDlg;

class SignalNameShorteningDlgTest : public GuiTest {};

// The dialog opens on the caller's rule and shows the example cut at the
// chosen separator; Cancel leaves the caller's rule alone.
TEST_F(SignalNameShorteningDlgTest, OpensOnTheRuleAndPreviewsIt)
{
    // As the checks below read it back: split box checked, separator ".", mode 1 and ellipsize 0.
    const SignalNameShortening rule{1, L".", 1, 0};
    ScriptedShorteningDlg dialog(&host, L"Shortening Symbolic Signal Names", rule);
    dialog.script = [](ScriptedShorteningDlg& d) {
        EXPECT_EQ(d.GetWindowText(), L"Shortening Symbolic Signal Names");
        EXPECT_TRUE(d.Item<CCheckBox>(Dlg::IdSplit).GetCheck());
        EXPECT_EQ(d.Item<CLineEdit>(Dlg::IdSeparator).GetEditText(), L".");
        // The separator box accepts a single character.
        EXPECT_EQ(d.Item<CLineEdit>(Dlg::IdSeparator).GetLimitText(), 1);
        EXPECT_EQ(d.Item<CComboBox>(Dlg::IdMode).GetCurSel(), 1);
        EXPECT_EQ(d.Item<CComboBox>(Dlg::IdEllipsize).GetCurSel(), 0);
        EXPECT_EQ(d.Text(Dlg::IdFullName), L"This.is.a.very.long.signal.name");
        // Mode 1 keeps the first part of the name, so the example shortens to This.
        EXPECT_EQ(d.Text(Dlg::IdShortenedName), L"This");
        for (UINT id : {Dlg::IdSeparatorLabel, Dlg::IdSeparator, Dlg::IdModeLabel, Dlg::IdMode})
            EXPECT_TRUE(d.Enabled(id)) << id;
        // The shortened text's control ends at the bar.
        RECT shortened;
        d.GetDlgItem(Dlg::IdShortenedName)->GetWindowRect(&shortened);
        RECT bar;
        d.GetDivider().GetWindowRect(&bar);
        EXPECT_EQ(shortened.right, bar.left);
        plat::Bitmap picture;
        ASSERT_TRUE(PrintWindowTree(d, picture));
        // The picture of the whole window tree is saved for viewing; only the success of the save
        // is checked.
        EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("name-shortening-dialog.png")));
        // Mode 0 keeps what follows the last separator.
        plat::SimulateKey(d.Item<CComboBox>(Dlg::IdMode), VK_UP);
        // VK_UP moves the mode list from 1 to 0, and the preview follows at once.
        EXPECT_EQ(d.Text(Dlg::IdShortenedName), L"name");
        d.Click(plat::IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

// Without cutting, the example is only fitted: "..." where Ellipsize says,
// within the width left of the bar; the separator controls are disabled.
TEST_F(SignalNameShorteningDlgTest, SplitOffFitsTheWholeName)
{
    // The click below clears the split box. The test then expects the rule to come back with Split
    // 0.
    ScriptedShorteningDlg dialog(&host, L"Shortening Technical Signal Names", SignalNameShortening{1, L"_", 0, 0});
    dialog.script = [](ScriptedShorteningDlg& d) {
        d.Click(Dlg::IdSplit);
        // With splitting off, the separator and mode controls are disabled, since nothing is cut.
        for (UINT id : {Dlg::IdSeparatorLabel, Dlg::IdSeparator, Dlg::IdModeLabel, Dlg::IdMode})
            EXPECT_FALSE(d.Enabled(id)) << id;
        EXPECT_EQ(d.Text(Dlg::IdFullName), L"This_is_a_very_long_signal_name");
        // "..." and then the end of the name.
        const std::wstring full = L"This_is_a_very_long_signal_name";
        std::wstring shortened = d.Text(Dlg::IdShortenedName);
        // At least one name character must follow the dots; otherwise the tail check would prove
        // nothing.
        ASSERT_GT(shortened.size(), 3u);
        EXPECT_EQ(shortened.substr(0, 3), L"...");
        EXPECT_TRUE(full.ends_with(shortened.substr(3))) << shortened;
        // The fitted text may not be wider than the room left of the bar.
        EXPECT_LE(d.ShortenedWidth(), d.PreviewWidth());

        // One step down in the Ellipsize list moves the dots to the end, and the accepted rule
        // stores Ellipsize 1.
        plat::SimulateKey(d.Item<CComboBox>(Dlg::IdEllipsize), VK_DOWN);
        shortened = d.Text(Dlg::IdShortenedName);
        ASSERT_GT(shortened.size(), 3u);
        EXPECT_TRUE(full.starts_with(shortened.substr(0, shortened.size() - 3))) << shortened;
        EXPECT_EQ(shortened.substr(shortened.size() - 3), L"...");
        d.Click(plat::IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetRule().Split, 0);
    EXPECT_EQ(dialog.GetRule().Ellipsize, 1);
}

// A cleared separator is stored as one blank, and the preview cuts at it.
TEST_F(SignalNameShorteningDlgTest, ClearedSeparatorBecomesABlank)
{
    ScriptedShorteningDlg dialog(&host, L"Rule", SignalNameShortening{1, L"_", 0, 1});
    dialog.script = [](ScriptedShorteningDlg& d) {
        auto& separator = d.Item<CLineEdit>(Dlg::IdSeparator);
        // Focusing and selecting first lets Delete remove the whole one-character text.
        separator.SetFocus();
        separator.SelectAll();
        plat::SimulateKey(separator, VK_DELETE);
        EXPECT_EQ(separator.GetEditText(), L"");
        // An empty box previews as a blank. The full name shows blanks, and mode 0 keeps the last
        // part, name.
        EXPECT_EQ(d.Text(Dlg::IdFullName), L"This is a very long signal name");
        EXPECT_EQ(d.Text(Dlg::IdShortenedName), L"name");
        // The one-character limit keeps x and drops y.
        plat::SimulateKey(separator, 'X', L"x");
        plat::SimulateKey(separator, 'Y', L"y");
        EXPECT_EQ(separator.GetEditText(), L"x");
        EXPECT_EQ(d.Text(Dlg::IdFullName), L"Thisxisxaxveryxlongxsignalxname");
        // The box is cleared again before OK, so the accepted rule stores the blank.
        separator.SelectAll();
        plat::SimulateKey(separator, VK_DELETE);
        d.Click(plat::IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(dialog.GetRule().Char, L" ");
    EXPECT_EQ(dialog.GetRule().Split, 1);
}

// Dragging the bar widens or narrows the shortened example at once; it
// stops at the name column's left edge.
TEST_F(SignalNameShorteningDlgTest, DraggingTheBarResizesThePreview)
{
    // Splitting is off, so the preview is the whole name fitted to the room left of the bar.
    ScriptedShorteningDlg dialog(&host, L"Rule", SignalNameShortening{0, L"_", 0, 1});
    // Holds the steps to play while the bar handles a press.
    InputScript input;
    dialog.script = [&input](ScriptedShorteningDlg& d) {
        CDivider& bar = d.GetDivider();
        // The preview's character count before the drag, used to show that widening lets more of
        // the name in.
        const int narrow = d.Text(Dlg::IdShortenedName).size();
        const int start = bar.GetPosition();
        // The move and release are queued before the press, because the press returns only once
        // the drag is over. By then the bar has followed the pointer 80 pixels right, from x 2 to
        // x 82.
        input.Start({[&] { plat::SimulateMouseMove(bar, POINT{2 + 80, 5}, MK_LBUTTON); },
                     [&] { plat::SimulateMouseUp(bar, plat::MouseButton::Left, POINT{2 + 80, 5}); }});
        plat::SimulateMouseDown(bar, plat::MouseButton::Left, POINT{2, 5});
        EXPECT_EQ(bar.GetPosition(), start + 80);
        EXPECT_GT(static_cast<int>(d.Text(Dlg::IdShortenedName).size()), narrow);
        EXPECT_LE(d.ShortenedWidth(), d.PreviewWidth());
        RECT shortened, barRect;
        d.GetDlgItem(Dlg::IdShortenedName)->GetWindowRect(&shortened);
        bar.GetWindowRect(&barRect);
        // After the drag, the preview control keeps its right edge on the bar.
        EXPECT_EQ(shortened.right, barRect.left);

        // A drag 1000 pixels left runs past the name column, so the bar stops at the column's left
        // edge.
        input.Start({[&] { plat::SimulateMouseMove(bar, POINT{2 - 1000, 5}, MK_LBUTTON); },
                     [&] { plat::SimulateMouseUp(bar, plat::MouseButton::Left, POINT{2 - 1000, 5}); }});
        plat::SimulateMouseDown(bar, plat::MouseButton::Left, POINT{2, 5});
        EXPECT_EQ(bar.GetPosition(), d.GetNameColumnLeft());
        // stalled being false shows that both queued steps were played.
        EXPECT_FALSE(input.stalled);
        d.Click(plat::IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
}

} // namespace
