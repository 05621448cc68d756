// The MDI area of the main frame: children are told of activation changes in
// the platform's order, can be shown maximised or normal, and keep the size
// limits they answer; arranged, new and restored windows and the icons keep
// to the area, also when it is too small for the windows to lie side by side.

#include "platform/InputSimulator.h"
#include "platform/MainFrameWnd.h"
#include "platform/MdiArrangement.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/qt/WndTestAccess.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

QMdiSubWindow* FrameOf(const plat::Wnd& child)
{
    return qobject_cast<QMdiSubWindow*>(plat::test::WidgetOf(child)->parentWidget());
}

bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The buttons at the right end of the frame's title bar, as its style places
// them, in the coordinates of the area's inside.
std::vector<QRect> TitleBarButtons(const QMdiSubWindow& frame)
{
    const QStyle* style = frame.style();
    QStyleOptionTitleBar option;
    option.initFrom(&frame);
    option.rect = QRect(0, 0, frame.width(), style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame));
    option.titleBarFlags = frame.windowFlags();
    option.titleBarState = frame.windowState();
    option.subControls = QStyle::SC_All;
    std::vector<QRect> buttons;
    for (const QStyle::SubControl button :
         {QStyle::SC_TitleBarMinButton, QStyle::SC_TitleBarMaxButton, QStyle::SC_TitleBarCloseButton}) {
        const QRect place = style->subControlRect(QStyle::CC_TitleBar, &option, button, &frame);
        if (place.isValid())
            buttons.push_back(place.translated(frame.pos()));
    }
    return buttons;
}

// A menu bar whose "Window" menu lists the document windows.
std::unique_ptr<plat::Menu> MakeWindowMenuBar()
{
    constexpr UINT kCascade = 57650;
    auto bar = std::make_unique<plat::Menu>();
    bar->CreateMenu();
    auto window = std::make_unique<plat::Menu>();
    window->CreatePopupMenu();
    window->AppendMenu(plat::MF_STRING, kCascade, L"&Cascade");
    bar->AppendPopup(std::move(window), L"&Window");
    return bar;
}

