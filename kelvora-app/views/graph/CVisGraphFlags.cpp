// What the graph's input needs of flags and axes: snapping a time, ending a
// chain measurement, the flag under a label or chain segment, renaming a
// flag in place, and the signals of an axis with their value ranges.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "ui/gfx/GraphEx.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagSnapping.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/FlagContextMenu.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/graph/CFlagOverlay.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "kelvora-app/views/graph/GraphValueRanges.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"
#include "signals/TickCount.h"

#include <algorithm>
#include <memory>

namespace {

// The snap request's deadline is set this many milliseconds after the tick count taken when
// SnapTime is called.
constexpr DWORD kSnapDeadlineMs = 500;

bool Contains(const CFlagList& flags, const CFlag* flag)
{
    // True only for a non-null pointer that is found in the list by identity.
    return flag != nullptr && std::find(flags.begin(), flags.end(), flag) != flags.end();
}

} // namespace

bool CVisGraph::IsValueColumnShown() const
{
    IViewHost* host = GetViewHost();
    // Without a host, the value column counts as shown.
    return host == nullptr || host->GetValueColumn();
}

int CVisGraph::GetFlagAlignment() const
{
    IViewHost* host = GetViewHost();
    // Without a host, snapping aligns to signal features, to flags and to samples all at once.
    return host != nullptr ? host->GetFlagAlignment() : AlignToSignalFeatures | AlignToFlags | AlignToSamples;
}

int CVisGraph::GetRightClickBehaviour() const
{
    IViewHost* host = GetViewHost();
    return host != nullptr ? host->GetRightClickBehaviour() : 0;
}

RECT CVisGraph::GetPlotRect() const
{
    const int left = Layout.GetPlotLeft();
    // Spans the plot column from its left edge and the row area from the top, the same rectangle
    // the layout's own GetPlotRect gives.
    return RECT{left, 0, left + Layout.PlotWidth, Layout.RowAreaHeight};
}

std::int64_t CVisGraph::SnapTime(std::int64_t time, const CFlag* moving)
{
    SnapRequest request;
    request.time = time;
    request.moving = moving;
    request.alignment = GetFlagAlignment();
    request.timeScale = Time.TimeScale;
    request.altDown = plat::IsKeyDown(VK_MENU);
    request.deadline = GetTickCount() + kSnapDeadlineMs;
    // The unique_ptrs own the snap sources, so the raw pointers in selected stay valid until the
    // snap call returns.
    std::vector<std::unique_ptr<CSignalSnapSource>> sources;
    std::vector<ISnapSignal*> selected;
    for (CSignal* signal : GetDocument()->GetSignals()) {
        if (!signal->IsSelected())
            continue;
        sources.push_back(std::make_unique<CSignalSnapSource>(*signal));
        selected.push_back(sources.back().get());
    }
    return ::SnapTime(request, GetDocument()->GetFlagList(), selected);
}

void CVisGraph::EndChainDimensioning()
{
    // Ending the chain works on the document's flag list, so OnFlagsChanged must follow it.
    Chain.End(GetDocument()->GetFlagList());
    // The chain's only point may have gone with it.
    OnFlagsChanged();
    SetCursor(plat::IDC_ARROW);
}

// After the base class's handling, an active flag no longer in the document's list is dropped. Any
// flag drag in progress ends, so a removed flag is never moved further.
void CVisGraph::OnFlagsChanged()
{
    CKelvoraVisWnd::OnFlagsChanged();
    if (Contains(GetDocument()->GetFlagList(), ActiveFlag))
        return;
    ActiveFlag = nullptr;
    if (FlagDragging) {
        FlagDragging = false;
        // Capture is released only if this window holds it, so another window's capture is left
        // alone.
        if (GetCapture() == this)
            ReleaseCapture();
    }
}

CFlag* CVisGraph::HitTestChainSegment(POINT point) const
{
    const CFlagList& flags = GetDocument()->GetFlagList();
    const std::int64_t t = TimeAtX(point.x);
    // Bands count down from the top: a point in the topmost band gets level GetLevelCount(), the
    // next band one less, and so on.
    const int level = flags.GetLevelCount() - point.y / CVisGraphLayout::ChainLevelHeight;
    for (const CFlag* flag : flags) {
        // The scan stops at the first flag later than t, so it relies on the list being in time
        // order.
        if (flag->GetTime() > t)
            break;
        if (!flag->IsFirstInGroup() || flag->GetKind() != FlagKind::TimeMeasurement || !flag->IsVisible())
            continue;
        const CFlagGroup* group = flag->GetGroup();
        // Only a group on the clicked level that is still running at t is searched. If its last
        // flag is at t or earlier, the group is skipped.
        if (group->GetLevel() != level || group->GetLast()->GetTime() <= t)
            continue;
        const FlagSet& members = group->GetMembers();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const auto next = std::next(it);
            // Returns the member that opens the segment holding t. With members at 100, 200 and
            // 300 and t = 250, this is the flag at 200.
            if ((*it)->GetTime() <= t && next != members.end() && t < (*next)->GetTime())
                return *it;
        }
    }
    return nullptr;
}

