/*
 * Checks that a key preview set on a window is asked, through Qt's ShortcutOverride event, about
 * keys sent to that window or its child controls, and that its answer decides whether the key is
 * kept from shortcuts. The helper sends the event to the widget behind a plat::Wnd and reports
 * whether it was accepted. A later SetKeyPreview replaces the earlier one, and a window outside
 * the tree never reaches the preview.
 */
#include "platform/KeyPreview.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"
#include "platform/qt/WndTestAccess.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Function key codes follow one another, so F5 and F6 are offsets from F1.
constexpr WPARAM kF5 = VK_F1 + 4;
constexpr WPARAM kF6 = VK_F1 + 5;

// Qt's question to the focused widget before it runs a shortcut: true when
// the widget keeps the key from the shortcuts.
bool KeepsFromShortcuts(plat::Wnd& window, Qt::Key key)
{
    QKeyEvent event(QEvent::ShortcutOverride, key, Qt::NoModifier);
    // The event starts ignored, so the helper answers true only when a handler accepts it.
    event.ignore();
    QApplication::sendEvent(plat::test::WidgetOf(window), &event);
    return event.isAccepted();
}

TEST(KeyPreview, KeysItClaimsInsideTheWindowAreKeptFromShortcuts)
{
    plat::InitUi();
    plat::Wnd outer;
    plat::Wnd inner;
    plat::Wnd beside;
    ASSERT_TRUE(outer.Create(nullptr, 0, RECT{0, 0, 200, 200}, 0));
    ASSERT_TRUE(inner.Create(&outer, 1, RECT{0, 0, 50, 20}));
    ASSERT_TRUE(beside.Create(nullptr, 0, RECT{0, 0, 50, 20}, 0));
    std::vector<WPARAM> asked;
    plat::SetKeyPreview(outer, [&](UINT message, WPARAM key) {
        asked.push_back(key);
        // Only a key-down of F5 is claimed, so F6 is asked about but passes on to shortcuts.
        return message == WM_KEYDOWN && key == kF5;
    });

    EXPECT_TRUE(KeepsFromShortcuts(inner, Qt::Key_F5)) << "a child control's key";
    EXPECT_FALSE(KeepsFromShortcuts(inner, Qt::Key_F6));
    EXPECT_TRUE(KeepsFromShortcuts(outer, Qt::Key_F5));
    EXPECT_EQ(asked.front(), kF5);
    EXPECT_EQ(asked.back(), kF5);
    // The count taken here lets the later checks show that no further question reached this
    // preview.
    const std::size_t askedInside = asked.size();
    EXPECT_FALSE(KeepsFromShortcuts(beside, Qt::Key_F5));
    EXPECT_EQ(asked.size(), askedInside) << "another window is not asked";

    // A new preview replaces the old one.
    plat::SetKeyPreview(outer, [](UINT, WPARAM) { return false; });
    EXPECT_FALSE(KeepsFromShortcuts(inner, Qt::Key_F5));
    EXPECT_EQ(asked.size(), askedInside);

    inner.DestroyWindow();
    outer.DestroyWindow();
    beside.DestroyWindow();
}

} // namespace
