/*
 * These tests check plat::Wnd's message model. RecordingWnd turns each handler call into a short
 * text in log, and the tests compare the joined log with the order they expect. Simulated mouse
 * and key input is checked right after the call, while painting, timers, focus changes and
 * messages from worker threads arrive only when PumpUntil or another pump runs on the UI thread.
 * Worker threads post or send to the window's HWND; the tests check that the handler runs on the
 * UI thread, that a send blocks until the UI thread serves it, and what a destroyed window does to
 * pending work. The last test uses CountingWnd to follow an unhandled wheel turn up the parent
 * chain.
 */
#include "core/CThreadMessageQueue.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records every handler call as a short text, in order.
class RecordingWnd : public plat::Wnd {
public:
    // Entries in arrival order, such as "size 40x30" or "ldown 3,4 L"; tests clear it so they look
    // at one step at a time.
    std::vector<std::string> log;
    // Set only in WindowProc's custom-message branch, so it tells on which thread that message
    // ran.
    std::thread::id handlerThread;
    int timerCount = 0;
    // Zero until a test registers a message; while it is zero, WindowProc passes every message to
    // the base class.
    UINT customMessage = 0;

    // Joins the entries with single spaces, so {"custom 5", "custom 21"} gives "custom 5 custom
    // 21".
    std::string Joined() const
    {
        std::string all;
        for (const std::string& entry : log)
            all += (all.empty() ? "" : " ") + entry;
        return all;
    }

protected:
    int OnCreate() override
    {
        log.push_back("create");
        // Returning 0 lets creation go on; the Refusing window in CreationFailsWhenOnCreateRefuses
        // returns -1 and its Create fails.
        return 0;
    }
    void OnDestroy() override { log.push_back("destroy"); }
    void OnPaint(plat::DC& dc) override
    {
        RECT box;
        dc.GetClipBox(&box);
        log.push_back("paint");
        // A red 10x10 square at the top left; the PrintClient checks read pixel (5,5) inside it
        // and (20,20) outside it.
        dc.FillSolidRect(RECT{0, 0, 10, 10}, RGB(255, 0, 0));
    }
    void OnSize(UINT, int cx, int cy) override { log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    void OnTimer(UINT id) override
    {
        ++timerCount;
        log.push_back("timer " + std::to_string(id));
    }
    void OnLButtonDown(UINT flags, POINT p) override { log.push_back("ldown " + Point(p) + Flags(flags)); }
    void OnLButtonUp(UINT, POINT p) override { log.push_back("lup " + Point(p)); }
    void OnLButtonDblClk(UINT, POINT p) override { log.push_back("ldbl " + Point(p)); }
    void OnRButtonDown(UINT, POINT p) override { log.push_back("rdown " + Point(p)); }
    void OnMouseMove(UINT flags, POINT p) override { log.push_back("move " + Point(p) + Flags(flags)); }
    bool OnMouseWheel(UINT, short delta, POINT) override
    {
        log.push_back("wheel " + std::to_string(delta));
        return true;
    }
    void OnMouseLeave() override { log.push_back("leave"); }
    void OnSetFocus(plat::Wnd*) override { log.push_back("setfocus"); }
    void OnKillFocus(plat::Wnd*) override { log.push_back("killfocus"); }
    // Losing the capture to another window logs a different text from a plain release, so the
    // capture test can tell the two apart.
    void OnCaptureChanged(plat::Wnd* next) override { log.push_back(next != nullptr ? "capture lost to other" : "capture lost"); }
    void OnKeyDown(UINT vk, UINT, UINT) override { log.push_back("keydown " + std::to_string(vk)); }
    void OnKeyUp(UINT vk, UINT, UINT) override { log.push_back("keyup " + std::to_string(vk)); }
    void OnChar(UINT ch, UINT, UINT) override { log.push_back("char " + std::to_string(ch)); }
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override
    {
        // The 42 stored through result is what NotifyParent hands back to the child in
        // ChildrenNotifyTheirParentAndAreDestroyedWithIt.
        log.push_back("notify " + std::to_string(id) + " " + std::to_string(header->code));
        *result = 42;
        return true;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The zero check keeps a field that was never set from matching a message whose number is
        // 0.
        if (message == customMessage && customMessage != 0) {
            handlerThread = std::this_thread::get_id();
            log.push_back("custom " + std::to_string(wParam));
            // The handler returns double its wParam, so a send with 21 gets 42 and one with 1 gets
            // 2, which shows the handler's result reaching the sender.
            return LRESULT(wParam) * 2;
        }
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }

private:
    static std::string Point(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
    // Adds " L" only while MK_LBUTTON is set, as in "move 7,8 L".
    static std::string Flags(UINT flags) { return (flags & MK_LBUTTON) ? " L" : ""; }
};

class WndTest : public ::testing::Test {
protected:
    void SetUp() override { plat::InitUi(); }

    // Delivers what is pending until the condition holds; the bound only ends
    // a failing test, and is wide enough for a machine whose cores are all busy.
    template <typename F>
    static bool PumpUntil(F&& condition)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < end) {
            plat::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The condition is checked once more after the loop, so one that became true just at the
        // deadline still counts.
        return condition();
    }
};

TEST_F(WndTest, CreationSizeAndPaintArriveInOrder)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 40, 30}));
    EXPECT_TRUE(IsWindow(wnd.GetSafeHwnd()));
    RECT client;
    wnd.GetClientRect(&client);
    // The client rectangle equals the rectangle passed to Create, 40x30.
    EXPECT_EQ(client, (RECT{0, 0, 40, 30}));
    // Painting arrives only through the pump, so the test waits for it before it checks the order
    // of events.
    ASSERT_TRUE(PumpUntil([&] { return wnd.Joined().find("paint") != std::string::npos; }));
    const std::string all = wnd.Joined();
    // rfind with start 0 returns 0 only when the log begins with "create".
    EXPECT_EQ(all.rfind("create", 0), 0u) << all;
    EXPECT_LT(all.find("size 40x30"), all.find("paint")) << all;

    // The window paints through its back buffer: PrintClient shows the same.
    plat::Bitmap shot;
    ASSERT_TRUE(wnd.PrintClient(shot));
    EXPECT_EQ(shot.Width(), 40);
    EXPECT_EQ(shot.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_NE(shot.GetPixel(20, 20), RGB(255, 0, 0));

    wnd.log.clear();
    wnd.MoveWindow(0, 0, 50, 20);
    // A move reports only the new size, and does so at once, with no pump in between.
    EXPECT_EQ(wnd.Joined(), "size 50x20");
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.log.back(), "destroy");
    EXPECT_FALSE(wnd.IsCreated());
}

