/*
 * Checks how a tool box's caption behaves when minimised. It checks whether the caption turns
 * vertical depending on the side the box is docked to, and where the close and minimise buttons
 * sit on a vertical strip and how points hit-test against them. It also checks how the title is
 * drawn along the strip and shortened when too long. Each test starts the application, picks boxes
 * by id from the main frame, and ends with CloseAndExit(). The Paint helper draws a caption into
 * an offscreen bitmap so its pixels can be read back.
 */
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/toolboxes/CToolBox.h"

#include "AppFixture.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "TestPaths.h"

namespace {

class ToolBoxCaption : public app_test::AppFixture {
protected:
    // Paints the caption into a fresh picture of the rectangle's size.
    static void Paint(CToolBox& box, const RECT& caption, plat::Bitmap& picture)
    {
        // The bitmap is caption.right by caption.bottom, so it matches the rectangle only when the
        // rectangle starts at the origin, as every strip here does. A failed ASSERT returns only
        // from this helper, so callers check HasFailure() afterwards.
        ASSERT_TRUE(picture.Create(caption.right, caption.bottom));
        plat::DC dc(picture);
        box.PaintCaption(dc, caption);
    }
};

} // namespace

TEST_F(ToolBoxCaption, MinimisedInASideDockBarRunsVerticallyElsewhereHorizontally)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    CToolBox& signals = *frame.GetToolBox(3005); // docked left
    CToolBox& properties = *frame.GetToolBox(3002); // docked at the bottom
    // Before any box is minimised, the caption of the left-docked box is horizontal.
    EXPECT_FALSE(signals.IsCaptionVertical()) << "only a minimised box turns its caption";
    // Box 3004 is minimised and placed beside 3005 before 3005 itself is minimised.
    frame.GetToolBox(3004)->Minimize();
    frame.DockPaneBeside(3004, 3005);
    signals.Minimize();
    properties.Minimize();
    // Minimised on the left it turns vertical. The one minimised at the bottom stays horizontal.
    EXPECT_TRUE(signals.IsCaptionVertical());
    EXPECT_FALSE(properties.IsCaptionVertical());
    plat::PumpMessages();
    plat::Bitmap grab;
    ASSERT_TRUE(frame.Grab(grab));
    grab.SaveAsPng(kvtest::PicturePath("toolbox-minimised-frame.png"));
    // The left dock bar narrows to the strips: the MDI area reaches far left.
    const COLORREF mdi = grab.GetPixel(600, 400);
    // Once the left dock bar shrinks to the strips, a point at x 100 shows the same colour as the
    // MDI area at x 600.
    EXPECT_EQ(grab.GetPixel(100, 400), mdi);
    // Moving the minimised box right keeps it vertical and moving it to the top makes it
    // horizontal, so the current side decides.
    frame.DockPane(3005, plat::DockSide::Right);
    EXPECT_TRUE(signals.IsCaptionVertical());
    frame.DockPane(3005, plat::DockSide::Top);
    EXPECT_FALSE(signals.IsCaptionVertical()) << "the side the pane has now counts";
    frame.DockPane(3005, plat::DockSide::Left);
    signals.Restore();
    frame.GetToolBox(3004)->Restore();
    EXPECT_FALSE(signals.IsCaptionVertical());
    plat::PumpMessages();
    ASSERT_TRUE(frame.Grab(grab));
    grab.SaveAsPng(kvtest::PicturePath("toolbox-restored-frame.png"));
    // After both boxes are restored, x 150 is covered by the dock bar again.
    EXPECT_NE(grab.GetPixel(150, 400), mdi) << "restored boxes take their preferred width again";
    CloseAndExit();
}

