/*
 * Main application frame: it restores and saves the window placement and the docked layout of two
 * toolbars and six tool boxes, routes commands and notifications, and runs command objects posted
 * from other threads. OnCreate creates the bars, but their saved layout is applied only on the
 * first activation, and OnClose writes it back only once that has happened and the user is in
 * control. A command goes first to the signals and properties hooks, then to the active document
 * frame, then to OnFrameCommand, and last to the application. The same path answers menu-state
 * queries whenever a state is passed. Posted commands are owned by the frame: each one is run and
 * deleted, or deleted unrun while draining at destruction.
 */
#include "kelvora-app/CMainFrame.h"

#include "core/CKelvoraCommand.h"
#include "core/MessageTarget.h"
#include "core/RectHelpers.h"
#include "core/ui/DCTextExtent.h"
#include "core/ui/ShellOpen.h"
#include "kelvora-app/BarState.h"
#include "kelvora-app/CDocument.h"
#include "kelvora-app/CKelvoraApp.h"
#include "kelvora-app/CopyDataPayload.h"
#include "kelvora-app/ImportFilterRegistry.h"
#include "kelvora-app/ToolBoxIds.h"
#include "kelvora-app/ToolBoxStates.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/InstanceChannel.h"
#include "platform/MessageLoop.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"
#include "platform/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

// Set by the constructor and cleared by the destructor, but only while it still points to that
// frame.
CMainFrame* g_mainFrame = nullptr;
// These keys show the Properties, Flags, Measure and Video tool boxes, in that order;
// SetToolBoxHotKeys can replace them.
std::array<UINT, 4> g_hotKeys{'P', 'F', 'M', 'V'};

const wchar_t* const kBarStateName = L"ControlBarState";
const wchar_t* const kSettings = L"Settings";

// Caption string ids of the tool boxes 3000-3005.
constexpr UINT kToolBoxCaptions[kToolBoxCount] = {137, 139, 138, 140, 141, 490};
// Show/hide commands of the tool boxes 3000-3005.
constexpr UINT kToolBoxCommands[kToolBoxCount] = {32783, 32785, 32787, 32799, 32873, 32786};

constexpr UINT kCmdZoomBar = 32777;
constexpr UINT kCmdMarkMeasureBar = 32893;
constexpr UINT kCmdMinimizeAll = 32904;
constexpr UINT kCmdRestoreAll = 32905;
constexpr UINT kCmdResetLayout = 32784;
constexpr UINT kCmdImport = 32806;
constexpr UINT kCmdStatusBar = 59393;
constexpr UINT kCmdMouseZoom = 32798;
constexpr UINT kCmdFindNext = 32853;
constexpr UINT kCmdFindPrevious = 32858;
constexpr UINT kCmdStandardBar = 59392;
constexpr UINT kCmdFindBar = 32857;
constexpr UINT kCmdDataSourcesBar = 32817;
constexpr UINT kCmdFirstSteps = 32871;
constexpr UINT kCmdCascade = 57650;
constexpr UINT kCmdTileHorizontally = 57651;
constexpr UINT kCmdTileVertically = 57652;
constexpr UINT kCmdArrangeIcons = 57649;

// The control bars' idle update runs on this timer.
constexpr UINT kIdleTimer = 1;
constexpr UINT kIdleTimerMs = 200;

// The frame's keys; commands whose menu entries start-up removed still arrive.
const std::pair<const wchar_t*, UINT> kAccelerators[] = {
    {L"Ctrl+F", 32855}, {L"F3", 32853},      {L"Shift+F3", 32858}, {L"B", 32879},        {L"T", 32878},
    {L"Ctrl+E", 32864}, {L"Ctrl+I", 32806},  {L"Ctrl+N", 57600},   {L"Ctrl+O", 57601},   {L"Ctrl+P", 57607},
    {L"F5", 32801},     {L"End", 32809},     {L"Home", 32808},     {L"F1", 32871},       {L"Z", 32798},
    {L"Ctrl+G", 32781}, {L"Ctrl+T", 32782},  {L"D", 32869},        {L"S", 32868},        {L"Shift+S", 32895},
    {L"A", 32800},      {L"C", 32803},       {L"+", 32779},        {L"-", 32780},        {L"F11", 32904},
    {L"Shift+F11", 32905}, {L"Shift+A", 32778},
};

