// The glyph button: presses and releases reach the parent as one click
// each, a toggle flips on every ended press, and the glyph is drawn centred,
// shifted while held down and embossed while disabled.

#include "GuiTestSupport.h"

#include "ui/CGlyphButton.h"
#include "platform/Bitmap.h"
#include "platform/SystemColors.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr UINT ButtonId = 3803;
// The back-step arrow of the graph: 5 x 9 pixels.
constexpr UINT ArrowBitmap = 139;

class ClickHost : public plat::Wnd {
public:
    struct Click {
        WPARAM id;
        UINT code;
        std::uintptr_t idFrom;
        HWND from;
    };
    std::vector<Click> clicks;

protected:
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override
    {
        clicks.push_back({id, header->code, header->idFrom, header->hwndFrom});
        *result = 0;
        return true;
    }
};

class GlyphButtonTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(parent.Create(&host, 1, RECT{0, 0, 200, 100}, plat::WS_CHILD | plat::WS_VISIBLE));
        ASSERT_TRUE(button.Create(&parent, ButtonId, RECT{10, 10, 36, 27}, plat::WS_CHILD | plat::WS_VISIBLE));
        button.SetBitmap(ArrowBitmap, true);
    }

    void Mouse(UINT message, int x, int y) { button.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, y)); }

    // Bounding box of the pixels in the colour inside the 2-px edge of the
    // 26 x 17 button; empty when there are none.
    RECT Find(COLORREF colour)
    {
        plat::Bitmap shot;
        EXPECT_TRUE(button.PrintClient(shot));
        RECT box{Inside.right, Inside.bottom, 0, 0};
        for (int y = Inside.top; y < Inside.bottom; ++y)
            for (int x = Inside.left; x < Inside.right; ++x)
                if (shot.GetPixel(x, y) == colour)
                    box = RECT{std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
                               std::max<int>(box.bottom, y + 1)};
        return box.IsEmpty() ? RECT{} : box;
    }

    static constexpr RECT Inside{2, 2, 24, 15};
    ClickHost parent;
    CGlyphButton button;
};

TEST_F(GlyphButtonTest, ToggleReleasedOutsideStillFlipsAndNotifiesEveryEndedPress)
{
    button.SetStyle(CGlyphButton::StyleToggle | CGlyphButton::StyleFlat);
    Mouse(WM_LBUTTONDOWN, 5, 5);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(plat::Wnd::GetCapture(), &button);
    Mouse(WM_MOUSEMOVE, 150, 60);
    EXPECT_FALSE(button.IsHot());
    Mouse(WM_LBUTTONUP, 150, 60);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(button.GetCheck());
    EXPECT_EQ(plat::Wnd::GetCapture(), nullptr);
    ASSERT_EQ(parent.clicks.size(), 1u);
    EXPECT_EQ(parent.clicks[0].id, ButtonId);
    EXPECT_EQ(parent.clicks[0].code, CGlyphButton::kClicked);
    EXPECT_EQ(parent.clicks[0].idFrom, ButtonId);
    EXPECT_EQ(parent.clicks[0].from, button.GetSafeHwnd());

    // A double click is a second press; inside it flips back.
    Mouse(WM_LBUTTONDBLCLK, 5, 5);
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_FALSE(button.GetCheck());
    EXPECT_EQ(parent.clicks.size(), 2u);

    // A release without a press is no click.
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_EQ(parent.clicks.size(), 2u);
}

TEST_F(GlyphButtonTest, DisabledButtonIgnoresPressesAndALostCaptureEndsThePressWithoutClick)
{
    button.EnableWindow(false);
    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_TRUE(parent.clicks.empty());

    button.EnableWindow(true);
    Mouse(WM_LBUTTONDOWN, 5, 5);
    ASSERT_TRUE(button.IsPressed());
    parent.SetCapture();
    EXPECT_FALSE(button.IsPressed());
    plat::Wnd::ReleaseCapture();
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_TRUE(parent.clicks.empty());
}