// Chooses the entry that begins so in the frame's "Window" menu, opened as
// the user opens it.
void ChooseFromWindowMenu(const plat::MainFrameWnd& main, const QString& entry)
{
    QMenu* window = nullptr;
    for (QAction* action : plat::test::WidgetOf(main)->findChild<QMenuBar*>()->actions())
        if (action->menu() != nullptr && action->text() == "&Window")
            window = action->menu();
    ASSERT_NE(window, nullptr);
    Q_EMIT window->aboutToShow();
    for (QAction* action : window->actions())
        if (action->text().startsWith(entry)) {
            action->trigger();
            return;
        }
    FAIL() << "no entry " << entry.toStdString();
}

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

    // A document window's least size.
    static constexpr POINT kLeast{200, 200};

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

    // Document windows shown normally in the shown main frame, each
    // answering the minimum size.
    std::vector<std::unique_ptr<ChildWnd>> AddShownChildren(int count, POINT minTrack)
    {
        main.ShowWindow(SW_SHOW);
        std::vector<std::unique_ptr<ChildWnd>> added;
        for (int i = 0; i < count; ++i) {
            auto child = std::make_unique<ChildWnd>();
            child->name = "doc" + std::to_string(++made);
            child->all = &children;
            child->minTrack = minTrack;
            children.push_back(child.get());
            EXPECT_TRUE(child->Create(&main, 0, RECT{0, 0, 300, 200}, plat::WS_CHILD));
            EXPECT_TRUE(main.AddMdiChild(child.get(), L"doc"));
            main.ShowMdiChild(child.get(), SW_SHOWNORMAL);
            added.push_back(std::move(child));
        }
        return added;
    }

    // The minimised child lies inside the area, and a click anywhere on it
    // (inside the corners that the style rounds off) reaches it, not a
    // window over it.
    void ExpectIconInSight(const ChildWnd& child, const std::string& when) const
    {
        const SIZE area = main.GetMdiAreaSize();
        const RECT icon = main.GetMdiChildFrameRect(&child);
        EXPECT_TRUE(icon.left >= 0 && icon.top >= 0 && icon.right <= area.cx && icon.bottom <= area.cy)
            << when << ": " << child.name << " outside the area";
        QWidget* viewport = FrameOf(child)->parentWidget();
        for (const QPoint at : {QPoint(icon.left + 4, icon.top + 4), QPoint(icon.right - 5, icon.bottom - 5),
                                QPoint((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2)}) {
            QWidget* hit = viewport->childAt(at);
            while (hit != nullptr && qobject_cast<QMdiSubWindow*>(hit) == nullptr)
                hit = hit->parentWidget();
            EXPECT_EQ(hit, FrameOf(child)) << when << ": " << child.name << " at " << at.x() << "," << at.y();
        }
    }

    // The minimised children lie along the bottom edge of the area in the
    // order given, each in sight; answers the top of their rows.
    int ExpectIconsLinedUp(const std::vector<const ChildWnd*>& icons, const std::string& when) const
    {
        const SIZE area = main.GetMdiAreaSize();
        SIZE place{0, 0};
        for (const ChildWnd* icon : icons) {
            const RECT r = main.GetMdiChildFrameRect(icon);
            place = SIZE{std::max(int(place.cx), int(r.Width())), std::max(int(place.cy), int(r.Height()))};
        }
        const std::vector<RECT> expected = plat::IconRects(area, place, icons.size());
        int top = area.cy;
        for (size_t i = 0; i < icons.size(); ++i) {
            EXPECT_EQ(main.GetMdiChildShowState(icons[i]), SW_SHOWMINIMIZED) << when << ": " << icons[i]->name;
            const RECT r = main.GetMdiChildFrameRect(icons[i]);
            EXPECT_EQ(r.left, expected[i].left) << when << ": " << icons[i]->name;
            EXPECT_EQ(r.bottom, expected[i].bottom) << when << ": " << icons[i]->name;
            ExpectIconInSight(*icons[i], when);
            top = std::min(top, int(r.top));
        }
        return top;
    }

    // The frame lies in the part of the area above the icons, at no less
    // than the least size.
    void ExpectAboveIcons(const ChildWnd& child, int iconsTop, const std::string& when) const
    {
        const SIZE area = main.GetMdiAreaSize();
        const RECT r = main.GetMdiChildFrameRect(&child);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.cx && r.bottom <= iconsTop)
            << when << ": " << child.name << " at " << r.left << "," << r.top << " " << r.right << "," << r.bottom
            << " in an area of " << area.cx << "x" << area.cy << " with icons from " << iconsTop;
        EXPECT_GE(r.Width(), kLeast.x) << when << ": " << child.name;
        EXPECT_GE(r.Height(), kLeast.y) << when << ": " << child.name;
    }

    // The buttons of the document window's title bar lie inside the area,
    // and no window stacked above it covers them.
    void ExpectButtonsInSight(const ChildWnd& child, const std::string& when) const
    {
        const QMdiSubWindow* frame = FrameOf(child);
        const QRect area = frame->parentWidget()->rect();
        const std::vector<QRect> buttons = TitleBarButtons(*frame);
        ASSERT_EQ(buttons.size(), 3u) << when;
        const QList<QMdiSubWindow*> stacking = frame->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        for (const QRect& button : buttons) {
            EXPECT_TRUE(area.contains(button)) << when << ": a button of " << child.name << " at " << button.x() << ","
                                               << button.y() << " outside the area of " << area.width() << "x"
                                               << area.height();
            for (qsizetype above = stacking.indexOf(frame) + 1; above < stacking.size(); ++above)
                if (!stacking[above]->isHidden() && stacking[above]->geometry().intersects(button))
                    ADD_FAILURE() << when << ": " << NameOf(stacking[above]) << " covers a button of " << child.name;
        }
    }
    std::string NameOf(const QMdiSubWindow* frame) const
    {
        for (const ChildWnd* child : children)
            if (FrameOf(*child) == frame)
                return child->name;
        return "?";
    }

    plat::MainFrameWnd main;
    ChildWnd a;
    ChildWnd b;
    std::vector<ChildWnd*> children;
    // The document windows AddShownChildren made.
    int made = 0;
};

using WindowCommand = void (*)(plat::MainFrameWnd&);
const std::pair<const char*, WindowCommand> kWindowCommands[] = {
    {"cascade", [](plat::MainFrameWnd& frame) { frame.CascadeMdiChildren(); }},
    {"tile horizontally", [](plat::MainFrameWnd& frame) { frame.TileMdiChildren(true); }},
    {"tile vertically", [](plat::MainFrameWnd& frame) { frame.TileMdiChildren(false); }},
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

    QMdiSubWindow* frame = FrameOf(a);
    ASSERT_NE(frame, nullptr);
    frame->resize(50, 50);
    EXPECT_EQ(frame->width(), 200);
    EXPECT_EQ(frame->height(), 180);
    main.RemoveMdiChild(&a);
    plat::PumpMessages();
}

