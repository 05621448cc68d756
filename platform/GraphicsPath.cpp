/*
 * Wraps a QPainterPath held in Impl and adds figure tracking. Impl::figureOpen decides whether the
 * next line, arc or curve continues the current figure with a line or starts a new figure with a
 * move. Closed shapes, StartFigure and CloseFigure clear that flag, so the element after them
 * begins its own figure. Bad input sets Impl::statusOk to false and adds nothing, and no call here
 * sets it back to true.
 */
#include "platform/GraphicsPath.h"

#include "platform/qt/GraphicsPathImpl.h"

namespace plat {

GraphicsPath::GraphicsPath(FillMode mode) : m_impl(std::make_unique<Impl>())
{
    SetFillMode(mode);
}

GraphicsPath::~GraphicsPath() = default;

// The whole Impl is copied, fill rule and figure state included, so each copy grows its own path.
GraphicsPath::GraphicsPath(const GraphicsPath& other) : m_impl(std::make_unique<Impl>(*other.m_impl)) {}

GraphicsPath& GraphicsPath::operator=(const GraphicsPath& other)
{
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

void GraphicsPath::SetFillMode(FillMode mode)
{
    // Winding selects Qt's winding rule; any other mode selects odd-even.
    m_impl->path.setFillRule(mode == FillMode::Winding ? Qt::WindingFill : Qt::OddEvenFill);
}

FillMode GraphicsPath::GetFillMode() const
{
    return m_impl->path.fillRule() == Qt::WindingFill ? FillMode::Winding : FillMode::Alternate;
}

namespace {

// Continues the open figure with a line to the point, or starts a new figure
// there.
void Reach(GraphicsPath::Impl& impl, QPointF point)
{
    if (impl.figureOpen)
        impl.path.lineTo(point);
    else
        impl.path.moveTo(point);
    impl.figureOpen = true;
}

} // namespace

void GraphicsPath::AddLine(float x1, float y1, float x2, float y2)
{
    Reach(*m_impl, QPointF(x1, y1));
    // The segment's start joins the open figure with a line: AddLine(0,0,10,0) and then
    // AddLine(10,5,20,5) also draws a line from (10,0) to (10,5).
    m_impl->path.lineTo(x2, y2);
}

void GraphicsPath::AddLines(const PointF* points, int count)
{
    if (points == nullptr || count < 1) {
        m_impl->statusOk = false;
        return;
    }
    Reach(*m_impl, QPointF(points[0].X, points[0].Y));
    // With count 1 only the first point is reached, which moves there or draws a line to it.
    for (int i = 1; i < count; ++i)
        m_impl->path.lineTo(points[i].X, points[i].Y);
}

void GraphicsPath::AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle)
{
    if (width <= 0 || height <= 0) {
        m_impl->statusOk = false;
        return;
    }
    // Our angles run clockwise on screen; Qt's run counter-clockwise.
    QRectF box(x, y, width, height);
    QPainterPath arc;
    // arcMoveTo on a scratch path only finds where the arc starts, so Reach can join that point
    // before arcTo draws. Negating turns a clockwise 90 into Qt's -90, the bottom of the box.
    arc.arcMoveTo(box, -startAngle);
    Reach(*m_impl, arc.currentPosition());
    m_impl->path.arcTo(box, -startAngle, -sweepAngle);
}

void GraphicsPath::AddBezier(PointF p1, PointF p2, PointF p3, PointF p4)
{
    Reach(*m_impl, QPointF(p1.X, p1.Y));
    m_impl->path.cubicTo(p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
}

void GraphicsPath::AddRectangle(const RectF& rect)
{
    m_impl->path.addRect(rect.X, rect.Y, rect.Width, rect.Height);
    // Qt adds the rectangle as its own closed subpath, so the next element has to start a new
    // figure.
    m_impl->figureOpen = false;
}

void GraphicsPath::AddEllipse(const RectF& rect)
{
    m_impl->path.addEllipse(rect.X, rect.Y, rect.Width, rect.Height);
    m_impl->figureOpen = false;
}

void GraphicsPath::AddPolygon(const PointF* points, int count)
{
    if (points == nullptr || count < 3) {
        m_impl->statusOk = false;
        return;
    }
    // Clearing the flag first makes AddLines begin with a move, so the polygon never joins the
    // figure before it; CloseFigure then adds the closing edge.
    m_impl->figureOpen = false;
    AddLines(points, count);
    CloseFigure();
}

void GraphicsPath::StartFigure() { m_impl->figureOpen = false; }

void GraphicsPath::CloseFigure()
{
    if (m_impl->figureOpen)
        m_impl->path.closeSubpath();
    m_impl->figureOpen = false;
}

RectF GraphicsPath::GetBounds() const
{
    QRectF box = m_impl->path.boundingRect();
    return RectF{float(box.x()), float(box.y()), float(box.width()), float(box.height())};
}

// Counts Qt path elements, so a cubic curve adds three elements (two control points and an end
// point).
int GraphicsPath::GetPointCount() const { return m_impl->path.elementCount(); }
bool GraphicsPath::IsEmpty() const { return m_impl->path.isEmpty(); }
bool GraphicsPath::GetLastStatusOk() const { return m_impl->statusOk; }

} // namespace plat
