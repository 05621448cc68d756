// The main frame's layout: default places of the tool boxes, the saved bar
// state and window placement, and what closing the window writes.

#include "kelvora-app/shell/CMainFrame.h"

#include "core/RectHelpers.h"
#include "kelvora-app/shell/BarState.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/shell/ToolBoxStates.h"
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"
#include "platform/MessageLoop.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"
#include "platform/ProfileWriteBatch.h"

#include <cstring>

namespace {

const wchar_t* const kBarStateName = L"ControlBarState";
const wchar_t* const kSettings = L"Settings";

// The four dock bars, a floating dock bar for each bar that can float (the
// tool boxes and the two tool bars), and the bars themselves with the
// status bar.
constexpr size_t kMaxSavedBars = 4 + (kToolBoxCount + 2) + (kToolBoxCount + 3);

// The platform's window-placement record: length, flags, show command,
// minimised and maximised positions, normal rectangle; 44 bytes.
constexpr size_t kPlacementSize = 44;

void PutInt(std::vector<BYTE>& bytes, size_t offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::int32_t GetInt(const std::vector<BYTE>& bytes, size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Holds the Signals box's first layout while the frame arranges the panes.
class FirstLayoutHold {
public:
    explicit FirstLayoutHold(CToolBox* box) : m_box(dynamic_cast<CSignalToolBox*>(box))
    {
        if (m_box != nullptr)
            m_box->HoldFirstLayout();
    }
    ~FirstLayoutHold()
    {
        if (m_box != nullptr)
            m_box->ReleaseFirstLayout();
    }
    FirstLayoutHold(const FirstLayoutHold&) = delete;
    FirstLayoutHold& operator=(const FirstLayoutHold&) = delete;

private:
    CSignalToolBox* m_box;
};

} // namespace

bool CMainFrame::LoadFrame(const std::wstring& title)
{
    RECT rect{100, 100, 1300, 900};
    std::vector<BYTE> placement;
    bool placed = plat::Profile::GetBinary(kSettings, L"WindowPlacement", placement) &&
                  placement.size() == kPlacementSize;
    if (placed) {
        // A window closed while minimised opens normally.
        m_showCommand = GetInt(placement, 8) == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        rect = RECT{GetInt(placement, 28), GetInt(placement, 32), GetInt(placement, 36), GetInt(placement, 40)};
        // A monitor that is gone or smaller now: onto the nearest work area.
        POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        FitRectIntoArea(rect, plat::GetMonitorRect(centre, true));
    }
    return CreateFrame(rect, title);
}

void CMainFrame::OnActivate(bool active)
{
    if (!active || m_layoutRestored)
        return;
    m_layoutRestored = true;
    // Restoring the saved layout and setting the default one both pass the
    // panes through sizes of the way.
    const FirstLayoutHold hold(GetToolBox(kSignalsToolBox));
    if (IsBarStateValid(kBarStateName)) {
        SavedBarState state;
        ReadBarState(kBarStateName, state, kMaxSavedBars);
        MinimizedOrder order = LoadToolBoxStates(GetAllToolBoxes(), kBarStateName);
        // Layout bytes the frame refuses would leave every box hidden.
        if (RestoreLayout(state.layout)) {
            SyncDockBarIds();
            // The boxes' saved sizes are what the user last saw.
            for (plat::DockSide side : {plat::DockSide::Top, plat::DockSide::Left, plat::DockSide::Right,
                                        plat::DockSide::Bottom})
                CToolBox::ApplyRowSizes(side);
            MinimizeInSavedOrder(GetAllToolBoxes(), order);
            return;
        }
    }
    ResetToolBoxLayout();
}

void CMainFrame::OnPaneSeparatorPressed(POINT at)
{
    // The separator lies beside the panes around the press point: to their
    // left or right it changes widths, above or below them heights.
    constexpr int kReach = 8;
    m_separatorRows.clear();
    for (plat::DockSide side : {plat::DockSide::Top, plat::DockSide::Left, plat::DockSide::Right,
                                plat::DockSide::Bottom}) {
        for (const auto& row : GetPaneRows(side)) {
            SeparatorRow beside{row, side == plat::DockSide::Top || side == plat::DockSide::Bottom, false, false};
            for (UINT id : row) {
                const RECT screen = GetPaneFrameRect(id);
                POINT a{screen.left, screen.top};
                POINT b{screen.right, screen.bottom};
                ScreenToClient(&a);
                ScreenToClient(&b);
                const bool withinY = at.y >= a.y && at.y < b.y;
                const bool withinX = at.x >= a.x && at.x < b.x;
                beside.widths |= withinY && !withinX && at.x >= a.x - kReach && at.x < b.x + kReach;
                beside.heights |= withinX && !withinY && at.y >= a.y - kReach && at.y < b.y + kReach;
            }
            if (beside.widths || beside.heights)
                m_separatorRows.push_back(std::move(beside));
        }
    }
}

void CMainFrame::OnPaneSeparatorDragged(POINT, POINT)
{
    // Every box of a row beside the separator takes the dragged dimension as preferred.
    for (const SeparatorRow& row : m_separatorRows)
        for (UINT id : row.ids) {
            CToolBox* box = GetToolBox(id);
            if (box == nullptr || box->IsMinimized())
                continue;
            box->FollowPane();
            const SIZE size = row.horizontal ? box->m_horzSize : box->m_vertSize;
            SIZE& preferred = row.horizontal ? box->m_preferredHorzSize : box->m_preferredVertSize;
            if (row.widths)
                preferred.cx = size.cx;
            if (row.heights)
                preferred.cy = size.cy;
        }
    m_separatorRows.clear();
}

void CMainFrame::OnPaneDragStarted(UINT id)
{
    if (CToolBox* toolBox = GetToolBox(id))
        toolBox->OnDragStarted();
}

void CMainFrame::OnPaneDropped(UINT id, bool cancelled)
{
    if (CToolBox* toolBox = GetToolBox(id))
        toolBox->OnDropped(cancelled);
}

void CMainFrame::SyncDockBarIds()
{
    for (auto& toolBox : m_toolBoxes)
        toolBox->SetDockBarId(DockBarOfSide(GetPaneSide(toolBox->GetDlgCtrlID())));
}

std::vector<CToolBox*> CMainFrame::CollectVisibleToolBoxes()
{
    SyncDockBarIds();
    std::vector<CToolBox*> visible;
    for (plat::DockSide side : {plat::DockSide::Left, plat::DockSide::Top, plat::DockSide::Right,
                                plat::DockSide::Bottom})
        for (const auto& row : GetPaneRows(side))
            for (UINT id : row)
                visible.push_back(GetToolBox(id));
    return visible;
}

void CMainFrame::ResetToolBoxLayout()
{
    for (UINT id : {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
        ShowPane(id, true);
    for (UINT id : {kPropertiesToolBox, kFlagsToolBox, kVideoToolBox, kMeasureToolBox, kSignalsToolBox})
        GetToolBox(id)->Restore();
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
    ResizePanes(row, std::vector<int>(row.size(), int(client.right - client.left) / int(row.size())), true);
    ResizePanes({kPropertiesToolBox}, {GetToolBox(kPropertiesToolBox)->m_horzSize.cy}, false);
    // Docking showed the box at its least width, and the box followed it:
    // the width it asks for is its preferred one.
    ResizePanes({kSignalsToolBox}, {GetToolBox(kSignalsToolBox)->m_preferredVertSize.cx}, true);
}

SavedBarState CMainFrame::MakeBarState() const
{
    auto* self = const_cast<CMainFrame*>(this);
    SavedBarState state;
    RECT screen = plat::GetVirtualScreenRect();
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
        if (side == plat::DockSide::Top)
            bar.contained = {kZoomToolBarId, kMarkMeasureToolBarId, 0};
        for (UINT pane : self->GetPanesAt(side)) {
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
    if (!floating.contained.empty())
        state.bars.push_back(std::move(floating));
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
    if (!ReadBarState(profileName, state, kMaxSavedBars))
        return false;
    std::set<UINT> bars{kDockBarTop, kDockBarLeft, kDockBarRight, kDockBarBottom, kZoomToolBarId,
                        kMarkMeasureToolBarId, kStatusBarId};
    for (const auto& toolBox : m_toolBoxes)
        bars.insert(toolBox->GetDlgCtrlID());
    // Every bar but the four dock bars.
    return ::IsBarStateValid(state, bars, bars.size() - 4);
}

void CMainFrame::OnClose()
{
    if (CKelvoraApp::IsUserInControl() && m_layoutRestored) {
        // The layout and the settings reach the profile in one write instead
        // of one per value, before any document closes.
        const plat::ProfileWriteBatch layoutWrites;
        SyncDockBarIds();
        std::vector<CToolBox*> docked;
        for (plat::DockSide side : {plat::DockSide::Left, plat::DockSide::Top, plat::DockSide::Right,
                                    plat::DockSide::Bottom})
            for (UINT id : GetPanesAt(side))
                docked.push_back(GetToolBox(id));
        SaveToolBoxStates(docked, kBarStateName);
        WriteBarState(kBarStateName, MakeBarState());
        SaveWindowPlacement();
        m_app.WriteSettings();
    }
    // What the closing windows keep, in one write as well.
    const plat::ProfileWriteBatch closingWrites;
    if (m_app.GetDocTemplate() != nullptr && !m_app.GetDocTemplate()->CloseAllDocuments())
        return;
    DestroyWindow();
    plat::PostQuitMessage(0);
}

void CMainFrame::SaveWindowPlacement()
{
    const RECT rect = GetNormalRect();
    std::vector<BYTE> placement(kPlacementSize, 0);
    PutInt(placement, 0, std::int32_t(kPlacementSize));
    PutInt(placement, 8, GetShowState());
    PutInt(placement, 28, rect.left);
    PutInt(placement, 32, rect.top);
    PutInt(placement, 36, rect.right);
    PutInt(placement, 40, rect.bottom);
    plat::Profile::WriteBinary(kSettings, L"WindowPlacement", placement);
}
