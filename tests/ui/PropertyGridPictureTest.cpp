/*
 * Builds a property grid holding one item of each property kind, captures its client area as a PNG
 * picture and checks a few of its pixels. The tree has three groups. The last group is collapsed
 * by a click and the colour row is selected with Home then Down before the capture, so the picture
 * shows both a selection and a collapsed group. The checks read the colour swatch, the line-style
 * image and where the value column starts.
 */
#include "ui/CBooleanProperty.h"
#include "ui/CColorProperty.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatListProperty.h"
#include "ui/CFloatProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyCtrl.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "ui/CStringProperty.h"
#include "ui/IEnumTypeTableSource.h"
#include "GuiTestSupport.h"
#include "ui/gfx/CGdiPlusBitmap.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "TestPaths.h"

namespace {

// Offers one enumeration table, named "Gear positions", to the enumeration property.
struct OneTable : IEnumTypeTableSource {
    std::int32_t GetTableCount() const override { return 1; }
    const EnumTypeDefinition* GetTable(std::int32_t) const override
    {
        return reinterpret_cast<const EnumTypeDefinition*>(this);
    }
    std::wstring GetTableName(std::int32_t) const override { return L"Gear positions"; }
};

class PropertyGridPicture : public GuiTest {};

TEST_F(PropertyGridPicture, EveryItemKindDrawsItsValue)
{
    CPropertyCtrl grid;
    ASSERT_TRUE(grid.Create(&host, 1, RECT{0, 0, 320, 260}));
    OneTable table;

    CPropertyTree tree;
    auto* line = new CPropertyGroup(L"Line");
    auto* colour = new CColorProperty(L"Line Color", L"", RGB(0, 0, 255), false);
    line->AddProperty(colour);
    line->AddProperty(new CFloatProperty(L"Line Width", L"", 1.5, false));
    // Line-style pictures: a solid and a dashed line.
    plat::Bitmap solid(60, 11), dashed(60, 11);
    for (plat::Bitmap* picture : {&solid, &dashed}) {
        plat::DC dc(*picture);
        dc.FillSolidRect(RECT{0, 0, 60, 11}, RGB(255, 255, 255));
        dc.SelectObject(plat::Pen(picture == &solid ? PS_SOLID : PS_DASH, 1, RGB(0, 0, 0)));
        dc.MoveTo(0, 5);
        dc.LineTo(60, 5);
    }
    auto* style = new CImageChoiceProperty(L"Line Style", L"", 1, false);
    style->SetImages(std::make_shared<CImageChoiceProperty::Images>(
        CImageChoiceProperty::Images{new CGdiPlusBitmap(&solid), new CGdiPlusBitmap(&dashed)}));
    line->AddProperty(style);
    line->AddProperty(new CBooleanProperty(L"Interpolate", L"", true, false));
    line->AddProperty(new CBooleanProperty(L"Fill", L"", false, true));
    auto* format = new CPropertyGroup(L"Format");
    format->AddProperty(new CIntProperty(L"Accuracy", L"", -42, false));
    format->AddProperty(new CStringProperty(L"Unit", L"", L"km/h", true));
    auto* levels = new CFloatListProperty(L"Levels", L"", false);
    levels->SetValues({0.5, 1, 2.25});
    format->AddProperty(levels);
    auto* enumeration = new CEnumTypeProperty(L"Enumeration", L"", false);
    enumeration->SetEnumTypeLists({&table});
    enumeration->SelectIndex(1);
    format->AddProperty(enumeration);
    auto* collapsed = new CPropertyGroup(L"Value Range");
    collapsed->AddProperty(new CFloatProperty(L"Min", L"", 0, false));
    tree.AddGroup(line);
    tree.AddGroup(format);
    tree.AddGroup(collapsed);
    grid.SetTree(&tree);
    // Counted from 0, Line and its five items take rows 0 to 5 and Format and its four take rows 6
    // to 10, so Value Range is row 11; x = 10 hits its glyph.
    grid.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(10, grid.GetRowHeight() * 11 + 5)); // collapse "Value Range"
    grid.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0); // the colour row
    grid.SetFocus();
    Pump();

    plat::Bitmap picture;
    ASSERT_TRUE(grid.PrintClient(picture));
    const std::filesystem::path file = kvtest::PicturePath("property_grid.png");
    // The capture is written to the test picture path, and the test stops if it can't be saved.
    ASSERT_TRUE(picture.SaveAsPng(file));

    // The swatch of the colour row is filled with the colour.
    const int h = grid.GetRowHeight();
    // Row 1 is the colour row: its swatch starts one pixel right of the value column, and half a
    // row further in is blue.
    EXPECT_EQ(picture.GetPixel(grid.GetValueX() + 1 + h / 2, h + h / 2), RGB(0, 0, 255));
    // The chosen line-style picture is drawn 4 pixels into its cell, centred.
    const int styleRow = 3 * h - 1;
    // For y: row 3's top at 3 * h - 1, one pixel in, then (h - 1 - 11) / 2 to centre the 11-pixel
    // picture, then 5 more down to its line.
    EXPECT_EQ(picture.GetPixel(grid.GetValueX() + 1 + 4, styleRow + 1 + (h - 1 - 11) / 2 + 5), RGB(0, 0, 0));
    // The value column starts right of the widest name.
    EXPECT_GT(grid.GetValueX(), 60);
    grid.DestroyWindow();
}

} // namespace