TEST_F(GlyphButtonTest, StyleWithoutToggleClearsTheCheck)
{
    button.SetStyle(CGlyphButton::StyleToggle);
    button.SetCheck(true);
    button.SetStyle(CGlyphButton::StyleFlat);
    EXPECT_FALSE(button.GetCheck());
    // A plain button clicks without checking.
    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_LBUTTONUP, 5, 5);
    EXPECT_FALSE(button.GetCheck());
    EXPECT_EQ(parent.clicks.size(), 1u);
}

TEST_F(GlyphButtonTest, GlyphIsCentredShiftedWhileHeldAndEmbossedWhenDisabled)
{
    const plat::Bitmap& glyph = button.GetGlyph();
    ASSERT_EQ(glyph.Width(), 5);
    ASSERT_EQ(glyph.Height(), 9);
    // The background stays transparent through the colour mapping.
    EXPECT_EQ(glyph.GetArgb(0, 0) >> 24, 0u);

    const COLORREF ink = plat::GetSysColor(COLOR_BTNTEXT);
    // 26 x 17: raised edge 2 and 1 more leave 20 x 11 from (3, 3).
    const RECT normal = Find(ink);
    EXPECT_EQ(normal, (RECT{10, 4, 15, 13}));

    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_MOUSEMOVE, 5, 5);
    EXPECT_EQ(Find(ink), (RECT{11, 5, 16, 14}));
    // Held but outside: drawn up again.
    Mouse(WM_MOUSEMOVE, 100, 5);
    EXPECT_EQ(Find(ink), normal);
    Mouse(WM_LBUTTONUP, 100, 5);

    button.EnableWindow(false);
    EXPECT_TRUE(Find(ink).IsEmpty());
    EXPECT_EQ(Find(plat::GetSysColor(COLOR_BTNSHADOW)), normal);
}

// A disabled bitmap takes the normal glyph's place while the button is
// disabled, embossed like it.
TEST_F(GlyphButtonTest, DisabledButtonShowsItsDisabledBitmap)
{
    // The forward-step arrow: 11 x 9, wider than the normal glyph.
    constexpr UINT DisabledBitmap = 135;
    button.SetDisabledBitmap(DisabledBitmap, true);
    plat::Bitmap expected;
    ASSERT_TRUE(expected.LoadFromResource(DisabledBitmap));
    ASSERT_EQ(expected.Width(), 11);
    // Its opaque pixels, centred in the 20 x 11 inside from (3, 3).
    RECT opaque{expected.Width(), expected.Height(), 0, 0};
    for (int y = 0; y < expected.Height(); ++y)
        for (int x = 0; x < expected.Width(); ++x)
            if ((expected.GetArgb(x, y) >> 24) != 0)
                opaque = RECT{std::min<int>(opaque.left, x), std::min<int>(opaque.top, y),
                              std::max<int>(opaque.right, x + 1), std::max<int>(opaque.bottom, y + 1)};
    const int left = 3 + (20 - expected.Width()) / 2;
    const int top = 3 + (11 - expected.Height()) / 2;
    const RECT shadow{left + opaque.left, top + opaque.top, left + opaque.right, top + opaque.bottom};

    const COLORREF ink = plat::GetSysColor(COLOR_BTNTEXT);
    EXPECT_EQ(Find(ink), (RECT{10, 4, 15, 13})) << "enabled: the normal glyph";
    button.EnableWindow(false);
    EXPECT_TRUE(Find(ink).IsEmpty());
    EXPECT_EQ(Find(plat::GetSysColor(COLOR_BTNSHADOW)), shadow);
}

TEST_F(GlyphButtonTest, MissingBitmapLeavesOnlyTheFrame)
{
    button.SetBitmap(1, true);
    EXPECT_TRUE(button.GetGlyph().IsEmpty());
    plat::Bitmap shot;
    ASSERT_TRUE(button.PrintClient(shot));
    const COLORREF face = plat::GetSysColor(COLOR_BTNFACE);
    int other = 0;
    for (int y = Inside.top; y < Inside.bottom; ++y)
        for (int x = Inside.left; x < Inside.right; ++x)
            other += shot.GetPixel(x, y) != face ? 1 : 0;
    EXPECT_EQ(other, 0);
}

} // namespace