// The platform's window-placement record: length, flags, show command,
// minimised and maximised positions, normal rectangle; 44 bytes.
constexpr size_t kPlacementSize = 44;

// Copies a 32-bit value in host byte order. The caller keeps offset + 4 within the buffer; with 44
// bytes, offset 40 is the last one that fits.
void PutInt(std::vector<BYTE>& bytes, size_t offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// This is the reverse of PutInt, with the same bounds rule.
std::int32_t GetInt(const std::vector<BYTE>& bytes, size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

UINT ThreadCommandMessage()
{
    // The function-local static registers the message once; later calls return the same id.
    // Registering by name gives every window that uses the same string the same id.
    static const UINT message = RegisterWindowMessage(L"THREAD_COMMAND");
    return message;
}

UINT ExternalUpdateMessage()
{
    static const UINT message = RegisterWindowMessage(L"ExternalUpdateAllViews");
    return message;
}

// Any side that is not one of the four edges maps to the floating dock bar.
UINT DockBarOf(plat::DockSide side)
{
    switch (side) {
    case plat::DockSide::Top: return kDockBarTop;
    case plat::DockSide::Left: return kDockBarLeft;
    case plat::DockSide::Right: return kDockBarRight;
    case plat::DockSide::Bottom: return kDockBarBottom;
    default: return kDockBarFloat;
    }
}

} // namespace

CMainFrame* GetMainFrame() { return g_mainFrame; }

CMainFrame::CMainFrame(CKelvoraApp& app) : m_app(app)
{
    // All tool box objects exist from construction, so GetToolBox returns a non-null pointer for
    // any valid id even before OnCreate creates the windows.
    for (auto& toolBox : m_toolBoxes)
        toolBox = std::make_unique<CToolBox>();
    g_mainFrame = this;
}

CMainFrame::~CMainFrame()
{
    DestroyWindow();
    if (g_mainFrame == this)
        g_mainFrame = nullptr;
}

bool CMainFrame::LoadFrame(const std::wstring& title)
{
    // This is the default position when no usable placement has been saved.
    RECT rect{100, 100, 1300, 900};
    std::vector<BYTE> placement;
    // A saved record of any size other than exactly 44 bytes is ignored.
    bool placed = plat::Profile::GetBinary(kSettings, L"WindowPlacement", placement) &&
                  placement.size() == kPlacementSize;
    if (placed) {
        // A window closed while minimised opens normally.
        m_showCommand = GetInt(placement, 8) == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        // Bytes 28, 32, 36 and 40 hold the normal rectangle's left, top, right and bottom, the
        // same offsets SaveWindowPlacement writes.
        rect = RECT{GetInt(placement, 28), GetInt(placement, 32), GetInt(placement, 36), GetInt(placement, 40)};
        // A monitor that is gone or smaller now: onto the nearest work area.
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        // The rectangle's centre picks the monitor whose work area it is fitted into.
        FitRectIntoArea(rect, plat::GetMonitorRect(centre, true));
    }
    return CreateFrame(rect, title);
}

int CMainFrame::OnCreate()
{
    // Any toolbar, tool box or accelerator that fails makes OnCreate return -1, which fails the
    // frame's creation.
    if (!AddToolBar(kZoomToolBarId, plat::LoadString(133),
                    {{32779, L"Zoom In"}, {32780, L"Zoom Out"}, {0, {}}, {32800, L"All"}, {32803, L"Cursor Zoom"}}))
        return -1;
    if (!AddToolBar(kMarkMeasureToolBarId, plat::LoadString(136),
                    {{32877, L"Set Flags"}, {32878, L"Time Spans"}, {32879, L"Binary Signals"}}))
        return -1;
    SetStatusPanes({L"CAP", L"NUM", L"SCRL"});
    // Creation order: Flags, Measure, Properties, Flag Description, then Video and Signals.
    for (UINT id : {3000u, 3001u, 3002u, 3003u, 3004u, 3005u}) {
        // A tool box id minus kToolBoxFirstId indexes both m_toolBoxes and the caption table.
        CToolBox& toolBox = *m_toolBoxes[id - kToolBoxFirstId];
        std::wstring caption = plat::LoadString(kToolBoxCaptions[id - kToolBoxFirstId]);
        if (!toolBox.Create(caption, this, id, 0x50002800))
            return -1;
        toolBox.SetBarStyle(toolBox.GetBarStyle() | 0x34);
        toolBox.SetToolBoxStyle(toolBox.GetToolBoxStyle() | kToolBoxSizingEdges);
        toolBox.EnableDocking(0xF000);
        if (!AddDockPane(&toolBox, id, caption))
            return -1;
        // The caption link is removed again in WM_DESTROY, before the tool boxes are destroyed.
        SetPaneCaption(id, &toolBox);
    }
    for (const auto& [keys, command] : kAccelerators)
        if (!AddAccelerator(keys, command))
            return -1;
    DockToolBar(kZoomToolBarId);
    // The mark/measure bar is docked relative to the zoom bar.
    DockToolBar(kMarkMeasureToolBarId, kZoomToolBarId);
    SetWindowText(plat::LoadString(101));
    SetTimer(kIdleTimer, kIdleTimerMs);
    return 0;
}

void CMainFrame::OnTimer(UINT id)
{
    // Other timers go to the base class.
    if (id != kIdleTimer)
        return plat::MainFrameWnd::OnTimer(id);
    // The idle turn of the control bars.
    for (auto& toolBox : m_toolBoxes)
        toolBox->OnIdleUpdate();
}

void CMainFrame::OnDestroy()
{
    for (auto& toolBox : m_toolBoxes)
        toolBox->DestroyWindow();
    plat::MainFrameWnd::OnDestroy();
}

void CMainFrame::OnActivate(bool active)
{
    // The layout is restored only once, on the first activation. The flag is set first, so later
    // activations return here, and OnClose saves only after this has run.
    if (!active || m_layoutRestored)
        return;
    m_layoutRestored = true;
    // A valid saved state is applied in this order: tool box states (which yield the minimised
    // order), layout, dock bar ids, and then minimising in the saved order. Otherwise the default
    // layout is built.
    if (IsBarStateValid(kBarStateName)) {
        SavedBarState state;
        ReadBarState(kBarStateName, state);
        MinimizedOrder order = LoadToolBoxStates(GetAllToolBoxes(), kBarStateName);
        RestoreLayout(state.layout);
        SyncDockBarIds();
        MinimizeInSavedOrder(GetAllToolBoxes(), order);
    } else {
        ResetToolBoxLayout();
    }
}

CToolBox* CMainFrame::GetToolBox(UINT id)
{
    // Any id outside the tool box range yields null.
    if (id < kToolBoxFirstId || id >= kToolBoxFirstId + kToolBoxCount)
        return nullptr;
    return m_toolBoxes[id - kToolBoxFirstId].get();
}

std::vector<CToolBox*> CMainFrame::GetAllToolBoxes()
{
    std::vector<CToolBox*> toolBoxes;
    for (auto& toolBox : m_toolBoxes)
        toolBoxes.push_back(toolBox.get());
    return toolBoxes;
}

void CMainFrame::SyncDockBarIds()
{
    // Each tool box records the dock bar that matches its current pane side. This runs before
    // anything that reads those ids or saves them.
    for (auto& toolBox : m_toolBoxes)
        toolBox->SetDockBarId(DockBarOf(GetPaneSide(toolBox->GetDlgCtrlID())));
}

std::vector<CToolBox*> CMainFrame::CollectVisibleToolBoxes()
{
    SyncDockBarIds();
    std::vector<CToolBox*> visible;
    // Only the four edges are walked, so floating tool boxes are never collected.
    for (plat::DockSide side : {plat::DockSide::Left, plat::DockSide::Top, plat::DockSide::Right,
                                plat::DockSide::Bottom})
        for (UINT id : GetPanesAt(side))
            if (IsPaneVisible(id))
                visible.push_back(GetToolBox(id));
    return visible;
}

void CMainFrame::UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument)
{
    unsigned senderId = 0;
    // When the sender is not one of the tool boxes, senderId stays 0.
    for (auto& toolBox : m_toolBoxes)
        if (toolBox.get() == sender)
            senderId = toolBox->GetDlgCtrlID();
    ToolBoxVisibility visible;
    visible.measure = IsPaneVisible(kMeasureToolBox);
    visible.video = IsPaneVisible(kVideoToolBox);
    visible.signals = IsPaneVisible(kSignalsToolBox);
    // PlanToolBoxUpdate chooses the actions from the kind, the sender and which of the three boxes
    // are visible. Each hook action is skipped when no hook is set.
    for (ToolBoxAction action : PlanToolBoxUpdate(kind, senderId, visible)) {
        switch (action) {
        case ToolBoxAction::RefreshFlags:
            if (m_hooks.refreshFlags)
                m_hooks.refreshFlags(noDocument);
            break;
        case ToolBoxAction::UpdateDescriptionEditor:
            if (m_hooks.updateDescriptionEditor)
                m_hooks.updateDescriptionEditor();
            break;
        case ToolBoxAction::RepaintMeasure:
            GetToolBox(kMeasureToolBox)->Invalidate(true);
            break;
        case ToolBoxAction::SyncVideo:
            if (m_hooks.syncVideo)
                m_hooks.syncVideo(noDocument);
            break;
        case ToolBoxAction::SyncSignals:
            if (m_hooks.syncSignals)
                m_hooks.syncSignals(noDocument, true);
            break;
        }
    }
}