TEST_F(WndTest, MouseAndKeyInputArriveAsTheirMessagesInPlatformOrder)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 50, 50}));
    wnd.log.clear();
    plat::SimulateDoubleClick(wnd, plat::MouseButton::Left, POINT{3, 4});
    // A double click gives down, up, the double-click message, then a second up; there is no
    // second down.
    EXPECT_EQ(wnd.Joined(), "ldown 3,4 L lup 3,4 ldbl 3,4 lup 3,4");

    wnd.log.clear();
    plat::SimulateMouseMove(wnd, POINT{7, 8}, MK_LBUTTON);
    plat::SimulateMouseLeave(wnd); // not tracked: nothing
    wnd.TrackMouseLeave();
    plat::SimulateMouseLeave(wnd);
    plat::SimulateMouseLeave(wnd); // tracking ends after one leave
    plat::SimulateWheel(wnd, POINT{1, 1}, -120);
    plat::SimulateClick(wnd, plat::MouseButton::Right, POINT{2, 2});
    // The right click logs only "rdown", since RecordingWnd does not override the right-button
    // release.
    EXPECT_EQ(wnd.Joined(), "move 7,8 L leave wheel -120 rdown 2,2");

    wnd.log.clear();
    plat::SimulateKey(wnd, 'A', L"a");
    plat::SimulateKey(wnd, VK_RETURN, L"\r");
    plat::SimulateKey(wnd, VK_LEFT);
    // A key with text gives keydown, char, keyup: 'A' is 65 and its text "a" is 97, Return sends
    // char 13, and VK_LEFT without text gives no char at all.
    EXPECT_EQ(wnd.Joined(), "keydown 65 char 97 keyup 65 keydown 13 char 13 keyup 13 keydown 37 keyup 37");
}