TEST(MdiArrangement, TilingStacksOrSetsSideBySideAndCascadingKeepsAUsableSize)
{
    using Rects = std::vector<RECT>;
    const SIZE area{900, 600};
    struct TileCase {
        size_t count;
        bool horizontal;
        Rects expected;
    };
    const TileCase tiles[] = {
        {1, true, {{0, 0, 900, 600}}},
        {2, true, {{0, 0, 900, 300}, {0, 300, 900, 600}}},
        {2, false, {{0, 0, 450, 600}, {450, 0, 900, 600}}},
        {3, true, {{0, 0, 900, 200}, {0, 200, 900, 400}, {0, 400, 900, 600}}},
        // From four on a grid: two columns of stacked windows, the later one
        // holding the window left over.
        {5, true, {{0, 0, 450, 300}, {0, 300, 450, 600}, {450, 0, 900, 200}, {450, 200, 900, 400}, {450, 400, 900, 600}}},
        {4, false, {{0, 0, 450, 300}, {450, 0, 900, 300}, {0, 300, 450, 600}, {450, 300, 900, 600}}},
        {0, true, {}},
    };
    for (const TileCase& c : tiles)
        EXPECT_EQ(plat::TileRects(area, c.count, c.horizontal, SIZE{}), c.expected)
            << c.count << (c.horizontal ? " h" : " v");

    // Every window one step further, all of one size; past two thirds of the
    // area the cascade starts again at the top left.
    EXPECT_EQ(plat::CascadeRects(area, 2, 30, SIZE{}), (Rects{{0, 0, 870, 570}, {30, 30, 900, 600}}));
    const Rects many = plat::CascadeRects(area, 9, 30, SIZE{});
    ASSERT_EQ(many.size(), 9u);
    EXPECT_EQ(many[6], (RECT{180, 180, 900, 600})) << "six steps: a third of the height";
    EXPECT_EQ(many[7], (RECT{0, 0, 720, 420}));
    for (const RECT& r : many) {
        EXPECT_GE(r.right - r.left, 2 * area.cx / 3);
        EXPECT_GE(r.bottom - r.top, 2 * area.cy / 3);
        EXPECT_LE(r.right, area.cx);
        EXPECT_LE(r.bottom, area.cy);
    }
}

TEST(MdiArrangement, IconsLineUpFromTheBottomLeftAndFillRowsUpwards)
{
    using Rects = std::vector<RECT>;
    const SIZE area{900, 600};
    const SIZE icon{200, 30};
    EXPECT_EQ(plat::IconRects(area, icon, 0), Rects{});
    EXPECT_EQ(plat::IconRects(area, icon, 2), (Rects{{0, 570, 200, 600}, {200, 570, 400, 600}}));
    // Four fit into a row of 900 pixels; the fifth starts the row above.
    const Rects five = plat::IconRects(area, icon, 5);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[3], (RECT{600, 570, 800, 600}));
    EXPECT_EQ(five[4], (RECT{0, 540, 200, 570}));
    // An area narrower than one icon still holds one a row.
    EXPECT_EQ(plat::IconRects(SIZE{150, 600}, icon, 2), (Rects{{0, 570, 200, 600}, {0, 540, 200, 570}}));

    // What the rows of icons leave above them for the other windows.
    struct AboveCase {
        SIZE area;
        size_t icons;
        SIZE above;
    };
    const AboveCase above[] = {
        {area, 0, area},
        {area, 4, {900, 570}},
        {area, 5, {900, 540}},
        {{150, 600}, 2, {150, 540}},
        {{900, 50}, 9, {900, 0}},
    };
    for (const AboveCase& c : above) {
        const SIZE left = plat::AreaAboveIcons(c.area, icon, c.icons);
        EXPECT_EQ(left.cx, c.above.cx) << c.icons << " icons";
        EXPECT_EQ(left.cy, c.above.cy) << c.icons << " icons";
    }
}

TEST(MdiArrangement, NewWindowsStepDownAndRightAndStartAgainAtTheTopLeft)
{
    using Rects = std::vector<RECT>;
    const SIZE window{640, 420};
    const auto places = [&window](SIZE area, size_t count) {
        Rects rects;
        for (size_t i = 0; i < count; ++i)
            rects.push_back(plat::NewWindowRect(area, window, i, 30, SIZE{}));
        return rects;
    };
    // Room for two steps down (480 - 420 = 60): the fourth starts again.
    EXPECT_EQ(places({900, 480}, 4), (Rects{{0, 0, 640, 420}, {30, 30, 670, 450}, {60, 60, 700, 480}, {0, 0, 640, 420}}));
    // Room for one step across (680 - 640 = 40), none more.
    EXPECT_EQ(places({680, 700}, 3), (Rects{{0, 0, 640, 420}, {30, 30, 670, 450}, {0, 0, 640, 420}}));
    // An area smaller than the window: made as large as the area, always at the top left.
    EXPECT_EQ(places({500, 300}, 2), (Rects{{0, 0, 500, 300}, {0, 0, 500, 300}}));
}