void CMainFrame::ShowToolBox(UINT id)
{
    CToolBox* toolBox = GetToolBox(id);
    if (toolBox == nullptr)
        return;
    // A hidden box is marked as just shown and then shown; a visible but minimised box is
    // restored. Focus moves to it in every case.
    if (!IsPaneVisible(id)) {
        toolBox->MarkJustShown();
        ShowPane(id, true);
    } else if (toolBox->IsMinimized()) {
        toolBox->Restore();
    }
    toolBox->SetFocus();
}

bool CMainFrame::HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key)
{
    // Hot keys act only without Shift or Ctrl. An unmatched key returns false, so the caller can
    // handle it.
    if (shiftDown || ctrlDown)
        return false;
    if (key == g_hotKeys[0])
        ShowToolBox(kPropertiesToolBox);
    else if (key == g_hotKeys[1])
        ShowToolBox(kFlagsToolBox);
    else if (key == g_hotKeys[2])
        ShowToolBox(kMeasureToolBox);
    else if (key == g_hotKeys[3]) {
        ShowToolBox(kVideoToolBox);
        // The video hook runs only if the pane is visible after it was shown.
        if (IsPaneVisible(kVideoToolBox) && m_hooks.syncVideo)
            m_hooks.syncVideo(false);
    } else
        return false;
    return true;
}

