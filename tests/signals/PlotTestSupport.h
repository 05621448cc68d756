#pragma once
// Contexts on a recording renderer with the identity time mapping
// (stamp t lands on pixel column t).

#include "RecordingRenderer.h"

#include "signals/plugins/CSamplePlotContext.h"

#include <memory>
#include <vector>

namespace testing_render {

struct ContextSetup {
    RECT rect{0, 0, 100, 50};
    int margin = 0;
    double valueMin = 0.0;
    double valueMax = 49.0; // one pixel row per value unit with the rect above
    int markerKind = 1;
    float markerSize = 5.0f;
    float penWidth = 1.0f;
    bool fill = false;
};

// A tall row where value v lands on row 1000 - v, for packed BCD values.
inline ContextSetup BcdSetup()
{
    ContextSetup s;
    s.rect = {0, 0, 100, 2001};
    s.valueMin = -1000;
    s.valueMax = 1000;
    return s;
}

template <class T, class C = plotting::NoopConversion<T>>
std::unique_ptr<CSamplePlotContext<T, C>> MakeContext(RecordingRenderer& r, const ContextSetup& s = {})
{
    return std::make_unique<CSamplePlotContext<T, C>>(
        s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, s.margin, s.valueMin, s.valueMax, 0.0, 0, 1.0,
        std::make_unique<plotting::renderer::SampleMarker>(&r, 0x0000FF, 0x00FF00, s.markerKind, s.markerSize),
        r.CreatePen(0x000000, 1, s.penWidth), s.fill ? r.CreateBrush(0x808080) : nullptr);
}

// A chunk of samples: values and count + 1 stamps.
template <class T>
struct Chunk {
    std::vector<T> values;
    std::vector<std::int64_t> times;
    void Add(std::int64_t t, T v)
    {
        values.push_back(v);
        times.push_back(t);
    }
    void AddGap(std::int64_t t)
    {
        values.push_back(T{});
        times.push_back(t | SampleNoValueBit);
    }
    // Closes the chunk with the stamp that follows it.
    void End(std::int64_t next) { times.push_back(next); }
    std::int32_t Count() const { return static_cast<std::int32_t>(values.size()); }
};

inline std::vector<Point> AllPoints(const RecordingRenderer& r)
{
    std::vector<Point> all;
    for (const DrawnSegment& s : r.segments)
        all.insert(all.end(), s.points.begin(), s.points.end());
    return all;
}

} // namespace testing_render
