// On a screen of 800 x 600 the dialogs larger than it open inside its work
// area, shrunk to it, with their title bars and buttons in sight: the page of
// third-party notices and Program Options. A dialog that fits keeps its size
// and its place over its owner.

#include "DialogTestSupport.h"
#include "ProfileFolder.h"
#include "SmallScreen.h"

#include "kelvora-app/dialogs/CLicenseTermsDlg.h"
#include "kelvora-app/dialogs/CMiscOptionPage.h"
#include "kelvora-app/dialogs/CVisOptionPage.h"
#include "platform/Monitor.h"
#include "platform/qt/WndTestAccess.h"
#include "ui/CGuiFontPropertySheet.h"
#include "ui/CResizableDialog.h"
#include "ui/ControlHelpers.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT kNoticesPage = 454;

// Where a running dialog lies: its frame with the title bar, its inside and
// the controls the test names, in screen coordinates.
struct Seen {
    RECT frame{};
    RECT window{};
    std::vector<RECT> controls;
};

Seen Look(const plat::Wnd& dialog, const std::vector<const plat::Wnd*>& controls)
{
    Seen seen;
    const QRect frame = plat::test::WidgetOf(dialog)->frameGeometry();
    seen.frame = RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    dialog.GetWindowRect(&seen.window);
    for (const plat::Wnd* control : controls) {
        RECT r{};
        if (control != nullptr)
            control->GetWindowRect(&r);
        seen.controls.push_back(r);
    }
    return seen;
}

// The frame lies inside the work area, and each control inside the dialog.
void ExpectInside(const RECT& area, const Seen& seen, const char* what)
{
    EXPECT_TRUE(app_test::Inside(area, seen.frame))
        << what << ": the frame " << app_test::RectText(seen.frame) << " outside " << app_test::RectText(area);
    for (const RECT& control : seen.controls) {
        EXPECT_GT(control.right - control.left, 0) << what;
        EXPECT_TRUE(app_test::Inside(seen.window, control))
            << what << ": a control at " << app_test::RectText(control) << " outside the dialog's "
            << app_test::RectText(seen.window);
    }
}

// The notices page, looked at once it runs, then closed.
class LookedAtPage : public CLicenseTermsDlg {
public:
    explicit LookedAtPage(plat::Wnd* owner) : CLicenseTermsDlg(L"Third-Party Software", kNoticesPage, owner) {}
    bool OnKickIdle() override
    {
        if (!IsRunning())
            return false;
        seen = Look(*this, {GetDlgItem(IdClose), GetDlgItem(IdPage)});
        EndDialog(static_cast<int>(IdClose));
        return false;
    }
    Seen seen;
};

// A small dialog, looked at once it runs, then closed.
class SmallDialog : public CResizableDialog {
public:
    explicit SmallDialog(plat::Wnd* owner) : CResizableDialog(1, owner) {}
    bool LoadTemplate(UINT, CDialogTemplate& layout) const override
    {
        layout.Load(L"Small", SIZE{180, 90},
                    {{plat::IDOK, DialogControlKind::DefaultButton, L"OK", 120, 70, 50, 14, false}});
        return true;
    }
    bool OnKickIdle() override
    {
        if (!IsRunning())
            return false;
        seen = Look(*this, {GetDlgItem(plat::IDOK)});
        EndDialog(plat::IDOK);
        return false;
    }
    Seen seen;
};

// Looks at a modal property sheet from its loop, then cancels it.
class SheetWatch : public plat::Wnd {
public:
    explicit SheetWatch(CGuiFontPropertySheet& sheet) : m_sheet(sheet)
    {
        CreateMessageOnly();
        SetTimer(1, 20);
    }
    ~SheetWatch() override { DestroyWindow(); }
    void OnTimer(UINT) override
    {
        if (!m_sheet.IsRunning() || looked)
            return;
        looked = true;
        seen = Look(m_sheet, {m_sheet.GetDlgItem(plat::IDOK), m_sheet.GetDlgItem(plat::IDCANCEL),
                              m_sheet.GetTabControl(), m_sheet.GetPage(m_sheet.GetActiveIndex())});
        m_sheet.EndDialog(plat::IDCANCEL);
    }
    bool looked = false;
    Seen seen;

private:
    CGuiFontPropertySheet& m_sheet;
};

class SmallScreenDialogs : public app_test::ProfileFolder {};

} // namespace

TEST_F(SmallScreenDialogs, LargeDialogsLieInsideTheScreenWithTheirButtonsAndSmallOnesKeepTheirPlace)
{
    if (app_test::RunOnScreenOf(800, 600))
        return;
    dialog_test::UiStrings ui;
    const RECT area = plat::GetMonitorRect(POINT{400, 300}, true);
    ASSERT_EQ(area, (RECT{0, 0, 800, 600}));
    // The main window, as large as the screen.
    plat::Wnd owner;
    ASSERT_TRUE(owner.Create(nullptr, 0, area, plat::WS_POPUP | plat::WS_VISIBLE));

    LookedAtPage notices(&owner);
    notices.DoModal();
    const SIZE designed = notices.GetMinTrackSize();
    ASSERT_TRUE(designed.cx > 800 || designed.cy > 600)
        << "the notices are designed larger than the screen: " << designed.cx << " x " << designed.cy;
    ExpectInside(area, notices.seen, "notices");

    CMiscOptionPage userInterface;
    CVisOptionPage presentation;
    CGuiFontPropertySheet options(L"Program Options", &owner, 1);
    options.AddPage(&userInterface);
    options.AddPage(&presentation);
    const SheetWatch watch(options);
    options.DoModal();
    ASSERT_TRUE(watch.looked);
    ExpectInside(area, watch.seen, "Program Options");
    // The buttons lie below the pages, side by side in the lower right corner.
    const RECT& ok = watch.seen.controls[0];
    const RECT& cancel = watch.seen.controls[1];
    const RECT& page = watch.seen.controls[3];
    EXPECT_GE(ok.top, page.bottom) << "OK " << app_test::RectText(ok) << " below the page " << app_test::RectText(page);
    EXPECT_EQ(cancel.top, ok.top);
    EXPECT_LT(ok.right, cancel.left);

    SmallDialog small(&owner);
    small.DoModal();
    const RECT expected = CentreOver(&owner, small.GetMinTrackSize());
    EXPECT_EQ(small.seen.window, expected) << "a dialog that fits keeps its size and its place";
    ExpectInside(area, small.seen, "small dialog");
    owner.DestroyWindow();
}