TEST_F(WndTest, TimersRepeatUntilKilledAndReplaceTheirId)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
    EXPECT_EQ(wnd.SetTimer(7, 5), 7u);
    // Setting an id that is already running returns the same id and replaces the timer rather than
    // adding a second one, so the count below matches one timer.
    EXPECT_EQ(wnd.SetTimer(7, 5), 7u);
    ASSERT_TRUE(PumpUntil([&] { return wnd.timerCount >= 3; }));
    EXPECT_TRUE(wnd.KillTimer(7));
    // The second kill fails because no timer with id 7 is left.
    EXPECT_FALSE(wnd.KillTimer(7));
    const int count = wnd.timerCount;
    // 30 ms spans six 5 ms periods; the pump after it must deliver no new tick once the timer is
    // killed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::PumpMessages();
    EXPECT_EQ(wnd.timerCount, count);
    // Every tick is logged under id 7, so the number of logged ticks equals the count.
    EXPECT_EQ(std::count(wnd.log.begin(), wnd.log.end(), "timer 7"), count);
}

TEST_F(WndTest, MessagesFromWorkerThreadsRunOnTheUiThread)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    wnd.customMessage = RegisterWindowMessage(L"TEST_CUSTOM");
    // Registering the same name again returns the same number.
    EXPECT_EQ(RegisterWindowMessage(L"TEST_CUSTOM"), wnd.customMessage);
    const HWND hwnd = wnd.GetSafeHwnd();

    std::atomic<bool> posted{false};
    // The plain PostMessage on the raw HWND is called from another thread.
    std::thread poster([&] { posted = PostMessage(hwnd, wnd.customMessage, 5, 0); });
    poster.join();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(wnd.log.empty()); // posting only queues
    ASSERT_TRUE(PumpUntil([&] { return !wnd.log.empty(); }));
    EXPECT_EQ(wnd.handlerThread, std::this_thread::get_id());

    // A sent message blocks its sender until the UI thread ran it.
    std::atomic<bool> returned{false};
    std::atomic<LRESULT> result{0};
    std::thread sender([&] {
        result = SendMessage(hwnd, wnd.customMessage, 21, 0);
        returned = true;
    });
    // 50 ms gives the sender time to block; returned stays false because the UI thread has not
    // pumped yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(returned);
    ASSERT_TRUE(PumpUntil([&] { return returned.load(); }));
    sender.join();
    // 21 doubled by the custom handler gives 42.
    EXPECT_EQ(result, 42);
    EXPECT_EQ(wnd.Joined(), "custom 5 custom 21");
    EXPECT_EQ(wnd.handlerThread, std::this_thread::get_id());

    // On the UI thread a send runs at once.
    EXPECT_EQ(SendMessage(hwnd, wnd.customMessage, 1, 0), 2);

    wnd.DestroyWindow();
    // Once the window is destroyed, posting to its old handle fails.
    EXPECT_FALSE(PostMessage(hwnd, wnd.customMessage, 1, 0));
}

