#pragma once
// A path of figures made of lines, arcs and curves for the anti-aliased
// drawing API. Angles are in degrees, clockwise from the positive x axis
// (y grows downwards), as the program's geometry is written.

#include "platform/GraphicsTypes.h"

#include <memory>

namespace plat {

class GraphicsPath {
public:
    explicit GraphicsPath(FillMode mode = FillMode::Alternate);
    ~GraphicsPath();
    GraphicsPath(const GraphicsPath& other);
    GraphicsPath& operator=(const GraphicsPath& other);

    void SetFillMode(FillMode mode);
    FillMode GetFillMode() const;

    void AddLine(float x1, float y1, float x2, float y2);
    void AddLines(const PointF* points, int count);
    // The arc of the ellipse inscribed in the box; a non-positive box size
    // adds nothing and records a failure (see GetLastStatusOk).
    void AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    void AddBezier(PointF p1, PointF p2, PointF p3, PointF p4);
    void AddRectangle(const RectF& rect);
    void AddEllipse(const RectF& rect);
    void AddPolygon(const PointF* points, int count);
    void StartFigure();
    void CloseFigure();

    RectF GetBounds() const;
    int GetPointCount() const;
    bool IsEmpty() const;
    // False after an element could not be added.
    bool GetLastStatusOk() const;

    struct Impl;
    Impl* GetImpl() const { return m_impl.get(); }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
