/*
 * A value type whose Kind tag says which fields mean something: m_colour1 holds the solid colour,
 * the gradient's start or the hatch foreground, and m_colour2 the gradient's end or the hatch
 * background. Solid brushes come only from the public constructor and the other kinds only from
 * the static factories, because the default constructor is private.
 */
#pragma once
// Brush of the anti-aliased drawing API: solid, linear gradient between two
// points, or hatch with fore- and background colours.

#include "platform/GraphicsTypes.h"

namespace plat {

class GraphicsBrush {
public:
    enum class Kind { Solid, LinearGradient, Hatch };

    explicit GraphicsBrush(Color colour) : m_kind(Kind::Solid), m_colour1(colour) {}
    static GraphicsBrush LinearGradient(PointF from, PointF to, Color fromColour, Color toColour,
                                        WrapMode wrap = WrapMode::Tile);
    static GraphicsBrush Hatch(int hatchStyle, Color foreground, Color background);

    Kind GetKind() const { return m_kind; }
    Color GetColor() const { return m_colour1; }
    Color GetSecondColor() const { return m_colour2; }
    PointF GetFrom() const { return m_from; }
    PointF GetTo() const { return m_to; }
    WrapMode GetWrapMode() const { return m_wrap; }
    // Zero unless the brush came from Hatch.
    int GetHatchStyle() const { return m_hatch; }

private:
    GraphicsBrush() = default;
    Kind m_kind = Kind::Solid;
    Color m_colour1;
    Color m_colour2;
    PointF m_from;
    PointF m_to;
    // Stays Tile unless LinearGradient was given another mode.
    WrapMode m_wrap = WrapMode::Tile;
    int m_hatch = 0;
};

} // namespace plat
