#pragma once
// Sizes of the about window at a screen resolution: the artwork is drawn
// for 144 dots per inch, so at 96 the window is two thirds of it.

#include "core/WinTypes.h"

struct AboutGeometry {
    float scale = 1.0f;
    SIZE window{0, 0};
    // Width of the shadow band around the panel.
    int margin = 0;
    SIZE logo{0, 0};
    SIZE glyphSource{0, 0};
    SIZE glyph{0, 0};

    static AboutGeometry Make(int dpi, SIZE artwork, SIZE digitStrip, SIZE logoImage);
};

// The zone under the point: 1 the close button, 2 to 5 the links (licence
// agreement, notices, support mail, home page), 0 none. zones[0] is unused.
int AboutHitTest(const RECT (&zones)[6], POINT point);
