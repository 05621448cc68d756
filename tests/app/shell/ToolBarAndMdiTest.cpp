// The main window's tool bars (pictures, disabled look, states) and its MDI
// background (colour, keys, focus).

#include "kelvora-app/shell/CKelvoraToolBar.h"
#include "kelvora-app/shell/CMDIClientWnd.h"
#include "kelvora-app/shell/CMainFrame.h"

#include "AppFixture.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/DesktopColors.h"
#include "platform/GdiConstants.h"
#include "platform/InputSimulator.h"
#include "platform/SystemColors.h"
#include "ui/gfx/GraphExColors.h"
#include "TestPaths.h"

namespace {

// Adds nothing to AppFixture; the tests here call Start() before they use app->GetMainFrame(), and
// they end with CloseAndExit().
class ToolBarAndMdi : public app_test::AppFixture {};

// The colours of a bitmap's rectangle, in client coordinates of the grab.
std::set<COLORREF> ColoursIn(const plat::Bitmap& picture, const RECT& r)
{
    // A set keeps each colour once, so callers can count distinct colours or test for one. The
    // rectangle is half-open: right and bottom are excluded, and an empty or inverted rectangle
    // gives an empty set.
    std::set<COLORREF> colours;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            colours.insert(picture.GetPixel(x, y));
    return colours;
}

} // namespace

TEST(KelvoraToolBar, PicturesShareTheStripAndDisabledOnesAreGreyed)
{
    // The strip's width is split evenly by the picture count and the height is kept. 80 by 5 gives
    // 16. 81 by 4 truncates to 20. A count of 0 gives {0, 0} instead of dividing by zero.
    EXPECT_EQ(CKelvoraToolBar::GetImageSize(SIZE{80, 16}, 5), (SIZE{16, 16}));
    EXPECT_EQ(CKelvoraToolBar::GetImageSize(SIZE{81, 24}, 4), (SIZE{20, 24})) << "integer division";
    EXPECT_EQ(CKelvoraToolBar::GetImageSize(SIZE{80, 16}, 0), (SIZE{0, 0}));

    plat::Bitmap strip;
    ASSERT_TRUE(strip.Create(3, 1));
    strip.SetPixel(0, 0, 0xFF00FF);
    strip.SetPixel(1, 0, RGB(128, 128, 128));
    strip.SetPixel(2, 0, RGB(255, 255, 255));
    const COLORREF background = RGB(240, 240, 240);
    // The strip is rewritten in place. Pixels in the transparent colour keep it. Every other pixel
    // becomes a base shade, taken from the background, plus a weighted grey of its channels.
    CKelvoraToolBar::MakeDisabledPicture(strip, 0xFF00FF, background);
    const COLORREF base = AdjustColorHLS(background, 0.7, 0.5);
    // Adds the grey to each channel of the base and caps each at 255, so a light base does not
    // wrap round.
    auto plus = [base](int grey) {
        return RGB(BYTE(std::min(255, GetRValue(base) + grey)), BYTE(std::min(255, GetGValue(base) + grey)),
                   BYTE(std::min(255, GetBValue(base) + grey)));
    };
    EXPECT_EQ(strip.GetPixel(0, 0), COLORREF(0xFF00FF)) << "the transparent colour stays";
    // For mid-grey 128 the weight is 10.24 + 20.48 + 3.84 = 34.56, truncated to 34. For white
    // below it is 20.4 + 40.8 + 7.65 = 68.85, truncated to 68.
    EXPECT_EQ(strip.GetPixel(1, 0), plus(int(0.08f * 128 + 0.16f * 128 + 0.03f * 128)));
    EXPECT_EQ(strip.GetPixel(2, 0), plus(int(0.08f * 255 + 0.16f * 255 + 0.03f * 255)));
}

