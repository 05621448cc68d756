// Return and Escape in modal dialogs and sheets, whichever control has the
// focus, typed as keys (not sent to the dialog as characters).

#include "ui/CDialogTemplate.h"
#include "ui/CGuiFontDialog.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/CPropertySheetPage.h"
#include "platform/InputSimulator.h"
#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The WM_APP handler ends the dialog with this when the typed key left it open; it differs from
// every button id and from IDCANCEL, so getting it back means the key closed nothing.
constexpr int kStillOpen = -5;
// kOwnKeys is not in the template; OnInitDialogWindow creates the key-hungry control under that id
// at run time.
constexpr UINT kEdit = 100, kCheck = 101, kList = 102, kOwnKeys = 103, kApply = 5, kClose = 8;

// A control that needs Return and Escape itself, as an open cell editor does.
class KeyHungryControl : public plat::Wnd {
public:
    // Virtual-key codes in the order they arrived; the kOwnKeys cases expect exactly one.
    std::vector<UINT> keys;

protected:
    void OnKeyDown(UINT key, UINT, UINT) override { keys.push_back(key); }
    // Answering WM_GETDLGCODE with DLGC_WANTALLKEYS makes the dialog hand Return and Escape to
    // this control instead of turning them into a default-button press or a cancel.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }
};

// Its default button is "Close" (not OK); the script types one key into
// one control once the dialog is up. A dialog the key did not end ends
// with kStillOpen.
class KeyedDialog : public CGuiFontDialog {
public:
    // focus is the id of the control to type into, 0 for the dialog itself; closeEnabled decides
    // whether the default Close button can be pressed.
    KeyedDialog(UINT focus, UINT key, bool closeEnabled)
        : CGuiFontDialog(901, nullptr), focus(focus), key(key), closeEnabled(closeEnabled)
    {
    }
    // Every command id the dialog received, in order.
    std::vector<UINT> commands;
    KeyHungryControl hungry;

protected:
    bool LoadTemplate(UINT, CDialogTemplate& layout) const override
    {
        using Kind = DialogControlKind;
        // Close is the DefaultButton, so Return without a focused button ends with kClose; the
        // Cancel button uses plat::IDCANCEL, the result Escape must give.
        layout.Load(L"Keys", SIZE{200, 120},
                    {{kEdit, Kind::Edit, L"", 7, 7, 100, 14},
                     {kCheck, Kind::CheckBox, L"Check", 7, 25, 100, 10},
                     {kList, Kind::ListBox, L"", 7, 40, 100, 40},
                     {kApply, Kind::Button, L"Apply", 7, 100, 50, 14},
                     {kClose, Kind::DefaultButton, L"Close", 80, 100, 50, 14},
                     {plat::IDCANCEL, Kind::Button, L"Cancel", 140, 100, 50, 14}});
        return true;
    }
    // Posting WM_APP puts off the typing until the modal loop runs, after this method returns and
    // the dialog is up.
    bool OnInitDialogWindow() override
    {
        hungry.Create(this, kOwnKeys, RECT{150, 10, 190, 40});
        // With Close disabled, Return in the edit has no button to press, and the dialog stays
        // open.
        GetDlgItem(kClose)->EnableWindow(closeEnabled);
        PostMessage(WM_APP);
        return true;
    }
    void OnDialogCommand(UINT id, UINT code) override
    {
        commands.push_back(id);
        // Apply and Close end the dialog with their own ids, which DoModal returns; other
        // commands, such as IDCANCEL, go to the base class.
        if (id == kApply || id == kClose)
            EndDialog(static_cast<int>(id));
        else
            CGuiFontDialog::OnDialogCommand(id, code);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return CGuiFontDialog::WindowProc(message, wParam, lParam);
        // GetDlgItem(kOwnKeys) finds the hungry control because it was created as this dialog's
        // child with that id.
        plat::Wnd* target = focus == 0 ? this : GetDlgItem(focus);
        target->SetFocus();
        // The key is sent as a key press with its character, carriage return or escape, so the
        // dialog's own key handling decides what happens.
        plat::SimulateKey(*target, key, key == VK_RETURN ? L"\r" : L"\x1b");
        // If the key ended nothing, ending with kStillOpen keeps DoModal from waiting forever and
        // marks the case.
        if (IsRunning())
            EndDialog(kStillOpen);
        return 0;
    }

private:
    UINT focus;
    UINT key;
    bool closeEnabled;
};

