#pragma once
// Takes over the arrow, page and wheel steps of a scroll tool, for owners
// whose steps are not fixed amounts (the table steps by rows).

class CScrollTool;

class IMutableScroller {
public:
    // part: 0 line back, 1 page back, 2 page forward, 3 line forward.
    virtual void Scroll(CScrollTool& tool, int part) = 0;

protected:
    ~IMutableScroller() = default;
};
