// The graph's own commands: scroll-range modes, zooming, cursors and flags
// at the context time, the input modes, snapping switches, stacks and value
// ranges, with the states their menu items and buttons show.

#include "kelvora-app/views/graph/CVisGraph.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagSnapping.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/SignalStacks.h"
#include "kelvora-app/views/graph/GraphValueRanges.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "signals/SignalDataType.h"
#include "signals/TickCount.h"
#include "ui/CFloatProperty.h"

#include <algorithm>
#include <cfloat>
#include <utility>

namespace {

// Command identifiers this graph handles itself; OnCmdMsg matches incoming ids against these
// values, and every other id is passed on to CKelvoraVisWnd::OnCmdMsg.
enum GraphCommand : UINT {
    CmdRangeWhole = 32771,
    CmdRangeHour = 32772,
    CmdRangeMinute = 32773,
    CmdRangeDay = 32774,
    CmdRangeSecond = 32775,
    CmdWholeDocument = 32778,
    CmdZoomIn = 32779,
    CmdZoomOut = 32780,
    CmdRename = 32788,
    CmdMouseZoom = 32798,
    CmdAllSignalData = 32800,
    CmdCursorZoom = 32803,
    CmdBeginOfDocument = 32808,
    CmdEndOfDocument = 32809,
    CmdTableView = 32833,
    CmdPlaceBlue = 32834,
    CmdPlaceFlag = 32835,
    CmdSampleBar = 32839,
    CmdPlaceRed = 32860,
    CmdStack = 32868,
    CmdUnstack = 32869,
    CmdSetFlags = 32877,
    CmdMeasureTimeSpans = 32878,
    CmdMeasureBinary = 32879,
    CmdAlignFlags = 32880,
    CmdAlignFeatures = 32881,
    CmdAlignSamples = 32882,
    CmdAlignAndStack = 32895,
    CmdRangeInVisibleTime = 32901,
    CmdRangeInDocument = 32902,
};

// The view's command that shows its table window.
constexpr UINT kShowTable = 32782;
// String resource whose text becomes the name of each flag made by PlaceNewFlag.
constexpr UINT kNewFlagTextId = 461;
// Update hint sent with UpdateAllViews after the signal order or stacking changes.
constexpr LPARAM kHintAll = 0;
// Time budget in milliseconds for SetValueRangeFromVisibleData's scan, counted from the
// GetTickCount reading taken when the scan starts.
constexpr DWORD kValueRangeDeadlineMs = 200;

// Pairs a scroll-range command with its mode, so OnCmdMsg can handle all five range items in one
// loop.
struct RangeCommand {
    UINT id;
    ScrollRange mode;
};
constexpr RangeCommand kRangeCommands[] = {
    {CmdRangeWhole, ScrollRange::WholeDocument}, {CmdRangeDay, ScrollRange::OneDay},
    {CmdRangeHour, ScrollRange::OneHour},        {CmdRangeMinute, ScrollRange::OneMinute},
    {CmdRangeSecond, ScrollRange::OneSecond},
};

// Maps an align command to its bit in the flag-alignment mask. Any id other than the flags or
// features command falls to the samples bit, so only the three align commands may be passed.
int AlignmentBit(UINT id)
{
    switch (id) {
    case CmdAlignFlags: return AlignToFlags;
    case CmdAlignFeatures: return AlignToSignalFeatures;
    default: return AlignToSamples;
    }
}

} // namespace

