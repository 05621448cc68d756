#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

namespace {

class CountingWnd : public plat::Wnd {
public:
    int received = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 7)
            ++received;
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }
};

// Workers post to windows that the UI thread may destroy meanwhile: the
// pending message is dropped, not delivered to a window that is gone.
TEST(WndPostAfterDestroyTest, PendingMessageOfADestroyedWindowIsDropped)
{
    CountingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
    ASSERT_TRUE(wnd.PostMessage(WM_APP + 7));
    wnd.DestroyWindow();
    plat::PumpMessages();
    EXPECT_EQ(wnd.received, 0);
}

} // namespace