TEST(MdiArrangement, WindowsThatCannotLieSideBySideOverlapInsideTheArea)
{
    using Rects = std::vector<RECT>;
    // A document window's least size.
    static constexpr SIZE least{200, 200};
    using Arrangement = Rects (*)(SIZE area, size_t count);
    const std::pair<const char*, Arrangement> arrangements[] = {
        {"tile horizontally", [](SIZE area, size_t count) { return plat::TileRects(area, count, true, least); }},
        {"tile vertically", [](SIZE area, size_t count) { return plat::TileRects(area, count, false, least); }},
        {"cascade", [](SIZE area, size_t count) { return plat::CascadeRects(area, count, 24, least); }},
    };
    // Each too small for 3 or 13 windows in a column, a row or a grid of
    // shares, in one direction or both.
    const SIZE areas[] = {{800, 450}, {500, 330}, {1500, 700}, {420, 210}};
    for (const auto& [name, arrange] : arrangements)
        for (const SIZE area : areas)
            for (const size_t count : {size_t{3}, size_t{13}}) {
                const std::string what = std::string(name) + ", " + std::to_string(count) + " windows in " +
                                         std::to_string(area.cx) + "x" + std::to_string(area.cy);
                const Rects rects = arrange(area, count);
                ASSERT_EQ(rects.size(), count) << what;
                RECT bounds{area.cx, area.cy, 0, 0};
                for (size_t i = 0; i < count; ++i) {
                    const RECT& r = rects[i];
                    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.cx && r.bottom <= area.cy)
                        << what << ": window " << i << " at " << r.left << "," << r.top << " " << r.right << ","
                        << r.bottom;
                    EXPECT_GE(r.Width(), least.cx) << what << ": window " << i;
                    EXPECT_GE(r.Height(), least.cy) << what << ": window " << i;
                    bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                                  std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
                }
                EXPECT_EQ(bounds, (RECT{0, 0, area.cx, area.cy})) << what << ": the windows span the area";
            }

    // Spread evenly from one edge to the other, and brought to the front in
    // an order that leaves each window's buttons, at its top right corner,
    // in sight: lower windows over higher ones, left ones over right ones.
    const auto expectButtonsInSight = [](const Rects& tiles, bool horizontal, const char* what) {
        const std::vector<size_t> order = plat::TileStackingOrder(tiles, horizontal);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const POINT close{tiles[i].right - 8, tiles[i].top + 8};
            size_t front = tiles.size();
            for (size_t raised : order)
                if (close.x >= tiles[raised].left && close.x < tiles[raised].right && close.y >= tiles[raised].top &&
                    close.y < tiles[raised].bottom)
                    front = raised;
            EXPECT_EQ(front, i) << what << ": the buttons of window " << i;
        }
    };
    const Rects stacked = plat::TileRects({900, 500}, 3, true, least);
    EXPECT_EQ(stacked, (Rects{{0, 0, 900, 200}, {0, 150, 900, 350}, {0, 300, 900, 500}}));
    expectButtonsInSight(stacked, true, "stacked");
    const Rects sideBySide = plat::TileRects({500, 600}, 3, false, least);
    EXPECT_EQ(sideBySide, (Rects{{0, 0, 200, 600}, {150, 0, 350, 600}, {300, 0, 500, 600}}));
    expectButtonsInSight(sideBySide, false, "side by side");
    const Rects grid = plat::TileRects({350, 350}, 4, true, least);
    EXPECT_EQ(grid, (Rects{{0, 0, 200, 200}, {0, 150, 200, 350}, {150, 0, 350, 200}, {150, 150, 350, 350}}));
    expectButtonsInSight(grid, true, "grid");
    EXPECT_EQ(plat::TileStackingOrder(plat::TileRects({900, 600}, 3, true, least), true), std::vector<size_t>{})
        << "windows side by side keep their stacking";

    // An area smaller than one window: each keeps its title bar's top and
    // its buttons at the right end in the area.
    const RECT inCorner{-50, 0, 150, 200};
    for (const auto& [name, arrange] : arrangements)
        EXPECT_EQ(arrange({150, 120}, 3), (Rects{inCorner, inCorner, inCorner})) << name;
    EXPECT_EQ(plat::NewWindowRect({150, 120}, {640, 420}, 2, 24, least), inCorner);
    // A new window is made as high as the area, but not less than its least height.
    EXPECT_EQ(plat::NewWindowRect({500, 150}, {640, 420}, 3, 24, least), (RECT{0, 0, 500, 200}));
}

