/*
 * Checks CFlagOverlay::DrawMeasureValues on a document opened from a one-signal trace. The
 * signal's value at each visible cursor should be marked in that cursor's colour, on the pixel row
 * ValueToPixel gives for that value, and only within the plot columns. A hidden cursor should
 * leave no mark.
 */
#include "DocumentTestSupport.h"

#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/MessageLoop.h"

namespace {

using app_test::OpenDocument;
using app_test::TestHost;

class FlagMeasureValuesTest : public app_test::ScratchFolder {};

TEST_F(FlagMeasureValuesTest, CursorValuesMarkTheFocusedSignal)
{
    plat::InitUi();
    TestHost host;
    const auto path = Path("values.kvtrace");
    // One integer signal counting 0, 1, 2, 3 at 0, 100, 200 and 300 ns.
    app_test::WriteTrace(path, {{L"a", {{0, 100, 200, 300}}}});
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    ASSERT_EQ(document->GetSignals().size(), 1u);
    CSignal& signal = *document->GetSignals()[0];

    CFlagList flags;
    // Red cursor at 150 ns, where the signal holds 1; blue at 250 ns, where it holds 2. So each
    // mark should sit on the row ValueToPixel returns for 1.0 or 2.0.
    flags.AddFlag(new CFlag(L"R", 150, kRedCursorColor, FlagKind::Flag, true, L""));
    CFlag* blue = new CFlag(L"B", 250, kBlueCursorColor, FlagKind::Flag, true, L"");
    flags.AddFlag(blue);
    FlagOverlayLayout layout;
    layout.client = RECT{0, 0, 200, 120};
    layout.plotLeft = 20;
    layout.plotRight = 180;
    layout.rowAreaHeight = 100;
    const RECT stack{0, 10, 200, 90};
    int yRed = 0;
    int yBlue = 0;
    ASSERT_TRUE(signal.ValueToPixel(stack, 1.0, &yRed));
    ASSERT_TRUE(signal.ValueToPixel(stack, 2.0, &yBlue));
    // Distinct rows keep the red and blue checks from sampling the same pixel.
    ASSERT_NE(yRed, yBlue);

    plat::Bitmap bitmap(200, 120);
    bitmap.Fill(RGB(255, 255, 255));
    {
        plat::DC dc(bitmap);
        CFlagOverlay(flags, layout).DrawMeasureValues(dc, signal, stack, 30);
    }
    const COLORREF red = bitmap.GetPixel(100, yRed);
    const COLORREF mark = bitmap.GetPixel(100, yBlue);
    // Sampled at x 100, inside plot columns 20..179: the red row must lean red and the blue row
    // must lean blue. x 25 and x 185 stay white.
    EXPECT_GT(GetRValue(red), GetBValue(red));
    EXPECT_GT(GetBValue(mark), GetRValue(mark));
    EXPECT_EQ(bitmap.GetPixel(25, yRed), RGB(255, 255, 255)) << "left of the axis column";
    EXPECT_EQ(bitmap.GetPixel(185, yRed), RGB(255, 255, 255)) << "right of the plot";

    // Once blue is hidden, its row must be bare while red's mark remains.
    blue->SetVisible(false);
    bitmap.Fill(RGB(255, 255, 255));
    {
        plat::DC dc(bitmap);
        CFlagOverlay(flags, layout).DrawMeasureValues(dc, signal, stack, 30);
    }
    EXPECT_EQ(bitmap.GetPixel(100, yBlue), RGB(255, 255, 255)) << "hidden cursors have no mark";
    EXPECT_NE(bitmap.GetPixel(100, yRed), RGB(255, 255, 255));
    document->OnCloseDocument();
}

} // namespace
