#pragma once
// A GDI-shaped brush: solid, hatched or null (hollow). A plain value; the
// drawing context converts it when it is used.

#include "core/WinTypes.h"

namespace plat {

class Brush {
public:
    enum class Kind { Null, Solid, Hatch };

    Brush() = default;
    explicit Brush(COLORREF colour) { CreateSolidBrush(colour); }
    Brush(int hatchStyle, COLORREF colour) { CreateHatchBrush(hatchStyle, colour); }

    void CreateSolidBrush(COLORREF colour);
    // Hatch lines in the colour; the gaps take the context's background
    // colour in OPAQUE mode and stay untouched in TRANSPARENT mode.
    void CreateHatchBrush(int hatchStyle, COLORREF colour);
    static Brush Null() { return Brush(); }

    Kind GetKind() const { return m_kind; }
    COLORREF GetColor() const { return m_colour; }
    int GetHatchStyle() const { return m_hatch; }
    bool IsNull() const { return m_kind == Kind::Null; }

private:
    Kind m_kind = Kind::Null;
    COLORREF m_colour = 0;
    int m_hatch = 0;
};

} // namespace plat