// A waiting pump sleeps until another thread posts, not until its time is
// up, and delivers what was posted; with nothing posted it returns when the
// time has passed.
TEST_F(WndTest, AWaitingPumpWakesForAMessagePostedFromAnotherThread)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    wnd.customMessage = RegisterWindowMessage(L"TEST_WAKE");
    const HWND hwnd = wnd.GetSafeHwnd();
    // Delivers whatever is already pending, so the waits below start from an empty queue.
    plat::PumpMessages();

    const auto start = std::chrono::steady_clock::now();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessage(hwnd, wnd.customMessage, 3, 0);
    });
    // Each wait may last 60 seconds; the 30-second check below shows that the wait ended on the
    // post and not on its time limit.
    for (int i = 0; i < 100 && wnd.log.empty(); ++i)
        plat::PumpMessagesWaiting(60'000);
    poster.join();
    EXPECT_EQ(wnd.Joined(), "custom 3");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // Nothing is posted now, so this returns after its 20 ms and the log stays as it was.
    plat::PumpMessagesWaiting(20);
    EXPECT_EQ(wnd.Joined(), "custom 3");
    wnd.DestroyWindow();
}

TEST_F(WndTest, SendsAreServedWhileTheUiThreadWaitsAndEndWithTheWindow)
{
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    wnd.customMessage = RegisterWindowMessage(L"TEST_WAIT");
    const HWND hwnd = wnd.GetSafeHwnd();

    // The UI thread waits for a worker the way thread shut-downs do; the
    // worker's send still gets through.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        SendMessage(hwnd, wnd.customMessage, 4, 0);
        done = true;
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // ServeWhileWaiting stands for the wait on a thread shut-down; the worker's send must still be
    // handled while the UI thread loops here.
    while (!done && std::chrono::steady_clock::now() < end)
        CThreadMessageQueue::ServeWhileWaiting();
    worker.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(wnd.Joined(), "custom 4");

    // A window that goes away before it handled a send releases the sender.
    std::atomic<LRESULT> result{-1};
    // result starts at -1 so the pump below can tell when the send has returned.
    std::thread late([&] { result = wnd.Send(wnd.customMessage, 6, 0); });
    // 30 ms lets the send become pending before the window is destroyed.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    wnd.DestroyWindow();
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    late.join();
    // The released sender gets 0, and the log shows that the custom message never ran.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(wnd.Joined(), "custom 4 destroy");
}

TEST_F(WndTest, ChildrenNotifyTheirParentAndAreDestroyedWithIt)
{
    RecordingWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 100, 100}));
    RecordingWnd child;
    ASSERT_TRUE(child.Create(&parent, 12, RECT{10, 10, 30, 30}));
    // GetDlgItem finds the child by the id 12 it was created with.
    EXPECT_EQ(parent.GetDlgItem(12), &child);
    // A new window starts with the arrow cursor until SetCursor changes it.
    EXPECT_EQ(child.GetCursor(), plat::IDC_ARROW);
    child.SetCursor(plat::IDC_SIZEWE);
    EXPECT_EQ(child.GetCursor(), plat::IDC_SIZEWE);
    EXPECT_EQ(child.GetParent(), &parent);
    // 0xF000 is 61440, the code the parent logs, and 42 is what RecordingWnd::OnNotify stores as
    // the result.
    EXPECT_EQ(child.NotifyParent(0xF000), 42);
    EXPECT_EQ(parent.log.back(), "notify 12 61440");

    // Unhandled wheel turns go to the parent.
    child.log.clear();
    // Plain overrides nothing, so a wheel turn it gets is left unhandled and goes on to its
    // parent.
    class Plain : public plat::Wnd {} plain;
    ASSERT_TRUE(plain.Create(&parent, 13, RECT{40, 40, 50, 50}));
    parent.log.clear();
    plat::SimulateWheel(plain, POINT{1, 1}, 240);
    EXPECT_EQ(parent.Joined(), "wheel 240");

    parent.DestroyWindow();
    // Destroying the parent destroys the child as well, and the child's OnDestroy runs.
    EXPECT_FALSE(child.IsCreated());
    EXPECT_EQ(child.log.back(), "destroy");
}

