// A caption drag of a floating pane that hovers over a dock side while the
// panes are arranged anew (a command that came meanwhile, such as minimising
// every box): the drag ends first, as cancelled, and the next click finds
// the main window's layout whole.

#include "platform/MainFrameWnd.h"
#include "platform/MessageLoop.h"
#include "platform/PaneCaption.h"
#include "platform/qt/WndTestAccess.h"

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<UINT>>;

// A caption that is all drag area.
class Caption : public plat::PaneCaption {
public:
    int GetCaptionHeight() const override { return 18; }
    void PaintCaption(plat::DC&, const RECT&) override {}
    UINT HitTestCaption(POINT, const RECT&) const override { return plat::HTCLIENT; }
    void OnCaptionButton(UINT, UINT) override {}
    bool OnCaptionDoubleClick() override { return false; }
    bool OnCaptionMouse(POINT, const RECT&, bool, bool) override { return false; }
};

class Frame : public plat::MainFrameWnd {
public:
    std::vector<UINT> starts;
    std::vector<std::pair<UINT, bool>> drops;

protected:
    void OnPaneDragStarted(UINT id) override { starts.push_back(id); }
    void OnPaneDropped(UINT id, bool cancelled) override { drops.emplace_back(id, cancelled); }
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                      modifiers);
    QApplication::sendEvent(target, &event);
}

class PaneDragInterrupted : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }

    // Pane 101 floats; 102 and 103 make one row at the bottom.
    void Open()
    {
        frame.starts.clear();
        frame.drops.clear();
        ASSERT_TRUE(frame.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
        for (UINT id = 101; id <= 103; ++id) {
            auto& content = contents.emplace_back(std::make_unique<plat::Wnd>());
            ASSERT_TRUE(content->Create(&frame, id, RECT{0, 0, 50, 50}, plat::WS_CHILD, L""));
            ASSERT_TRUE(frame.AddDockPane(content.get(), id, L"Pane"));
            frame.SetPaneCaption(id, &caption);
            frame.ShowPane(id, true);
        }
        frame.ShowWindow(SW_SHOW);
        frame.DockPane(102, plat::DockSide::Bottom);
        frame.DockPaneBeside(103, 102);
        frame.FloatPane(101, POINT{300, 200});
        plat::PumpMessages();
    }
    void Close()
    {
        for (UINT id = 101; id <= 103; ++id)
            frame.SetPaneCaption(id, nullptr);
        frame.DestroyWindow();
        contents.clear();
    }

    QPoint OverTheRow()
    {
        const RECT row = frame.GetPaneFrameRect(102);
        return QPoint((row.left + row.right) / 2, row.bottom - 10);
    }

    // Presses the floating pane's caption and moves over the docked row
    // until Qt's drag shows where the pane would land; with Ctrl the pane
    // follows the mouse instead.
    QDockWidget* DragFloatingPaneOverTheRow(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        auto* pane = qobject_cast<QDockWidget*>(plat::test::WidgetOf(*contents[0])->parentWidget());
        if (pane == nullptr || pane->titleBarWidget() == nullptr)
            return nullptr;
        const QPoint start = pane->titleBarWidget()->mapToGlobal(QPoint(10, 5));
        const QPoint over = OverTheRow();
        SendMouse(pane->titleBarWidget(), QEvent::MouseButtonPress, start, Qt::LeftButton, modifiers);
        for (int step = 1; step <= 8; ++step) {
            SendMouse(pane, QEvent::MouseMove, start + (over - start) * step / 8, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        // The place it would land opens after a short hover.
        for (int wait = 0; wait < 30; ++wait) {
            plat::PumpMessagesWaiting(20);
            SendMouse(pane, QEvent::MouseMove, over + QPoint(wait % 2, 0), Qt::LeftButton);
        }
        return pane;
    }

    Frame frame;
    Caption caption;
    std::vector<std::unique_ptr<plat::Wnd>> contents;
};

TEST_F(PaneDragInterrupted, RearrangingThePanesCancelsTheDragFirst)
{
    struct Case {
        std::string name;
        std::function<void(Frame&)> rearrange;
        Rows bottom;
    };
    const Case cases[] = {
        {"rows arranged anew", [](Frame& f) { f.ArrangePaneRows(plat::DockSide::Bottom, Rows{{103}, {102}}); },
         Rows{{103}, {102}}},
        {"pane docked elsewhere", [](Frame& f) { f.DockPane(103, plat::DockSide::Top); }, Rows{{102}}},
        {"pane hidden", [](Frame& f) { f.ShowPane(102, false); }, Rows{{103}}},
    };
    for (const Case& c : cases) {
        Open();
        const RECT before = frame.GetPaneFrameRect(101);
        QDockWidget* pane = DragFloatingPaneOverTheRow();
        ASSERT_NE(pane, nullptr) << c.name;
        c.rearrange(frame);
        plat::PumpMessages();
        EXPECT_EQ(frame.drops, (std::vector<std::pair<UINT, bool>>{{101, true}})) << c.name;
        // A click afterwards, where the drag would have dropped the pane.
        const QPoint at = OverTheRow();
        SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton);
        SendMouse(pane, QEvent::MouseButtonRelease, at, Qt::NoButton);
        plat::PumpMessages();
        EXPECT_EQ(frame.drops.size(), 1u) << c.name;
        EXPECT_EQ(frame.GetPaneSide(101), plat::DockSide::Floating) << c.name;
        const RECT after = frame.GetPaneFrameRect(101);
        EXPECT_EQ(after.left, before.left) << c.name << ": the cancelled drag left the pane where it was";
        EXPECT_EQ(after.top, before.top) << c.name;
        EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), c.bottom) << c.name;
        Close();
    }
}

