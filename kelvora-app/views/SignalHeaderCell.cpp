/*
 * Paints signal header cells and drop-down labels through plat::DC. DrawSignalHeaderCell picks a
 * font from the cell height, lets FillBackground choose the fill and text colours by state, draws
 * the offset and link glyphs, writes one or two lines of fitted names, and finishes with
 * DrawFrame. The look depends on the OS version, layered-window support and an active DWM theme.
 */
#include "kelvora-app/views/SignalHeaderCell.h"

#include "ui/gfx/CGdiPlusBitmap.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

COLORREF Sys(int index) { return plat::GetSysColor(index); }

struct Look {
    int radius;
    int blend;
};

// Corner radius and gradient blend: 2 and 2 on Windows 8 or later, 4 and 1 before.
Look CurrentLook() { return plat::IsWindows8OrGreater() ? Look{2, 2} : Look{4, 1}; }

void RoundedFill(plat::DC& dc, const RECT& rect, COLORREF colour, int radius, int blend)
{
    if (CanUseLayeredWindows())
        FillGradientRoundRect(dc, rect, colour, radius, blend, false);
    else
        dc.FillSolidRect(rect, colour);
}

RECT Inset(const RECT& rect, int by) { return RECT{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by}; }

// Colours of one cell state; the fill is drawn by the caller's choice.
struct CellColours {
    COLORREF text;
    COLORREF secondary;
};

// The states are tested in a fixed order (non-signal, selected, stacked, plain), so a selected
// stacked cell gets the selected look; the returned colours are for the primary and secondary
// text.
CellColours FillBackground(plat::DC& dc, const RECT& cell, const SignalHeaderCell& info, bool themed, const Look& look)
{
    if (info.NonSignal) {
        RoundedFill(dc, cell, BlendColor(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), 2), look.radius, look.blend);
        return {Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW)};
    }
    if (info.Selected) {
        const COLORREF h = AdjustColorHLS(Sys(COLOR_HIGHLIGHT), plat::IsWindows8OrGreater() ? 1.2 : 1.0, 1);
        const COLORREF s = info.WindowFocused ? h : BlendColor(h, Sys(COLOR_BTNSHADOW), 1);
        CellColours colours{Sys(COLOR_HIGHLIGHTTEXT), Sys(COLOR_HIGHLIGHTTEXT)};
        // Under a theme the fill is a lightened highlight with a lighter inner stroke, so the text
        // switches from highlight text to window text.
        if (themed) {
            RoundedFill(dc, cell, AdjustColorHLS(s, info.WindowFocused ? 1.35 : 1.55, 0.9), look.radius, look.blend);
            StrokeRoundRect(dc, Inset(cell, 2), AdjustColorHLS(s, 1.9, 0.6), look.radius, 1.0f, false, false);
            colours = {Sys(COLOR_WINDOWTEXT), Sys(COLOR_WINDOWTEXT)};
        } else {
            RoundedFill(dc, cell, s, look.radius, 2);
        }
        if (CanUseLayeredWindows())
            StrokeRoundRect(dc, Inset(cell, 1), AdjustColorHLS(s, 0.9, 0.6), look.radius, 1.0f, info.Focused, false);
        return colours;
    }
    if (info.Stacked) {
        RoundedFill(dc, cell, BlendColor(Sys(COLOR_BTNFACE), Sys(COLOR_BTNSHADOW), info.Focused ? 2 : 1), look.radius,
                    look.blend);
        return {Sys(COLOR_WINDOWTEXT), Sys(COLOR_BTNSHADOW)};
    }
    COLORREF colour = Sys(COLOR_BTNFACE);
    // A themed focused cell is darkened towards the shadow; unthemed cells are lightened towards
    // the window colour whether focused or not, because DrawFrame shows their focus instead.
    if (themed && info.Focused)
        colour = BlendColor(Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), 3);
    else if (!themed)
        colour = BlendColor(Sys(COLOR_BTNFACE), Sys(COLOR_WINDOW), 1);
    // Without layered windows the plain cell gets a halftone background instead of a rounded fill.
    if (CanUseLayeredWindows())
        RoundedFill(dc, cell, colour, look.radius, look.blend);
    else
        FillHalftoneBackground(dc, cell, false);
    return {Sys(COLOR_WINDOWTEXT), Sys(COLOR_BTNSHADOW)};
}