// Does two jobs. With a non-null state it only fills in the enabled, checked or radio state of the
// menu item or button. With a null state it carries out the command. It returns true for every id
// it knows, even where it leaves the state untouched.
bool CVisGraph::OnCmdMsg(UINT id, plat::CommandState* state)
{
    CKelvoraDoc* document = GetDocument();
    // Brings Time up to date with the document before any mode or scale is read, so checked and
    // enabled states use the current range.
    SyncDocumentRange();
    for (const RangeCommand& range : kRangeCommands) {
        if (range.id != id)
            continue;
        // The five range items form one radio group, and only the item whose mode matches
        // Time.ScrollRangeMode shows as checked.
        if (state != nullptr) {
            state->radio = true;
            state->checked = Time.ScrollRangeMode == range.mode;
        } else {
            SetScrollRangeMode(range.mode);
        }
        return true;
    }
    const CFlagList& flags = document->GetFlagList();
    switch (id) {
    case CmdZoomIn:
        // Zooming in is disabled once the scale equals the largest scale, and zooming out once it
        // equals SmallestTimeScale.
        if (state != nullptr)
            state->enabled = Time.TimeScale != GetLargestScale();
        else
            ZoomIn();
        return true;
    case CmdZoomOut:
        if (state != nullptr)
            state->enabled = Time.TimeScale != CVisGraphTime::SmallestTimeScale;
        else
            ZoomOut();
        return true;
    case CmdAllSignalData: {
        // The time range is fetched even when only the state is asked for. The item is enabled as
        // long as at least one signal is shown.
        const auto [from, to] = document->GetShownSignalsTimeRange();
        if (state != nullptr)
            state->enabled = std::any_of(document->GetSignals().begin(), document->GetSignals().end(),
                                         [](const CSignal* s) { return s->IsShown(); });
        else
            ZoomToRange(from, to);
        return true;
    }
    case CmdWholeDocument:
        // Sets no state, so the item keeps whatever state it was given by default.
        if (state == nullptr)
            ZoomToRange(document->GetStartTime(), document->GetEndTime());
        return true;
    case CmdCursorZoom: {
        const CFlag* red = flags.GetRedCursor();
        const CFlag* blue = flags.GetBlueCursor();
        // Needs both cursors, at different times; equal times would leave no span to zoom to.
        if (state != nullptr)
            state->enabled = red != nullptr && blue != nullptr && red->GetTime() != blue->GetTime();
        else
            CursorZoom();
        return true;
    }
    case CmdMouseZoom:
        if (state != nullptr)
            state->checked = ZoomTool.IsOn();
        else
            SetMouseZoom(!ZoomTool.IsOn());
        return true;
    case CmdSetFlags:
    case CmdMeasureBinary:
    case CmdMeasureTimeSpans:
        // The three input modes share one enable rule: the document must not be empty. Each toggle
        // turns the other modes off.
        if (state != nullptr) {
            state->enabled = !document->IsEmpty();
            state->checked = id == CmdSetFlags ? SetFlagsMode
                             : id == CmdMeasureBinary ? MeasureBinaryMode
                                                       : IsMeasureTimeSpansMode();
        } else if (id == CmdSetFlags) {
            ToggleSetFlagsMode();
        } else if (id == CmdMeasureBinary) {
            ToggleMeasureBinaryMode();
        } else {
            ToggleMeasureTimeSpansMode();
        }
        return true;
    case CmdAlignFlags:
    case CmdAlignFeatures:
    case CmdAlignSamples:
        if (state != nullptr) {
            state->enabled = !document->IsEmpty();
            // Checked also requires enabled, so an empty document shows no alignment checked.
            // Running the command XORs just this command's bit and hands the new mask to the view
            // host. Nothing happens without a host.
            state->checked = state->enabled && (GetFlagAlignment() & AlignmentBit(id)) != 0;
        } else if (IViewHost* host = GetViewHost()) {
            host->SetFlagAlignment(GetFlagAlignment() ^ AlignmentBit(id));
        }
        return true;
    case CmdPlaceRed:
    case CmdPlaceBlue:
        if (state == nullptr) {
            // An existing cursor of that name is moved to ContextTime. Otherwise a new one is made
            // with the matching colour and description.
            const bool red = id == CmdPlaceRed;
            PlaceCursorOrFlag(red ? kRedCursorName : kBlueCursorName, red ? kRedCursorTextId : kBlueCursorTextId,
                              red ? kRedCursorColor : kBlueCursorColor, ContextTime);
        }
        return true;
    case CmdPlaceFlag:
        if (state == nullptr)
            PlaceNewFlag(ContextTime);
        return true;
    case CmdTableView: {
        CKelvoraView* view = GetView();
        // The command is only available when the view has a window at index 1.
        const bool hasTable = view != nullptr && view->GetVisWnd(1) != nullptr;
        if (state != nullptr) {
            state->enabled = hasTable;
        } else if (hasTable) {
            // ContextTime is read before the show command is sent, and the view is then scrolled
            // to that earlier value.
            const std::int64_t time = ContextTime;
            view->OnCmdMsg(kShowTable, nullptr);
            view->ScrollToTime(time, false);
        }
        return true;
    }
    case CmdSampleBar:
        if (state != nullptr) {
            state->checked = IsValueColumnShown();
        } else if (IViewHost* host = GetViewHost()) {
            // The layout is recomputed because the value column changes how the graph is laid out.
            host->SetValueColumn(!IsValueColumnShown());
            ComputeLayout();
        }
        return true;
    case CmdStack:
    case CmdUnstack:
    case CmdAlignAndStack: {
        if (state == nullptr) {
            if (id == CmdStack)
                ArrangeInStack();
            else if (id == CmdUnstack)
                RemoveFromStack();
            else
                AlignValueRangeAndStack();
            return true;
        }
        // Counts the selected, shown, non-video signals. A signal counts as stacked if it is a
        // background signal or directly follows one in document order. Example: selected A
        // (background), B, C gives 3 candidates, with A and B stacked and C unstacked, so both
        // Stack and Unstack are enabled.
        NumberStacks();
        int candidates = 0;
        int unstacked = 0;
        int stacked = 0;
        int withMin = 0;
        const std::vector<CSignal*>& signals = document->GetSignals();
        for (std::size_t i = 0; i < signals.size(); ++i) {
            CSignal* signal = signals[i];
            if (!IsStackCandidate(signal))
                continue;
            ++candidates;
            // The previous signal is the document neighbour, whether or not it is a candidate.
            const bool inStack = signal->IsBackground() || (i > 0 && signals[i - 1]->IsBackground());
            inStack ? ++stacked : ++unstacked;
            if (signal->GetMinProperty() != nullptr)
                ++withMin;
        }
        // Align-and-stack is also enabled when every candidate is already stacked, as long as one
        // has a min property.
        if (id == CmdStack)
            state->enabled = candidates >= 2 && unstacked >= 1;
        else if (id == CmdUnstack)
            state->enabled = stacked >= 1;
        else
            state->enabled = candidates >= 2 && (unstacked >= 1 || withMin >= 1);
        return true;
    }
    case CmdRangeInVisibleTime:
        if (state == nullptr)
            SetValueRangeFromVisibleData();
        return true;
    case CmdRangeInDocument:
        if (state == nullptr)
            SetValueRangeFromDocument();
        return true;
    case CmdBeginOfDocument:
    case CmdEndOfDocument:
        if (state == nullptr) {
            if (id == CmdBeginOfDocument)
                ScrollToBegin();
            else
                ScrollToEnd();
        }
        return true;
    case CmdRename: {
        CFlag* flag = GetContextFlag();
        // Cursors cannot be renamed, so renaming is offered only for ordinary flags.
        if (state != nullptr)
            state->enabled = flag != nullptr && !flag->IsCursor();
        else if (flag != nullptr && !flag->IsCursor())
            OnRenameFlag();
        return true;
    }
    default:
        return CKelvoraVisWnd::OnCmdMsg(id, state);
    }
}

