#include "ui/CButtonEx.h"
#include "ui/CCheckboxTreeCtrl.h"
#include "ui/CDropDownButton.h"
#include "ui/CEditEx.h"
#include "ui/CImageButton.h"
#include "ui/CImageList.h"
#include "ui/CListCtrl.h"
#include "GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/InputSimulator.h"
#include "platform/MessageBox.h"
#include "platform/SystemColors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>
#include "TestPaths.h"

namespace {

// A dialog stand-in: Enter typed to it means its default button (IDOK).
class DialogParent : public plat::Wnd {
public:
    std::vector<WPARAM> commands;

protected:
    bool OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(wParam);
        return true;
    }
    void OnChar(UINT character, UINT, UINT) override
    {
        if (character == L'\r')
            commands.push_back(plat::IDOK);
        if (character == 27)
            commands.push_back(plat::IDCANCEL);
    }
};

class ButtonsTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(dialog.Create(&host, 1, RECT{0, 0, 380, 280}));
    }
    DialogParent dialog;
};

// Enter presses a focused owner-drawn button on the way down and clicks it
// on the way up; the dialog's default button never hears of it.
TEST_F(ButtonsTest, EnterClicksTheFocusedButtonNotTheDefaultOne)
{
    COwnerDrawnButton button;
    ASSERT_TRUE(button.Create(&dialog, 42, RECT{10, 10, 110, 35}));
    button.SetWindowText(L"Apply");
    button.SetFocus();
    Pump();
    button.SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_TRUE(dialog.commands.empty());
    button.SendMessage(WM_KEYUP, VK_RETURN, 1);
    EXPECT_EQ(dialog.commands, std::vector<WPARAM>{42});
    dialog.commands.clear();
    plat::SimulateKey(button, VK_RETURN, L"\r");
    EXPECT_EQ(dialog.commands, std::vector<WPARAM>{42});

    // A double click is a second press.
    dialog.commands.clear();
    plat::SimulateDoubleClick(button, plat::MouseButton::Left, POINT{20, 10});
    EXPECT_EQ(dialog.commands, (std::vector<WPARAM>{42, 42}));
    // A press released outside does not click.
    dialog.commands.clear();
    plat::SimulateMouseDown(button, plat::MouseButton::Left, POINT{20, 10});
    plat::SimulateMouseUp(button, plat::MouseButton::Left, POINT{200, 10});
    EXPECT_TRUE(dialog.commands.empty());
}

// Esc in the extended button and edit cancels the dialog; Ctrl+A in the
// edit selects all of it.
TEST_F(ButtonsTest, EscCancelsAndCtrlASelectsAll)
{
    CButtonEx button(L"Close", false, nullptr);
    ASSERT_TRUE(button.Create(&dialog, 43, RECT{10, 10, 110, 35}));
    plat::SimulateKey(button, VK_ESCAPE, L"\x1b");
    EXPECT_EQ(dialog.commands, std::vector<WPARAM>{WPARAM(plat::IDCANCEL)});

    CEditEx edit;
    ASSERT_TRUE(edit.Create(&dialog, 44, RECT{10, 50, 200, 70}));
    edit.SetText(L"some text");
    edit.SetSel(2, 2);
    plat::SimulateKey(edit, 'A', L"", MK_CONTROL);
    EXPECT_EQ(edit.GetSelectedText(), L"some text");
    dialog.commands.clear();
    plat::SimulateKey(edit, VK_ESCAPE, L"\x1b");
    EXPECT_EQ(dialog.commands, std::vector<WPARAM>{WPARAM(plat::IDCANCEL)});
}

// A strip of two 16 × 16 images on magenta: a red square and a blue one.
plat::Bitmap TwoImages()
{
    plat::Bitmap strip(32, 16);
    plat::DC dc(strip);
    dc.FillSolidRect(RECT{0, 0, 32, 16}, CImageList::kMagenta);
    dc.FillSolidRect(RECT{3, 3, 13, 13}, RGB(200, 0, 0));
    dc.FillSolidRect(RECT{19, 3, 29, 13}, RGB(0, 0, 200));
    return strip;
}

// Without an image list the button shows its icon, centred, and as a
// silhouette in the shadow colour while disabled.
TEST_F(ButtonsTest, ImageButtonWithoutAListShowsItsIcon)
{
    CImageList images(16, 16);
    ASSERT_EQ(images.Add(TwoImages()), 0);
    const plat::Bitmap* icon = images.GetImage(1);
    ASSERT_NE(icon, nullptr);
    CImageButton button;
    ASSERT_TRUE(button.Create(&dialog, 51, RECT{10, 10, 40, 36}));
    button.SetThemed(false);
    button.SetIcon(icon);
    for (const bool enabled : {true, false}) {
        button.EnableWindow(enabled);
        plat::Bitmap shot;
        ASSERT_TRUE(button.PrintClient(shot));
        // The blue square's middle, where a 16 x 16 icon centred in 30 x 26 has it.
        EXPECT_EQ(shot.GetPixel(15, 13), enabled ? RGB(0, 0, 200) : plat::GetSysColor(COLOR_BTNSHADOW)) << enabled;
        EXPECT_EQ(shot.GetPixel(8, 13), plat::GetSysColor(COLOR_BTNFACE)) << "left of the square, " << enabled;
    }
    // An image list set takes the icon's place.
    button.EnableWindow(true);
    button.SetImage(&images, 0);
    plat::Bitmap shot;
    ASSERT_TRUE(button.PrintClient(shot));
    EXPECT_EQ(shot.GetPixel(15, 13), RGB(200, 0, 0));
}

