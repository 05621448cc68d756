// The shared pictures of the line-style and marker-style choices.

#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/CImageChoiceProperty.h"
#include "platform/Bitmap.h"
#include "platform/MessageLoop.h"
#include "signals/plugins/StyleImages.h"

#include <gtest/gtest.h>

using namespace plugins;

namespace {

// Runs plat::InitUi before every test, ahead of any call that builds the picture lists.
class StyleImages : public ::testing::Test {
protected:
    void SetUp() override { plat::InitUi(); }
};

TEST_F(StyleImages, SharedWhileHeldAndRebuiltAfterwards)
{
    auto first = std::make_unique<CImageChoiceProperty>(L"Marker Style", L"", 0, false);
    // The first request fixes the list: eleven marker pictures, each 15 pixels wide.
    first->SetImages(GetMarkerStyleImages(15, 0x000000, 0xFFFFFF));
    ASSERT_EQ(first->GetImages()->size(), 11u);
    EXPECT_EQ((*first->GetImages())[0]->GetWidth(), 15);
    // A request while the list lives gets it, whatever size it asks for.
    EXPECT_EQ(GetMarkerStyleImages(30, 0x000000, 0xFFFFFF), first->GetImages());
    // Dropping the only holder lets the list go, so the next request at 30 builds a new list. The
    // width check below then shows 30, not the 15 of the old list.
    first.reset();
    // The item that holds a list last deletes its pictures.
    CImageChoiceProperty holder(L"Marker Style", L"", 0, false);
    holder.SetImages(GetMarkerStyleImages(30, 0x000000, 0xFFFFFF));
    EXPECT_EQ((*holder.GetImages())[0]->GetWidth(), 30);
}

TEST_F(StyleImages, PicturesShowTheirStyleOnTheBackground)
{
    CImageChoiceProperty lines(L"Line Style", L"", 0, false);
    lines.SetImages(GetLineStyleImages(40, 16, 0x000000, 0xFFFFFF));
    ASSERT_EQ(lines.GetImages()->size(), 5u);
    // At (20, 8), the middle of a 40 by 16 picture, the first picture keeps the background and the
    // second is inked, while (20, 2) near the top edge stays background.
    const plat::Bitmap* none = (*lines.GetImages())[0]->GetBitmap();
    const plat::Bitmap* solid = (*lines.GetImages())[1]->GetBitmap();
    EXPECT_EQ(none->GetPixel(20, 8), 0xFFFFFFu);
    EXPECT_NE(solid->GetPixel(20, 8), 0xFFFFFFu);
    EXPECT_EQ(solid->GetPixel(20, 2), 0xFFFFFFu);

    CImageChoiceProperty markers(L"Marker Style", L"", 0, false);
    markers.SetImages(GetMarkerStyleImages(15, 0x000000, 0xFFFFFF));
    // (7, 7) is the centre of a 15-pixel marker picture: blank in the first picture, inked in the
    // eleventh.
    EXPECT_EQ((*markers.GetImages())[0]->GetBitmap()->GetPixel(7, 7), 0xFFFFFFu);
    EXPECT_NE((*markers.GetImages())[10]->GetBitmap()->GetPixel(7, 7), 0xFFFFFFu);
}

} // namespace
