/*
 * Drives plat::TrackPopupMenu against a live QMenu and checks three things: the returned command,
 * the item states shown in the menu, and where the chosen command is delivered. Each test makes a
 * PopupDriver before the call; its zero-delay timer finds the open popup, records the enabled and
 * checked state of each top-level command, then picks an item with the Return key or closes the
 * menu. TrackPopupMenu returns the chosen ID, or 0 when nothing is chosen. The command reaches the
 * owner's OnCommand only after PumpMessages.
 */
#include "platform/PopupMenu.h"

#include "platform/MainFrameWnd.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Command IDs 1 to 3 sit in the top menu; kNested sits only in the nested "More" submenu.
constexpr UINT kOne = 1;
constexpr UINT kDisabled = 2;
constexpr UINT kChecked = 3;
constexpr UINT kNested = 4;

// A frame whose update path disables one command and makes two others a
// pair of choices with the second chosen, and that keeps the commands it
// receives.
class StateFrame : public plat::MainFrameWnd {
public:
    std::vector<UINT> asked;
    std::vector<UINT> commands;

protected:
    // Each ID asked is logged, so a test can tell whether this update path ran at all. Only
    // kDisabled is disabled; kOne and kChecked form a radio pair with kChecked chosen.
    void UpdateCommandUI(UINT id, plat::CommandState& state) override
    {
        asked.push_back(id);
        state.enabled = id != kDisabled;
        state.radio = id == kOne || id == kChecked;
        state.checked = id == kChecked;
    }
    bool OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(UINT(wParam));
        return true;
    }
};

class PlainOwner : public plat::Wnd {
public:
    std::vector<UINT> commands;

protected:
    bool OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(UINT(wParam));
        return true;
    }
};

// The resulting positions are One, Two, Three, a separator, and the "More" popup holding Four.
std::unique_ptr<plat::Menu> MakeMenu()
{
    auto menu = std::make_unique<plat::Menu>();
    menu->CreatePopupMenu();
    menu->AppendMenu(plat::MF_STRING, kOne, L"One");
    menu->AppendMenu(plat::MF_STRING, kDisabled, L"Two");
    menu->AppendMenu(plat::MF_STRING, kChecked, L"Three");
    menu->AppendMenu(plat::MF_SEPARATOR);
    auto nested = std::make_unique<plat::Menu>();
    nested->CreatePopupMenu();
    nested->AppendMenu(plat::MF_STRING, kNested, L"Four");
    menu->AppendPopup(std::move(nested), L"More");
    return menu;
}

// The active popup is tried first; otherwise the first visible top-level QMenu is used. The result
// is nullptr when no menu is showing, and the driver then records nothing.
QMenu* ShownPopup()
{
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        return menu;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible())
            return menu;
    return nullptr;
}

struct ActionState {
    bool enabled;
    bool checked;
};

// Runs once the menu is open: records its commands' states, then lets act
// pick or dismiss. A menu that is still open after a while is closed so that
// a failing case cannot hang.
class PopupDriver {
public:
    explicit PopupDriver(std::function<void(QMenu&)> act)
    {
        // The zero-delay timer can only fire once an event loop runs, so the tests count on the
        // loop run by TrackPopupMenu while the menu is open. If no popup is found then, found
        // stays false.
        QTimer::singleShot(0, [this, act] {
            QMenu* menu = ShownPopup();
            if (menu == nullptr)
                return;
            found = true;
            // Separators and submenu entries are skipped, so states holds only top-level commands,
            // keyed by the ID stored in each action's data.
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->menu() == nullptr)
                    states[action->data().toUInt()] = {action->isEnabled(), action->isChecked()};
            act(*menu);
        });
        // After ten seconds any menu still showing is closed, so TrackPopupMenu returns even when
        // the act callback picked nothing.
        QTimer::singleShot(10000, [] {
            if (QMenu* menu = ShownPopup())
                menu->close();
        });
    }
    bool found = false;
    std::map<UINT, ActionState> states;
};

// The matching command is made the active action, then Return triggers it. A disabled action is
// not triggered, and the menu stays open.
void Choose(QMenu& menu, UINT id)
{
    for (QAction* action : menu.actions())
        if (action->data().toUInt() == id && action->menu() == nullptr)
            menu.setActiveAction(action);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&menu, &press);
}

class PopupMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        ASSERT_TRUE(frame.CreateFrame(RECT{0, 0, 400, 300}, L"Frame"));
        frame.ShowWindow(SW_SHOWNORMAL);
    }
    void TearDown() override { frame.DestroyWindow(); }

    StateFrame frame;
};

