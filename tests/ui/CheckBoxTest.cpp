#include "ui/CCheckBox.h"
#include "ui/CCheckListBox.h"
#include "ui/CGroupBox.h"
#include "ui/CStaticCtrl.h"
#include "ui/IControlClass.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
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

// A checked entry of a check list shows a tick in its box, not a filled square.
TEST_F(CheckBoxTest, CheckListEntriesShowTicks)
{
    CCheckListBox list;
    ASSERT_TRUE(list.Create(&host, 20, RECT{10, 10, 210, 110}));
    list.AddString(L"checked");
    list.AddString(L"not checked");
    list.SetCheck(0, true);
    plat::Bitmap picture;
    ASSERT_TRUE(list.PrintClient(picture));
    const int height = list.GetItemHeight();
    const auto dark = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 100; };
    // The inside of each entry's box, within its sunken edge.
    const auto inkInBox = [&](int index) {
        const int top = 1 + index * height + 2;
        const int box = height - 4;
        int count = 0;
        for (int y = top + 3; y < top + box - 3; ++y)
            for (int x = 3 + 3; x < 3 + box - 3; ++x)
                count += dark(picture.GetPixel(x, y)) ? 1 : 0;
        return std::pair{count, (box - 6) * (box - 6)};
    };
    const auto [ticked, area] = inkInBox(0);
    EXPECT_GT(ticked, 0) << "a tick";
    EXPECT_LT(ticked, area * 2 / 3) << "not a filled square";
    EXPECT_EQ(inkInBox(1).first, 0);
}

} // namespace
