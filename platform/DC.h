#pragma once
// A GDI-shaped device context over a plat::Bitmap: selected pen, brush, font
// and bitmap, text and background colours, clip region, viewport origin, and
// the drawing and blitting calls the program uses. Coordinates are logical
// pixels; right and bottom edges are exclusive as on the original platform.

#include "core/WinTypes.h"
#include "platform/Brush.h"
#include "platform/Font.h"
#include "platform/GdiConstants.h"
#include "platform/Pen.h"

#include <memory>
#include <string>

namespace plat {

class Bitmap;

struct TEXTMETRICW {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

// The header of a device-independent bitmap; a negative height marks rows
// stored top-down.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    WORD biPlanes = 1;
    WORD biBitCount = 32;
    DWORD biCompression = 0;
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
// A world transform: x' = x * eM11 + y * eM21 + eDx, y' = x * eM12 + y * eM22 + eDy.
struct XFORM {
    float eM11 = 1;
    float eM12 = 0;
    float eM21 = 0;
    float eM22 = 1;
    float eDx = 0;
    float eDy = 0;
};

// What a printer page offers, in the printer's device pixels: resolution,
// printable area (HORZRES, VERTRES), the whole sheet and where the printable
// area lies on it.
struct PrinterCaps {
    int logPixelsX = 96;
    int logPixelsY = 96;
    int horzRes = 0;
    int vertRes = 0;
    int physicalWidth = 0;
    int physicalHeight = 0;
    int physicalOffsetX = 0;
    int physicalOffsetY = 0;
    bool portrait = true;
};

// Stretch modes: dropping pixels, or averaging them for a smooth picture.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

class DC {
public:
    // A memory context with no bitmap selected; drawing does nothing until
    // one is.
    DC();
    // A memory context with the bitmap selected.
    explicit DC(Bitmap& target);
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // Selection answers the previous object.
    Bitmap* SelectObject(Bitmap* bitmap);
    Pen SelectObject(const Pen& pen);
    Brush SelectObject(const Brush& brush);
    Font SelectObject(const Font& font);
    Bitmap* GetBitmap() const;
    const Pen& GetCurrentPen() const;
    const Brush& GetCurrentBrush() const;
    const Font& GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT align);
    int SetROP2(int mode);
    int SetPolyFillMode(int mode);

    // Viewport origin: logical (0, 0) maps to this device point.
    POINT SetViewportOrg(int x, int y);
    POINT OffsetViewportOrg(int dx, int dy);
    POINT GetViewportOrg() const;

    // Clipping, in logical coordinates at the time of the call.
    int IntersectClipRect(const RECT& rect);
    int ExcludeClipRect(const RECT& rect);
    // Keeps only what lies inside the rectangle (its right and bottom edge
    // pixels included, as for any RECT) with rounded corners of the ellipse's
    // width and height.
    int IntersectClipRoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight);
    // nullptr removes the clip.
    int SelectClipRect(const RECT* rect);
    int GetClipBox(RECT* rect) const;
    bool RectVisible(const RECT& rect) const;
    bool PtVisible(int x, int y) const;

    int SaveDC();
    // A negative index restores that many levels back (-1 = last save).
    bool RestoreDC(int savedDC);

    // Lines exclude their end point.
    POINT MoveTo(int x, int y);
    bool LineTo(int x, int y);
    POINT GetCurrentPosition() const;
    bool Polyline(const POINT* points, int count);
    bool Polygon(const POINT* points, int count);
    bool PolyBezier(const POINT* points, int count);

    // Outlined with the pen and filled with the brush.
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const RECT& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    bool Ellipse(int left, int top, int right, int bottom);
    bool Ellipse(const RECT& rect) { return Ellipse(rect.left, rect.top, rect.right, rect.bottom); }
    bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);

    void FillRect(const RECT& rect, const Brush& brush);
    void FillSolidRect(const RECT& rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    void FrameRect(const RECT& rect, const Brush& brush);
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    bool DrawEdge(RECT* rect, UINT edge, UINT flags);
    // Push buttons, check boxes, radio buttons, scroll arrows and caption
    // buttons (DFC_..., DFCS_...) in the system's classic look.
    bool DrawFrameControl(RECT* rect, UINT type, UINT state);
    // The grip a resizable window shows in its bottom-right corner: diagonal
    // ridges on the button face.
    void DrawSizeGrip(const RECT& rect);
    // The image at (x, y): as it is (DSS_NORMAL), embossed (DSS_DISABLED) or
    // as a silhouette in the brush's colour (DSS_MONO). White and transparent
    // pixels are the image's background and are left out of both.
    bool DrawState(int x, int y, const Bitmap& image, UINT flags, const Brush* brush = nullptr);
    void InvertRect(const RECT& rect);
    void DrawFocusRect(const RECT& rect);
    bool PatBlt(int x, int y, int width, int height, DWORD rop);

    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF colour);

    bool TextOut(int x, int y, const std::wstring& text);
    // Answers the height of the text; with DT_CALCRECT the rectangle is set
    // to the text's extent and nothing is drawn.
    int DrawText(const std::wstring& text, RECT* rect, UINT format);
    SIZE GetTextExtent(const std::wstring& text) const;
    bool GetTextMetrics(TEXTMETRICW* metrics) const;

    bool BitBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY, DWORD rop);
    bool StretchBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, DWORD rop);
    // Source pixels of the key colour are left out.
    bool TransparentBlt(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY,
                        int sourceWidth, int sourceHeight, COLORREF keyColour);
    // Constant alpha 0..255 over the source's own (premultiplied) alpha.
    bool AlphaBlend(int x, int y, int width, int height, const DC* source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, BYTE constantAlpha);

    int SetStretchBltMode(int mode);
    // Copies a part of 32-bit uncompressed pixels that follow the header's
    // layout into the rectangle, smoothed in HALFTONE mode. Answers the
    // number of source rows drawn, 0 when nothing was.
    int StretchDIBits(int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
                      int sourceHeight, const void* bits, const BITMAPINFOHEADER* header, UINT usage, DWORD rop);

    int GetDeviceCaps(int index) const;
    // A context that renders printer pages (into a bitmap at the printer's
    // resolution) answers DT_RASPRINTER and IsPrinting.
    void SetPrinting(bool printing);
    bool IsPrinting() const;
    // Makes this a printer context with the page's capabilities (printing
    // included); the printer's own contexts come from plat::Printer.
    void SetPrinterCaps(const PrinterCaps& caps);
    // The page is higher than wide (screens answer true).
    bool IsPortraitPage() const;

    // GM_ADVANCED lets SetWorldTransform map logical to page coordinates,
    // before the viewport origin is added. Back to GM_COMPATIBLE only with
    // the identity transform, as on the original platform.
    int SetGraphicsMode(int mode);
    int GetGraphicsMode() const;
    bool SetWorldTransform(const XFORM& transform);
    XFORM GetWorldTransform() const;

    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
