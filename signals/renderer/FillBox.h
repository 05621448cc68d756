#pragma once
// The fill box both back ends share: nothing for boxes that are empty or lie
// wholly beyond +-100000, otherwise the box clamped to that range.

#include <algorithm>

namespace plotting::renderer {

struct FillBox {
    float left, top, right, bottom;
};

inline bool ClampFillBox(float x, float y, float w, float h, FillBox& box)
{
    constexpr float limit = 100000.0f;
    if (!(w > 0.0f && h > 0.0f && x < limit && x + w > -limit && y < limit && y + h > -limit))
        return false;
    box = {std::max(x, -limit), std::max(y, -limit), std::min(x + w, limit), std::min(y + h, limit)};
    return box.right > box.left && box.bottom > box.top;
}

} // namespace plotting::renderer
