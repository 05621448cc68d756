// The graph's mouse input: presses by zone (cursors, flags, measurements,
// splitters, axes), hovering and dragging flags, the middle-button pan, the
// context menus and the pointer's shape.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/graph/GraphValueAxes.h"
#include "platform/Menu.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"
#include "kelvora-app/views/FlagContextMenu.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "signals/SignalDataType.h"
#include "signals/TickCount.h"
#include "ui/CBooleanProperty.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The graph's context menus, one popup each, and the flag menu.
constexpr UINT kGraphPopupsMenu = 187;
constexpr int kPlotPopup = 0;
constexpr int kTimelinePopup = 1;
constexpr int kTimelineHeaderPopup = 2;
constexpr int kAxisPopup = 3;

constexpr UINT kCmdShowInFlagList = 32791;
constexpr UINT kCmdWholeDocumentRange = 32771;
constexpr UINT kCursorsTextId = 234;
constexpr DWORD kEdgeSearchMs = 500;

// The pointer shapes: the platform's standard cursors stand in for the
// original pictures.
constexpr UINT kFlagMoveCursor = plat::IDC_SIZEWE;
constexpr UINT kBinaryMeasureCursor = plat::IDC_CROSS;
constexpr UINT kTimeSpanCursor = plat::IDC_CROSS;
constexpr UINT kSetFlagsCursor = plat::IDC_HAND;
constexpr UINT kPanCursor = plat::IDC_SIZEALL;
constexpr UINT kAxisPanCursor = plat::IDC_SIZENS;

bool IsPlotZone(GraphHitZone zone) { return zone == GraphHitZone::Plot || zone == GraphHitZone::ChainArea; }

} // namespace

// The checks run in order: focus comes first so keys follow the click, a running middle-button pan
// swallows the press, and a flag drag still open is only ended. After that the zone from
// Layout.HitTest picks the action, and that call also stores the zone in Layout.HitZone.
void CVisGraph::OnLButtonDown(UINT flags, POINT point)
{
    if (GetFocus() != this)
        SetFocus();
    if (MiddleDragging)
        return;
    if (FlagDragging) {
        // Its release was lost: the press only ends it.
        EndFlagDrag();
        return;
    }
    const GraphHitZone zone = Layout.HitTest(point);
    switch (zone) {
    // Searches the document menu two levels deep for the submenu that holds the Whole Document
    // command and opens it at the window's bottom-left corner. With no host, no menu or no match,
    // the press does nothing.
    case GraphHitZone::ScrollRangeButton: {
        IViewHost* host = GetViewHost();
        const plat::Menu* menu = host != nullptr ? host->GetDocumentMenu() : nullptr;
        for (int i = 0; menu != nullptr && i < menu->GetMenuItemCount(); ++i) {
            const plat::Menu* sub = menu->GetSubMenu(i);
            for (int j = 0; sub != nullptr && j < sub->GetMenuItemCount(); ++j) {
                const plat::Menu* range = sub->GetSubMenu(j);
                if (range != nullptr && range->FindCommand(kCmdWholeDocumentRange) >= 0) {
                    RECT client{};
                    GetClientRect(&client);
                    ShowContextMenu(*range, POINT{0, client.bottom});
                    return;
                }
            }
        }
        return;
    }
    // ResizeSignal is set by DetectHover while the pointer lies near a row's bottom line, so this
    // press resizes that row (splitter 3) instead of going to the signal-list selection.
    case GraphHitZone::NameColumn:
        if (ResizeSignal != nullptr)
            TrackSplitter(3, point);
        else
            OnSignalButtonDown(flags, point);
        return;
    // The index passed to TrackSplitter picks the splitter: 0 for the name column, 1 for the axis
    // column, 2 for the sample bar and 3 for a row height.
    case GraphHitZone::NameSplitter:
        TrackSplitter(0, point);
        return;
    case GraphHitZone::AxisSplitter:
        TrackSplitter(1, point);
        return;
    case GraphHitZone::SampleBarSplitter:
        TrackSplitter(2, point);
        return;
    case GraphHitZone::AxisColumn:
        SelectAxisSignals(point);
        return;
    // Every other zone goes to OnPlotPress. Once the zoom tool declines, that method ignores zones
    // other than the plot and the chain area.
    default:
        OnPlotPress(flags, point, zone);
        return;
    }
}