CFlag* CVisGraph::FlagAtLabel(int x)
{
    RECT client{};
    GetClientRect(&client);
    FlagOverlayLayout layout;
    layout.client = client;
    layout.plotLeft = Layout.GetPlotLeft();
    layout.plotRight = layout.plotLeft + Layout.PlotWidth;
    layout.rowAreaHeight = Layout.RowAreaHeight;
    layout.levelCount = Layout.FlagLevels;
    layout.visibleStart = Time.VisibleStart;
    layout.timeScale = Time.TimeScale;
    // A 1×1 bitmap gives a device context with the default font, so label widths are measured as
    // they are when painted.
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(*GetDefaultFont());
    // The overlay answers a const flag. The cast hands out the document's own flag.
    return const_cast<CFlag*>(CFlagOverlay(GetDocument()->GetFlagList(), layout).FlagAtLabel(dc, x));
}

void CVisGraph::OnRenameFlag()
{
    CFlag* flag = GetContextFlag();
    // Nothing happens without a context flag, or while the in-place editor is already open.
    if (flag == nullptr || m_inPlaceEditor.IsOpen())
        return;
    const POINT at{XAtTime(flag->GetTime()) - 1, Layout.RowAreaHeight - 2};
    // The editor sits one pixel left of the flag's x, two pixels above the bottom of the row area.
    // Its font is set only if creation succeeded.
    if (m_inPlaceEditor.CreateAtPoint(at, this, FlagNameEditorId, flag->GetName(), true, false, false, 0))
        m_inPlaceEditor.SetEditorFont(nullptr, true);
}

void CVisGraph::OnFlagRenamed(const std::wstring& text)
{
    // The context flag is passed as it is, even when it is null.
    RenameFlagInPlace(*this, *GetDocument(), GetContextFlag(), text);
}

void CVisGraph::SelectAxisSignals(POINT point)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const auto same = [&signals](int a, int b) {
        return signals[std::size_t(a)]->GetAxis().IsSameAxis(signals[std::size_t(b)]->GetAxis());
    };
    const std::vector<int> members = GraphValueAxes::GetAxisSignalsAt(
        MakeRows(), GraphValueAxes::Describe(signals, document->GetCurrentSignal()), same, Layout, point);
    // The previous axis members are always forgotten. A point that hits no axis leaves the
    // document's selection untouched.
    AxisSignals.clear();
    if (members.empty())
        return;
    document->SelectSignals(-3, 0);
    for (int index : members) {
        AxisSignals.push_back(signals[std::size_t(index)]);
        AxisSignals.back()->SetSelected(true);
    }
    // Listeners hear of the selection once, after every member is marked.
    NotifySelectionChanged(nullptr);
}

void CVisGraph::ZoomValueRange(POINT point, bool zoomIn)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    std::vector<CSignal*> zoomed;
    RECT stack = GetPlotRect();
    // During a middle-button value drag, the pressed row's rectangle is zoomed. Its shown signals
    // run from the row's first plot signal up to the pressed row: with first 4 and PressRow 6,
    // indices 4, 5 and 6 are taken. A negative first index selects none.
    if (MiddleDragging && MiddleDragValues && PressRow >= 0) {
        stack = PressRowRect;
        for (int i = MakeRows().GetPlotRowFirst(PressRow); i >= 0 && i <= PressRow; ++i)
            if (signals[std::size_t(i)]->IsShown())
                zoomed.push_back(signals[std::size_t(i)]);
    } else {
        const auto same = [&signals](int a, int b) {
            return signals[std::size_t(a)]->GetAxis().IsSameAxis(signals[std::size_t(b)]->GetAxis());
        };
        // Otherwise FindZoomSignals picks the signals under the point and may narrow stack to
        // their area.
        for (int index : GraphValueAxes::FindZoomSignals(
                 MakeRows(), GraphValueAxes::Describe(signals, document->GetCurrentSignal()), same, Layout, point,
                 &stack))
            zoomed.push_back(signals[std::size_t(index)]);
    }
    if (zoomed.empty())
        return;
    GraphValueRanges::ZoomSignals(zoomed, stack, point.y, zoomIn);
    InvalidateAll();
    UpdatePropertyToolBox(1);
}

void CVisGraph::SetAxisValueRange(double minimum, double maximum)
{
    // When the range is refused, nothing is redrawn.
    if (!GraphValueRanges::SetAxisValueRange(AxisSignals, minimum, maximum))
        return;
    InvalidateAll();
    UpdatePropertyToolBox(1);
}