class DialogKeys : public GuiTest {};

TEST_F(DialogKeys, EscapeCancelsAndReturnPressesTheDefaultOrTheFocusedButton)
{
    struct Case {
        const char* name;
        UINT focus;  // 0: the dialog itself
        UINT key;
        bool closeEnabled;
        // Expected DoModal result.
        int result;
    };
    const Case cases[] = {
        {"Escape in the edit", kEdit, VK_ESCAPE, true, plat::IDCANCEL},
        {"Escape on the check box", kCheck, VK_ESCAPE, true, plat::IDCANCEL},
        {"Escape in the list", kList, VK_ESCAPE, true, plat::IDCANCEL},
        {"Escape on a button", kApply, VK_ESCAPE, true, plat::IDCANCEL},
        {"Escape on the dialog", 0, VK_ESCAPE, true, plat::IDCANCEL},
        {"Return in the edit", kEdit, VK_RETURN, true, int(kClose)},
        {"Return on the check box", kCheck, VK_RETURN, true, int(kClose)},
        {"Return in the list", kList, VK_RETURN, true, int(kClose)},
        {"Return on the dialog", 0, VK_RETURN, true, int(kClose)},
        {"Return on another button presses that one", kApply, VK_RETURN, true, int(kApply)},
        {"Return while the default button is disabled", kEdit, VK_RETURN, false, kStillOpen},
        {"Escape in a control that wants it", kOwnKeys, VK_ESCAPE, true, kStillOpen},
        {"Return in a control that wants it", kOwnKeys, VK_RETURN, true, kStillOpen},
    };
    // Each case builds a fresh dialog, so commands and hungry.keys start empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedDialog dialog(c.focus, c.key, c.closeEnabled);
        EXPECT_EQ(dialog.DoModal(), c.result);
        // The key-hungry control keeps the dialog open only because it took the key, which it must
        // have got exactly once.
        if (c.focus == kOwnKeys) {
            EXPECT_EQ(dialog.hungry.keys, std::vector<UINT>{c.key}) << "the control got the key";
        }
    }
}

// A page with a single edit, the control the sheet test types into.
class EditPage : public CPropertySheetPage {
protected:
    bool LoadTemplate(CDialogTemplate& layout) const override
    {
        layout.Load(L"Page", SIZE{150, 80}, {{kEdit, DialogControlKind::Edit, L"", 7, 7, 100, 14}});
        return true;
    }
};

// Types the key into the page's edit once the sheet runs.
class SheetTyper : public RecordingHost {
public:
    // Both pointers must be set before WM_APP arrives; the handler uses them unchecked.
    CGuiFontPropertySheet* sheet = nullptr;
    EditPage* page = nullptr;
    UINT key = 0;

protected:
    // Runs inside the sheet's modal loop, which dispatches the posted WM_APP; it types the key and
    // then ends a sheet that is still running, as KeyedDialog does.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return RecordingHost::WindowProc(message, wParam, lParam);
        plat::Wnd* edit = page->GetDlgItem(kEdit);
        edit->SetFocus();
        plat::SimulateKey(*edit, key, key == VK_RETURN ? L"\r" : L"\x1b");
        if (sheet->IsRunning())
            sheet->EndDialog(kStillOpen);
        return 0;
    }
};

TEST_F(DialogKeys, ASheetTakesThemFromTheControlsOfItsPages)
{
    // Escape in a page's control cancels the sheet; Return ends it with IDOK.
    for (const auto& [key, result] : {std::pair{VK_ESCAPE, plat::IDCANCEL}, std::pair{VK_RETURN, plat::IDOK}}) {
        SCOPED_TRACE(key);
        EditPage page;
        CGuiFontPropertySheet sheet(L"Options", nullptr, 0);
        sheet.AddPage(&page);
        SheetTyper typer;
        typer.sheet = &sheet;
        typer.page = &page;
        typer.key = key;
        // A hidden popup, no WS_VISIBLE, that exists only to receive the posted message.
        ASSERT_TRUE(typer.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
        // Posted before DoModal, so it is handled once the sheet's modal loop pumps messages, when
        // the sheet and its page exist.
        typer.PostMessage(WM_APP);
        EXPECT_EQ(sheet.DoModal(), result);
        typer.DestroyWindow();
    }
}

} // namespace