void CMainFrame::SetToolBoxHotKeys(const std::wstring& text)
{
    // Only the first character of each part is used. A missing or empty part keeps the old key.
    // For example, "Q, W,,X" sets keys 0, 1 and 3 to Q, W and X and keeps key 2, because its part
    // starts with a comma.
    for (size_t i = 0; i < g_hotKeys.size(); ++i) {
        // The i-th comma-separated part with its leading blanks removed.
        size_t start = 0;
        for (size_t k = 0; k < i && start != std::wstring::npos; ++k) {
            start = text.find(L',', start);
            if (start != std::wstring::npos)
                ++start;
        }
        if (start == std::wstring::npos)
            continue;
        start = text.find_first_not_of(L' ', start);
        if (start != std::wstring::npos && text[start] != L',')
            g_hotKeys[i] = UINT(text[start]);
    }
}

void CMainFrame::ResetToolBoxLayout()
{
    // Every box is shown first and then restored, so that docking and resizing act on visible,
    // unminimised boxes.
    for (UINT id : {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
        ShowPane(id, true);
    for (UINT id : {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
        GetToolBox(id)->Restore();
    // Properties is docked at the bottom, with Flags, Video and Measure beside it in one row, and
    // Signals on the left. Description is floated 200 pixels in from the frame's top-left corner
    // and hidden.
    DockPane(kPropertiesToolBox, plat::DockSide::Bottom);
    DockPaneBeside(kFlagsToolBox, kPropertiesToolBox);
    DockPaneBeside(kVideoToolBox, kFlagsToolBox);
    DockPaneBeside(kMeasureToolBox, kVideoToolBox);
    DockPane(kSignalsToolBox, plat::DockSide::Left);
    RECT window;
    GetWindowRect(&window);
    FloatPane(kDescriptionToolBox, POINT{window.left + 200, window.top + 200});
    ShowPane(kDescriptionToolBox, false);
    SyncDockBarIds();
    // The bottom row shares the frame's width; each box keeps its own height and width.
    RECT client;
    GetClientRect(&client);
    const std::vector<UINT> row{kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox};
    // Each of the four boxes gets an equal share of the client width. For example, 1200 pixels
    // gives 300 each.
    ResizePanes(row, std::vector<int>(row.size(), int(client.right - client.left) / int(row.size())), true);
    ResizePanes({kPropertiesToolBox}, {GetToolBox(kPropertiesToolBox)->m_horzSize.cy}, false);
    ResizePanes({kSignalsToolBox}, {GetToolBox(kSignalsToolBox)->m_vertSize.cx}, true);
}

void CMainFrame::SetTaskbarProgress(const void* owner, int percent)
{
    // Only the current owner can change the progress. A percentage above 0 claims ownership, and 0
    // or less releases it.
    if (m_progressOwner != nullptr && owner != m_progressOwner)
        return;
    // There is no taskbar button to show the value on.
    m_progressOwner = percent > 0 ? owner : nullptr;
}

SavedBarState CMainFrame::MakeBarState() const
{
    auto* self = const_cast<CMainFrame*>(this);
    SavedBarState state;
    RECT screen = plat::GetVirtualScreenRect();
    // The virtual screen size is stored with the state.
    state.screenCx = screen.right - screen.left;
    state.screenCy = screen.bottom - screen.top;
    // The dock bars with their rows (a row end after each bar), then every bar on its own.
    const std::pair<plat::DockSide, UINT> dockBars[] = {{plat::DockSide::Top, kDockBarTop},
                                                        {plat::DockSide::Bottom, kDockBarBottom},
                                                        {plat::DockSide::Left, kDockBarLeft},
                                                        {plat::DockSide::Right, kDockBarRight}};
    for (const auto& [side, id] : dockBars) {
        SavedBarInfo bar;
        bar.id = id;
        // The top dock bar first holds both toolbars in one row, ended by the 0.
        if (side == plat::DockSide::Top)
            bar.contained = {kZoomToolBarId, kMarkMeasureToolBarId, 0};
        for (UINT pane : self->GetPanesAt(side)) {
            // Each pane gets its own row: a 0 after it ends the row. A dock bar with no panes gets
            // a single 0.
            bar.contained.push_back(pane);
            bar.contained.push_back(0);
        }
        if (bar.contained.empty())
            bar.contained.push_back(0);
        state.bars.push_back(std::move(bar));
    }
    SavedBarInfo floating;
    floating.id = kDockBarFloat;
    floating.floating = true;
    for (const auto& toolBox : m_toolBoxes)
        if (GetPaneSide(toolBox->GetDlgCtrlID()) == plat::DockSide::Floating)
            floating.contained.push_back(toolBox->GetDlgCtrlID());
    // The floating dock bar is written only when at least one tool box floats.
    if (!floating.contained.empty())
        state.bars.push_back(std::move(floating));
    // Then each bar appears on its own: the two toolbars, the status bar and each tool box.
    for (UINT id : {kZoomToolBarId, kMarkMeasureToolBarId, kStatusBarId})
        state.bars.push_back(SavedBarInfo{id, false, {}});
    for (const auto& toolBox : m_toolBoxes)
        state.bars.push_back(SavedBarInfo{toolBox->GetDlgCtrlID(), false, {}});
    state.layout = SaveLayout();
    return state;
}

bool CMainFrame::IsBarStateValid(const std::wstring& profileName) const
{
    SavedBarState state;
    ReadBarState(profileName, state);
    // The four dock bars, two toolbars and status bar plus six tool boxes give 13 ids, so 9 bars
    // are expected besides the dock bars.
    std::set<UINT> bars{kDockBarTop, kDockBarLeft, kDockBarRight, kDockBarBottom, kZoomToolBarId,
                        kMarkMeasureToolBarId, kStatusBarId};
    for (const auto& toolBox : m_toolBoxes)
        bars.insert(toolBox->GetDlgCtrlID());
    // Every bar but the four dock bars.
    return ::IsBarStateValid(state, bars, bars.size() - 4);
}

void CMainFrame::OnClose()
{
    // Nothing is saved before the layout has been restored, so an unrestored layout never
    // overwrites the saved one.
    if (CKelvoraApp::IsUserInControl() && m_layoutRestored) {
        SyncDockBarIds();
        std::vector<CToolBox*> docked;
        for (plat::DockSide side : {plat::DockSide::Left, plat::DockSide::Top, plat::DockSide::Right,
                                    plat::DockSide::Bottom})
            for (UINT id : GetPanesAt(side))
                docked.push_back(GetToolBox(id));
        // Only docked tool boxes have their states saved; floating ones are left out.
        SaveToolBoxStates(docked, kBarStateName);
        WriteBarState(kBarStateName, MakeBarState());
        SaveWindowPlacement();
        m_app.WriteSettings();
    }
    // If a document refuses to close, the frame stays open; the settings have already been written
    // by then.
    if (m_app.GetDocTemplate() != nullptr && !m_app.GetDocTemplate()->CloseAllDocuments())
        return;
    DestroyWindow();
    plat::PostQuitMessage(0);
}

void CMainFrame::SaveWindowPlacement()
{
    const RECT rect = GetNormalRect();
    std::vector<BYTE> placement(kPlacementSize, 0);
    // This writes the record LoadFrame reads: the length at 0, the show state at 8 and the normal
    // rectangle at 28 to 40. All other bytes stay 0.
    PutInt(placement, 0, std::int32_t(kPlacementSize));
    PutInt(placement, 8, GetShowState());
    PutInt(placement, 28, rect.left);
    PutInt(placement, 32, rect.top);
    PutInt(placement, 36, rect.right);
    PutInt(placement, 40, rect.bottom);
    plat::Profile::WriteBinary(kSettings, L"WindowPlacement", placement);
}

bool CMainFrame::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // A value committed in the Properties tool box's grid: the active
    // document's views show it.
    constexpr WPARAM kPropertyGridId = 3351;
    constexpr UINT kValueCommitted = 0xF000;
    // Every other notification goes to the base class.
    if (header == nullptr || id != kPropertyGridId || header->code != kValueCommitted)
        return plat::MainFrameWnd::OnNotify(id, header, result);
    // Without an active document nothing is updated, but the notification still counts as handled.
    if (CDocument* document = m_app.GetActiveDocument())
        document->UpdateAllViews(nullptr, 0, nullptr);
    *result = 0;
    return true;
}

bool CMainFrame::OnCommand(WPARAM wParam, LPARAM)
{
    // The low 16 bits of wParam carry the command id. A null state means execute.
    return RouteCommand(UINT(wParam & 0xFFFF), nullptr);
}

void CMainFrame::UpdateCommandUI(UINT id, plat::CommandState& state)
{
    // Passing a state turns the same route into a menu-state query.
    RouteCommand(id, &state);
}

bool CMainFrame::RouteCommand(UINT id, plat::CommandState* state)
{
    if (m_hooks.signalsCmdMsg && m_hooks.signalsCmdMsg(id, state))
        return true;
    // The properties hook is consulted only while its pane is visible. The first handler that
    // returns true ends the route.
    if (m_hooks.propertiesCmdMsg && IsPaneVisible(kPropertiesToolBox) && m_hooks.propertiesCmdMsg(id, state))
        return true;
    // Then the document window, the frame and the application.
    if (CDocFrame* child = m_app.GetActiveChildFrame())
        if (auto* target = dynamic_cast<CCmdTarget*>(child); target != nullptr && target->OnCmdMsg(id, state))
            return true;
    if (OnFrameCommand(id, state))
        return true;
    return m_app.OnCmdMsg(id, state);
}

bool CMainFrame::OnFrameCommand(UINT id, plat::CommandState* state)
{
    // A show/hide command toggles its box. A box that has just been shown is brought up to date:
    // Flags is refreshed, and Signals and Video are synced.
    for (size_t i = 0; i < kToolBoxCount; ++i) {
        if (id != kToolBoxCommands[i])
            continue;
        UINT toolBoxId = UINT(kToolBoxFirstId + i);
        if (state != nullptr) {
            state->checked = IsPaneVisible(toolBoxId);
            return true;
        }
        bool show = !IsPaneVisible(toolBoxId);
        ShowPane(toolBoxId, show);
        if (show && toolBoxId == kFlagsToolBox && m_hooks.refreshFlags)
            m_hooks.refreshFlags(false);
        if (show && toolBoxId == kSignalsToolBox && m_hooks.syncSignals)
            m_hooks.syncSignals(false, true);
        if (show && toolBoxId == kVideoToolBox && m_hooks.syncVideo)
            m_hooks.syncVideo(false);
        return true;
    }
    switch (id) {
    case kCmdZoomBar:
    case kCmdMarkMeasureBar: {
        UINT bar = id == kCmdZoomBar ? kZoomToolBarId : kMarkMeasureToolBarId;
        if (state != nullptr)
            state->checked = IsToolBarVisible(bar);
        else
            ShowToolBar(bar, !IsToolBarVisible(bar));
        return true;
    }
    case kCmdStatusBar:
        if (state != nullptr)
            state->checked = IsStatusBarVisible();
        else
            ShowStatusBar(!IsStatusBarVisible());
        return true;
    case kCmdMinimizeAll:
    case kCmdRestoreAll:
        // Minimise and restore act only on visible docked tool boxes, and are enabled while any
        // exist.
        if (state != nullptr)
            state->enabled = !CollectVisibleToolBoxes().empty();
        else
            SetAllToolBoxesMinimized(CollectVisibleToolBoxes(), id == kCmdMinimizeAll);
        return true;
    case kCmdResetLayout:
        if (state == nullptr)
            ResetToolBoxLayout();
        return true;
    case kCmdImport:
        // Enabled while an import filter is registered; the import dialog
        // itself belongs to the import subsystem.
        if (state != nullptr)
            state->enabled = !GetImportFilterNames().empty();
        return true;
    case kCmdMouseZoom:
    case kCmdFindNext:
    case kCmdFindPrevious:
        if (state != nullptr)
            state->checked = false;
        return true;
    case kCmdStandardBar:
    case kCmdFindBar:
    case kCmdDataSourcesBar:
        return true;
    case kCmdFirstSteps:
        if (state == nullptr)
            ShellOpenFile(this, {}, (CKelvoraApp::GetProgramFolder() / "Docs" / "OpenDoc.exe").wstring(),
                          SW_SHOWMAXIMIZED, CKelvoraApp::GetProgramFolder(), L"FIRST_STEPS", false);
        return true;
    case kCmdCascade:
    case kCmdTileHorizontally:
    case kCmdTileVertically:
    case kCmdArrangeIcons:
        // The document windows' own arrangement: one tiling serves both directions.
        if (state != nullptr)
            state->enabled = !GetMdiChildren().empty();
        else if (id == kCmdCascade)
            CascadeMdiChildren();
        else if (id != kCmdArrangeIcons)
            TileMdiChildren();
        return true;
    default:
        return false;
    }
}

bool CMainFrame::OnMouseWheel(UINT flags, short delta, POINT point)
{
    if (CDocFrame* child = m_app.GetActiveChildFrame())
        if (auto* window = dynamic_cast<plat::Wnd*>(child))
            window->SendMessage(WM_MOUSEWHEEL, WPARAM(flags) | (WPARAM(std::uint16_t(delta)) << 16),
                                LPARAM((point.x & 0xFFFF) | ((point.y & 0xFFFF) << 16)));
    return plat::MainFrameWnd::OnMouseWheel(flags, delta, point);
}

std::wstring CMainFrame::GetMessageString(UINT id)
{
    constexpr UINT kRecentFirst = 57616;
    constexpr UINT kRecentLast = 57631;
    // The 16 recent-file ids show the file's path, compacted to the status bar's width minus ten
    // times its height. For example, a bar 800 wide and 20 tall leaves 600 pixels. The 1x1 bitmap
    // only provides a DC for measuring text.
    if (id >= kRecentFirst && id <= kRecentLast) {
        std::wstring path = m_app.GetRecentFile(id - kRecentFirst);
        if (!path.empty()) {
            const RECT bar = GetStatusBarRect();
            plat::Bitmap measure;
            measure.Create(1, 1);
            plat::DC dc(measure);
            CompactPathToWidth(path, dc, (bar.right - bar.left) - 10 * (bar.bottom - bar.top), true, false);
            return path;
        }
    }
    std::wstring prompt = plat::LoadString(id);
    // Other ids show their resource string up to the first newline.
    return prompt.substr(0, prompt.find(L'\n'));
}

void CMainFrame::DrainThreadCommands(bool run)
{
    const bool discarding = m_discardCommands;
    // With run false, the pending commands are deleted without being run. The old flag is restored
    // afterwards, so a nested call does not change the outer setting.
    m_discardCommands = !run;
    DeliverPostedMessages();
    m_discardCommands = discarding;
}

void CMainFrame::OnCopyData(std::uintptr_t dataWord, const void* data, DWORD size)
{
    // An open-file request opens the parsed path. Both it and a take-control request then give the
    // user control and show the window, if that has not already happened. Any other data word is
    // ignored.
    if (dataWord == kCopyDataOpenFile) {
        std::wstring path;
        if (ParseCopyDataPath(data, size, path))
            m_app.OpenDocumentFile(path);
    } else if (dataWord != kCopyDataTakeControl) {
        return;
    }
    if (!CKelvoraApp::IsUserInControl()) {
        CKelvoraApp::SetUserInControl(true);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
}

void CMainFrame::OnExternalUpdateAllViews(CDocument* document, LPARAM hint)
{
    // Only a document that is still open is told.
    if (document == nullptr || m_app.GetDocTemplate() == nullptr)
        return;
    std::vector<CDocument*> open = m_app.GetDocTemplate()->GetDocuments();
    if (std::find(open.begin(), open.end(), document) == open.end())
        return;
    document->UpdateAllViews(nullptr, hint, nullptr);
    // Only hints 0 and 2 also sync the visible Signals and Video panes.
    if (hint != 0 && hint != 2)
        return;
    if (IsPaneVisible(kSignalsToolBox) && m_hooks.syncSignals)
        m_hooks.syncSignals(false, true);
    if (IsPaneVisible(kVideoToolBox) && m_hooks.syncVideo)
        m_hooks.syncVideo(false);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Registered message ids are not constants, so they are checked before the switch. wParam
    // carries a command the frame owns, and it is deleted whether or not it runs.
    if (message == ThreadCommandMessage()) {
        auto* command = reinterpret_cast<CKelvoraCommand*>(wParam);
        if (command != nullptr) {
            if (!m_discardCommands)
                command->Execute();
            delete command;
        }
        return 0;
    }
    if (message == ExternalUpdateMessage()) {
        OnExternalUpdateAllViews(reinterpret_cast<CDocument*>(wParam), lParam);
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        // WM_CLOSE is handled entirely here; the base class never sees it.
        OnClose();
        return 0;
    case WM_DESTROY:
        // Commands still waiting would be lost with the window: they are deleted unrun.
        DrainThreadCommands(false);
        // The captions call back into the tool boxes; they go first.
        for (auto& toolBox : m_toolBoxes)
            SetPaneCaption(toolBox->GetDlgCtrlID(), nullptr);
        break;
    case WM_COPYDATA:
        if (const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam))
            OnCopyData(data->dwData, data->lpData, data->cbData);
        break;
    default:
        break;
    }
    return plat::MainFrameWnd::WindowProc(message, wParam, lParam);
}