TEST_F(WndTest, FocusAndCaptureMoveBetweenWindows)
{
    RecordingWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, 0, RECT{0, 0, 30, 30}));
    ASSERT_TRUE(second.Create(&first, 1, RECT{0, 0, 10, 10}));
    first.log.clear();
    first.SetFocus();
    // Focus changes arrive only through pumping, so each one is waited for.
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &first; }));
    second.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &second; }));
    EXPECT_NE(std::find(first.log.begin(), first.log.end(), "setfocus"), first.log.end());
    EXPECT_EQ(first.log.back(), "killfocus");
    EXPECT_EQ(second.log.back(), "setfocus");

    // SetCapture returns the window that held the capture before: null the first time, then first.
    EXPECT_EQ(first.SetCapture(), nullptr);
    EXPECT_EQ(plat::Wnd::GetCapture(), &first);
    EXPECT_EQ(second.SetCapture(), &first);
    EXPECT_EQ(first.log.back(), "capture lost to other");
    plat::Wnd::ReleaseCapture();
    EXPECT_EQ(plat::Wnd::GetCapture(), nullptr);
    EXPECT_EQ(second.log.back(), "capture lost");
    second.SetCapture();
    // Destroying the window that holds the capture leaves no capture.
    second.DestroyWindow();
    EXPECT_EQ(plat::Wnd::GetCapture(), nullptr);
}

// A disabled window takes no input: a capture inside it ends (or a dialog
// opened over it would get no mouse), and once enabled again the control
// that had the keys has them back.
TEST_F(WndTest, DisablingEndsTheCaptureInsideAndEnablingGivesTheFocusBack)
{
    RecordingWnd top, first, second;
    ASSERT_TRUE(top.Create(nullptr, 0, RECT{0, 0, 100, 60}));
    ASSERT_TRUE(first.Create(&top, 1, RECT{0, 0, 40, 40}));
    ASSERT_TRUE(second.Create(&top, 2, RECT{50, 0, 90, 40}));
    top.ShowWindow(SW_SHOW);
    second.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &second; }));
    first.SetCapture();
    first.log.clear();

    // Disabling the top window ends the capture held by its child first, which logs a single
    // "capture lost"; the children then report themselves disabled too.
    top.EnableWindow(false);
    EXPECT_EQ(plat::Wnd::GetCapture(), nullptr);
    EXPECT_EQ(first.log, std::vector<std::string>{"capture lost"});
    EXPECT_FALSE(second.IsWindowEnabled());

    top.EnableWindow(true);
    // After enabling, the focus returns to second, which had it before.
    EXPECT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &second; }));

    // Disabling another window leaves a capture alone.
    RecordingWnd other;
    ASSERT_TRUE(other.Create(nullptr, 0, RECT{0, 0, 10, 10}));
    first.SetCapture();
    // Disabling a window outside first's chain leaves the capture with first.
    other.EnableWindow(false);
    EXPECT_EQ(plat::Wnd::GetCapture(), &first);
    plat::Wnd::ReleaseCapture();
    other.DestroyWindow();
    top.DestroyWindow();
}

TEST_F(WndTest, CreationFailsWhenOnCreateRefuses)
{
    class Refusing : public plat::Wnd {
        int OnCreate() override { return -1; }
    } wnd;
    // OnCreate returning -1 makes Create return false and leaves the window not created.
    EXPECT_FALSE(wnd.Create(nullptr, 0, RECT{0, 0, 10, 10}));
    EXPECT_FALSE(wnd.IsCreated());
    RecordingWnd messageOnly;
    ASSERT_TRUE(messageOnly.CreateMessageOnly());
    RecordingWnd child;
    // A child cannot be created under a message-only window.
    EXPECT_FALSE(child.Create(&messageOnly, 1, RECT{0, 0, 5, 5}));
}

