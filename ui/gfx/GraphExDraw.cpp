/*
 * Draws control decorations through the plat wrappers: themed highlights and smoothed round or
 * gradient shapes, GDI gradient fills through the late-bound GradientFill, edges and halftone
 * fills from system colours, resource bitmaps, and a blocking flash. The flash shades a captured
 * image of the window with a PixelFilters filter. The themed procedures ask IsThemeActiveWithDwm
 * first and draw nothing when it says no.
 */
#include "ui/gfx/GraphExDraw.h"

#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExBindings.h"
#include "ui/gfx/PixelFilters.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Graphics.h"
#include "platform/MessageLoop.h"
#include "platform/SystemColors.h"
#include "platform/Wnd.h"

namespace {

COLORREF Halved(COLORREF c) { return (c >> 1) & 0x7F7F7F; }

plat::Color Opaque(COLORREF c) { return plat::Color::FromCOLORREF(c); }

void PrepareSmooth(plat::Graphics& graphics, bool noOffset)
{
    graphics.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
    graphics.SetPixelOffsetMode(noOffset ? plat::PixelOffsetMode::None : plat::PixelOffsetMode::HighQuality);
}

// Moves c in 5 % luminance steps until its brightness passes the limit or a
// step no longer changes it.
COLORREF StepTowardsBrightness(COLORREF c, bool darken)
{
    for (;;) {
        const int brightness = ColorBrightness(c);
        // Darkening stops at brightness 100 or below and lightening at 200 or above. Each step
        // moves luminance by 5 % and leaves the saturation factor at 1.
        if (darken ? brightness <= 100 : brightness >= 200)
            return c;
        const COLORREF next = AdjustColorHLS(c, darken ? 0.95 : 1.05, 1.0);
        // An unchanged colour ends the loop where rounding or the 240 luminance cap stops
        // progress.
        if (next == c)
            return c;
        c = next;
    }
}

} // namespace

