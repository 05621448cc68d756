#include "ui/CCheckBox.h"
#include "ui/CGroupBox.h"
#include "ui/CStaticCtrl.h"
#include "ui/IControlClass.h"
#include "GuiTestSupport.h"
#include "platform/InputSimulator.h"

#include <gtest/gtest.h>

namespace {

class CheckBoxTest : public GuiTest {};

// A check box flips on a click or Space; the radio buttons of one group
// check one another out, another group's are left alone.
TEST_F(CheckBoxTest, CheckBoxesFlipAndRadioGroupsExcludeEachOther)
{
    CCheckBox check;
    CCheckBox first(1), second(1), other(2);
    int row = 0;
    for (CCheckBox* box : {&check, &first, &second, &other}) {
        ASSERT_TRUE(box->Create(&host, UINT(10 + row), RECT{10, 10 + 25 * row, 150, 30 + 25 * row}));
        ++row;
    }
    plat::SimulateClick(check, plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(check.GetCheck());
    plat::SimulateKey(check, VK_SPACE, L" ");
    EXPECT_FALSE(check.GetCheck());
    EXPECT_EQ(host.commands, (std::vector<WPARAM>{10, 10}));

    other.SetCheck(true);
    plat::SimulateClick(first, plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(first.GetCheck());
    plat::SimulateClick(second, plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(second.GetCheck());
    EXPECT_FALSE(first.GetCheck());
    EXPECT_TRUE(other.GetCheck());
    // A checked radio button stays checked when clicked again.
    plat::SimulateClick(second, plat::MouseButton::Left, POINT{5, 5});
    EXPECT_TRUE(second.GetCheck());
}

// The class names automatic layout goes by.
TEST_F(CheckBoxTest, ControlsAnswerTheirClassNames)
{
    CCheckBox check;
    CGroupBox group;
    CStaticCtrl label;
    plat::Wnd custom;
    EXPECT_EQ(GetControlClassName(check), L"Button");
    EXPECT_EQ(GetControlClassName(group), L"Button");
    EXPECT_EQ(GetControlClassName(label), L"Static");
    EXPECT_EQ(GetControlClassName(custom), L"");
}

} // namespace