TEST(MdiArrangement, OverlappingTilesKeepEveryWindowsButtonsInSight)
{
    using Rects = std::vector<RECT>;
    static constexpr SIZE least{200, 200};
    // A title bar's height, and the width of its buttons at the right end.
    static constexpr SIZE step{60, 26};
    struct Case {
        SIZE area;
        size_t count;
        // The columns (rows) the tiles form.
        size_t lanes;
    };
    // The first: beside the Signals box and above the tool boxes in a main
    // window of 800 x 600; there three columns of stacked windows overlap.
    // The second: five windows of a column would lie closer than a title bar.
    const Case horizontal[] = {{{515, 325}, 13, 3}, {{800, 300}, 13, 4}, {{515, 450}, 13, 3}, {{515, 325}, 30, 6}};
    const Case vertical[] = {{{515, 325}, 13, 3}, {{420, 600}, 13, 4}, {{515, 325}, 30, 5}};
    for (const bool across : {true, false})
        for (const Case& c : across ? std::vector<Case>(std::begin(horizontal), std::end(horizontal))
                                    : std::vector<Case>(std::begin(vertical), std::end(vertical))) {
            const std::string what = std::string(across ? "tile horizontally, " : "tile vertically, ") +
                                     std::to_string(c.count) + " windows in " + std::to_string(c.area.cx) + "x" +
                                     std::to_string(c.area.cy);
            const Rects tiles = plat::TileRects(c.area, c.count, across, least, step);
            ASSERT_EQ(tiles.size(), c.count) << what;
            std::vector<int> lanes;
            for (const RECT& tile : tiles)
                lanes.push_back(across ? tile.left : tile.top);
            std::sort(lanes.begin(), lanes.end());
            EXPECT_EQ(size_t(std::unique(lanes.begin(), lanes.end()) - lanes.begin()), c.lanes) << what;
            // No window brought to the front after one covers its buttons.
            const std::vector<size_t> order = plat::TileStackingOrder(tiles, across);
            ASSERT_EQ(order.size(), c.count) << what << ": the tiles overlap";
            for (size_t below = 0; below < order.size(); ++below) {
                const RECT& tile = tiles[order[below]];
                const RECT buttons{tile.right - step.cx, tile.top, tile.right, tile.top + step.cy};
                for (size_t above = below + 1; above < order.size(); ++above)
                    EXPECT_FALSE(Intersect(buttons, tiles[order[above]]))
                        << what << ": window " << order[above] << " covers the buttons of window " << order[below];
            }
        }
}