// Takes the command id from the low word of wParam and runs it directly, with no state query.
bool CVisGraph::OnCommand(WPARAM wParam, LPARAM)
{
    // Context menus without a main window to route through post here.
    return OnCmdMsg(UINT(wParam & 0xFFFF), nullptr);
}

double CVisGraph::GetLargestScale() const { return GetMaxZoomScale(); }

// Zoom changes share one order: sync the document range, change Time, then ApplyRequests to apply
// what Time now asks for.
void CVisGraph::SetScale(double scale)
{
    SyncDocumentRange();
    Time.SetScale(scale);
    ApplyRequests();
}

void CVisGraph::ZoomIn()
{
    SyncDocumentRange();
    Time.ZoomIn(GetLargestScale());
    ApplyRequests();
}

void CVisGraph::ZoomOut()
{
    SyncDocumentRange();
    Time.ZoomOut();
    ApplyRequests();
}

// Does nothing unless both cursors exist. The zoom between their times is capped at the largest
// scale.
void CVisGraph::CursorZoom()
{
    const CFlagList& flags = GetDocument()->GetFlagList();
    if (flags.GetRedCursor() == nullptr || flags.GetBlueCursor() == nullptr)
        return;
    SyncDocumentRange();
    Time.ZoomBetween(flags.GetRedCursor()->GetTime(), flags.GetBlueCursor()->GetTime(), GetLargestScale());
    ApplyRequests();
}

