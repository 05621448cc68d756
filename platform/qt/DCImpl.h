#pragma once
// Inside the layer only: the state of a plat::DC and its access to the shared
// painter of the selected bitmap.

#include "platform/DC.h"

#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <optional>
#include <vector>

namespace plat {

struct DCState {
    Bitmap* bitmap = nullptr;
    Pen pen;
    Brush brush{RGB(255, 255, 255)};
    Font font;
    COLORREF textColour = 0;
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    int stretchMode = COLORONCOLOR;
    POINT origin;
    POINT position;
    // In logical coordinates without the origin (the bitmap's own space).
    std::optional<QRegion> clip;
    int graphicsMode = GM_COMPATIBLE;
    QTransform world;
};

struct DC::Impl {
    DCState state;
    std::vector<DCState> saved;
    bool printing = false;
    bool dirty = true;
    // A printer context: its page's capabilities, and the painter of the
    // page while output runs (owned by the print job; null for a context
    // that only measures).
    std::optional<PrinterCaps> caps;
    QPainter* devicePainter = nullptr;

    // The painter with this context's origin and clip applied, or nullptr
    // without a bitmap. Pen, brush and modes are set by each call.
    QPainter* Begin();
    void Release();
    QRect BitmapRect() const;
    QRegion ClipRegion() const;
    // Logical to device coordinates: the world transform, then the origin.
    QTransform DeviceTransform() const;
    QRect ToDevice(const QRect& logical) const;
    QRect ToLogical(const QRect& device) const;
};

QPen ToQPen(const Pen& pen);
QFont ToQFont(const Font& font);
// The text as drawn in the font: glyph letters of the symbol face translated.
QString DisplayText(const Font& font, const std::wstring& text);

} // namespace plat
