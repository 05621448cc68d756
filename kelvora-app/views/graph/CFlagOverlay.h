#pragma once
// Draws the flags of a document over the finished picture of the graph's
// rows: range shading, the tint between the cursors, the document end line,
// flag lines and label tabs, the cursors, and finds the flag under a label.
// It keeps no state: the graph makes one per repaint with its current layout.
//
// The graph's overlay calls, in order, on its back-buffer DC:
//   Draw(dc, options)              range shading, cursor tint, end line,
//                                  flag columns, labels and the cursors;
//   DrawMeasureValues(dc, focused signal, its stack, axis column right) when
//                                  "DrawMeasureValues" is on and the signal
//                                  has a row;
//   DrawDimensions(dc, row finder, the graph's time-span painter).

#include "core/WinTypes.h"
#include "kelvora-app/flags/FlagKind.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace plat {
class DC;
}
class CFlag;
class CFlagList;
class CFlagGroup;
class CSignal;

// The graph's geometry as the overlay needs it.
struct FlagOverlayLayout {
    RECT client{};
    int plotLeft = 0;
    int plotRight = 0; // exclusive
    int rowAreaHeight = 0;
    int levelCount = 0; // chain levels, one 32-pixel band each above the rows
    std::int64_t visibleStart = 0;
    double timeScale = 1.0; // pixels per ns

    static constexpr int kBandHeight = 32;

    // plot left + (t - start) x scale, rounded, clamped to +-30000.
    int XAtTime(std::int64_t time) const;
    std::int64_t GetVisibleEnd() const;
    int GetBandsBottom() const { return levelCount * kBandHeight; }
};

struct FlagOverlayOptions {
    bool shadeBetweenCursors = false;
    std::int64_t documentEnd = 0;
};

// One span between two neighbouring points of a chain, or of a signal
// dimension, for the time-span painter.
struct FlagSpan {
    const CFlag* from = nullptr;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    std::int64_t length = 0;
};

// A dimension as the time-span painter draws it.
struct FlagTimeSpan {
    RECT span{};
    RECT clip{};
    std::int64_t length = 0;
    COLORREF colour = 0;
    bool labelAbove = false; // chains: above the line; signal dimensions: on it
};

using SignalRowFinder = std::function<bool(const CSignal*, int* top, int* bottom)>;
using TimeSpanPainter = std::function<void(plat::DC&, const FlagTimeSpan&)>;

class CFlagOverlay {
public:
    // No colour for a column.
    static constexpr COLORREF kNoColumn = 0xFFFFFFFF;

    CFlagOverlay(const CFlagList& flags, const FlagOverlayLayout& layout) : m_flags(flags), m_layout(layout) {}

    void Draw(plat::DC& dc, const FlagOverlayOptions& options) const;

    // One colour per plot column (kNoColumn where no flag of the kind lies):
    // the covering flags blended over white in time order.
    std::vector<COLORREF> GetColumnColors(FlagKind kind) const;
    void DrawFlagColumns(plat::DC& dc, int textHeight, FlagKind kind) const;
    void DrawCursorTint(plat::DC& dc) const;
    void DrawDocumentEnd(plat::DC& dc, std::int64_t endTime) const;
    // Of flags on the same x only the one with the widest name is labelled.
    void DrawFlagLabels(plat::DC& dc, FlagKind kind) const;
    // With full the line is drawn too; the tab is drawn even when the line is
    // clipped.
    void DrawFlag(plat::DC& dc, const CFlag& flag, bool full) const;
    // The flag whose label tab lies under x; a cursor's tab wins over later ones.
    const CFlag* FlagAtLabel(plat::DC& dc, int x) const;

    // The focused signal's values at the visible cursors ("R" first) as
    // marks in its stack, clipped to the plot between the bands and the
    // sample bar.
    void DrawMeasureValues(plat::DC& dc, CSignal& signal, const RECT& stack, int axisColumnRight) const;

    // Chain dimensions in their level bands, for visible chains that reach
    // into the visible time.
    std::vector<FlagSpan> GetChainSpans() const;
    // Visible signal dimensions over the line of their signal; findRow gives
    // a signal's line top and bottom and answers false when it has no row.
    std::vector<FlagSpan> GetSignalDimensionSpans(const SignalRowFinder& findRow) const;
    // Signal dimensions over their signals' lines, then the chains in their
    // bands, each through the painter.
    void DrawDimensions(plat::DC& dc, const SignalRowFinder& findRow, const TimeSpanPainter& paint) const;

private:
    int GetTextWidth(plat::DC& dc, const CFlag& flag, bool trimmed) const;

    const CFlagList& m_flags;
    FlagOverlayLayout m_layout;
};
