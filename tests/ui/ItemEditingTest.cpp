/*
 * Tests how grid property items react to keys and clicks and how items that run a modal dialog
 * report back. Items are driven directly through OnChar and OnClick, with a RecordingHost child
 * standing in for the grid whose recorded codes are compared. For dialogs, a WM_APP message is
 * posted to a DialogDriver before the click; the dialog's modal loop handles it, the driver's
 * script inspects and ends the running dialog, and then OnClick returns and the test checks the
 * value. Further tests check the shared ownership of image-choice bitmaps and the image
 * drop-down's entries and height.
 */
#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/CBooleanProperty.h"
#include "ui/CColorChooser.h"
#include "ui/CColorDialog.h"
#include "ui/CColorProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CGuiFontDialog.h"
#include "ui/CImageChoiceDropDownList.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CLineEdit.h"
#include "ui/IPropertyChangeListener.h"
#include "ui/PropertyEditing.h"
#include "GuiTestSupport.h"
#include "PropertyTestHelpers.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the script on the dialog that is modal when the posted message arrives.
class DialogDriver : public RecordingHost {
public:
    // Set before each posted message; it runs only while GetRunningDialog returns a dialog,
    // otherwise WM_APP takes RecordingHost's way.
    std::function<void(CGuiFontDialog&)> script;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP && CGuiFontDialog::GetRunningDialog() != nullptr) {
            script(*CGuiFontDialog::GetRunningDialog());
            return 0;
        }
        return RecordingHost::WindowProc(message, wParam, lParam);
    }
};

class ItemEditing : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The grid is child 3 of the host, 200 by 40; cell is the 120 by 17 area the items are
        // told they occupy.
        ASSERT_TRUE(grid.Create(&host, 3, RECT{0, 0, 200, 40}));
    }
    void TearDown() override
    {
        // The grid goes before the base tear-down pumps and destroys the host.
        grid.DestroyWindow();
        GuiTest::TearDown();
    }
    // The grid the items report to; it records like a parent would.
    RecordingHost grid;
    const RECT cell{0, 0, 120, 17};
};

TEST_F(ItemEditing, BooleanKeysAndClicks)
{
    struct Case {
        bool valid, value;
        UINT ch;
        bool expectedValue;
        UINT expectedCode;
    };
    // 'y' and 'J' set true, 'n' and 'N' set false, committing only if the value changes or the
    // item was not valid; space and Enter toggle and always commit; 'x' changes nothing and only
    // ends.
    const Case cases[] = {
        {true, true, L'y', true, NotifyEditEnded},     {false, false, L'y', true, NotifyValueCommitted},
        {true, false, L'J', true, NotifyValueCommitted}, {true, false, L'n', false, NotifyEditEnded},
        {false, false, L'N', false, NotifyValueCommitted}, {true, true, L' ', false, NotifyValueCommitted},
        {false, true, L' ', false, NotifyValueCommitted}, {true, true, L'\r', false, NotifyValueCommitted},
        {true, true, L'x', true, NotifyEditEnded},
    };
    for (const Case& c : cases) {
        // A not-valid item is what intersecting true with false leaves, holding the first value.
        auto group = IntersectOne(new CBooleanProperty(L"", L"", c.value, false),
                                  new CBooleanProperty(L"", L"", c.valid ? c.value : !c.value, false));
        auto& item = static_cast<CBooleanProperty&>(*group->FindProperty(L"p"));
        ASSERT_EQ(item.IsValueValid(), c.valid);
        grid.codes.clear();
        item.OnChar(grid, nullptr, cell, c.ch);
        EXPECT_EQ(item.GetValue(), c.expectedValue) << static_cast<char>(c.ch) << c.valid;
        EXPECT_EQ(grid.codes, std::vector<UINT>{c.expectedCode}) << static_cast<char>(c.ch) << c.valid;
        // Every commit leaves the item valid.
        if (c.expectedCode == NotifyValueCommitted) {
            EXPECT_TRUE(item.IsValueValid());
        }
    }

    CBooleanProperty item(L"", L"", false, false);
    grid.codes.clear();
    // The first click falls in the box and toggles false to true with a commit; the second lies
    // right of it, so the value stays and the edit only ends.
    item.OnClick(grid, nullptr, cell, POINT{5, 5});
    EXPECT_TRUE(item.GetValue());
    item.OnClick(grid, nullptr, cell, POINT{19, 5}); // not below 17 + 2
    EXPECT_TRUE(item.GetValue());
    EXPECT_EQ(grid.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyEditEnded}));
}

class DialogEditing : public ItemEditing {
protected:
    void SetUp() override
    {
        // Skips ItemEditing::SetUp and creates the grid itself, after the driver.
        GuiTest::SetUp();
        // The driver is a top-level popup created without WS_VISIBLE.
        ASSERT_TRUE(driver.Create(nullptr, 0, RECT{0, 0, 10, 10}, plat::WS_POPUP));
        ASSERT_TRUE(grid.Create(&host, 3, RECT{0, 0, 200, 40}));
    }
    void TearDown() override
    {
        // The driver goes first, then ItemEditing's tear-down removes the grid and the host.
        driver.DestroyWindow();
        ItemEditing::TearDown();
    }
    DialogDriver driver;
};