TEST_F(PopupMenuTest, ChosenCommandIsPostedToTheFrameWithItsStatesShown)
{
    const auto menu = MakeMenu();
    PopupDriver driver([](QMenu& popup) { Choose(popup, kChecked); });
    // kChecked is enabled, so choosing it ends tracking with its ID.
    EXPECT_EQ(plat::TrackPopupMenu(*menu, POINT{50, 50}, &frame), kChecked);
    ASSERT_TRUE(driver.found);

    EXPECT_TRUE(driver.states[kOne].enabled);
    EXPECT_FALSE(driver.states[kDisabled].enabled) << "the frame's update path disables it";
    EXPECT_TRUE(driver.states[kChecked].checked);
    EXPECT_FALSE(driver.states[kOne].checked) << "a choice that is not chosen carries no mark";
    EXPECT_EQ(driver.states.count(kNested), 0u) << "the nested level is asked only when it opens";

    // OnCommand has not run yet when TrackPopupMenu returns; the command arrives only once pumped
    // messages are handled.
    EXPECT_TRUE(frame.commands.empty()) << "posted, not sent";
    plat::PumpMessages();
    EXPECT_EQ(frame.commands, std::vector<UINT>{kChecked});
}

TEST_F(PopupMenuTest, DisabledItemCannotBeChosenAndDismissingChoosesNothing)
{
    const auto menu = MakeMenu();
    {
        PopupDriver driver([](QMenu& popup) {
            // Choosing the disabled item leaves the menu open, so the callback closes it, and the
            // call then returns 0.
            Choose(popup, kDisabled);
            if (popup.isVisible())
                popup.close();
        });
        EXPECT_EQ(plat::TrackPopupMenu(*menu, POINT{50, 50}, &frame), 0u);
        EXPECT_TRUE(driver.found);
    }
    {
        PopupDriver driver([](QMenu& popup) { popup.close(); });
        EXPECT_EQ(plat::TrackPopupMenu(*menu, POINT{50, 50}, &frame), 0u);
        EXPECT_TRUE(driver.found);
    }
    plat::PumpMessages();
    EXPECT_TRUE(frame.commands.empty());
}

// PlainOwner is a plain Wnd, not the StateFrame, so the frame's update path is never asked.
// kDisabled therefore shows enabled and can be chosen, and its command goes to the owner.
TEST_F(PopupMenuTest, OwnerWithoutUpdatePathGetsEveryCommandEnabled)
{
    PlainOwner owner;
    ASSERT_TRUE(owner.Create(&frame, 1, RECT{0, 0, 100, 100}));
    const auto menu = MakeMenu();
    PopupDriver driver([](QMenu& popup) { Choose(popup, kDisabled); });
    EXPECT_EQ(plat::TrackPopupMenu(*menu, POINT{50, 50}, &owner), kDisabled);
    ASSERT_TRUE(driver.found);
    EXPECT_TRUE(driver.states[kDisabled].enabled);
    EXPECT_TRUE(frame.asked.empty());
    plat::PumpMessages();
    EXPECT_EQ(owner.commands, std::vector<UINT>{kDisabled});
    owner.DestroyWindow();
}

// Without an update path the menu's own states show: a greyed entry cannot
// be chosen, a checked one carries its check.
TEST_F(PopupMenuTest, OwnerWithoutUpdatePathSeesTheMenusOwnStates)
{
    PlainOwner owner;
    ASSERT_TRUE(owner.Create(&frame, 1, RECT{0, 0, 100, 100}));
    const auto menu = MakeMenu();
    // Without an update path, the grey and check states set directly on the menu are what the
    // popup shows.
    menu->EnableMenuItem(kDisabled, plat::MF_BYCOMMAND | plat::MF_GRAYED);
    menu->CheckMenuItem(kChecked, plat::MF_BYCOMMAND | plat::MF_CHECKED);
    PopupDriver driver([](QMenu& popup) { popup.close(); });
    EXPECT_EQ(plat::TrackPopupMenu(*menu, POINT{50, 50}, &owner), 0u);
    ASSERT_TRUE(driver.found);
    EXPECT_FALSE(driver.states[kDisabled].enabled);
    EXPECT_TRUE(driver.states[kOne].enabled);
    EXPECT_TRUE(driver.states[kChecked].checked);
    owner.DestroyWindow();
}

} // namespace
