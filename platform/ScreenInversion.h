#pragma once
// Drawing by inversion on the screen, for drags on a display that cannot
// show translucent windows: the rectangle is inverted through the halftone
// pattern over every window, and inverting it again restores the screen.

#include "core/WinTypes.h"

#include <memory>

namespace plat {

class ScreenInversion {
public:
    // Takes the screen for drawing until destroyed; what is still inverted
    // then disappears.
    ScreenInversion();
    ~ScreenInversion();
    ScreenInversion(const ScreenInversion&) = delete;
    ScreenInversion& operator=(const ScreenInversion&) = delete;

    // The rectangle in screen coordinates.
    void InvertHalftone(const RECT& rect);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
