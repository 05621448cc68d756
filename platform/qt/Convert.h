/*
 * Converts colours, rectangles, points and strings between the program's Windows-style types and
 * Qt's, as small stateless inline functions. The rectangle pair goes through width and height
 * because RECT keeps exclusive right and bottom edges while QRect stores a size.
 */
#pragma once
// Inside the layer only: conversions between the program's types and Qt's.

#include "core/ColorOrder.h"
#include "core/WinTypes.h"
#include "platform/GraphicsTypes.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>

namespace plat {

// A COLORREF has no alpha, so this QColor is always opaque; the Color overload carries A across.
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QColor ToQColor(Color c) { return QColor(c.R, c.G, c.B, c.A); }
// The QColor's alpha is dropped, and each channel is narrowed to a BYTE.
inline COLORREF ToColorRef(const QColor& c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }
// From a straight (not premultiplied) 0xAARRGGBB word.
inline COLORREF ArgbToColorRef(unsigned argb) { return RgbToColorRef(argb); }

// RECT{10, 20, 110, 70} becomes a QRect at (10, 20) sized 100x50. ToRect rebuilds right as left +
// width, which gives 110 back; QRect::right() would give 109 instead.
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
inline QPoint ToQPoint(POINT p) { return QPoint(p.x, p.y); }
inline POINT ToPoint(const QPoint& p) { return POINT{p.x(), p.y()}; }

inline QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }
inline std::wstring ToWString(const QString& s) { return s.toStdWString(); }

} // namespace plat
