#pragma once

namespace plotting::renderer {

// A pen of one back end; usable with every renderer of that back end.
class Pen {
public:
    virtual ~Pen() = default;
    virtual float GetWidth() const = 0;
};

} // namespace plotting::renderer