TEST(MdiArrangement, ARestoredWindowIsMovedAndShrunkIntoTheArea)
{
    constexpr SIZE least{200, 200};
    struct FitCase {
        const char* what;
        SIZE area;
        RECT window;
        RECT fitted;
    };
    const FitCase cases[] = {
        {"inside", {500, 300}, {10, 20, 310, 220}, {10, 20, 310, 220}},
        {"past the right and bottom edges", {500, 300}, {400, 250, 700, 450}, {200, 100, 500, 300}},
        {"above and left of the area", {500, 300}, {-90, -40, 210, 160}, {0, 0, 300, 200}},
        {"larger than the area", {500, 300}, {-40, 30, 760, 630}, {0, 0, 500, 300}},
        {"the area lower than its least height", {500, 150}, {100, 50, 400, 350}, {100, 0, 400, 200}},
        {"the area smaller than its least size", {150, 120}, {10, 10, 300, 250}, {-50, 0, 150, 200}},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(plat::FitRect(c.area, c.window, least), c.fitted) << c.what;
}

TEST_F(MdiChildTest, TheWindowCommandsArrangeShownWindowsAndUnmaximiseThem)
{
    ASSERT_TRUE(main.AddMdiChild(&a, L"a"));
    ASSERT_TRUE(main.AddMdiChild(&b, L"b"));
    main.ShowWindow(SW_SHOW);
    main.ShowMdiChild(&a, SW_SHOWNORMAL);
    main.ShowMdiChild(&b, SW_SHOWMAXIMIZED);
    plat::PumpMessages();
    const SIZE area = main.GetMdiAreaSize();
    ASSERT_GT(area.cx, 400);
    ASSERT_GT(area.cy, 300);

    main.TileMdiChildren(true);
    EXPECT_EQ(main.GetMdiChildShowState(&b), SW_SHOWNORMAL);
    EXPECT_EQ(main.GetMdiChildFrameRect(&a), (RECT{0, 0, area.cx, area.cy / 2}));
    EXPECT_EQ(main.GetMdiChildFrameRect(&b), (RECT{0, area.cy / 2, area.cx, area.cy}));
    main.TileMdiChildren(false);
    EXPECT_EQ(main.GetMdiChildFrameRect(&a), (RECT{0, 0, area.cx / 2, area.cy}));
    EXPECT_EQ(main.GetMdiChildFrameRect(&b), (RECT{area.cx / 2, 0, area.cx, area.cy}));

    main.CascadeMdiChildren();
    const RECT first = main.GetMdiChildFrameRect(&a);
    const RECT second = main.GetMdiChildFrameRect(&b);
    EXPECT_EQ(first.left, 0);
    EXPECT_GT(second.left, first.left);
    EXPECT_EQ(second.left - first.left, second.top - first.top);
    EXPECT_EQ(second.right, area.cx);
    EXPECT_EQ(second.bottom, area.cy);
    EXPECT_GE(first.right - first.left, 2 * area.cx / 3) << "a usable size";

    // A minimised window keeps out of the arrangement, and its row out of the area.
    FrameOf(a)->showMinimized();
    main.TileMdiChildren(true);
    const RECT icon = main.GetMdiChildFrameRect(&a);
    EXPECT_EQ(icon.bottom, area.cy);
    EXPECT_EQ(main.GetMdiChildFrameRect(&b), (RECT{0, 0, area.cx, icon.top}));
    main.RemoveMdiChild(&a);
    main.RemoveMdiChild(&b);
}

TEST_F(MdiChildTest, NewWindowsLieWithinTheArea)
{
    main.ShowWindow(SW_SHOW);
    plat::PumpMessages();
    const SIZE area = main.GetMdiAreaSize();
    std::vector<std::unique_ptr<plat::Wnd>> windows;
    std::vector<RECT> places;
    for (int i = 0; i < 12; ++i) {
        auto child = std::make_unique<plat::Wnd>();
        ASSERT_TRUE(child->Create(&main, 0, RECT{0, 0, 300, 200}, plat::WS_CHILD));
        ASSERT_TRUE(main.AddMdiChild(child.get(), L"doc"));
        main.ShowMdiChild(child.get(), SW_SHOWNORMAL);
        plat::PumpMessages();
        places.push_back(main.GetMdiChildFrameRect(child.get()));
        windows.push_back(std::move(child));
    }
    // Each one step on from the one before, or back at the top left.
    EXPECT_EQ(places[0].left, 0);
    EXPECT_EQ(places[0].top, 0);
    const int step = places[1].left;
    EXPECT_GT(step, 0) << "a window of the area " << area.cx << "x" << area.cy << " steps on";
    bool startedAgain = false;
    for (size_t i = 0; i < places.size(); ++i) {
        const RECT& r = places[i];
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.cx && r.bottom <= area.cy)
            << "window " << i << " at " << r.left << "," << r.top << " " << r.right << "," << r.bottom
            << " in an area of " << area.cx << "x" << area.cy;
        if (i > 0) {
            const bool stepped = r.left == places[i - 1].left + step && r.top == places[i - 1].top + step;
            const bool again = r.left == 0 && r.top == 0;
            EXPECT_TRUE(stepped || again) << "window " << i;
            startedAgain = startedAgain || again;
        }
    }
    EXPECT_TRUE(startedAgain) << "twelve windows do not fit one below the other";
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, TheWindowCommandsLeaveEveryIconInSightAndTheActiveWindowActive)
{
    const std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(7, POINT{0, 0});
    // Three minimised, the last of them the active window.
    const std::vector<size_t> minimised = {1, 3, 5};
    main.ActivateMdiChild(windows[5].get());
    for (size_t i : minimised)
        FrameOf(*windows[i])->showMinimized();
    plat::PumpMessages();
    ASSERT_EQ(main.GetActiveMdiChild(), windows[5].get());
    const SIZE area = main.GetMdiAreaSize();

    for (const auto& [name, command] : kWindowCommands) {
        // An icon dragged into the middle, where the open windows go.
        FrameOf(*windows[3])->move(area.cx / 2, area.cy / 2);
        command(main);
        plat::PumpMessages();
        int iconsTop = area.cy;
        for (size_t i : minimised) {
            EXPECT_EQ(main.GetMdiChildShowState(windows[i].get()), SW_SHOWMINIMIZED) << name;
            ExpectIconInSight(*windows[i], name);
            iconsTop = std::min(iconsTop, int(main.GetMdiChildFrameRect(windows[i].get()).top));
        }
        // The open windows fill the area above the icons and cover none.
        int lowest = 0;
        for (size_t i = 0; i < windows.size(); ++i) {
            if (main.GetMdiChildShowState(windows[i].get()) == SW_SHOWMINIMIZED)
                continue;
            const RECT open = main.GetMdiChildFrameRect(windows[i].get());
            lowest = std::max(lowest, int(open.bottom));
            for (size_t icon : minimised)
                EXPECT_FALSE(Intersect(open, main.GetMdiChildFrameRect(windows[icon].get())))
                    << name << ": window " << i << " over icon " << icon;
        }
        EXPECT_EQ(lowest, iconsTop) << name;
        EXPECT_EQ(main.GetActiveMdiChild(), windows[5].get()) << name << ": the minimised window stays active";
    }
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, IconsStayInFrontOfWindowsTooLargeForTheirShare)
{
    // Two windows that may not be less than 400 high share what an area of
    // 700 leaves above a row of icons: the lower one reaches down to it.
    const std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(3, POINT{0, 400});
    FrameOf(*windows[0])->showMinimized();
    plat::PumpMessages();
    ASSERT_LT(main.GetMdiAreaSize().cy, 2 * 400 + 24) << "the windows cannot share the area";
    for (const auto& [name, command] : kWindowCommands) {
        command(main);
        plat::PumpMessages();
        ExpectIconInSight(*windows[0], name);
    }
    // Arrange Icons alone brings it in front of a window laid over it.
    const SIZE area = main.GetMdiAreaSize();
    FrameOf(*windows[1])->setGeometry(0, area.cy - 400, area.cx, 400);
    FrameOf(*windows[1])->raise();
    main.ArrangeMdiIcons();
    ExpectIconInSight(*windows[0], "arrange icons");
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, IconsFollowTheShrunkAreaAndARestoredWindowFitsAboveThem)
{
    // Six document windows of the least size, three minimised; the one
    // restored later was as large as the area.
    const std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(6, kLeast);
    const SIZE before = main.GetMdiAreaSize();
    FrameOf(*windows[3])->setGeometry(0, 0, before.cx, before.cy);
    for (size_t i : {1, 3, 5})
        FrameOf(*windows[i])->showMinimized();
    main.TileMdiChildren(true);
    // Clicked into after the arrangement, the open windows come to the front.
    for (size_t i : {0, 2, 4})
        main.ActivateMdiChild(windows[i].get());
    plat::PumpMessages();
    ExpectIconsLinedUp({windows[1].get(), windows[3].get(), windows[5].get()}, "tiled");

    // The open windows keep their places; the icons move up to the new
    // bottom edge, in front of the windows that now reach past it.
    main.MoveWindow(0, 0, 560, 420);
    plat::PumpMessages();
    const SIZE area = main.GetMdiAreaSize();
    ASSERT_LT(area.cy, before.cy - 200) << "the area shrinks";
    ASSERT_LT(area.cx, before.cx - 200) << "the area shrinks";
    ExpectIconsLinedUp({windows[1].get(), windows[3].get(), windows[5].get()}, "shrunk");

    // A double click on the icon brings the window back in the part of the
    // area above the icons left, smaller than it was.
    const RECT icon = main.GetMdiChildFrameRect(windows[3].get());
    const QPoint at =
        FrameOf(*windows[3])->mapTo(plat::test::WidgetOf(main), QPoint(icon.Width() / 2, icon.Height() / 2));
    plat::SimulateDoubleClickInside(main, POINT{at.x(), at.y()});
    plat::PumpMessages();
    ASSERT_EQ(main.GetMdiChildShowState(windows[3].get()), SW_SHOWNORMAL);
    const int iconsTop = ExpectIconsLinedUp({windows[1].get(), windows[5].get()}, "restored");
    ExpectAboveIcons(*windows[3], iconsTop, "restored");

    // So does a window restored from the Window menu.
    main.ActivateMdiChild(windows[1].get());
    plat::PumpMessages();
    ExpectAboveIcons(*windows[1], ExpectIconsLinedUp({windows[5].get()}, "restored from the menu"),
                     "restored from the menu");
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, WindowsDoNotLeaveASmallAreaOrCoverItsIcons)
{
    main.ShowWindow(SW_SHOW);
    main.MoveWindow(0, 0, 560, 420);
    std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(3, kLeast);
    FrameOf(*windows[0])->showMinimized();
    FrameOf(*windows[2])->showMinimized();
    plat::PumpMessages();
    const std::vector<const ChildWnd*> icons = {windows[0].get(), windows[2].get()};
    const int iconsTop = ExpectIconsLinedUp(icons, "minimised");

    // New windows step on above the icons and start again at the top left.
    for (int i = 0; i < 10; ++i) {
        std::vector<std::unique_ptr<ChildWnd>> added = AddShownChildren(1, kLeast);
        plat::PumpMessages();
        ExpectAboveIcons(*added.front(), iconsTop, "new window " + std::to_string(i));
        windows.push_back(std::move(added.front()));
    }
    ExpectIconsLinedUp(icons, "after the new windows");

    // Eleven open windows that cannot lie side by side overlap inside the
    // area above the icons; tiled, each shows its close button.
    for (const auto& [name, command] : kWindowCommands) {
        command(main);
        // As the area does when the main window is activated again after the
        // menu that gave the command, the active window comes to the front.
        FrameOf(*main.GetActiveMdiChild())->raise();
        plat::PumpMessages();
        const bool tiled = std::string(name) != "cascade";
        for (const auto& child : windows) {
            if (main.GetMdiChildShowState(child.get()) == SW_SHOWMINIMIZED)
                continue;
            ExpectAboveIcons(*child, iconsTop, name);
            if (!tiled)
                continue;
            const RECT r = main.GetMdiChildFrameRect(child.get());
            QWidget* hit = FrameOf(*child)->parentWidget()->childAt(QPoint(r.right - 8, r.top + 8));
            while (hit != nullptr && qobject_cast<QMdiSubWindow*>(hit) == nullptr)
                hit = hit->parentWidget();
            EXPECT_EQ(hit, FrameOf(*child)) << name << ": the close button of " << child->name;
        }
        ExpectIconsLinedUp(icons, name);
    }
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, WindowsPastAShrunkAreaCanBeScrolledToAndTheWindowMenuBringsOneIntoView)
{
    main.SetMenu(MakeWindowMenuBar().get());
    main.ShowWindow(SW_SHOW);
    main.MoveWindow(0, 0, 1200, 800);
    const std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(3, kLeast);
    main.TileMdiChildren(true);
    plat::PumpMessages();
    std::vector<RECT> tiled;
    for (const auto& child : windows)
        tiled.push_back(main.GetMdiChildFrameRect(child.get()));

    // The area shrinks past the third window's top.
    main.MoveWindow(0, 0, 800, 480);
    plat::PumpMessages();
    const SIZE area = main.GetMdiAreaSize();
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(main.GetMdiChildFrameRect(windows[i].get()), tiled[i]) << windows[i]->name << " keeps its place";
    ASSERT_EQ(main.GetActiveMdiChild(), windows[2].get());
    ASSERT_GE(tiled[2].top, area.cy) << "the active window lies below the shrunk area";
    ASSERT_GT(tiled[0].right, area.cx) << "the buttons lie past its right edge";

    // The area offers scroll bars that reach the lowest window and the
    // buttons at the right.
    QMdiArea* mdi = FrameOf(*windows[0])->mdiArea();
    QScrollBar* down = mdi->verticalScrollBar();
    QScrollBar* across = mdi->horizontalScrollBar();
    ASSERT_TRUE(down->isVisible()) << "a vertical scroll bar";
    ASSERT_TRUE(across->isVisible()) << "a horizontal scroll bar";
    down->setValue(down->maximum());
    across->setValue(across->maximum());
    plat::PumpMessages();
    const SIZE scrolled = main.GetMdiAreaSize();
    EXPECT_LE(main.GetMdiChildFrameRect(windows[2].get()).bottom, scrolled.cy) << "scrolled to the lowest window";
    ExpectButtonsInSight(*windows[2], "scrolled to the bottom right");

    // Back at the top left, choosing the third window in the Window menu
    // brings its title bar and buttons into view.
    down->setValue(down->minimum());
    across->setValue(across->minimum());
    plat::PumpMessages();
    ASSERT_GE(main.GetMdiChildFrameRect(windows[2].get()).top, main.GetMdiAreaSize().cy);
    ChooseFromWindowMenu(main, "&3 ");
    plat::PumpMessages();
    EXPECT_EQ(main.GetActiveMdiChild(), windows[2].get());
    ExpectButtonsInSight(*windows[2], "chosen from the Window menu");
    EXPECT_GE(main.GetMdiChildFrameRect(windows[2].get()).top, 0);
    // So is the first one, whose buttons lay past the right edge.
    ChooseFromWindowMenu(main, "&1 ");
    plat::PumpMessages();
    ExpectButtonsInSight(*windows[0], "the first chosen from the Window menu");
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
}