bool DrawThemedHighlight(plat::DC& dc, RECT& rect, int left, int top, int right, int bottom, COLORREF colour, int)
{
    if (!IsThemeActiveWithDwm())
        return false;
    rect.left -= left;
    rect.top -= top;
    rect.right += right;
    rect.bottom += bottom;
    // The flat look of current systems: light text on dark windows wants a
    // dark highlight, dark text a light one.
    const bool lightText = ColorBrightness(plat::GetSysColor(COLOR_WINDOWTEXT)) >= 128;
    // darken follows lightText, so a highlight of brightness 180 under light text steps down until
    // it reaches 100 or less.
    colour = StepTowardsBrightness(colour, lightText);
    // The fill is inset by one pixel so the frame, drawn at 85 % luminance, surrounds it without
    // overlap.
    dc.FillSolidRect(RECT{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, colour);
    dc.FrameRect(rect, plat::Brush(AdjustColorHLS(colour, 0.85, 1.0)));
    return true;
}

std::unique_ptr<plat::GraphicsPath> CreateRoundRectPath(int left, int top, int right, int bottom, int radius,
                                                        bool noOffset)
{
    auto path = std::make_unique<plat::GraphicsPath>(plat::FillMode::Alternate);
    // d is the corner diameter. Radius 4 gives d = 8 for the top arcs and e = 10 (9 without
    // offset) for the bottom arcs. The bottom arcs sit at bottom − e, so the shape still ends at
    // bottom.
    const float d = float(2 * radius);
    const float e = noOffset ? d + 1 : d + 2;
    path->AddArc(float(right) - d, float(top), d, d, 270, 90);
    path->AddArc(float(right) - e, float(bottom) - e, e, e, 0, 90);
    path->AddArc(float(left), float(bottom) - e, e, e, 90, 90);
    path->AddArc(float(left), float(top), d, d, 180, 90);
    path->CloseFigure();
    return path;
}

void FillGradientRoundRect(plat::DC& dc, const RECT& rect, COLORREF colour, int radius, int blendCount, bool noOffset)
{
    plat::Graphics graphics(dc);
    PrepareSmooth(graphics, noOffset);
    // The gradient runs top to bottom. blendCount 0 starts at the window colour, 1 starts half-way
    // to colour, and each further count halves the remaining distance.
    const COLORREF start = BlendColor(plat::GetSysColor(COLOR_WINDOW), colour, blendCount);
    auto path = CreateRoundRectPath(rect.left, rect.top, rect.right, rect.bottom, radius, noOffset);
    graphics.FillPath(plat::GraphicsBrush::LinearGradient({0, float(rect.top)}, {0, float(rect.bottom)}, Opaque(start),
                                                          Opaque(colour), plat::WrapMode::Tile),
                      *path);
}

void StrokeRoundRect(plat::DC& dc, const RECT& rect, COLORREF colour, int radius, float width, bool dashed,
                     bool noOffset)
{
    plat::Graphics graphics(dc);
    PrepareSmooth(graphics, noOffset);
    plat::GraphicsPen pen(Opaque(colour), width);
    if (dashed)
        pen.SetDashStyle(plat::DashStyle::Dash);
    graphics.DrawPath(pen, *CreateRoundRectPath(rect.left, rect.top, rect.right, rect.bottom, radius, noOffset));
}

void FillGradientPolygon(plat::DC& dc, const POINT* points, int count, COLORREF startColour, COLORREF endColour,
                         POINT startPoint, POINT endPoint, COLORREF outline)
{
    if (points == nullptr || count < 3)
        return;
    plat::Graphics graphics(dc);
    graphics.SetSmoothingMode(plat::SmoothingMode::AntiAlias);
    plat::GraphicsPath path;
    for (int i = 0; i + 1 < count; ++i)
        path.AddLine(float(points[i].x), float(points[i].y), float(points[i + 1].x), float(points[i + 1].y));
    // The area is filled only when both gradient colours are given. The gradient follows
    // startPoint→endPoint, independent of the polygon's points.
    if (startColour != kNoColor && endColour != kNoColor)
        graphics.FillPath(plat::GraphicsBrush::LinearGradient({float(startPoint.x), float(startPoint.y)},
                                                              {float(endPoint.x), float(endPoint.y)},
                                                              Opaque(startColour), Opaque(endColour)),
                          path);
    // The outline stays open between the last and the first point.
    if (outline != kNoColor)
        graphics.DrawPath(plat::GraphicsPen(Opaque(outline), 1.0f), path);
}

bool GradientFillRect(plat::DC& dc, const RECT& rect, COLORREF first, COLORREF second, bool horizontal)
{
    const auto gradientFill = GraphExBindings().GradientFill;
    if (gradientFill == nullptr)
        return false;
    auto vertex = [](int x, int y, COLORREF c) {
        plat::TRIVERTEX v;
        v.x = x;
        v.y = y;
        // TRIVERTEX channels are 16-bit, so the 8-bit value goes to the high byte: 0xAB becomes
        // 0xAB00.
        v.Red = WORD(GetRValue(c) << 8);
        v.Green = WORD(GetGValue(c) << 8);
        v.Blue = WORD(GetBValue(c) << 8);
        v.Alpha = 0xFF00;
        return v;
    };
    const plat::TRIVERTEX vertices[2] = {vertex(rect.left, rect.top, first), vertex(rect.right, rect.bottom, second)};
    // One rectangle spans vertex 0 (top-left, first colour) to vertex 1 (bottom-right, second
    // colour).
    const plat::GRADIENT_RECT mesh{0, 1};
    gradientFill(&dc, vertices, 2, &mesh, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
    return true;
}

void DrawSunkenEdge(plat::DC& dc, const RECT& rect)
{
    RECT edge = rect;
    // The edge is a flat single line when themed and the 3-D sunken line otherwise.
    dc.DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT | (IsThemeActiveWithDwm() ? BF_FLAT : 0));
}

void FillHalftoneBackground(plat::DC& dc, const RECT& rect, bool forceHalftone)
{
    if (dc.IsPrinting()) {
        dc.FillSolidRect(rect, RGB(224, 224, 224));
        return;
    }
    COLORREF back = plat::GetSysColor(COLOR_SCROLLBAR);
    const COLORREF light = plat::GetSysColor(COLOR_BTNHIGHLIGHT);
    // The scrollbar colour gives way to the button face when it matches the active border. It also
    // does when it matches both the highlight and the window colours, since dots in the highlight
    // colour would then be invisible.
    if (back == plat::GetSysColor(COLOR_ACTIVEBORDER) || (back == light && back == plat::GetSysColor(COLOR_WINDOW)))
        back = plat::GetSysColor(COLOR_BTNFACE);
    // Devices of 8 bits per pixel or fewer, and forced calls, get the dot pattern; all others get
    // the solid average of its two colours.
    if (forceHalftone || dc.GetDeviceCaps(BITSPIXEL) <= 8) {
        // The halftone pattern: every other pixel in the light colour, the
        // rows shifted by one, aligned to the device.
        dc.FillSolidRect(rect, back);
        const POINT origin = dc.GetViewportOrg();
        const int saved = dc.SaveDC();
        dc.SetBkMode(TRANSPARENT);
        for (int y = rect.top; y < rect.bottom; ++y) {
            plat::Pen dots(PS_ALTERNATE, 1, light);
            // The offset's parity alternates per row and includes the viewport origin, so the dots
            // form a checkerboard fixed to device pixels. With left 0 and origin (0,0), row 0
            // starts at offset 0 and row 1 at offset 1.
            dots.SetDashOffset(float((rect.left + y + origin.x + origin.y) & 1));
            dc.SelectObject(dots);
            dc.MoveTo(rect.left, y);
            dc.LineTo(rect.right, y);
        }
        dc.RestoreDC(saved);
        return;
    }
    dc.FillSolidRect(rect, Halved(back) + Halved(light));
}

bool DrawBitmapResource(plat::DC& dc, UINT id, int x, int y, DWORD rop)
{
    plat::Bitmap bitmap;
    if (!bitmap.LoadFromResource(id))
        return false;
    plat::DC memory(bitmap);
    // The whole bitmap goes to (x, y) with the given raster operation, and BitBlt's result is
    // returned.
    return dc.BitBlt(x, y, bitmap.Width(), bitmap.Height(), &memory, 0, 0, rop);
}

bool ApplyExplorerTheme(plat::Wnd& wnd)
{
    if (!IsThemeActiveWithDwm())
        return false;
    // List and tree views draw double-buffered here whatever their style.
    GraphExBindings().SetWindowTheme(&wnd, L"Explorer", nullptr);
    return true;
}

void FlashWindowHighlight(plat::Wnd& wnd)
{
    // Focus comes first, then pending paint messages run, so the capture shows the window's
    // current look.
    wnd.SetFocus();
    // A pending quit request stops the flash and stays pending for the loop.
    if (!plat::PumpPaintMessages())
        return;
    plat::Bitmap saved;
    if (!wnd.PrintClient(saved))
        return;
    plat::Bitmap shaded;
    for (int i = 0; i < 2; ++i) {
        // Each round shades a fresh copy of the one capture, so the shade does not build up.
        shaded = saved;
        {
            plat::DC dc(shaded);
            FillRectWithPixelFilter(dc, RECT{0, 0, shaded.Width(), shaded.Height()},
                                    CShade50Filter(plat::GetSysColor(COLOR_HIGHLIGHT)), RGB(255, 255, 255));
        }
        // The shaded image shows for 70 ms and the plain window for 100 ms, so two rounds block
        // the thread for about 340 ms.
        wnd.SetOverlay(&shaded);
        wnd.UpdateWindow();
        plat::Sleep(70);
        wnd.SetOverlay(nullptr);
        wnd.UpdateWindow();
        plat::Sleep(100);
    }
}
