#include "ui/CResizableDialog.h"
#include "ui/CResizer.h"
#include "ui/IControlClass.h"
#include "GuiTestSupport.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A control that answers a window class, as the platform's controls do.
class Control : public plat::Wnd, public IControlClass {
public:
    explicit Control(std::wstring className) : m_className(std::move(className)) {}
    std::wstring GetClassName() const override { return m_className; }

private:
    std::wstring m_className;
};

RECT PlaceIn(const plat::Wnd& parent, const plat::Wnd& child)
{
    RECT r;
    child.GetWindowRect(&r);
    POINT topLeft{r.left, r.top};
    parent.ScreenToClient(&topLeft);
    return RECT{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
}

class ResizerTest : public GuiTest {};

// A 400 × 300 window grows by 50 × 30: each control follows by its class and
// place, or by the flags its owner set.
TEST_F(ResizerTest, ControlsFollowTheSizeByClassPlaceAndFlags)
{
    plat::Wnd parent;
    ASSERT_TRUE(parent.Create(&host, 1, RECT{0, 0, 400, 300}));
    struct Case {
        const wchar_t* className;
        RECT before;
        std::uint8_t flags;
        RECT after;
        const char* what;
    };
    const Case cases[] = {
        {L"Button", {300, 260, 380, 283}, 0, {350, 290, 430, 313}, "OK button low right moves both ways"},
        {L"button", {300, 10, 380, 33}, 0, {350, 10, 430, 33}, "a button near the top moves only right"},
        {L"Button", {20, 260, 100, 283}, 0, {20, 290, 100, 313}, "a button at the left moves only down"},
        {L"Edit", {10, 10, 200, 30}, 0, {10, 10, 250, 30}, "edit stretches in width only"},
        {L"SysListView32", {10, 40, 390, 200}, 0, {10, 40, 440, 230}, "list stretches both ways"},
        {L"Static", {10, 50, 110, 63}, 0, {10, 50, 110, 63}, "narrow label stays"},
        {L"Static", {5, 220, 395, 222}, 0, {5, 250, 445, 252}, "separator stretches and moves down"},
        {L"SysListView32", {10, 40, 390, 200}, 0x11, {10, 40, 390, 200}, "0x11 never changes"},
        {L"Edit", {10, 10, 200, 30}, 0x32, {10, 40, 250, 60}, "explicit stretch and move"},
    };
    std::vector<std::unique_ptr<Control>> controls;
    for (const Case& c : cases) {
        controls.push_back(std::make_unique<Control>(c.className));
        ASSERT_TRUE(controls.back()->Create(&parent, 0, c.before));
    }
    CResizer resizer;
    resizer.Init(parent);
    ASSERT_TRUE(resizer.IsValid());
    for (std::size_t i = 0; i < controls.size(); ++i)
        resizer.SetControlFlags(*controls[i], cases[i].flags);
    parent.MoveWindow(0, 0, 450, 330);
    ASSERT_TRUE(resizer.OnSize(parent, 450, 330));
    for (std::size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(PlaceIn(parent, *controls[i]), cases[i].after) << cases[i].what;

    // Flags 0 set explicitly hand the control back to the automatic rules.
    resizer.SetControlFlags(*controls[7], 0);
    parent.MoveWindow(0, 0, 460, 330);
    resizer.OnSize(parent, 460, 330);
    EXPECT_EQ(PlaceIn(parent, *controls[7]), (RECT{10, 40, 400, 200}));
}

TEST(ResizerNotStarted, IsNotValidUntilInit)
{
    CResizer resizer;
    EXPECT_FALSE(resizer.IsValid());
}

class GripDialog : public CResizableDialog {
public:
    GripDialog() : CResizableDialog(1, nullptr) {}
};

// A resizable dialog keeps its designed size as the least one, lays out its
// children and hides its grip while maximised.
TEST_F(ResizerTest, ADialogRefusesToShrinkAndHidesItsGripWhenMaximised)
{
    GripDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, 0, RECT{50, 50, 350, 250}, 0));
    dialog.ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(dialog.GetMinTrackSize().cx, 300);
    EXPECT_EQ(dialog.GetMinTrackSize().cy, 200);
    dialog.MoveWindow(50, 50, 100, 100);
    Pump();
    RECT client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client.Width(), 300);
    EXPECT_EQ(client.Height(), 200);

    CSizeGrip& grip = dialog.GetSizeGrip();
    const int s = plat::GetSystemMetrics(SM_CXVSCROLL);
    dialog.MoveWindow(50, 50, 400, 260);
    Pump();
    EXPECT_TRUE(grip.IsWindowVisible());
    EXPECT_EQ(PlaceIn(dialog, grip), (RECT{400 - s, 260 - s, 400, 260}));
    // The grip is the triangle below the diagonal: its first row holds one
    // pixel at the right, its last the whole width.
    ASSERT_EQ(grip.GetRegion().size(), std::size_t(s));
    EXPECT_EQ(grip.GetRegion().front(), (RECT{s, 0, s, 1}));
    EXPECT_EQ(grip.GetRegion().back(), (RECT{1, s - 1, s, s}));

    dialog.ShowWindow(SW_SHOWMAXIMIZED);
    Pump();
    dialog.SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600));
    EXPECT_FALSE(grip.IsWindowVisible());
    dialog.ShowWindow(SW_SHOWNORMAL);
    Pump();
    dialog.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 260));
    EXPECT_TRUE(grip.IsWindowVisible());
    dialog.DestroyWindow();
}

// A dialog whose grip is already made when the dialog comes to make it, so
// that making the grip fails.
class EarlyGripDialog : public CResizableDialog {
public:
    EarlyGripDialog() : CResizableDialog(1, nullptr) {}
    bool gripMadeEarly = false;

protected:
    int OnCreate() override
    {
        gripMadeEarly = GetSizeGrip().Create(this);
        return CResizableDialog::OnCreate();
    }
};

// A grip that cannot be made does not keep the dialog from opening.
TEST_F(ResizerTest, ADialogOpensWhenItsGripCannotBeMade)
{
    EarlyGripDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, 0, RECT{50, 50, 350, 250}, 0));
    EXPECT_TRUE(dialog.gripMadeEarly);
    EXPECT_TRUE(dialog.GetResizer().IsValid());
    EXPECT_EQ(dialog.GetMinTrackSize().cx, 300);
    EXPECT_EQ(dialog.GetMinTrackSize().cy, 200);
    dialog.DestroyWindow();
}

} // namespace
