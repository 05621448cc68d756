// Dragging the graph's column splitters and row heights: a modal loop that
// shows where the splitter would go as a band, bounded so that no column
// vanishes, and lays the window out once at the end.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "core/MessageTarget.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "platform/CaptureLoop.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "ui/CLayeredDragRectWnd.h"

#include <algorithm>

namespace {

// The lowest bound for the name splitter. A name column that is already narrower keeps its own
// width as the bound (the min in case 0).
constexpr int kNameSplitterMinimum = 90;

} // namespace

// In the capture loop, Escape or either button release ends the drag and other keys are swallowed.
// A mouse move updates SplitterCurrent and redraws the band. Every other message is dispatched
// normally, and both endings run the same finishing steps.
void CVisGraph::TrackSplitter(int kind, POINT point)
{
    BeginSplitterTrack(kind, point);
    auto showBand = [this] {
        RECT band = DrawSplitterTracker();
        POINT topLeft{band.left, band.top};
        POINT bottomRight{band.right, band.bottom};
        ClientToScreen(&topLeft);
        ClientToScreen(&bottomRight);
        ShowDragRect(RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, false, false, false);
    };
    showBand();
    // The handle is saved before the loop because dispatched messages may destroy this window.
    // Checking the saved handle afterwards avoids touching members of a destroyed object.
    const HWND handle = GetSafeHwnd();
    plat::RunCaptureLoop(*this, [&](const plat::CaptureLoopMessage& message) {
        switch (message.message) {
        case WM_KEYDOWN:
            return message.wParam == VK_ESCAPE ? plat::CaptureLoopAction::End : plat::CaptureLoopAction::Swallow;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            return plat::CaptureLoopAction::End;
        case WM_MOUSEMOVE: {
            POINT client = message.screenPoint;
            ScreenToClient(&client);
            SplitterCurrent = SplitterKind == 3 ? client.y : client.x;
            showBand();
            return plat::CaptureLoopAction::Swallow;
        }
        default:
            return plat::CaptureLoopAction::Dispatch;
        }
    });
    // A graph whose document closed during the drag is gone with it.
    if (!IsWindow(handle))
        return;
    // Replaces the band with an empty rectangle before the layout is computed anew.
    ShowDragRect(RECT{}, false, false, true);
    EndSplitterTrack();
}

void CVisGraph::BeginSplitterTrack(int kind, POINT point)
{
    SplitterKind = kind;
    // Row drags (kind 3) follow y and the column splitters follow x. Later positions are taken
    // relative to this start, so only the drag distance counts.
    SplitterStart = kind == 3 ? point.y : point.x;
    SplitterCurrent = SplitterStart;
    SetCapture();
}

RECT CVisGraph::DrawSplitterTracker()
{
    const int width = Layout.GetClientWidth();
    const int names = Layout.NameColumnWidth;
    const int axes = Layout.AxisColumnWidth;
    const int samples = Layout.SampleBarWidth;
    const int minPlot = Layout.MinPlotWidth;
    const int bar = Layout.RowScrollShown ? Layout.RowScrollBarWidth : 0;
    const int d = SplitterCurrent - SplitterStart;
    const int gap = IsCompact() ? 2 : 5;
    int position = 0;
    int lower = 0;
    int upper = 0;
    switch (SplitterKind) {
    // Example: names 200, client width 1000, minPlot 300 give the bounds [90, 690]. A drag of d =
    // -150 asks for 50 and stops at 90.
    case 0:
        position = names + d;
        lower = std::min(names, kNameSplitterMinimum);
        // Taking the max with the current position means the bound never pushes a splitter when
        // the window is already too narrow for the plot minimum.
        upper = std::max(names, width - minPlot - 10);
        break;
    case 1:
        position = names + axes + 5 + d;
        lower = std::min(names + 11, names + axes + 5);
        upper = std::max(names + axes + 5, width - minPlot - samples - 5);
        break;
    case 2:
        position = width - samples - bar + d;
        lower = std::min(names + axes + 60, width - samples - bar);
        upper = std::max(width - samples - bar, width - bar - 5);
        break;
    default: {
        const int height = ResizeSignal != nullptr ? ResizeSignal->GetPlotHeight() : 0;
        position = ResizeRowTop + height + d;
        lower = ResizeRowTop + (ResizeSignal != nullptr ? ResizeSignal->GetMinPlotHeight() : 0);
        upper = std::min(Layout.GetClientHeight() - Layout.BottomBarHeight - gap,
                         ResizeRowTop + (ResizeSignal != nullptr ? ResizeSignal->GetMaxPlotHeight() : 0));
        break;
    }
    }
    // Upper is applied first and lower last, so lower wins if the bounds cross. This can happen
    // for rows, whose upper bound uses min.
    position = std::max(lower, std::min(position, upper));
    switch (SplitterKind) {
    case 0: Layout.HeaderMargin = position; break;
    // Turns the clamped band position back into margins. InfoMargin leaves out the name column and
    // the 5-pixel offset added in case 1, and ValueMargin counts from the right edge less the row
    // scroll bar.
    case 1: Layout.InfoMargin = position - names - 5; break;
    case 2: Layout.ValueMargin = width - position - bar; break;
    default: break;
    }
    // Row drags get a horizontal band as high as the row gap. Column drags get a vertical band
    // SplitterWidth wide.
    if (SplitterKind == 3)
        return RECT{0, position, width - bar, position + (IsCompact() ? 2 : 5)};
    return RECT{position, 0, position + CVisGraphLayout::SplitterWidth, Layout.GetClientHeight()};
}

void CVisGraph::EndSplitterTrack()
{
    if (GetCapture() == this)
        ReleaseCapture();
    if (SplitterKind == 3 && ResizeSignal != nullptr) {
        // The new height adds the raw drag distance to the row's plot height.
        const int height = ResizeSignal->GetPlotHeight() + SplitterCurrent - SplitterStart;
        ResizeSignal->SetPlotHeight(height);
        // When the dragged row is selected, every shown and selected signal takes the same height.
        if (ResizeSignal->IsSelected())
            for (CSignal* signal : GetDocument()->GetSignals())
                if (signal->IsShown() && signal->IsSelected())
                    signal->SetPlotHeight(height);
        UpdatePropertyToolBox(1);
    }
    ComputeLayout();
    InvalidateAll();
}
