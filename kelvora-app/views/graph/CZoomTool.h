#pragma once
// The graph's mouse zoom: while switched on, a left click zooms in about the
// pointer, a right click zooms out, and a rubber band zooms time to the band
// and, when it lies within one plot row, that row's values too. Ctrl and
// Shift with the wheel zoom time and values whether it is on or not. It sees
// the graph's input first; a handler answers true when it consumed it.

#include "core/WinTypes.h"
#include "kelvora-app/views/graph/GraphHitZone.h"

#include <cstdint>
#include <vector>

namespace plat {
class DC;
}
class CSignal;
class CVisGraph;

class CZoomTool {
public:
    explicit CZoomTool(CVisGraph& owner) : m_owner(owner) {}
    CZoomTool(const CZoomTool&) = delete;
    CZoomTool& operator=(const CZoomTool&) = delete;

    bool IsOn() const { return m_on; }
    void SetOn(bool on);
    bool IsBandShown() const { return m_bandShown; }
    const RECT& GetBand() const { return m_band; }

    bool OnKeyDown(UINT virtualKey);
    bool OnLButtonDown(POINT point, GraphHitZone zone);
    // Never consumes the move.
    bool OnMouseMove(POINT point);
    bool OnLButtonUp(UINT keyFlags, POINT point);
    bool OnRButtonDown(UINT keyFlags, POINT point, GraphHitZone zone);
    bool OnMouseWheel(UINT keyFlags, short delta, POINT point, GraphHitZone zone);
    // The cursor over the zone; false when the graph chooses.
    bool OnSetCursor(GraphHitZone zone);
    void DrawBand(plat::DC& dc) const;
    void CancelBand();

    // Zooms time by the zoom step keeping the time under x where it is.
    void ZoomTimeAtPoint(POINT point, bool zoomIn);
    void ZoomToBand();

    // One plot row the band overlaps: its extent and its shown signals.
    struct RowGroup {
        int Overlap = 0;
        int Top = 0;
        int Bottom = 0;
        std::vector<CSignal*> Signals;
    };
    // The row whose values a band zooms: the only one, or one that overlaps
    // at least twice as much as the next, when the band lies within it give
    // or take 10 pixels; null otherwise.
    static const RowGroup* FindDominantRow(std::vector<RowGroup>& groups, const RECT& band);

    static bool IsZoomZone(GraphHitZone zone);

private:
    void Release();
    // Click zoom: time unless Shift is down without Ctrl, values with Shift.
    void ZoomAtPoint(UINT keyFlags, POINT point, bool zoomIn);

    CVisGraph& m_owner;
    bool m_on = false;
    bool m_pressed = false;
    bool m_bandShown = false;
    POINT m_pressPoint{0, 0};
    RECT m_band{0, 0, 0, 0};
};