// One picture of the controls for a person to look at: each button kind in
// its states, the six check-box states and a list with a selection. The
// image button's disabled face is a grey silhouette.
TEST_F(ButtonsTest, ControlsPicture)
{
    CImageList images(16, 16);
    ASSERT_EQ(images.Add(TwoImages()), 0);
    ASSERT_EQ(images.GetImageCount(), 2);
    const CImageList disabledImages = images.MakeDisabledCopy();

    plat::Bitmap picture(640, 330);
    plat::DC canvas(picture);
    canvas.FillSolidRect(RECT{0, 0, 640, 330}, plat::GetSysColor(COLOR_BTNFACE));
    auto paste = [&](plat::Wnd& control, int x, int y) {
        plat::Bitmap shot;
        ASSERT_TRUE(control.PrintClient(shot));
        plat::DC source(shot);
        canvas.BitBlt(x, y, shot.Width(), shot.Height(), &source, 0, 0, SRCCOPY);
    };

    std::vector<std::unique_ptr<COwnerDrawnButton>> buttons;
    struct Face {
        int kind; // 0 plain, 1 drop-down, 2 image with text, 3 image only
        bool enabled, themed, focused;
    };
    int x = 10;
    for (const Face& face : {Face{0, true, true, false}, Face{0, false, true, false}, Face{0, true, false, true},
                             Face{1, true, true, false}, Face{1, false, false, false}, Face{2, true, true, false},
                             Face{2, false, true, false}, Face{3, true, false, false}, Face{3, false, false, false}}) {
        std::unique_ptr<COwnerDrawnButton> button;
        if (face.kind == 1)
            button = std::make_unique<CDropDownButton>();
        else if (face.kind >= 2)
            button = std::make_unique<CImageButton>();
        else
            button = std::make_unique<COwnerDrawnButton>();
        const int width = face.kind == 3 ? 30 : 66;
        ASSERT_TRUE(button->Create(&dialog, 50, RECT{10, 10, 10 + width, 36}));
        if (face.kind != 3)
            button->SetWindowText(face.kind == 1 ? L"More" : L"Apply");
        if (auto* image = dynamic_cast<CImageButton*>(button.get()))
            image->SetImage(&images, 0);
        button->SetThemed(face.themed);
        button->EnableWindow(face.enabled);
        if (face.focused)
            button->SetFocus();
        paste(*button, x, 10);
        x += width + 4;
        buttons.push_back(std::move(button));
    }
    // The disabled image-only button shows the image as a silhouette in the
    // shadow colour, where the enabled one shows it red.
    plat::Bitmap enabledShot, disabledShot;
    ASSERT_TRUE(buttons[7]->PrintClient(enabledShot));
    ASSERT_TRUE(buttons[8]->PrintClient(disabledShot));
    EXPECT_EQ(enabledShot.GetPixel(15, 13), RGB(200, 0, 0));
    EXPECT_EQ(disabledShot.GetPixel(15, 13), plat::GetSysColor(COLOR_BTNSHADOW));

    // The six check-box states, one row each.
    CCheckboxTreeCtrl tree;
    ASSERT_TRUE(tree.Create(&dialog, 60, RECT{10, 50, 210, 190}));
    for (UINT state = 0; state < 6; ++state)
        tree.SetCheckState(tree.InsertItem(L"state " + std::to_wstring(state)), state << 12);
    paste(tree, 10, 50);
    plat::Bitmap treeShot;
    ASSERT_TRUE(tree.PrintClient(treeShot));
    // A checked box has a black tick in its middle; an unchecked one is white there.
    const int rowHeight = tree.GetRowHeight();
    const int boxLeft = 19;
    EXPECT_EQ(treeShot.GetPixel(boxLeft + 8, 1 * rowHeight + rowHeight / 2), RGB(255, 255, 255));
    EXPECT_EQ(treeShot.GetPixel(boxLeft + 7, 3 * rowHeight + rowHeight / 2), RGB(0, 0, 0));

    CListCtrl list;
    ASSERT_TRUE(list.Create(&dialog, 70, RECT{230, 50, 630, 190}));
    list.SetImageList(&images);
    list.InsertColumn(0, L"Signal", 150);
    list.InsertColumn(1, L"Unit", 80);
    for (int i = 0; i < 5; ++i) {
        list.InsertItem(i, L"Signal " + std::to_wstring(i), i % 2);
        list.SetItemText(i, 1, L"V");
    }
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    list.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    list.SetFocus();
    Pump();
    paste(list, 230, 50);
    plat::Bitmap listShot;
    ASSERT_TRUE(list.PrintClient(listShot));
    const RECT selected = list.GetItemRect(1);
    EXPECT_EQ(listShot.GetPixel(selected.right - 5, selected.top + 3), plat::GetSysColor(COLOR_HIGHLIGHT));

    // The disabled copy of the list's images, greyed.
    CImageButton greyed;
    ASSERT_TRUE(greyed.Create(&dialog, 80, RECT{10, 200, 40, 226}));
    greyed.SetImage(&images, 1, &disabledImages);
    greyed.EnableWindow(false);
    paste(greyed, 10, 200);

    EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("controls.png")));
}

} // namespace
