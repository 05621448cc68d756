#pragma once
// The small shape drawn at the samples of a curve (kinds 1 to 10), made with
// the pen and brush of one back end. It also picks the transparent key colour
// of the stamp bitmap it is drawn into: the pure primary farthest from its
// own colours.

#include "core/WinTypes.h"
#include "signals/renderer/Brush.h"
#include "signals/renderer/Pen.h"

#include <memory>

namespace plotting::renderer {

class Renderer;

class SampleMarker {
public:
    SampleMarker(Renderer* renderer, COLORREF markerColour, COLORREF fillColour, int kind, float size);
    ~SampleMarker();
    SampleMarker(const SampleMarker&) = delete;
    SampleMarker& operator=(const SampleMarker&) = delete;

    // Centred on (x, y); nothing when the size is below 1 or the kind is
    // outside 1 to 10.
    void Draw(Renderer* renderer, float x, float y) const;

    // Kinds 6 and 9 show the fill colour, so the latest sample's marker must
    // be drawn last.
    bool UsesFillColour() const { return m_kind == 6 || m_kind == 9; }
    bool IsOrderSensitive() const { return UsesFillColour(); }

    int GetKind() const { return m_kind; }
    COLORREF GetKeyColour() const { return m_keyColour; }
    float GetSize() const { return m_size; }

    // Among red, green and blue the one farthest from both colours; ties go
    // to blue, then green, then red.
    static COLORREF ChooseKeyColour(COLORREF brushColour, COLORREF markerColour);

private:
    int m_kind;
    COLORREF m_keyColour;
    float m_size;
    std::unique_ptr<Pen> m_pen;
    std::unique_ptr<Brush> m_brush;
};

} // namespace plotting::renderer
