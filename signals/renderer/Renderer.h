#pragma once
// The 2-D drawing interface of the signal-type plug-ins: float pixel
// coordinates, COLORREF colours drawn opaque. What a renderer creates belongs
// to the caller and may be used with any later renderer of the same back end.

#include "core/WinTypes.h"
#include "signals/renderer/Bitmap.h"
#include "signals/renderer/Brush.h"
#include "signals/renderer/Pen.h"
#include "signals/renderer/Polyline.h"
#include "signals/renderer/Segment.h"

#include <memory>

namespace plotting::renderer {

// Line styles: 0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot.
enum LineStyle : int { LineStyleNone = 0, LineStyleSolid = 1, LineStyleDash = 2, LineStyleDot = 3, LineStyleDashDot = 4 };

class Renderer {
public:
    virtual ~Renderer() = default;
    Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual void Clear(COLORREF colour) = 0;
    virtual std::unique_ptr<Pen> CreatePen(COLORREF colour, int lineStyle, float width) = 0;
    virtual std::unique_ptr<Brush> CreateBrush(COLORREF colour) = 0;
    // keyColour may be null; see the back ends for its use.
    virtual std::unique_ptr<Bitmap> CreateBitmap(int width, int height, const COLORREF* keyColour) = 0;
    virtual void DrawBitmap(int x, int y, Bitmap* bitmap) = 0;
    // right and bottom are exclusive.
    virtual void SetClip(int left, int top, int right, int bottom) = 0;
    virtual void ResetClip() = 0;
    virtual void DrawLine(float x1, float y1, float x2, float y2, Pen* pen) = 0;
    virtual void DrawRect(float x, float y, float w, float h, Pen* pen) = 0;
    virtual void FillRect(float x, float y, float w, float h, Brush* brush) = 0;
    virtual void DrawEllipse(float x, float y, float w, float h, Pen* pen) = 0;
    virtual void FillEllipse(float x, float y, float w, float h, Brush* brush) = 0;
    // Clipped to the clip bounds at the moment of the call: set the clip first.
    virtual std::unique_ptr<Polyline> CreatePolyline() = 0;
    virtual SegmentFactory GetSegmentFactory() const = 0;
    // Draws and deletes the finished segments; the polyline stays open.
    virtual void DrawPolyline(Polyline* polyline, Pen* pen) = 0;
    // Closes the open segment, then draws as DrawPolyline.
    virtual void FinishPolyline(Polyline* polyline, Pen* pen)
    {
        polyline->CloseOpenSegment();
        DrawPolyline(polyline, pen);
    }
};

} // namespace plotting::renderer
