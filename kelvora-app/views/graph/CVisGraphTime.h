#pragma once
// The graph's position in time: the scroll range and its mode, the time
// scale, the time at the plot's left edge and what the time scroller is set
// to, with the operations that move them and the reactions to the
// document's update hints. Whatever the window then has to do is collected
// as requests that it takes and carries out.

#include "kelvora-app/views/graph/GraphTimeScroller.h"
#include "kelvora-app/views/graph/GraphTimeToX.h"
#include "kelvora-app/views/ScrollRange.h"

#include <cstdint>

class CVisGraphLayout;

// Work a change leaves for the window (bits).
enum GraphRequest : unsigned {
    RequestNone = 0,
    // Discard the picture and draw everything anew; the pointer's shape is
    // chosen anew.
    RequestInvalidateAll = 1u << 0,
    // Redraw only the overview strip into the back buffer.
    RequestOverviewStrip = 1u << 1,
    RequestRedrawSignalArea = 1u << 2,
    // Deselect every signal, clearing focus and anchor.
    RequestSelectNoSignal = 1u << 3,
    RequestRedrawSampleBar = 1u << 4,
    // Repaint the window so that the overlay is drawn again.
    RequestInvalidateWindow = 1u << 5,
    RequestUpdatePropertyToolBox = 1u << 6,
    RequestUpdateRowScrollBar = 1u << 7,
};

class CVisGraphTime {
public:
    // 2^-27 x (1 + 2^-52) px/ns, the scale of a fresh view.
    static const double InitialTimeScale;
    // 2^-40 x (1 + 2^-52) px/ns, the smallest scale zooming reaches.
    static const double SmallestTimeScale;
    // The factor of one zoom step.
    static const double ZoomStep;
    static constexpr int XLimit = GraphXLimit;

    explicit CVisGraphTime(const CVisGraphLayout& layout) : m_layout(layout) {}

    // The document's time range, set by the window before it asks anything.
    void SetDocumentRange(std::int64_t start, std::int64_t end);
    std::int64_t GetDocumentStart() const { return m_documentStart; }
    std::int64_t GetDocumentEnd() const { return m_documentEnd; }
    bool IsDocumentEmpty() const { return m_documentStart >= m_documentEnd; }

    std::int64_t GetScrollRangeSpan() const;
    // (int64)(PlotWidth / TimeScale).
    std::int64_t GetVisibleSpan() const;
    // The range buttons are shown in every mode but Whole Document.
    bool AreRangeButtonsShown() const { return ScrollRangeMode != ScrollRange::WholeDocument; }
    // Bitmaps of the back-page and forward-page buttons for the mode.
    void GetRangeButtonBitmaps(int* backPage, int* forwardPage) const;

    void UpdateScrollTool(bool repaint);
    void SetVisibleStart(std::int64_t t, bool exact);
    // Moves the scroll range to start at t, the visible window with it;
    // false when the range stays.
    bool ScrollToTime(std::int64_t t);
    // The range buttons: moves the range forward or back by the mode's step
    // or page; false when the range stays (always in Whole Document).
    bool StepRange(bool forward, bool page);
    void ScrollToBegin();
    void ScrollToEnd();
    // Switches to Whole Document from the document's start; false when that
    // was the mode already. The window lays out anew after a change.
    bool SetWholeDocumentRange();
    // Scales the plot to show [from, to] (within the scale limits) and puts
    // its left edge at from; nothing for an empty or reversed range. Expects
    // Whole Document mode (SetWholeDocumentRange).
    void ZoomToRange(std::int64_t from, std::int64_t to, double maxZoomScale);
    // The scale kept within [SmallestTimeScale, maxZoomScale]; a scale that
    // is not a number (a span of nothing over no width) is the largest.
    static double ClampScale(double scale, double maxZoomScale);
    // Sets the scale and redraws when it differs; answers whether it did.
    bool SetScale(double scale);
    // One zoom step (the square root of 2) in or out, within the limits;
    // the plot's left edge keeps its time. False at the limit.
    bool ZoomIn(double maxZoomScale);
    bool ZoomOut();
    // Shows the span between the two times with 1/30 of it on either side.
    void ZoomBetween(std::int64_t first, std::int64_t second, double maxZoomScale);
    // A scroll-range mode starting at the visible window's start (Whole
    // Document at the document's start); the window lays out anew.
    void SetRangeMode(ScrollRange mode);
    // The document's end grew, from the given time on: redraws all when the
    // window reached the old end, else the overview strip (and the sample
    // bar when it shows last samples); follows the end when asked to or when
    // the range left the document.
    void OnDocumentGrown(bool follow, std::int64_t from, bool lastSampleBar);
    void ResetView();
    std::int64_t GetTimePosition() const { return TimeScroller.Position; }
    void SetTimePosition(std::int64_t t) { SetVisibleStart(t, false); }
    // Takes the scroller's position as the plot's left edge; done at every
    // background paint.
    void SyncVisibleStart() { VisibleStart = TimeScroller.Position; }

    std::int64_t TimeAtX(int x) const;
    int XAtTime(std::int64_t t) const;

    // The reaction to a document update hint; maxZoomScale is the largest
    // scale the presentation settings allow, current whether the graph is
    // the view's current window.
    void OnUpdate(int hint, double maxZoomScale, bool current);

    // The requests collected since the last call.
    unsigned TakeRequests();

    std::int64_t RangeStart = 0;
    std::int64_t VisibleStart = 0;
    ScrollRange ScrollRangeMode = ScrollRange::WholeDocument;
    double TimeScale = InitialTimeScale;
    GraphTimeScroller TimeScroller;

private:
    const CVisGraphLayout& m_layout;
    std::int64_t m_documentStart = 0;
    std::int64_t m_documentEnd = 0;
    unsigned m_requests = RequestNone;
};