// A separator is a line in a darker shade of the bar: upright in the middle
// of a lying bar, and on a standing bar a line as wide as the buttons three
// pixels above the separator's bottom.
TEST(KelvoraToolBar, SeparatorLinesOfLyingAndStandingBars)
{
    CKelvoraToolBar bar;
    const COLORREF background = GetBarBackgroundColor();
    // The two colours must differ, or the on-line and off-line checks below could not tell them
    // apart.
    const COLORREF line = AdjustColorHLS(background, 0.9, 1.0);
    ASSERT_NE(line, background);
    struct Case {
        bool horizontal;
        RECT separator;
        std::vector<POINT> onLine;
        std::vector<POINT> offLine;
    };
    // On the lying bar the line is column 64, the middle of 60..68, running from row 4 to row 25.
    // On the standing bar it is row 65, three above the bottom at 68, from column 2 to column 23.
    // The off-line points sit one pixel past each end and each side.
    const Case cases[] = {
        {true, RECT{60, 2, 68, 28}, {{64, 4}, {64, 25}}, {{63, 15}, {65, 15}, {64, 3}, {64, 26}}},
        {false, RECT{2, 60, 28, 68}, {{2, 65}, {23, 65}}, {{24, 65}, {2, 64}, {2, 66}, {15, 63}}},
    };
    for (const Case& c : cases) {
        plat::ToolBarLook look;
        look.rect = c.horizontal ? RECT{0, 0, 200, 30} : RECT{0, 0, 30, 200};
        look.horizontal = c.horizontal;
        look.floating = true;
        look.separators.push_back(plat::ToolBarSeparator{c.separator, 23});
        // The picture has the bar's own size, so bar coordinates are pixel coordinates.
        plat::Bitmap picture(look.rect.Width(), look.rect.Height());
        plat::DC dc(picture);
        bar.PaintToolBar(dc, look);
        for (const POINT p : c.onLine)
            EXPECT_EQ(picture.GetPixel(p.x, p.y), line) << c.horizontal << " " << p.x << "," << p.y;
        for (const POINT p : c.offLine)
            EXPECT_EQ(picture.GetPixel(p.x, p.y), background) << c.horizontal << " " << p.x << "," << p.y;
    }
}

TEST(KelvoraToolBar, ResourcesListTheButtonsAndAMissingOneFails)
{
    std::vector<plat::ToolBarButton> items;
    ASSERT_TRUE(CKelvoraToolBar::ReadToolBarResource(145, items));
    std::vector<UINT> ids;
    for (const auto& item : items)
        ids.push_back(item.id);
    // The entries keep the resource's order, and the 0 entry stays in its place between the
    // others.
    EXPECT_EQ(ids, (std::vector<UINT>{32779, 32780, 0, 32800, 32803}));
    EXPECT_EQ(items[0].text, L"Zoom In");
    // The content of items after a failed read is not relied on.
    EXPECT_FALSE(CKelvoraToolBar::ReadToolBarResource(146, items));

    plat::MainFrameWnd frame;
    ASSERT_TRUE(frame.CreateFrame(RECT{0, 0, 400, 300}, L"Frame"));
    CKelvoraToolBar bar;
    bar.Create(frame, 145, L"Zoom");
    // The first argument is the tool-bar resource and the second is the bitmap. Each failing case
    // gives one of them an id that has nothing behind it.
    EXPECT_FALSE(bar.LoadToolBar(145, 9999, 0xFF00FF)) << "no bitmap";
    CKelvoraToolBar other;
    other.Create(frame, 444, L"Mark");
    EXPECT_FALSE(other.LoadToolBar(9998, 444, 0xFF00FF)) << "no tool-bar resource";
}