TEST_F(MdiChildTest, ThirteenTiledWindowsBesideAndAboveToolBoxesShowEveryButton)
{
    // A main window of 800 x 600 at a first start: the Signals box at the
    // left, the other tool boxes below the document windows.
    plat::Wnd signalsBox;
    plat::Wnd toolBoxes;
    ASSERT_TRUE(signalsBox.Create(&main, 1, RECT{0, 0, 50, 50}, plat::WS_CHILD));
    ASSERT_TRUE(toolBoxes.Create(&main, 2, RECT{0, 0, 50, 50}, plat::WS_CHILD));
    ASSERT_TRUE(main.AddDockPane(&signalsBox, 101, L"Signals"));
    ASSERT_TRUE(main.AddDockPane(&toolBoxes, 102, L"Flags"));
    main.ShowWindow(SW_SHOW);
    main.ShowPane(101, true);
    main.ShowPane(102, true);
    main.DockPane(101, plat::DockSide::Left);
    main.DockPane(102, plat::DockSide::Bottom);
    main.SetPaneSizeLimits(101, SIZE{280, 0}, SIZE{280, 10000});
    main.SetPaneSizeLimits(102, SIZE{0, 270}, SIZE{10000, 270});
    main.MoveWindow(0, 0, 800, 600);
    const std::vector<std::unique_ptr<ChildWnd>> windows = AddShownChildren(13, kLeast);
    plat::PumpMessages();
    const SIZE area = main.GetMdiAreaSize();
    ASSERT_LT(area.cx, 3 * kLeast.x) << "three columns of windows overlap";
    ASSERT_LT(area.cy, 3 * kLeast.y) << "three rows of windows overlap";

    for (const auto& [name, command] : kWindowCommands) {
        if (std::string(name) == "cascade")
            continue;
        command(main);
        // As the area does when the main window is activated again after the
        // menu that gave the command, the active window comes to the front.
        FrameOf(*main.GetActiveMdiChild())->raise();
        plat::PumpMessages();
        for (const auto& child : windows)
            ExpectButtonsInSight(*child, name);
    }
    for (auto& child : windows)
        main.RemoveMdiChild(child.get());
    plat::PumpMessages();
}
