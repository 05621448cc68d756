/*
 * Test doubles for the plotting renderer interface. RecordingRenderer appends one Call per draw
 * primitive, taking the colour from pens and brushes that it made itself, and counts clips,
 * bitmaps and polylines. Polylines it creates cut at the clip rectangle current at creation and
 * build RecordingSegments. DrawPolyline copies each finished segment into `segments`. Bitmaps
 * lazily own a separate RecordingRenderer, so drawing on a bitmap never appears in the parent's
 * lists.
 */
#pragma once
// A renderer that draws nothing and records what it was asked to draw, for
// tests of the polyline, the markers and the plotting loops.

#include "signals/renderer/Renderer.h"

#include <memory>
#include <string>
#include <vector>

namespace testing_render {

// Defaulted equality lets tests compare whole point vectors with EXPECT_EQ.
struct Point {
    float x, y;
    friend bool operator==(const Point&, const Point&) = default;
};

// Keeps every point it is given, so tests see the exact LineTo sequence.
class RecordingSegment final : public plotting::renderer::Segment {
public:
    using Segment::Segment;
    // Points are kept in arrival order, duplicates included.
    void AddPoint(float x, float y) override { points.push_back({x, y}); }
    std::vector<Point> points;
};

// Passed as the SegmentFactory, so every segment a polyline opens is a RecordingSegment.
inline std::unique_ptr<plotting::renderer::Segment> MakeRecordingSegment(double startLength)
{
    return std::make_unique<RecordingSegment>(startLength);
}

class RecordingPen final : public plotting::renderer::Pen {
public:
    RecordingPen(COLORREF c, int s, float w) : colour(c), style(s), width(w) {}
    float GetWidth() const override { return width; }
    COLORREF colour;
    int style;
    float width;
};

class RecordingBrush final : public plotting::renderer::Brush {
public:
    explicit RecordingBrush(COLORREF c) : colour(c) {}
    COLORREF colour;
};

struct Call {
    std::string op; // "line", "rect", "fillrect", "ellipse", "fillellipse", "bitmap", "clip", "clear"
    // For "line", w and h hold the second endpoint, not a size: DrawLine(1,2,5,6) stores x=1, y=2,
    // w=5, h=6.
    float x = 0, y = 0, w = 0, h = 0;
    COLORREF colour = 0;
};

struct DrawnSegment {
    double startLength;
    std::vector<Point> points;
};

// Declared ahead so RecordingBitmap can own a renderer; its members that need the full type are
// defined after RecordingRenderer.
class RecordingRenderer;

class RecordingBitmap final : public plotting::renderer::Bitmap {
public:
    RecordingBitmap(int w, int h, COLORREF k);
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    // Every pixel reads as the key colour; nothing is drawn into the bitmap.
    COLORREF GetPixel(int, int) const override { return key; }
    plotting::renderer::Renderer* GetRenderer() override;
    void SaveAsPng(const std::filesystem::path&) const override {}
    int width, height;
    COLORREF key;
    std::unique_ptr<RecordingRenderer> renderer;
};

class RecordingRenderer final : public plotting::renderer::Renderer {
public:
    void Clear(COLORREF c) override { calls.push_back({"clear", 0, 0, 0, 0, c}); }
    std::unique_ptr<plotting::renderer::Pen> CreatePen(COLORREF c, int style, float width) override
    {
        return std::make_unique<RecordingPen>(c, style, width);
    }
    std::unique_ptr<plotting::renderer::Brush> CreateBrush(COLORREF c) override
    {
        return std::make_unique<RecordingBrush>(c);
    }
    std::unique_ptr<plotting::renderer::Bitmap> CreateBitmap(int w, int h, const COLORREF* key) override
    {
        ++bitmapsMade;
        // Without a key the bitmap reports white, 0xFFFFFF.
        return std::make_unique<RecordingBitmap>(w, h, key ? *key : 0xFFFFFF);
    }
    void DrawBitmap(int x, int y, plotting::renderer::Bitmap*) override
    {
        calls.push_back({"bitmap", float(x), float(y)});
    }
    void SetClip(int l, int t, int r, int b) override
    {
        // Only the rectangle and a count are kept; no Call is recorded, so CallsOf("clip") stays
        // empty.
        clip[0] = l, clip[1] = t, clip[2] = r, clip[3] = b;
        ++clipCalls;
    }
    // Does nothing, so the last SetClip rectangle still bounds polylines made later.
    void ResetClip() override {}
    void DrawLine(float x1, float y1, float x2, float y2, plotting::renderer::Pen* pen) override
    {
        // The cast holds only for pens from this renderer's CreatePen.
        calls.push_back({"line", x1, y1, x2, y2, static_cast<RecordingPen*>(pen)->colour});
    }
    void DrawRect(float x, float y, float w, float h, plotting::renderer::Pen* pen) override
    {
        calls.push_back({"rect", x, y, w, h, static_cast<RecordingPen*>(pen)->colour});
    }
    void FillRect(float x, float y, float w, float h, plotting::renderer::Brush* brush) override
    {
        calls.push_back({"fillrect", x, y, w, h, static_cast<RecordingBrush*>(brush)->colour});
    }
    void DrawEllipse(float x, float y, float w, float h, plotting::renderer::Pen* pen) override
    {
        calls.push_back({"ellipse", x, y, w, h, static_cast<RecordingPen*>(pen)->colour});
    }
    void FillEllipse(float x, float y, float w, float h, plotting::renderer::Brush* brush) override
    {
        calls.push_back({"fillellipse", x, y, w, h, static_cast<RecordingBrush*>(brush)->colour});
    }
    std::unique_ptr<plotting::renderer::Polyline> CreatePolyline() override
    {
        ++polylinesMade;
        // The bounds are copied now, so a later SetClip does not change a polyline already made.
        return std::make_unique<plotting::renderer::Polyline>(&MakeRecordingSegment, float(clip[0]), float(clip[1]),
                                                               float(clip[2]), float(clip[3]));
    }
    plotting::renderer::SegmentFactory GetSegmentFactory() const override { return &MakeRecordingSegment; }
    // Leaves the open segment open, so that a run of chunks shows up as one
    // segment once the line is finished.
    void DrawPolyline(plotting::renderer::Polyline* polyline, plotting::renderer::Pen*) override
    {
        for (auto& segment : polyline->TakeFinishedSegments()) {
            auto* s = static_cast<RecordingSegment*>(segment.get());
            // Copies the points, together with the length along the line at which the segment
            // started.
            segments.push_back({s->GetStartLength(), s->points});
        }
    }

    // Returns matching calls in the order they were drawn.
    std::vector<Call> CallsOf(const std::string& op) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    std::vector<Call> calls;
    std::vector<DrawnSegment> segments;
    // Wide enough that nothing is cut before the first SetClip.
    int clip[4] = {-1000000, -1000000, 1000000, 1000000};
    int clipCalls = 0;
    int bitmapsMade = 0;
    int polylinesMade = 0;
};

inline RecordingBitmap::RecordingBitmap(int w, int h, COLORREF k) : width(w), height(h), key(k) {}

inline plotting::renderer::Renderer* RecordingBitmap::GetRenderer()
{
    // Created on first use and kept, so repeated calls return the same renderer and its records.
    if (!renderer)
        renderer = std::make_unique<RecordingRenderer>();
    return renderer.get();
}

} // namespace testing_render
