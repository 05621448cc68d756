/*
 * Checks EnableDlgItems, which enables or disables those children of a parent whose ids are among
 * the first count entries of an id array, and leaves every other child alone.
 */
#include "ui/DialogItems.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogItems, EnableDlgItemsTouchesOnlyTheListedControls)
{
    plat::InitUi();
    plat::Wnd parent;
    ASSERT_TRUE(parent.Create(nullptr, 0, RECT{0, 0, 200, 100}, plat::WS_POPUP));
    plat::Wnd first;
    plat::Wnd second;
    plat::Wnd other;
    ASSERT_TRUE(first.Create(&parent, 101, RECT{0, 0, 10, 10}));
    ASSERT_TRUE(second.Create(&parent, 102, RECT{10, 0, 20, 10}));
    ASSERT_TRUE(other.Create(&parent, 103, RECT{20, 0, 30, 10}));

    // 999 matches no child, so the call must pass over an id without a control and still disable
    // the two that exist.
    const UINT ids[] = {101, 102, 999};
    EnableDlgItems(&parent, ids, 3, false);
    EXPECT_FALSE(first.IsWindowEnabled());
    EXPECT_FALSE(second.IsWindowEnabled());
    EXPECT_TRUE(other.IsWindowEnabled());

    // A count of 1 reaches only the first id, so 102 keeps its disabled state.
    EnableDlgItems(&parent, ids, 1, true);
    EXPECT_TRUE(first.IsWindowEnabled());
    EXPECT_FALSE(second.IsWindowEnabled());

    // A null parent or a null id array changes nothing, which the still disabled second control
    // shows after both calls.
    EnableDlgItems(nullptr, ids, 3, true);
    EnableDlgItems(&parent, nullptr, 3, true);
    EXPECT_FALSE(second.IsWindowEnabled());
    parent.DestroyWindow();
}

} // namespace