TEST_F(ToolBoxCaption, VerticalStripStacksTheButtonsAndHitTestsThem)
{
    Start();
    CToolBox& signals = *app->GetMainFrame()->GetToolBox(3005);
    signals.Minimize();
    const int height = signals.GetCaptionHeight();
    // A column one caption-height wide and 200 tall, the shape of a minimised box's strip.
    const RECT strip{0, 0, height, 200};
    const RECT close = signals.GetCaptionButtonRect(plat::HTCLOSE, strip);
    const RECT minimize = signals.GetCaptionButtonRect(plat::HTMINBUTTON, strip);
    // Minimise sits directly below close, with the same left edge and a two-pixel gap.
    EXPECT_EQ(minimize.left, close.left);
    EXPECT_EQ(minimize.top, close.bottom + 2);
    EXPECT_LE(close.right, strip.right);
    struct Case {
        POINT point;
        UINT hit;
    };
    // Close's top-left corner hits close, and one pixel inside minimise's bottom-left hits
    // minimise. The row at close.bottom falls in the gap, so the bottom edge is excluded. Row 150
    // is well below both buttons.
    for (const Case& c : {Case{{close.left, close.top}, plat::HTCLOSE},
                          Case{{minimize.left + 1, minimize.bottom - 1}, plat::HTMINBUTTON},
                          Case{{close.left, close.bottom}, plat::HTCLIENT}, // the gap between the buttons
                          Case{{close.left, 150}, plat::HTCLIENT}})
        EXPECT_EQ(signals.HitTestCaption(c.point, strip), c.hit) << c.point.x << "," << c.point.y;
    CloseAndExit();
}

TEST_F(ToolBoxCaption, VerticalTextReadsUpwardsBelowTheButtons)
{
    Start();
    CToolBox& signals = *app->GetMainFrame()->GetToolBox(3005);
    // Wide letters first: where the text starts, the ink is dense.
    signals.SetWindowText(L"MMMM.....");
    signals.Minimize();
    const RECT strip{0, 0, signals.GetCaptionHeight(), 240};
    plat::Bitmap picture;
    Paint(signals, strip, picture);
    // Stops here if the helper's own ASSERT failed, since the picture would then be invalid.
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(picture.SaveAsPng(kvtest::PicturePath("toolbox-vertical-caption.png")));

    const RECT minimize = signals.GetCaptionButtonRect(plat::HTMINBUTTON, strip);
    // The band colour is sampled one pixel inside the strip's left edge on its last row.
    const COLORREF band = picture.GetPixel(1, strip.bottom - 1);
    EXPECT_EQ(picture.GetPixel(1, minimize.bottom + 4), band) << "the band runs past the buttons";
    int first = -1;
    int last = -1;
    std::vector<int> inkPerRow(size_t(strip.bottom), 0);
    // Scans from just below the buttons and skips the outermost column on each side. Each pixel
    // that differs from the band counts as ink for its row.
    for (int y = minimize.bottom + 1; y < strip.bottom; ++y)
        for (int x = 1; x < strip.right - 1; ++x)
            if (picture.GetPixel(x, y) != band) {
                ++inkPerRow[size_t(y)];
                first = first < 0 ? y : first;
                last = y;
            }
    ASSERT_GE(first, 0) << "no text drawn";
    EXPECT_GE(first, minimize.bottom + 8);
    EXPECT_LE(last, strip.bottom - 4);
    // The inked span must be longer than the strip is wide, so the text runs down the column.
    EXPECT_GT(last - first, strip.right) << "the text runs along the strip, not across it";
    // A stem of the first M spans the letter's height; a dot's slice does not.
    EXPECT_GT(inkPerRow[size_t(last)], 2 * inkPerRow[size_t(first)]) << "the first letters sit at the strip's end";

    // A long title is shortened to the space below the buttons.
    signals.SetWindowText(std::wstring(200, L'M'));
    plat::Bitmap shortened;
    Paint(signals, strip, shortened);
    // The seven rows just below the buttons must stay blank, so the 200-letter title is cut short
    // rather than drawn up against the buttons.
    for (int y = minimize.bottom + 1; y < minimize.bottom + 8; ++y)
        for (int x = 1; x < strip.right - 1; ++x)
            ASSERT_EQ(shortened.GetPixel(x, y), band) << x << "," << y;
    CloseAndExit();
}
