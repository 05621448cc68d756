/*
 * Hosts a document's visualisation windows above a bottom strip that holds a tab bar, with one tab
 * per window, and passes document updates, commands, scrolling and printing on to them. OnCreate
 * creates the tab bar first, because its height becomes m_stripHeight, which AddVisWnd and the
 * layout code subtract. It then adds one CVisGraph set up from the application settings and the
 * profile. The tab bar's current selection picks the active window, which gets focus, page
 * counting and the first chance at every command. OnDestroy destroys the windows while the
 * document still exists.
 */
#include "kelvora-app/CKelvoraView.h"

#include "kelvora-app/CKelvoraApp.h"
#include "kelvora-app/CKelvoraDoc.h"
#include "kelvora-app/CVisGraph.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/Profile.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

int InitialTabBarWidth()
{
    const CKelvoraApp* app = GetKelvoraApp();
    // Falls back to 200 pixels when no application object exists.
    return app != nullptr ? app->GetSettings().initialTabBarWidth : 200;
}

} // namespace

CKelvoraView::CKelvoraView(CKelvoraDoc& document, CDocFrame& frame)
    : m_document(document), m_frame(frame), m_tabBarWidth(InitialTabBarWidth())
{
}

CKelvoraView::~CKelvoraView()
{
    DestroyWindow();
}

int CKelvoraView::OnCreate()
{
    // An empty rectangle is enough here: RecalcLayout places the tab bar on the first OnSize.
    RECT none{0, 0, 0, 0};
    if (!m_tabBar.Create(this, TabBarId, none, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    // Read before AddVisWnd, whose window area is reduced by this height.
    m_stripHeight = m_tabBar.GetHeight();
    auto graph = std::make_unique<CVisGraph>(&m_document);
    ApplyGraphSettings(*graph);
    if (!AddVisWnd(std::move(graph)))
        return -1;
    // Windows are created without WS_VISIBLE, so only the window under the selected tab, if any,
    // is shown.
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->ShowView();
    return 0;
}

void CKelvoraView::OnDestroy()
{
    // The windows' workers must stop while the document is still there.
    for (auto& window : m_visWnds)
        window->DestroyWindow();
    m_visWnds.clear();
}

void CKelvoraView::ApplyGraphSettings(CKelvoraVisWnd& window) const
{
    // Only graph windows take these settings; any other window is left as it is.
    auto* graph = dynamic_cast<CVisGraph*>(&window);
    if (graph == nullptr)
        return;
    if (const CKelvoraApp* app = GetKelvoraApp())
        graph->ValueColumn = app->GetSettings().valueColumn;
    // A missing profile value reads as 0, so both options default to off.
    graph->ShadeBetweenCursors = plat::Profile::GetInt(L"Settings", L"ShadeBetweenCursors", 0) != 0;
    graph->DrawMeasureValues = plat::Profile::GetInt(L"Settings", L"DrawMeasureValues", 0) != 0;
}

bool CKelvoraView::AddVisWnd(std::unique_ptr<CKelvoraVisWnd> window)
{
    // The index becomes the child's id and matches its tab, because windows and tabs are always
    // appended together.
    const int index = GetVisWndCount();
    RECT client;
    GetClientRect(&client);
    // The window gets everything above the strip and the band. For example, a client height of 500
    // with a strip of 20 and a band of 6 gives a bottom of 474.
    RECT area{0, 0, client.right, client.bottom - m_stripHeight - BandHeight};
    // A client area shorter than the strip plus the band gives zero height rather than a negative
    // one.
    area.bottom = std::max(area.top, area.bottom);
    // On failure the window is freed when the unique_ptr goes out of scope, and no tab is added.
    if (!window->Create(this, static_cast<UINT>(index), area, plat::WS_CHILD, window->GetViewName()))
        return false;
    // The name is taken before the move, because the window pointer is empty afterwards.
    const std::wstring name = window->GetViewName();
    m_visWnds.push_back(std::move(window));
    m_tabBar.AddTab(name);
    return true;
}

CKelvoraVisWnd* CKelvoraView::GetVisWnd(int index) const
{
    // Any out-of-range index, negatives included, yields null rather than failing.
    if (index < 0 || index >= GetVisWndCount())
        return nullptr;
    return m_visWnds[static_cast<size_t>(index)].get();
}

CKelvoraVisWnd* CKelvoraView::GetActiveVisWnd() const { return GetVisWnd(m_tabBar.GetCurSel()); }

void CKelvoraView::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    RecalcLayout(cx, cy);
}

void CKelvoraView::RecalcLayout(int cx, int cy)
{
    const int h = m_stripHeight;
    // When the view is too narrow for the tab bar plus the divider, the bar shrinks to leave room
    // for the divider. For example, with a tab width of 200, a divider of 4 and cx of 150, it
    // becomes 146. A negative result is clamped to 0 below.
    const int tabWidth = cx < m_tabBarWidth + DividerWidth ? cx - DividerWidth : m_tabBarWidth;
    m_tabBar.MoveWindow(0, cy - h, std::max(0, tabWidth), h, true);
    for (auto& window : m_visWnds)
        window->MoveWindow(0, 0, cx, std::max(0, cy - h - BandHeight), true);
}

void CKelvoraView::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const int h = m_stripHeight;
    // This uses the same width rule as RecalcLayout, so the status fill starts exactly where the
    // tab bar ends.
    const int tabWidth = std::max(0, static_cast<int>(client.right) < m_tabBarWidth + DividerWidth
                                         ? static_cast<int>(client.right) - DividerWidth
                                         : m_tabBarWidth);
    // The divider's place stays in the status area's colour: there is no
    // divider to size the tab bar with.
    RECT status{tabWidth, client.bottom - h, client.right, client.bottom};
    dc.FillSolidRect(status, plat::GetSysColor(COLOR_BTNFACE));
    // The band lies between the windows' bottom edge and the strip.
    RECT band{0, client.bottom - h - BandHeight, client.right, client.bottom - h};
    dc.FillSolidRect(band, plat::GetSysColor(COLOR_BTNFACE));
    dc.DrawEdge(&band, BDR_RAISEDINNER, BF_RECT);
    RECT above{0, 0, client.right, band.top};
    dc.FillSolidRect(above, plat::GetSysColor(COLOR_APPWORKSPACE));
}

