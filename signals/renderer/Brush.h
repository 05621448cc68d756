#pragma once

namespace plotting::renderer {

// A solid brush of one back end; usable with every renderer of that back end.
class Brush {
public:
    virtual ~Brush() = default;
};

} // namespace plotting::renderer