TEST_F(DialogEditing, ColourSwatchRunsTheDialogAndAlwaysReportsACommit)
{
    CColorProperty colour(L"Line Color", L"", RGB(1, 2, 3), false);
    driver.script = [this](CGuiFontDialog& dialog) {
        // The window that holds the grid takes no input while the dialog runs.
        EXPECT_FALSE(host.IsWindowEnabled());
        dialog.EndDialog(plat::IDCANCEL);
    };
    // The message waits in the queue until the dialog's loop pumps it, so the script runs while
    // OnClick is still inside the dialog.
    driver.PostMessage(WM_APP);
    colour.OnClick(grid, nullptr, cell, POINT{4, 4});
    EXPECT_TRUE(host.IsWindowEnabled());
    EXPECT_EQ(colour.GetColor(), RGB(1, 2, 3));
    // Cancel keeps RGB(1, 2, 3), yet the grid still hears a commit.
    EXPECT_EQ(grid.codes, std::vector<UINT>{NotifyValueCommitted});

    driver.script = [](CGuiFontDialog& dialog) {
        auto* edit = dynamic_cast<CLineEdit*>(dialog.GetDlgItem(CColorDialog::IdText));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetEditText(), L"#010203");
        edit->SetText(L"#ff8000");
        dialog.SendMessage(WM_COMMAND, CColorDialog::IdAddCustom, 0);
        dialog.EndDialog(plat::IDOK);
    };
    driver.PostMessage(WM_APP);
    colour.OnClick(grid, nullptr, cell, POINT{4, 4});
    // "#ff8000" is red 255, green 128, blue 0; RGB keeps red in the low byte, giving 0x000080FF,
    // which IdAddCustom also stored as the first custom colour.
    EXPECT_EQ(colour.GetColor(), 0x000080FFu);
    EXPECT_EQ(CColorChooser::GetCustomColors()[0], 0x000080FFu);
    EXPECT_EQ(grid.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyValueCommitted}));
}

TEST_F(DialogEditing, FloatListDialogResultDecidesTheValues)
{
    CFloatListProperty list(L"Levels", L"", false);
    list.SetValues({1, 2});
    driver.script = [](CGuiFontDialog& dialog) {
        dialog.SendMessage(WM_COMMAND, 11003, 0); // nothing selected: removes nothing
        dialog.EndDialog(plat::IDCANCEL);
    };
    driver.PostMessage(WM_APP);
    list.OnClick(grid, nullptr, cell, POINT{4, 4});
    EXPECT_EQ(list.GetValues(), (std::vector<double>{1, 2}));
    // Cancel leaves 1 and 2 and still reports a commit.
    EXPECT_EQ(grid.codes, std::vector<UINT>{NotifyValueCommitted});

    driver.script = [](CGuiFontDialog& dialog) {
        dialog.GetDlgItem(11000)->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 3)); // the first entry
        dialog.SendMessage(WM_COMMAND, 11003, 0);
        dialog.EndDialog(plat::IDOK);
    };
    driver.PostMessage(WM_APP);
    // A key opens the dialog too; OK after removing the first entry leaves only 2.
    list.OnChar(grid, nullptr, cell, L'x');
    EXPECT_EQ(list.GetValues(), std::vector<double>{2});
}

// Bitmaps that count their own destruction.
class CountedBitmap : public CGdiPlusBitmap {
public:
    // Each destruction adds one to the shared counter; both bitmaps wrap the same pixels.
    CountedBitmap(plat::Bitmap* bitmap, int* destroyed) : CGdiPlusBitmap(bitmap), destroyed(destroyed) {}
    ~CountedBitmap() override { ++*destroyed; }
    int* destroyed;
};

TEST(ImageChoiceImages, TheLastHolderDeletesThem)
{
    int destroyed = 0;
    plat::Bitmap pixels(4, 4);
    auto images = std::make_shared<CImageChoiceProperty::Images>();
    images->push_back(new CountedBitmap(&pixels, &destroyed));
    images->push_back(new CountedBitmap(&pixels, &destroyed));
    auto first = std::make_unique<CImageChoiceProperty>(L"Style", L"", 0, false);
    first->SetImages(images);
    // The item and its clones share the vector, so the bitmaps survive until third, the last
    // holder, is destroyed, and both are deleted then.
    images.reset();
    auto second = first->Clone();
    auto third = second->Clone();
    first.reset();
    second.reset();
    EXPECT_EQ(destroyed, 0);
    third.reset();
    EXPECT_EQ(destroyed, 2);
}

class ImageDropDown : public GuiTest {};

TEST_F(ImageDropDown, OffersTheImagesNotExcludedEachAsHighAsItsImage)
{
    // Heights 10, 16 and 12; index 1, the 16-high image, is excluded.
    plat::Bitmap small(20, 10), large(20, 16), middle(20, 12);
    auto images = std::make_shared<CImageChoiceProperty::Images>(
        CImageChoiceProperty::Images{new CGdiPlusBitmap(&small), new CGdiPlusBitmap(&large), new CGdiPlusBitmap(&middle)});
    CImageChoiceProperty item(L"Marker Style", L"", 0, false);
    item.SetImages(std::move(images)); // the item is the last holder and deletes them
    item.SetExcludedIndices({1});

    auto* list = new CImageChoiceDropDownList(item, item.GetImages(), item.GetExcludedIndices());
    list->Run(host, RECT{100, 100, 200, 117}, 2, false);
    // Rows map to image indices 0 and 2, so preselecting image 2 selects row 1.
    EXPECT_EQ(list->GetEntryData(), (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(list->GetCurSel(), 1);
    RECT client;
    list->GetClientRect(&client);
    // 10 + 12 + 2 = 24: the excluded 16-pixel image adds no height.
    EXPECT_EQ(client.Height(), 10 + 12 + 2); // and the one-pixel frame above and below
    // y 5 lies in the first row, image 0, which Enter then chooses.
    list->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(item.GetSelectedIndex(), 0);
    EXPECT_EQ(host.codes, (std::vector<UINT>{NotifyValueCommitted, NotifyEditEnded}));
}

} // namespace