TEST_F(WndTest, QuitRequestsAreNotLostToPaintPumps)
{
    plat::PostQuitMessage(7);
    int code = 0;
    EXPECT_TRUE(plat::IsQuitPending(&code));
    EXPECT_EQ(code, 7);
    // A pending quit makes PumpPaintMessages return false, and neither it nor PumpMessages takes
    // the request away.
    EXPECT_FALSE(plat::PumpPaintMessages());
    plat::PumpMessages();
    EXPECT_TRUE(plat::IsQuitPending());
    // The loop takes the request and returns its code, 7, after which none is pending.
    EXPECT_EQ(plat::RunMessageLoop(), 7);
    EXPECT_FALSE(plat::IsQuitPending());

    // A loop that runs ends on a later request.
    RecordingWnd wnd;
    ASSERT_TRUE(wnd.CreateMessageOnly());
    wnd.customMessage = RegisterWindowMessage(L"TEST_QUIT");
    // The worker's post is already queued when the loop below starts, so the loop delivers it as
    // well.
    std::thread([hwnd = wnd.GetSafeHwnd(), message = wnd.customMessage] { PostMessage(hwnd, message, 3, 0); }).join();
    class Quitter : public plat::Wnd {
        bool OnCommand(WPARAM, LPARAM) override
        {
            plat::PostQuitMessage(9);
            return true;
        }
    } quitter;
    ASSERT_TRUE(quitter.CreateMessageOnly());
    // The WM_COMMAND reaches OnCommand only inside the loop, so the loop ends on a request posted
    // after it began and returns 9.
    quitter.PostMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(plat::RunMessageLoop(), 9);
    EXPECT_EQ(wnd.Joined(), "custom 3");
}

} // namespace

namespace {

// Counts the turns it gets and notes, while it has one, whether the turn
// came up through the watched window; it handles none itself.
class CountingWnd : public plat::Wnd {
public:
    int turns = 0;
    // Null means no window is watched, and cameThroughWatched then stays false.
    const plat::Wnd* watched = nullptr;
    bool cameThroughWatched = false;

protected:
    bool OnMouseWheel(UINT flags, short delta, POINT point) override
    {
        ++turns;
        // Reads HasPassedOnWheel of the watched window while the turn is still at this window,
        // before the route ends.
        cameThroughWatched = watched != nullptr && watched->HasPassedOnWheel();
        // Passing the turn to the base class sends it on to the parent, which gives the next
        // window its turn.
        return plat::Wnd::OnMouseWheel(flags, delta, point);
    }
};

} // namespace

TEST(WndWheel, AnUnhandledTurnGoesUpTheParentChainOnceAndTellsWhereItCameThrough)
{
    CountingWnd top;
    ASSERT_TRUE(top.Create(nullptr, 0, RECT{0, 0, 200, 200}));
    CountingWnd view;
    ASSERT_TRUE(view.Create(&top, 1, RECT{0, 0, 100, 100}));
    CountingWnd inner;
    ASSERT_TRUE(inner.Create(&view, 2, RECT{0, 0, 50, 50}));
    CountingWnd bar;
    ASSERT_TRUE(bar.Create(&top, 3, RECT{100, 100, 200, 200}));
    // Only top watches view, so only top's cameThroughWatched says anything.
    top.watched = &view;

    // From inside the view: up through it to the top window, where it ends.
    plat::SimulateWheel(inner, POINT{1, 1}, -120);
    EXPECT_EQ(inner.turns, 1);
    EXPECT_EQ(view.turns, 1);
    // Each window on the route counts exactly one turn, and top has no parent, so the chain ends
    // there.
    EXPECT_EQ(top.turns, 1);
    EXPECT_TRUE(top.cameThroughWatched);
    // Once the turn is over, view no longer reports having passed one on.
    EXPECT_FALSE(view.HasPassedOnWheel()) << "the route ends with the turn";

    // From a sibling of the view: it did not come through the view.
    plat::SimulateWheel(bar, POINT{1, 1}, 120);
    EXPECT_EQ(bar.turns, 1);
    EXPECT_EQ(top.turns, 2);
    EXPECT_FALSE(top.cameThroughWatched);
    // bar's turn went straight to top, so view's count is still 1.
    EXPECT_EQ(view.turns, 1);
    top.DestroyWindow();
}