void DrawFrame(plat::DC& dc, const RECT& cell, const SignalHeaderCell& info, bool themed, const Look& look)
{
    // Unthemed focus is a two-pixel dotted frame: each ring is framed in the window colour and
    // then overdrawn by a focus rectangle.
    if (!themed && info.Focused) {
        if (CanUseLayeredWindows()) {
            // The rounded cell must not show the focus frame's square corners.
            dc.IntersectClipRoundRect(cell, 6, 6);
            dc.ExcludeClipRect(Inset(cell, 3));
        }
        for (int inset = 0; inset < 2; ++inset) {
            const RECT frame = Inset(cell, inset);
            dc.FrameRect(frame, plat::Brush(Sys(COLOR_WINDOW)));
            dc.SetTextColor(Sys(COLOR_WINDOWTEXT));
            dc.SetBkColor(Sys(COLOR_WINDOW));
            dc.DrawFocusRect(frame);
        }
        return;
    }
    if (info.Selected)
        return;
    // Two rounded strokes, a lighter one at inset 2 inside a darker one at inset 1, edge the cell;
    // both get the focus flag.
    if (CanUseLayeredWindows()) {
        StrokeRoundRect(dc, Inset(cell, 2), AdjustColorHLS(Sys(COLOR_BTNSHADOW), 1.8, 0.6), look.radius, 1.0f,
                        info.Focused, false);
        StrokeRoundRect(dc, Inset(cell, 1), AdjustColorHLS(Sys(COLOR_BTNSHADOW), 0.8, 0.6), look.radius, 1.0f,
                        info.Focused, false);
    } else {
        dc.FrameRect(cell, plat::Brush(Sys(COLOR_BTNSHADOW)));
    }
}

} // namespace