bool CKelvoraView::OnEraseBkgnd(plat::DC&)
{
    // Painting covers every pixel the children leave.
    return true;
}

void CKelvoraView::OnSetFocus(plat::Wnd*)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->SetFocus();
}

bool CKelvoraView::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // Only the tab bar's selection changes are handled here; every other notification goes to the
    // base class.
    if (id == TabBarId && header != nullptr && header->code == CTabTool::kSelectionChanged) {
        OnTabChanged(reinterpret_cast<NMTABTOOL*>(header)->oldIndex);
        *result = 1;
        return true;
    }
    return plat::Wnd::OnNotify(id, header, result);
}

void CKelvoraView::OnTabChanged(int oldIndex)
{
    // An old index of -1 means nothing was selected, so there is nothing to hide.
    if (oldIndex != -1)
        if (CKelvoraVisWnd* old = GetVisWnd(oldIndex))
            old->HideView();
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->ShowView();
    Invalidate();
}

void CKelvoraView::Refresh()
{
    // The document is refreshed before the windows repaint, so they draw the new data.
    m_document.RefreshSignals();
    for (auto& window : m_visWnds)
        window->InvalidateAll();
}

int CKelvoraView::GetActivePageCount(plat::DC& printerDC, bool portrait, bool* countNotFinal)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        return active->CountPrintPages(printerDC, portrait, countNotFinal);
    // With no active window there are no pages, and the count is reported as final.
    if (countNotFinal != nullptr)
        *countNotFinal = false;
    return 0;
}

void CKelvoraView::OnUpdate(CView* sender, LPARAM hint, void* hintObject)
{
    // A refresh hint is handled entirely here; the windows do not get it through OnUpdate.
    if (hint == CKelvoraDoc::HintRefresh) {
        Refresh();
        return;
    }
    if (hint == CKelvoraDoc::HintDataChanged) {
        // After a data change the signals are updated and refreshed before the windows see the
        // hint.
        m_document.UpdateSignals(false);
        m_document.RefreshSignals();
    }
    for (auto& window : m_visWnds)
        window->OnUpdate(sender, hint, hintObject);
}

void CKelvoraView::LoadVisSettings(CXmlArchive& archive)
{
    for (auto& window : m_visWnds)
        window->LoadSettings(archive);
}

void CKelvoraView::SaveVisSettings(CXmlArchive& archive)
{
    for (auto& window : m_visWnds)
        window->SaveSettings(archive);
}

void CKelvoraView::NotifyDocumentGrown(bool autoScroll, std::int64_t time)
{
    for (auto& window : m_visWnds)
        window->OnDocumentGrown(autoScroll, time);
}

void CKelvoraView::ScrollToTime(std::int64_t time, bool allWindows)
{
    if (!allWindows) {
        if (CKelvoraVisWnd* active = GetActiveVisWnd())
            active->SetTimePosition(time);
        return;
    }
    for (auto& window : m_visWnds)
        window->SetTimePosition(time);
}

// The graph is expected at tab 0.
bool CKelvoraView::IsGraphActive() { return m_tabBar.GetCurSel() == 0 && GetActiveVisWnd() != nullptr; }

void CKelvoraView::ZoomGraphToRange(std::int64_t from, std::int64_t)
{
    // The graph has no zoom to a range yet; it shows the range's start.
    if (CKelvoraVisWnd* graph = GetVisWnd(0))
        graph->SetTimePosition(from);
}

bool CKelvoraView::OnCmdMsg(UINT id, plat::CommandState* state)
{
    // The active window can claim any command before the view's own handling.
    if (auto* target = dynamic_cast<CCmdTarget*>(GetActiveVisWnd()); target != nullptr && target->OnCmdMsg(id, state))
        return true;
    switch (id) {
    case CmdRefresh:
        // A null state means execute the command; a non-null state means only report its menu
        // state.
        if (state == nullptr)
            Refresh();
        return true;
    case CmdShowGraph:
    case CmdShowTable: {
        // The graph is at tab 0 and the table at tab 1.
        const int tab = id == CmdShowGraph ? 0 : 1;
        if (state != nullptr) {
            state->enabled = GetVisWnd(tab) != nullptr;
            state->radio = true;
            state->checked = m_tabBar.GetCurSel() == tab;
        } else if (GetVisWnd(tab) != nullptr) {
            m_tabBar.SetCurSel(tab);
        }
        return true;
    }
    default:
        return false;
    }
}