TEST_F(ToolBarAndMdi, ButtonsShowPicturesGreyedWhileTheirCommandIsUnavailable)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    // 32779 is the first button read from resource 145. Its box is 23 pixels square around a 16 by
    // 16 picture.
    const RECT zoomIn = frame.GetToolBarButtonRect(kZoomToolBarId, 32779);
    EXPECT_EQ(zoomIn.right - zoomIn.left, 23);
    EXPECT_EQ(zoomIn.bottom - zoomIn.top, 23);
    EXPECT_EQ(frame.GetZoomToolBar().GetImageSize(), (SIZE{16, 16}));
    EXPECT_EQ(frame.GetMarkMeasureToolBar().GetImageSize(), (SIZE{16, 16}));

    // Without a document the zoom commands are unavailable.
    frame.UpdateToolBarStates();
    // With no document, the update marks the zoom button disabled.
    EXPECT_FALSE(frame.IsToolBarButtonEnabled(kZoomToolBarId, 32779));
    plat::Bitmap shot;
    ASSERT_TRUE(frame.Grab(shot));
    EXPECT_TRUE(shot.SaveAsPng(kvtest::PicturePath("docking-default.png")));
    const std::set<COLORREF> shown = ColoursIn(shot, zoomIn);
    // The lens outline is black in the picture and greyed when disabled.
    const plat::Bitmap& disabled = frame.GetZoomToolBar().GetDisabledPicture();
    // Collects every non-transparent colour of the first 16 by 16 disabled picture. All of them
    // must appear on the button and black must not, which shows that the greyed picture is the one
    // drawn.
    std::set<COLORREF> greyed;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (disabled.GetPixel(x, y) != 0xFF00FF)
                greyed.insert(disabled.GetPixel(x, y));
    EXPECT_EQ(shown.count(RGB(0, 0, 0)), 0u);
    for (COLORREF colour : greyed)
        EXPECT_EQ(shown.count(colour), 1u) << std::hex << colour;
    // The bar's own background between the buttons.
    const RECT bar = frame.GetToolBarRect(kZoomToolBarId);
    // Samples four pixels inside the bar's right edge at half height, past the last button.
    EXPECT_EQ(shot.GetPixel(bar.right - 4, (bar.top + bar.bottom) / 2), GetBarBackgroundColor());
    // The gripper before the first button, where a person takes the bar
    // (inside the frame and its corner pixels).
    EXPECT_GT(ColoursIn(shot, RECT{bar.left + 4, bar.top + 4, zoomIn.left, bar.bottom - 4}).size(), 1u);

    // A change of the system colours greys the pictures anew on the new face.
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    // This reads through the reference before the face changes. The value after the change is
    // fetched again through GetZoomToolBar().
    const COLORREF before = disabled.GetPixel(8, 8);
    plat::SetButtonFaceColor(RGB(90, 140, 200));
    const COLORREF after = frame.GetZoomToolBar().GetDisabledPicture().GetPixel(8, 8);
    // The face colour is put back before the ASSERT below, so a failed load cannot leave the
    // changed colour behind.
    plat::SetButtonFaceColor(face);
    plat::Bitmap expected;
    ASSERT_TRUE(expected.LoadFromResource(145));
    // The bar's background is the button face on the flat look.
    CKelvoraToolBar::MakeDisabledPicture(expected, 0xFF00FF, RGB(90, 140, 200));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, expected.GetPixel(8, 8));
    CloseAndExit();
}

TEST_F(ToolBarAndMdi, BackgroundColourFollowsTheVersion)
{
    const COLORREF workspace = plat::GetSysColor(COLOR_APPWORKSPACE);
    struct Case {
        bool readable;
        DWORD leastSignificant;
        COLORREF colour;
    };
    // Only the readable case with 7 in the low word gives the workspace colour. A zero value, 7 in
    // the high word, or an unreadable value gives 0x8080C0.
    for (const Case& c : {Case{true, 0x00000000, 0x8080C0}, Case{true, 0x00000007, workspace},
                          Case{true, 0x00070000, 0x8080C0}, Case{false, 0x00000007, 0x8080C0}})
        EXPECT_EQ(CMDIClientWnd::GetBackgroundColor(c.readable, c.leastSignificant), c.colour)
            << c.readable << " " << c.leastSignificant;

    Start();
    CMainFrame& frame = *app->GetMainFrame();
    plat::Bitmap shot;
    ASSERT_TRUE(frame.Grab(shot));
    // The middle of the frame is the empty MDI area.
    RECT client;
    frame.GetClientRect(&client);
    // Half across and a third down lies in the empty MDI area. The no-argument overload must match
    // what is painted there.
    EXPECT_EQ(shot.GetPixel(client.right / 2, client.bottom / 3), CMDIClientWnd::GetBackgroundColor());
    CloseAndExit();
}

TEST_F(ToolBarAndMdi, LettersOnTheBackgroundShowToolBoxesAndAClickFocusesIt)
{
    Start();
    CMainFrame& frame = *app->GetMainFrame();
    RECT client;
    frame.GetClientRect(&client);
    const POINT middle{client.right / 2, client.bottom / 3};
    // Pane 3000 is hidden first so the hot key's effect can be seen.
    frame.ShowPane(3000, false);
    frame.SetFocus();
    // A drag that starts and ends on the same point acts as a click on the MDI background.
    plat::SimulateDrag(frame, middle, middle);
    EXPECT_TRUE(frame.IsMdiClientFocused());

    // Ctrl+F arrives with the control character as its text, and it must leave the pane hidden.
    plat::SimulateMdiClientKey(frame, 'F', L"\x06", MK_CONTROL);
    EXPECT_FALSE(frame.IsPaneVisible(3000)) << "Ctrl+F is not the hot key";
    plat::SimulateMdiClientKey(frame, 'F', L"f");
    // Lets queued messages run before the pane and the focus are checked.
    plat::PumpMessages();
    EXPECT_TRUE(frame.IsPaneVisible(3000));
    // An active caption shows that the focus moved into the box that was just shown.
    EXPECT_TRUE(frame.GetToolBox(3000)->IsCaptionActive()) << "the focus is in Flags";
    CloseAndExit();
}