void DrawSignalHeaderCell(plat::DC& dc, const RECT& cell, const SignalHeaderCell& info,
                          std::map<int, HeaderCellTooltip>* tooltips, int key)
{
    if (cell.left > 10000 || cell.right < -10000 || cell.right - cell.left < 2)
        return;
    const int height = cell.bottom - cell.top;
    // Cells under 20 pixels high use one line in the default font at 75 % of its height, so
    // lfHeight -16 becomes -12; taller cells write the primary name in the bold font.
    const bool smallFont = height < 20;
    const int saved = dc.SaveDC();
    // Declared outside the branch so the scaled font outlives its selection until RestoreDC.
    plat::Font small;
    if (smallFont) {
        if (const plat::Font* base = GetDefaultFont(); base != nullptr && !base->IsEmpty()) {
            plat::LOGFONTW log = base->GetLogFont();
            log.lfHeight = int(log.lfHeight * 0.75);
            small.CreateFontIndirect(log);
            dc.SelectObject(small);
        }
    } else if (const plat::Font* bold = GetBoldFont(); bold != nullptr && !bold->IsEmpty()) {
        dc.SelectObject(*bold);
    }
    dc.SetBkMode(TRANSPARENT);
    dc.IntersectClipRect(cell);

    const Look look = CurrentLook();
    const bool themed = IsThemeActiveWithDwm();
    const CellColours colours = FillBackground(dc, cell, info, themed, look);

    int textRight = cell.right;
    // The offset glyph sits 5 pixels from the right edge, centred vertically, and its left edge
    // becomes the text's right limit.
    if (info.TimeOffset != 0) {
        const bool highlighted = info.Selected && !themed;
        const CGdiPlusBitmap* glyph = info.TimeOffset > 0 ? CSignalHeaderGlyphs::OffsetLater(highlighted)
                                                          : CSignalHeaderGlyphs::OffsetEarlier(highlighted);
        if (glyph != nullptr) {
            const int x = cell.right - 5 - glyph->GetWidth();
            glyph->Draw(dc, x, cell.top + (height - glyph->GetHeight()) / 2);
            textRight = x;
        }
    }
    if (info.Linked)
        if (const CGdiPlusBitmap* glyph = CSignalHeaderGlyphs::Linked())
            glyph->Draw(dc, cell.right - 1 - glyph->GetWidth(), cell.bottom - 1 - glyph->GetHeight());

    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const int tm = metrics.tmHeight;
    // Two lines need twice the text height plus 2: with tm = 16, a 33-pixel cell shows one centred
    // line, a 34-pixel cell two lines from top 1, and a cell of 36 pixels or more starts at top 2.
    const bool oneLine = smallFont || height < 2 * tm + 2;
    const int top = smallFont ? 0 : (height >= 2 * tm + 4 ? 2 : 1);
    const int width = textRight - cell.left - 10;
    // The unshortened name is kept only to compare with the fitted one and so detect shortening.
    const std::wstring fullPrimary = ShortenSignalName(info.Primary, info.PrimaryRule, nullptr, 0);
    const std::wstring primary = ShortenSignalName(info.Primary, info.PrimaryRule, &dc, width);
    bool shortened = primary != fullPrimary;
    dc.SetTextColor(colours.text);
    if (oneLine) {
        const int y = info.Stacked ? cell.top + top : cell.top + (height - tm) / 2;
        dc.TextOut(cell.left + 5, y, primary);
    } else {
        dc.TextOut(cell.left + 5, cell.top + top, primary);
        dc.SetTextColor(colours.secondary);
        if (const plat::Font* font = GetDefaultFont(); font != nullptr && !font->IsEmpty())
            dc.SelectObject(*font);
        const std::wstring fullSecondary = ShortenSignalName(info.Secondary, info.SecondaryRule, nullptr, 0);
        const std::wstring secondary = ShortenSignalName(info.Secondary, info.SecondaryRule, &dc, width);
        shortened = shortened || secondary != fullSecondary;
        dc.TextOut(cell.left + 5, cell.top + top + tm, secondary);
    }
    // The tooltip area stops where the offset glyph begins and holds both full names, one per
    // line, even when only one of them was shortened.
    if (tooltips != nullptr && shortened)
        (*tooltips)[key] = {RECT{cell.left, cell.top, textRight, cell.bottom}, info.Primary + L"\n" + info.Secondary};

    DrawFrame(dc, cell, info, themed, look);
    dc.RestoreDC(saved);
}

// Fills the rect in the window colour with a frame in the text colour, writes the text with an
// ellipsis left of a square as wide as a horizontal scroll bar is high, and draws a down triangle
// in that square.
void DrawDropDownLabel(plat::DC& dc, const RECT& rect, const std::wstring& text)
{
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(rect);
    dc.FillSolidRect(rect, Sys(COLOR_WINDOW));
    dc.FrameRect(rect, plat::Brush(Sys(COLOR_WINDOWTEXT)));
    if (const plat::Font* font = GetDefaultFont(); font != nullptr && !font->IsEmpty())
        dc.SelectObject(*font);
    const int b = plat::GetSystemMetrics(SM_CYHSCROLL);
    plat::TEXTMETRICW metrics;
    dc.GetTextMetrics(&metrics);
    const int y = rect.top + (b - metrics.tmHeight) / 2;
    // The text is left out when the label is no wider than two such squares.
    if (rect.right - rect.left > 2 * b) {
        RECT area{rect.left + 5, y, rect.right - b, y + metrics.tmHeight};
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(Sys(COLOR_WINDOWTEXT));
        dc.DrawText(text, &area, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_LEFT | DT_TOP);
    }
    // The down arrow of the symbol font, drawn as a small triangle.
    const int cx = rect.right - b / 2 - 1;
    const int cy = rect.top + b / 2;
    // With b = 17 the triangle is centred at right - 9, top + 8 and spans 7 pixels across and 4
    // down.
    const POINT arrow[] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
    dc.SelectObject(plat::Pen(PS_SOLID, 1, Sys(COLOR_BTNTEXT)));
    dc.SelectObject(plat::Brush(Sys(COLOR_BTNTEXT)));
    dc.Polygon(arrow, 3);
    dc.RestoreDC(saved);
}
