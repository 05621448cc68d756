// The MDI area of the main frame: children are told of activation changes in
// the platform's order, can be shown maximised or normal, and keep the size
// limits they answer.

#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/qt/WndTestAccess.h"

#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ChildWnd : public plat::Wnd {
public:
    // "nc1"/"nc0" for WM_NCACTIVATE, "mdi <from>><to>" for WM_MDIACTIVATE
    // with the names of the windows (- for none).
    std::vector<std::string> log;
    std::string name;
    std::vector<ChildWnd*>* all = nullptr;
    POINT minTrack{0, 0};

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_NCACTIVATE: log.push_back(wParam != 0 ? "nc1" : "nc0"); return 1;
        case WM_MDIACTIVATE:
            log.push_back("mdi " + NameOf(reinterpret_cast<HWND>(wParam)) + ">" + NameOf(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = minTrack; return 0;
        default: return plat::Wnd::WindowProc(message, wParam, lParam);
        }
    }

private:
    std::string NameOf(HWND handle) const
    {
        for (ChildWnd* child : *all)
            if (child->GetSafeHwnd() == handle)
                return child->name;
        return handle == nullptr ? "-" : "?";
    }
};

class MdiChildTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }

    void SetUp() override
    {
        ASSERT_TRUE(main.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
        for (auto* child : {&a, &b}) {
            child->all = &children;
            children.push_back(child);
            ASSERT_TRUE(child->Create(&main, 0, RECT{0, 0, 300, 200}, plat::WS_CHILD));
        }
        a.name = "a";
        b.name = "b";
    }

    plat::MainFrameWnd main;
    ChildWnd a;
    ChildWnd b;
    std::vector<ChildWnd*> children;
};

} // namespace

TEST_F(MdiChildTest, ActivationChangesReachTheLosingAndTheGainingChild)
{
    ASSERT_TRUE(main.AddMdiChild(&a, L"a"));
    ASSERT_TRUE(main.AddMdiChild(&b, L"b"));
    EXPECT_TRUE(a.log.empty()) << "adding neither shows nor activates";
    EXPECT_EQ(main.GetActiveMdiChild(), nullptr);

    main.ShowMdiChild(&a, SW_SHOWNORMAL);
    EXPECT_EQ(a.log, (std::vector<std::string>{"nc1", "mdi ->a"}));
    main.ShowMdiChild(&b, SW_SHOWNORMAL);
    EXPECT_EQ(a.log, (std::vector<std::string>{"nc1", "mdi ->a", "nc0", "mdi a>b"}));
    EXPECT_EQ(b.log, (std::vector<std::string>{"nc1", "mdi a>b"}));
    EXPECT_EQ(main.GetActiveMdiChild(), &b);

    // Activating the active child again tells nobody.
    main.ActivateMdiChild(&b);
    EXPECT_EQ(b.log.size(), 2u);

    // Removing the active child hands the activation on while it still exists.
    a.log.clear();
    b.log.clear();
    main.RemoveMdiChild(&b);
    EXPECT_EQ(b.log, (std::vector<std::string>{"nc0", "mdi b>a"}));
    EXPECT_EQ(a.log, (std::vector<std::string>{"nc1", "mdi b>a"}));
    EXPECT_EQ(main.GetActiveMdiChild(), &a);
    main.RemoveMdiChild(&a);
    EXPECT_EQ(a.log.back(), "mdi a>-");
    EXPECT_EQ(main.GetActiveMdiChild(), nullptr);
    plat::PumpMessages();
}

TEST_F(MdiChildTest, ShowStatesAndTheChildsMinimumSize)
{
    a.minTrack = POINT{200, 180};
    ASSERT_TRUE(main.AddMdiChild(&a, L"a"));
    EXPECT_EQ(main.GetMdiChildShowState(&a), SW_HIDE);
    EXPECT_EQ(main.GetMdiChildShowState(&b), SW_HIDE) << "not a child";

    main.ShowMdiChild(&a, SW_SHOWMAXIMIZED);
    EXPECT_EQ(main.GetMdiChildShowState(&a), SW_SHOWMAXIMIZED);
    main.ShowMdiChild(&a, SW_SHOWNORMAL);
    EXPECT_EQ(main.GetMdiChildShowState(&a), SW_SHOWNORMAL);

    auto* frame = qobject_cast<QMdiSubWindow*>(plat::test::WidgetOf(a)->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->resize(50, 50);
    EXPECT_EQ(frame->width(), 200);
    EXPECT_EQ(frame->height(), 180);
    main.RemoveMdiChild(&a);
    plat::PumpMessages();
}