// A mode change recomputes the whole layout rather than only applying Time's requests.
void CVisGraph::SetScrollRangeMode(ScrollRange mode)
{
    SyncDocumentRange();
    Time.SetRangeMode(mode);
    ComputeLayout();
}

// The level count is read before adding, so NotifyFlagsChanged can compare against it. When the
// list refuses the flag it has already deleted it, so the caller must not use the pointer after a
// false return.
bool CVisGraph::AddFlag(CFlag* flag)
{
    CFlagList& flags = GetDocument()->GetFlagList();
    const int levels = flags.GetLevelCount();
    if (!flags.AddFlag(flag)) {
        // The list deleted the flag.
        plat::MessageBox(this, GetFlagLimitMessage(), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    flags.NotifyFlagsChanged(levels);
    return true;
}

// Reuses a flag found by name: it is taken out of the list, moved and made visible. colour and
// descriptionId are used only when a new flag has to be made. Returns nullptr when AddFlag
// refuses, and by then the flag is gone.
CFlag* CVisGraph::PlaceCursorOrFlag(const std::wstring& name, UINT descriptionId, COLORREF colour,
                                    std::int64_t time)
{
    CFlagList& flags = GetDocument()->GetFlagList();
    CFlag* flag = flags.FindFlag(name);
    if (flag != nullptr) {
        CFlagGroup* group = nullptr;
        flags.RemoveFlag(flag, &group);
        flag->SetTime(time);
        flag->SetVisible(true);
    } else {
        flag = new CFlag(name, time, colour, FlagKind::Flag, true, plat::LoadString(descriptionId));
    }
    // The time is then snapped, with the flag itself passed to SnapTime; PlaceNewFlag passes
    // nullptr instead.
    flag->SetTime(SnapTime(time, flag));
    return AddFlag(flag) ? flag : nullptr;
}

CFlag* CVisGraph::PlaceNewFlag(std::int64_t time)
{
    auto* flag = new CFlag(plat::LoadString(kNewFlagTextId), time, plat::GetSysColor(COLOR_HIGHLIGHT),
                           FlagKind::Flag, true, {});
    flag->SetTime(SnapTime(time, nullptr));
    return AddFlag(flag) ? flag : nullptr;
}

// Only shown, selected signals that are not video can take part in stacking.
bool CVisGraph::IsStackCandidate(const CSignal* signal) const
{
    return signal->IsShown() && signal->IsSelected() && signal->GetDataType() != SDT_VIDEO;
}

void CVisGraph::ArrangeInStack()
{
    // The current signal is saved before the signals are reordered and passed to RelinkStacks
    // afterwards. The document's signal list is changed in place through a const_cast, then
    // settings are saved and all views redrawn.
    CKelvoraDoc* document = GetDocument();
    CSignal* focused = document->GetCurrentSignal();
    const int stack = NumberStacks();
    GatherIntoStack(const_cast<std::vector<CSignal*>&>(document->GetSignals()), stack);
    RelinkStacks(focused);
    document->SaveDocumentSettings();
    document->UpdateAllViews(nullptr, kHintAll);
}

void CVisGraph::RemoveFromStack()
{
    CKelvoraDoc* document = GetDocument();
    CSignal* focused = document->GetCurrentSignal();
    NumberStacks();
    TakeOutOfStacks(const_cast<std::vector<CSignal*>&>(document->GetSignals()));
    RelinkStacks(focused);
    document->SaveDocumentSettings();
    document->UpdateAllViews(nullptr, kHintAll);
}

void CVisGraph::AlignValueRangeAndStack()
{
    // Works on shown, selected signals that have both min and max properties, and gives them the
    // union of their ranges. Example: [0,10] and [-5,3] become [-5,10]. With no such signal, low
    // stays DBL_MAX and high stays -DBL_MAX. The signals are stacked afterwards.
    std::vector<CSignal*> ranged;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (CSignal* signal : GetDocument()->GetSignals()) {
        if (!signal->IsShown() || !signal->IsSelected() || signal->GetMinProperty() == nullptr ||
            signal->GetMaxProperty() == nullptr)
            continue;
        ranged.push_back(signal);
        low = std::min(low, signal->GetMinProperty()->GetValue());
        high = std::max(high, signal->GetMaxProperty()->GetValue());
    }
    GraphValueRanges::SetAxisValueRange(ranged, low, high);
    UpdatePropertyToolBox(1);
    ArrangeInStack();
}

void CVisGraph::SetValueRangeFromDocument()
{
    // Spans the document-wide minimum and maximum of every signal in AxisSignals. An empty
    // AxisSignals passes DBL_MAX and -DBL_MAX unchanged.
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (CSignal* signal : AxisSignals) {
        low = std::min(low, signal->GetMin());
        high = std::max(high, signal->GetMax());
    }
    SetAxisValueRange(low, high);
}

void CVisGraph::SetValueRangeFromVisibleData()
{
    // Scans only the visible time window, with every signal widening the same low and high. The
    // loop stops at the first signal whose scan returns false, and the range gathered so far is
    // still applied.
    const std::int64_t from = Time.VisibleStart;
    const std::int64_t to = from + Time.GetVisibleSpan();
    double low = DBL_MAX;
    double high = -DBL_MAX;
    const DWORD deadline = GetTickCount() + kValueRangeDeadlineMs;
    for (CSignal* signal : AxisSignals)
        if (!signal->GetValueRangeInTimeRange(from, to, &low, &high, deadline))
            break;
    SetAxisValueRange(low, high);
}

// Zoom, set-flags, binary measuring and time-span measuring exclude each other. Each switch turns
// the others off and ends any chain dimensioning.
void CVisGraph::SetMouseZoom(bool on)
{
    ZoomTool.SetOn(on);
    SetFlagsMode = false;
    MeasureBinaryMode = false;
    EndChainDimensioning();
}

void CVisGraph::ToggleSetFlagsMode()
{
    SetFlagsMode = !SetFlagsMode;
    ZoomTool.SetOn(false);
    MeasureBinaryMode = false;
    EndChainDimensioning();
}

void CVisGraph::ToggleMeasureBinaryMode()
{
    MeasureBinaryMode = !MeasureBinaryMode;
    ZoomTool.SetOn(false);
    SetFlagsMode = false;
    EndChainDimensioning();
}

void CVisGraph::ToggleMeasureTimeSpansMode()
{
    ZoomTool.SetOn(false);
    SetFlagsMode = false;
    MeasureBinaryMode = false;
    // A second toggle ends chain dimensioning. Otherwise a new named group is created, Chain.Start
    // runs, and then the group is handed to Chain.
    if (IsMeasureTimeSpansMode()) {
        EndChainDimensioning();
        return;
    }
    auto* chain = new CFlagGroup();
    chain->SetName(GetChainDimensioningText());
    Chain.Start();
    Chain.SetChain(chain);
}

void CVisGraph::ContinueChainDimensioning(CFlagGroup* group)
{
    // A null group is ignored. Otherwise the given group is continued rather than a new one
    // created.
    if (group == nullptr)
        return;
    ZoomTool.SetOn(false);
    SetFlagsMode = false;
    MeasureBinaryMode = false;
    Chain.Continue(GetDocument()->GetFlagList(), group);
}
