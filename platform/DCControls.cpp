// Frame controls and image states of the drawing context: the classic
// look of buttons, check boxes, arrows and disabled images.

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "platform/qt/BitmapImpl.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"

#include <algorithm>

namespace plat {

namespace {

// One glyph of the symbol face, centred in the rectangle.
void DrawGlyph(DC& dc, const RECT& rect, wchar_t glyph, COLORREF colour)
{
    LOGFONTW description;
    description.lfFaceName = L"Marlett";
    description.lfHeight = -std::max(1, std::min(rect.Width(), rect.Height()));
    description.lfWeight = FW_BOLD;
    Font symbols;
    symbols.CreateFontIndirect(description);
    const int saved = dc.SaveDC();
    dc.SelectObject(symbols);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(colour);
    RECT box = rect;
    dc.DrawText(std::wstring(1, glyph), &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    dc.RestoreDC(saved);
}

// A copy of the image in one colour where it has ink, transparent elsewhere.
QImage Silhouette(const QImage& image, COLORREF colour)
{
    QImage mask = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb ink = ToQColor(colour).rgba();
    for (int y = 0; y < mask.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb pixel = qUnpremultiply(row[x]);
            const bool background = qAlpha(pixel) == 0 || (pixel & 0xFFFFFFu) == 0xFFFFFFu;
            row[x] = background ? 0 : ink;
        }
    }
    return mask;
}

// The round, sunken well of a radio button: two rings whose upper left
// halves are in shadow, the window colour inside, a dot when it is chosen.
void DrawRadioWell(QPainter& p, const RECT& rect, bool filled, bool checked, COLORREF dot)
{
    const int side = std::min(rect.Width(), rect.Height());
    if (side < 4)
        return;
    const QRectF outer(rect.left + (rect.Width() - side) / 2.0 + 0.5, rect.top + (rect.Height() - side) / 2.0 + 0.5,
                       side - 1, side - 1);
    const QRectF inner = outer.adjusted(1, 1, -1, -1);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(Qt::NoBrush);
    auto ring = [&p](const QRectF& box, int shadow, int light) {
        // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
        p.setPen(QPen(ToQColor(GetSysColor(shadow)), 1));
        p.drawArc(box, 45 * 16, 180 * 16);
        p.setPen(QPen(ToQColor(GetSysColor(light)), 1));
        p.drawArc(box, 225 * 16, 180 * 16);
    };
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(GetSysColor(filled ? COLOR_WINDOW : COLOR_BTNFACE)));
    p.drawEllipse(inner);
    p.setBrush(Qt::NoBrush);
    ring(outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
    ring(inner, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    if (checked) {
        const double radius = std::max(1.5, side / 6.0);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(dot));
        p.drawEllipse(outer.center(), radius, radius);
    }
    p.restore();
}

} // namespace

void DC::DrawSizeGrip(const RECT& rect)
{
    FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return;
    p->save();
    p->setClipRect(ToQRect(rect));
    const QColor light = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor dark = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    const int right = rect.right;
    const int bottom = rect.bottom;
    // Three ridges, each a light line above two dark ones, 4 pixels apart.
    for (int offset = 3; offset <= std::min(rect.Width(), rect.Height()) && offset <= 11; offset += 4) {
        p->setPen(light);
        p->drawLine(right - offset - 1, bottom, right, bottom - offset - 1);
        p->setPen(dark);
        p->drawLine(right - offset, bottom, right, bottom - offset);
        p->drawLine(right - offset + 1, bottom, right, bottom - offset + 1);
    }
    p->restore();
}

bool DC::DrawFrameControl(RECT* rect, UINT type, UINT state)
{
    if (rect == nullptr || rect->IsEmpty())
        return false;
    RECT r = *rect;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const COLORREF glyphColour = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    if (type == DFC_BUTTON && !(state & DFCS_BUTTONPUSH)) {
        // Check boxes: a sunken white box with its tick.
        const bool radio = (state & 0x000F) == DFCS_BUTTONRADIO;
        if (radio) {
            if (QPainter* p = m_impl->Begin())
                DrawRadioWell(*p, r, !(state & DFCS_INACTIVE) && !pushed, (state & DFCS_CHECKED) != 0, glyphColour);
            return true;
        }
        DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
        const RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        FillSolidRect(inside, GetSysColor((state & DFCS_INACTIVE) || pushed ? COLOR_BTNFACE : COLOR_WINDOW));
        if (state & DFCS_CHECKED)
            DrawGlyph(*this, inside, L'a', glyphColour);
        return true;
    }
    if (type != DFC_BUTTON && type != DFC_SCROLL && type != DFC_CAPTION)
        return false;
    if (type == DFC_SCROLL && (state & 0x000F) == DFCS_SCROLLSIZEGRIP) {
        DrawSizeGrip(r);
        return true;
    }
    // Push buttons and the faces of arrows and caption buttons.
    if ((state & DFCS_FLAT) || pushed)
        FrameRect(r, Brush(GetSysColor(COLOR_BTNSHADOW)));
    else
        DrawEdge(&r, EDGE_RAISED, BF_RECT);
    FillSolidRect(RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, GetSysColor(COLOR_BTNFACE));
    if (type == DFC_BUTTON)
        return true;
    wchar_t glyph = 0;
    const UINT kind = state & 0x000F;
    if (type == DFC_SCROLL) {
        static const wchar_t arrows[] = {L'5', L'6', L'3', L'4', 0, L'6'};
        glyph = kind < 6 ? arrows[kind] : 0;
    } else {
        static const wchar_t captions[] = {L'r', L'0', L'1', L'2'};
        glyph = kind < 4 ? captions[kind] : 0;
    }
    if (glyph == 0)
        return false;
    RECT face{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    if (pushed)
        face = RECT{face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
    DrawGlyph(*this, face, glyph, glyphColour);
    return true;
}

bool DC::DrawState(int x, int y, const Bitmap& image, UINT flags, const Brush* brush)
{
    if (image.IsEmpty())
        return false;
    QPainter* p = m_impl->Begin();
    if (p == nullptr)
        return false;
    const QImage& source = image.GetImpl()->image;
    if (flags & DSS_DISABLED) {
        // Embossed: a light copy one pixel down and right under a shadow copy.
        p->drawImage(QPoint(x + 1, y + 1), Silhouette(source, GetSysColor(COLOR_BTNHIGHLIGHT)));
        p->drawImage(QPoint(x, y), Silhouette(source, GetSysColor(COLOR_BTNSHADOW)));
    } else if (flags & DSS_MONO) {
        const COLORREF colour = brush != nullptr && !brush->IsNull() ? brush->GetColor() : GetSysColor(COLOR_BTNTEXT);
        p->drawImage(QPoint(x, y), Silhouette(source, colour));
    } else {
        p->drawImage(QPoint(x, y), source);
    }
    return true;
}

} // namespace plat