TEST_F(PaneDragInterrupted, APaneThatFollowsTheMouseStopsAndGoesBack)
{
    Open();
    const RECT before = frame.GetPaneFrameRect(101);
    QDockWidget* pane = DragFloatingPaneOverTheRow(Qt::ControlModifier);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(frame.GetPaneFrameRect(101).top, before.top) << "the pane did not follow the mouse";
    frame.ArrangePaneRows(plat::DockSide::Bottom, Rows{{103}, {102}});
    EXPECT_EQ(frame.drops, (std::vector<std::pair<UINT, bool>>{{101, true}}));
    // The rest of the drag moves nothing.
    SendMouse(pane, QEvent::MouseMove, OverTheRow() + QPoint(30, 0), Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, OverTheRow() + QPoint(30, 0), Qt::NoButton);
    plat::PumpMessages();
    EXPECT_EQ(frame.drops.size(), 1u);
    const RECT after = frame.GetPaneFrameRect(101);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(frame.GetPaneRows(plat::DockSide::Bottom), (Rows{{103}, {102}}));
    Close();
}

// A click on a caption, or a press that moves less than a drag needs, is no
// drag: the frame hears of neither a start nor a drop (a click on a
// minimised box's strip would otherwise count as dropping it there).
TEST_F(PaneDragInterrupted, AClickOnACaptionIsNoDrag)
{
    Open();
    auto* pane = qobject_cast<QDockWidget*>(plat::test::WidgetOf(*contents[1])->parentWidget());
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->titleBarWidget(), nullptr);
    const QPoint at = pane->titleBarWidget()->mapToGlobal(QPoint(10, 5));
    const QPoint near = at + QPoint(QApplication::startDragDistance() / 2, 0);
    SendMouse(pane->titleBarWidget(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, near, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, near, Qt::NoButton);
    plat::PumpMessages();
    EXPECT_TRUE(frame.starts.empty());
    EXPECT_TRUE(frame.drops.empty());
    // Farther, it is one.
    const QPoint far = at + QPoint(3 * QApplication::startDragDistance(), 0);
    SendMouse(pane->titleBarWidget(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, far, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseButtonRelease, far, Qt::NoButton);
    plat::PumpMessages();
    EXPECT_EQ(frame.starts, (std::vector<UINT>{102}));
    EXPECT_EQ(frame.drops.size(), 1u);
    Close();
}

} // namespace