// Priority from first to last: the zoom tool, the binary measurement (plot only, not the chain
// area), the time-span measurement (plot or chain area), a click on a chain segment, and then
// placing or picking a mark to drag.
void CVisGraph::OnPlotPress(UINT flags, POINT point, GraphHitZone zone)
{
    if (ZoomTool.OnLButtonDown(point, zone))
        return;
    if (MeasureBinaryMode && zone == GraphHitZone::Plot) {
        MeasureBinarySignal(point);
        return;
    }
    if (IsMeasureTimeSpansMode() && IsPlotZone(zone)) {
        MeasureTimeSpan(point);
        return;
    }
    // Outside the flag-setting modes, a click on a chain segment selects that segment's flag and
    // shows it in the flag list instead of placing a cursor.
    if (zone == GraphHitZone::ChainArea && !MeasureBinaryMode && !SetFlagsMode) {
        if (CFlag* segment = HitTestChainSegment(point)) {
            SetContextFlag(segment);
            OnCmdMsg(kCmdShowInFlagList, nullptr);
            return;
        }
    }
    CKelvoraDoc* document = GetDocument();
    // A binary-measure press that reaches this point was in the chain area, so it does nothing. An
    // empty document has no time to place a mark at.
    if (!IsPlotZone(zone) || MeasureBinaryMode || document->IsEmpty())
        return;
    const bool shift = (flags & MK_SHIFT) != 0;
    const bool control = (flags & MK_CONTROL) != 0;
    CFlag* flag = ActiveFlag;
    // With no hovered flag, with Shift or Ctrl held, or in set-flags mode, a new mark goes at the
    // clicked time, clamped to the document span: Ctrl or set-flags mode places a new flag,
    // anything else places the red cursor. A hovered flag clicked without modifiers is dragged
    // where it stands.
    if (flag == nullptr || shift || control || SetFlagsMode) {
        const std::int64_t t =
            std::clamp(TimeAtX(point.x), document->GetStartTime(), document->GetEndTime());
        flag = control || SetFlagsMode ? PlaceNewFlag(t)
                                       : PlaceCursorOrFlag(kRedCursorName, kRedCursorTextId, kRedCursorColor, t);
        // Placement can answer null; then no drag starts.
        if (flag == nullptr)
            return;
    }
    StartFlagDrag(flag);
}

