/*
 * Checks that CompactPathToWidth shortens a path in place until its width in the device context's
 * font fits a limit, keeping the leading folder and the file name on either side of an ellipsis.
 */
#include "ui/DCTextExtent.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

#include <gtest/gtest.h>

namespace {

TEST(DCTextExtent, PathFitsTheWidthInTheSelectedFont)
{
    plat::InitUi();
    plat::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(64, 16));
    plat::DC dc(bitmap);
    const std::wstring path = L"/home/user/measurements/2021/campaign/run.kvtrace";
    const int full = dc.GetTextExtent(path).cx;
    ASSERT_GT(full, 0);
    const int fileWidth = dc.GetTextExtent(L"/.../run.kvtrace").cx;

    std::wstring text = path;
    // The limit is the width of "/.../run.kvtrace" plus a quarter of the full path, so some
    // folders must go but not all; the returned width must equal the measured extent of the
    // shortened text.
    const int width = CompactPathToWidth(text, dc, fileWidth + full / 4, true, false);
    EXPECT_LE(width, fileWidth + full / 4);
    EXPECT_EQ(width, dc.GetTextExtent(text).cx);
    EXPECT_EQ(text.substr(0, 5), L"/home");
    EXPECT_NE(text.find(L".../run.kvtrace"), std::wstring::npos) << text;
}

} // namespace
