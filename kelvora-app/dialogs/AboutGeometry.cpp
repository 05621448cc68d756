/*
 * Derives the about window's pixel sizes from the screen's dots per inch and the images' sizes,
 * and finds the clickable zone under a point.
 */
#include "kelvora-app/dialogs/AboutGeometry.h"

AboutGeometry AboutGeometry::Make(int dpi, SIZE artwork, SIZE digitStrip, SIZE logoImage)
{
    AboutGeometry geometry;
    // A dpi of 0 or less counts as 96, giving scale 1. At 144 the scale is 1.5 and the window
    // equals the artwork.
    geometry.scale = static_cast<float>(dpi > 0 ? dpi : 96) / 96.0f;
    const float s = geometry.scale;
    geometry.window = {static_cast<int>(artwork.cx / 1.5f * s), static_cast<int>(artwork.cy / 1.5f * s)};
    geometry.logo = {static_cast<int>(logoImage.cx * 0.5f * s), static_cast<int>(logoImage.cy * 0.5f * s)};
    geometry.margin = static_cast<int>(20 * s);
    // The strip holds eleven equal glyphs side by side: the digits, then the dot at index 10.
    geometry.glyphSource = {digitStrip.cx / 11, digitStrip.cy};
    geometry.glyph = {static_cast<int>(geometry.glyphSource.cx / 1.5f * s),
                      static_cast<int>(geometry.glyphSource.cy / 1.5f * s)};
    return geometry;
}

int AboutHitTest(const RECT (&zones)[6], POINT point)
{
    // Zones are tested from 1 upwards, so where they overlap the lower number wins. Right and
    // bottom edges are exclusive.
    for (int zone = 1; zone <= 5; ++zone) {
        const RECT& r = zones[zone];
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return zone;
    }
    return 0;
}