// Measures one pulse of a boolean signal. Edge searches backward and forward from the clicked time
// give begin and end, and the flag sits at begin with diff end - begin. Example: edges at 100 and
// 250 with a click at 180 give a flag at 100 with diff 150.
void CVisGraph::MeasureBinarySignal(POINT point)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    // FindPlotRow answers -1 off every row; the row it answers is used directly as an index into
    // the signal list.
    const int row = MakeRows().FindPlotRow(-1, point.y, nullptr, nullptr);
    if (row < 0)
        return;
    CSignal* signal = signals[std::size_t(row)];
    if (signal->GetDataType() != SDT_BOOL)
        return;
    const std::int64_t t = TimeAtX(point.x);
    // Only times inside the signal's data count; the end time itself is outside.
    if (t < signal->GetFirstTime() || t >= signal->GetEndTime())
        return;
    // Both searches share one deadline, 500 ms from now. If either search fails, nothing is
    // measured.
    const DWORD deadline = GetTickCount() + kEdgeSearchMs;
    std::int64_t begin = t;
    std::int64_t end = t;
    if (!signal->FindNearestEdge(&begin, CSignal::UnlimitedWindow, CSignal::SearchBackward, deadline) ||
        !signal->FindNearestEdge(&end, CSignal::UnlimitedWindow, CSignal::SearchForward, deadline))
        return;
    CFlagList& flags = document->GetFlagList();
    // The level count from before the change is handed to NotifyFlagsChanged.
    const int levels = flags.GetLevelCount();
    if (CFlag* existing = flags.FindFlagAt(begin, signal)) {
        // A second click on a measured pulse removes its dimension.
        if (existing->IsVisible())
            flags.DeleteFlag(existing);
        else
            existing->SetVisible(true);
        flags.NotifyFlagsChanged(levels);
        OnFlagsChanged();
        return;
    }
    auto* flag = new CFlag(GetDimensionText(), begin, 0, FlagKind::BinaryMeasurement, true, {});
    flag->SetDiff(end - begin);
    flag->SetSignal(signal);
    double value = 0;
    std::int64_t index = 0;
    std::int64_t sampleTime = 0;
    // When the sample at begin is nonzero the flag is marked background-coloured, and
    // PrintDimensions fills such spans with the signal's curve colour.
    if (signal->FindSample(begin, &index, &sampleTime, nullptr, &value) && value != 0)
        flag->SetBkColored(true);
    // A new measurement joins the group of a flag already bound to this signal, so a signal's
    // dimensions share one group. Only when there is none is a group created, named with the
    // dimensioning text and described by the signal's header.
    const CFlag* bound = flags.FindSignalFlag(signal);
    CFlagGroup* group = bound != nullptr ? bound->GetGroup() : nullptr;
    if (!flags.AddFlag(flag)) {
        plat::MessageBox(this, GetFlagLimitMessage(), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    if (group == nullptr) {
        group = new CFlagGroup();
        group->SetName(GetSignalDimensioningText());
        group->SetDescription(GetSignalHeaderText(*signal, true, nullptr));
    }
    flag->JoinGroup(group);
    group->SetVisible(true);
    flags.NotifyFlagsChanged(levels);
}

// Places a time-measurement flag at the snapped, clamped time, adds it to the chain, recomputes
// the chain levels and starts dragging it at once. One press, drag and release therefore sets its
// position.
void CVisGraph::MeasureTimeSpan(POINT point)
{
    CKelvoraDoc* document = GetDocument();
    CFlagList& flags = document->GetFlagList();
    const std::int64_t t = std::clamp(TimeAtX(point.x), document->GetStartTime(), document->GetEndTime());
    const int levels = flags.GetLevelCount();
    auto* flag = new CFlag(GetDimensionText(), SnapTime(t, nullptr), 0, FlagKind::TimeMeasurement, true, {});
    if (!flags.AddFlag(flag)) {
        plat::MessageBox(this, GetFlagLimitMessage(), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    flag->JoinGroup(Chain.GetChain());
    flag->SetVisible(true);
    flags.UpdateChainLevels();
    flags.NotifyFlagsChanged(levels);
    StartFlagDrag(flag);
}

// The drag holds mouse capture so that moves and the release reach this window even outside it.
// EndFlagDrag releases capture only while this window still holds it.
void CVisGraph::StartFlagDrag(CFlag* flag)
{
    ActiveFlag = flag;
    FlagDragging = true;
    SetCursor(kFlagMoveCursor);
    SetCapture();
}

void CVisGraph::EndFlagDrag()
{
    FlagDragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
}

void CVisGraph::OnLButtonUp(UINT flags, POINT point)
{
    // The zoom tool takes the release first. Only when it declines does an open flag drag end, and
    // replaying the move then refreshes hover and cursor at the release point. OnSignalButtonUp
    // runs on every release.
    if (!ZoomTool.OnLButtonUp(flags, point) && FlagDragging) {
        EndFlagDrag();
        OnMouseMove(flags, point);
    }
    OnSignalButtonUp();
}

void CVisGraph::OnLButtonDblClk(UINT flags, POINT point)
{
    // Off the flag label line a double click acts as one more press.
    if (Layout.HitTest(point) != GraphHitZone::FlagLabelLine) {
        OnLButtonDown(flags, point);
        return;
    }
    CFlag* flag = FlagAtLabel(point.x);
    if (flag == nullptr)
        return;
    // Cursors are not renamed; the cursors text is shown instead.
    if (flag->IsCursor()) {
        plat::MessageBox(this, plat::LoadString(kCursorsTextId), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    SetContextFlag(flag);
    OnRenameFlag();
}

void CVisGraph::OnMouseMove(UINT, POINT point)
{
    // The zone is hit-tested once per move and used both for the action and for the cursor.
    // Exactly one of drag, pan or hover runs.
    m_dragPoint = point;
    const GraphHitZone zone = Layout.HitTest(point);
    if (FlagDragging)
        DragActiveFlag(point);
    else if (MiddleDragging)
        PanTo(point);
    else
        DetectHover(point, zone);
    UpdateCursor(zone);
    OnSignalMouseMove(point, CSignalListSelection::kGraphDragThreshold);
}

void CVisGraph::DragActiveFlag(POINT point)
{
    if (ActiveFlag == nullptr)
        return;
    CKelvoraDoc* document = GetDocument();
    // x is clamped to the plot, so dragging past its edges holds the flag at the edge. Time is the
    // visible start plus x / TimeScale: with VisibleStart 1000, TimeScale 0.5 and x 40, t is 1080.
    // The max keeps the clamp valid if the end lies before the start.
    const int x = std::clamp(int(point.x - Layout.GetPlotLeft()), 0, std::max(0, Layout.PlotWidth - 1));
    std::int64_t t = Time.VisibleStart + static_cast<std::int64_t>(x / Time.TimeScale);
    t = std::clamp(t, document->GetStartTime(), std::max(document->GetStartTime(), document->GetEndTime()));
    const std::int64_t snapped = SnapTime(t, ActiveFlag);
    // When snapping lands on the flag's current time, nothing is moved or notified.
    if (snapped == ActiveFlag->GetTime())
        return;
    CFlagList& flags = document->GetFlagList();
    const int levels = flags.GetLevelCount();
    flags.MoveFlag(ActiveFlag, snapped);
    flags.NotifyFlagsChanged(levels);
}

// Hover clears ActiveFlag and ResizeSignal on every move, so both describe only what lies under
// the pointer now. UpdateCursor and the next press read them.
void CVisGraph::DetectHover(POINT point, GraphHitZone zone)
{
    ActiveFlag = nullptr;
    ResizeSignal = nullptr;
    ZoomTool.OnMouseMove(point);
    if (zone == GraphHitZone::NameColumn) {
        // In the name column, the first row wins whose bottom line lies from 2 px above the
        // pointer to reach px below it (4 compact, 7 otherwise). Rows with StackBottom < 0 are
        // skipped, and returning false ends the visit.
        const int reach = IsCompact() ? 4 : 7;
        MakeRows().ForEachPlotRow([&](const GraphRowVisit& visit) {
            if (visit.StackBottom < 0)
                return true;
            const int bottom = visit.LineBottom;
            if (bottom - 2 <= point.y && point.y < bottom + reach) {
                ResizeSignal = GetDocument()->GetSignals()[std::size_t(visit.Index)];
                ResizeRowTop = visit.LineTop;
                return false;
            }
            return true;
        });
        return;
    }
    if (!IsPlotZone(zone))
        return;
    const CFlagList& flags = GetDocument()->GetFlagList();
    const std::int64_t t = TimeAtX(point.x);
    // The tolerance in time units is FlagHoverTolerance pixels divided by TimeScale. The loop
    // scans from LowerBound(t - tolerance) and stops past t + tolerance, which relies on the
    // list's time order. In the chain band only time measurements qualify.
    const auto tolerance = static_cast<std::int64_t>(FlagHoverTolerance / Time.TimeScale);
    const bool inChainArea = point.y < flags.GetLevelCount() * CVisGraphLayout::ChainLevelHeight;
    std::int64_t best = 0;
    for (auto it = flags.LowerBound(t - tolerance); it != flags.end() && (*it)->GetTime() <= t + tolerance; ++it) {
        CFlag* flag = *it;
        if (!flag->IsVisibleTimeFlag() || (inChainArea && flag->GetKind() != FlagKind::TimeMeasurement))
            continue;
        const std::int64_t distance = std::llabs(t - flag->GetTime());
        // Of equal distances the later flag wins.
        if (ActiveFlag == nullptr || distance <= best) {
            ActiveFlag = flag;
            best = distance;
        }
    }
}

void CVisGraph::UpdateCursor(GraphHitZone zone)
{
    if (FlagDragging) {
        SetCursor(kFlagMoveCursor);
        return;
    }
    // During a pan the cursor chosen by OnMButtonDown stays.
    if (MiddleDragging)
        return;
    if (ZoomTool.OnSetCursor(zone))
        return;
    // Tool modes over the plot come first, then a hovered flag, then the splitters, then a row
    // bottom for resizing; anywhere else the arrow shows.
    UINT cursor = plat::IDC_ARROW;
    if (IsPlotZone(zone) && MeasureBinaryMode)
        cursor = kBinaryMeasureCursor;
    else if (IsPlotZone(zone) && IsMeasureTimeSpansMode())
        cursor = kTimeSpanCursor;
    else if (IsPlotZone(zone) && SetFlagsMode)
        cursor = kSetFlagsCursor;
    else if (ActiveFlag != nullptr)
        cursor = kFlagMoveCursor;
    else if (zone == GraphHitZone::NameSplitter || zone == GraphHitZone::AxisSplitter ||
             zone == GraphHitZone::SampleBarSplitter)
        cursor = plat::IDC_SIZEWE;
    else if (ResizeSignal != nullptr)
        cursor = plat::IDC_SIZENS;
    SetCursor(cursor);
}

void CVisGraph::OnRButtonDown(UINT flags, POINT point)
{
    if (MiddleDragging)
        return;
    if (FlagDragging) {
        EndFlagDrag();
        return;
    }
    // A pending signal-list press or drag is cancelled by the right button and nothing else
    // happens.
    if (IsPressed() || IsDragging()) {
        CancelDrag();
        return;
    }
    const GraphHitZone zone = Layout.HitTest(point);
    if (ZoomTool.OnRButtonDown(flags, point, zone))
        return;
    CKelvoraDoc* document = GetDocument();
    // A right click in the plot while a tool mode is on leaves all three modes and does nothing
    // more.
    if (IsPlotZone(zone) && (SetFlagsMode || MeasureBinaryMode || IsMeasureTimeSpansMode())) {
        SetFlagsMode = false;
        MeasureBinaryMode = false;
        EndChainDimensioning();
        return;
    }
    if ((IsPlotZone(zone) || zone == GraphHitZone::TimeAxis) && !document->IsEmpty()) {
        ContextTime = std::clamp(TimeAtX(point.x), document->GetStartTime(), document->GetEndTime());
        const bool shift = (flags & MK_SHIFT) != 0;
        const bool control = (flags & MK_CONTROL) != 0;
        // The right-click setting decides the action: 1 opens the menu unless Shift is held, and 0
        // opens it only with Ctrl. Otherwise the blue cursor is placed at ContextTime and dragged.
        // The time axis always opens its menu, and ContextTime stays stored for the menu's
        // commands.
        const int behaviour = GetRightClickBehaviour();
        if ((!shift && behaviour == 1) || (control && behaviour == 0) || zone == GraphHitZone::TimeAxis) {
            ActiveFlag = nullptr;
            ShowResourceMenu(kGraphPopupsMenu, zone == GraphHitZone::TimeAxis ? kTimelinePopup : kPlotPopup, point);
        } else if (CFlag* blue =
                       PlaceCursorOrFlag(kBlueCursorName, kBlueCursorTextId, kBlueCursorColor, ContextTime)) {
            StartFlagDrag(blue);
        }
        return;
    }
    switch (zone) {
    case GraphHitZone::FlagLabelLine:
        if (CFlag* flag = FlagAtLabel(point.x)) {
            SetContextFlag(flag);
            ShowFlagMenu(point);
        }
        return;
    case GraphHitZone::NameColumn: {
        RECT client{};
        GetClientRect(&client);
        // The header band is the part of the name column below the rows and above the overview
        // strip and bottom bar, starting 5 px in. Outside it the click goes to the signal list.
        const RECT header{5, Layout.RowAreaHeight, Layout.NameColumnWidth,
                          client.bottom - Layout.BottomBarHeight - Layout.GetOverviewStripHeight()};
        if (point.x >= header.left && point.x < header.right && point.y >= header.top && point.y < header.bottom)
            ShowResourceMenu(kGraphPopupsMenu, kTimelineHeaderPopup, point);
        else
            OnSignalRButtonDown(flags, point, false);
        return;
    }
    case GraphHitZone::AxisColumn:
        SelectAxisSignals(point);
        // The axis menu opens only when the click selected at least one axis signal.
        if (!AxisSignals.empty()) {
            ActiveFlag = nullptr;
            ShowResourceMenu(kGraphPopupsMenu, kAxisPopup, point);
        }
        return;
    default:
        return;
    }
}

// A right double click acts as a second right press.
void CVisGraph::OnRButtonDblClk(UINT flags, POINT point) { OnRButtonDown(flags, point); }

void CVisGraph::OnRButtonUp(UINT, POINT)
{
    if (FlagDragging)
        EndFlagDrag();
}

void CVisGraph::OnMButtonDown(UINT flags, POINT point)
{
    const GraphHitZone zone = Layout.HitTest(point);
    if (zone != GraphHitZone::AxisColumn && zone != GraphHitZone::Plot)
        return;
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    const CVisGraphRows rows = MakeRows();
    PressAxisIndex = -1;
    PressRowRect = GetPlotRect();
    PressRow = rows.FindPlotRow(-1, point.y, nullptr, &PressRowRect);
    std::vector<GraphAxisGroup> groups;
    // The axis groups are collected for the signals from the pressed row's first index to
    // PressRow.
    const int first = PressRow >= 0 ? rows.GetPlotRowFirst(PressRow) : -1;
    if (PressRow >= 0)
        groups = GraphValueAxes::CollectAxisGroups(signals, first, PressRow, document->GetCurrentSignal());
    if (zone == GraphHitZone::AxisColumn)
        PressAxisIndex =
            GraphValueAxes::AxisAtX(Layout.NameColumnWidth, Layout.AxisColumnWidth, point.x, int(groups.size()));
    // Shift over a valid row drags values vertically. In the axis column the drag starts only with
    // Shift over an axis; in the plot it always starts, panning time and, with Shift, values too.
    MiddleDragValues = (flags & MK_SHIFT) != 0 && PressRow != -1;
    if (zone != GraphHitZone::Plot && !(PressAxisIndex != -1 && MiddleDragValues))
        return;
    // The values to move are those of the pressed axis's members, or of every shown signal of the
    // pressed row.
    AxisSignals.clear();
    if (PressAxisIndex != -1) {
        for (int index : groups[std::size_t(PressAxisIndex)].Members)
            AxisSignals.push_back(signals[std::size_t(index)]);
    } else if (PressRow >= 0) {
        for (int i = first; i <= PressRow; ++i)
            if (signals[std::size_t(i)]->IsShown())
                AxisSignals.push_back(signals[std::size_t(i)]);
    }
    // During the pan, drawing waits for the timer. ChangesPending records whether anything moved,
    // so that the release repaints at most once.
    DeferredRedraw = true;
    MiddleDragging = true;
    ChangesPending = false;
    PressPoint = point;
    SetCursor(PressAxisIndex != -1 ? kAxisPanCursor : kPanCursor);
    SetCapture();
    SetTimer(DeferredRedrawTimer, DeferredRedrawMs);
}

void CVisGraph::PanTo(POINT point)
{
    // Time pans only when no axis was pressed. PressPoint is reset each move, so each step shifts
    // by the new pixels only: 20 px right at 0.5 px per unit moves the start back 40 units.
    if (PressAxisIndex == -1 && point.x != PressPoint.x) {
        SyncDocumentRange();
        Time.SetVisibleStart(
            Time.TimeScroller.Position - static_cast<std::int64_t>((point.x - PressPoint.x) / Time.TimeScale), true);
        // The picture follows at the next tick; only the scroller moves now.
        Time.TakeRequests();
        PlaceTimeScroller();
    }
    if (MiddleDragValues && point.y != PressPoint.y) {
        bool changed = false;
        for (CSignal* signal : AxisSignals) {
            const std::vector<double> range = signal->GetAxis().GetRange();
            double top = 0;
            double below = 0;
            if (range.size() != 2 || !signal->PixelToValue(PressRowRect, PressRowRect.top, &top) ||
                !signal->PixelToValue(PressRowRect, PressRowRect.top + 1, &below))
                continue;
            // The value per pixel is the value at the row top minus the value one pixel lower, and
            // both range ends shift by dy times that. Example: range [0,10] at 0.1 per pixel
            // dragged down 10 px becomes [1,11].
            const double shift = (point.y - PressPoint.y) * (top - below);
            signal->GetAxis().SetRange({range[0] + shift, range[1] + shift}, 0);
            // Auto-scale is switched off together with the manual shift.
            if (CBooleanProperty* autoScale = signal->GetAutoScaleProperty())
                autoScale->SetValue(false);
            signal->CommitProperties();
            changed = true;
        }
        if (changed)
            UpdatePropertyToolBox(1);
    }
    ChangesPending = true;
    PressPoint = point;
}

void CVisGraph::OnMButtonUp(UINT, POINT)
{
    // The release ends only a running pan: it clears the flags, the capture, the timer and the
    // cursor, and repaints everything if anything moved.
    if (!MiddleDragging)
        return;
    DeferredRedraw = false;
    MiddleDragging = false;
    if (GetCapture() == this)
        ReleaseCapture();
    KillTimer(DeferredRedrawTimer);
    SetCursor(plat::IDC_ARROW);
    if (ChangesPending) {
        ChangesPending = false;
        InvalidateAll();
    }
}
