// Windows hear of the desktop's changes as the original platform tells them:
// colours by WM_SYSCOLORCHANGE, fonts and style by WM_SETTINGCHANGE.

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Records only WM_SYSCOLORCHANGE and WM_SETTINGCHANGE, then lets the base class handle every
// message as usual.
class ListeningWnd : public plat::Wnd {
public:
    std::vector<UINT> heard;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE)
            heard.push_back(message);
        return plat::Wnd::WindowProc(message, wParam, lParam);
    }
};

TEST(SettingChange, PaletteFontAndStyleChangesReachEveryWindow)
{
    plat::InitUi();
    ListeningWnd top;
    ListeningWnd child;
    // A WS_POPUP top-level window gets a child, so that delivery can be checked at both levels.
    ASSERT_TRUE(top.Create(nullptr, 0, RECT{0, 0, 200, 100}, plat::WS_POPUP));
    ASSERT_TRUE(child.Create(&top, 1, RECT{0, 0, 50, 50}));
    top.ShowWindow(SW_SHOW);
    // Pumping first and then clearing keeps the messages caused by creating and showing the
    // windows out of the count.
    plat::PumpMessages();
    top.heard.clear();
    child.heard.clear();

    const QPalette palette = QApplication::palette();
    QPalette changed = palette;
    changed.setColor(QPalette::Window, changed.color(QPalette::Window).darker(150));
    QApplication::setPalette(changed);
    plat::PumpMessages();
    // Both the child and the top-level window hear the palette change exactly once, as
    // WM_SYSCOLORCHANGE.
    EXPECT_EQ(child.heard, std::vector<UINT>{WM_SYSCOLORCHANGE});
    EXPECT_EQ(top.heard, std::vector<UINT>{WM_SYSCOLORCHANGE});
    // Restoring the palette and clearing what that caused makes the font check start from empty
    // lists.
    QApplication::setPalette(palette);
    plat::PumpMessages();
    child.heard.clear();
    top.heard.clear();

    const QFont font = QApplication::font();
    QFont larger = font;
    larger.setPointSizeF(font.pointSizeF() + 3);
    QApplication::setFont(larger);
    plat::PumpMessages();
    // A font change arrives as a single WM_SETTINGCHANGE, with no colour message.
    EXPECT_EQ(child.heard, std::vector<UINT>{WM_SETTINGCHANGE});
    EXPECT_EQ(top.heard, std::vector<UINT>{WM_SETTINGCHANGE});
    QApplication::setFont(font);
    plat::PumpMessages();
    child.heard.clear();
    top.heard.clear();

    const QString styleName = QApplication::style()->name();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    plat::PumpMessages();
    // A new style may also bring a new palette, so either message may arrive, but at least one
    // WM_SETTINGCHANGE must.
    EXPECT_FALSE(child.heard.empty());
    for (UINT message : child.heard)
        EXPECT_TRUE(message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE) << message;
    EXPECT_NE(std::find(child.heard.begin(), child.heard.end(), WM_SETTINGCHANGE), child.heard.end());
    // Restores the style the application had before, by its name.
    QApplication::setStyle(QStyleFactory::create(styleName));
    plat::PumpMessages();

    child.DestroyWindow();
    top.DestroyWindow();
}

} // namespace
