/*
 * Shows one trace document in two stacked areas. At the bottom is a strip holding a tab bar and a
 * draggable divider, with a band above it. Above the band sits the visualisation windows' area,
 * where only the window of the selected tab is visible. The graph is window 0 and the table window
 * 1, because they are created in that order. Tab and divider notifications arrive through
 * OnNotify. Commands, printing and focus go to the active window, while updates, settings and
 * scrolling reach all windows. The tab bar's width is shared through the view host, so later views
 * start with the last width. The windows are destroyed in OnDestroy, before the document goes.
 */
#include "kelvora-app/views/UiSettings.h"
#include "kelvora-app/views/CKelvoraView.h"

#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "kelvora-app/views/table/CVisTable.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/PrintPageCount.h"
#include "core/CXmlArchive.h"
#include "core/MessageInserts.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "platform/Printer.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"

#include <algorithm>

namespace {

// "An error occured while accessing "%1".\n\n%2" and "Writing to the target file failed. ..."
constexpr UINT kAccessErrorTextId = 10002;
constexpr UINT kWriteFailedTextId = 406;

// Without a host the bar starts 200 wide.
int InitialTabBarWidth()
{
    IViewHost* host = GetViewHost();
    return host != nullptr ? host->GetInitialTabBarWidth() : 200;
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
    RECT none{0, 0, 0, 0};
    if (!m_tabBar.Create(this, TabBarId, none, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    // The strip height must be known before AddVisWnd, which subtracts it from each window's area;
    // OnSize does the real layout of the empty rectangles.
    m_stripHeight = m_tabBar.GetHeight();
    if (!m_divider.Create(plat::WS_CHILD | plat::WS_VISIBLE, none, this, DividerId, false, false))
        return -1;
    // Creation order fixes the indexes that CmdShowGraph, CmdShowTable, IsGraphActive and
    // ZoomGraphToRange use: graph 0, table 1.
    auto graph = std::make_unique<CVisGraph>(&m_document);
    ApplyGraphSettings(*graph);
    if (!AddVisWnd(std::move(graph)))
        return -1;
    // The table waits hidden behind its tab.
    if (!AddVisWnd(std::make_unique<CVisTable>(&m_document)))
        return -1;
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
    auto* graph = dynamic_cast<CVisGraph*>(&window);
    if (graph == nullptr)
        return;
    graph->ShadeBetweenCursors = GetUiSettings().shadeBetweenCursors != 0;
}

bool CKelvoraView::AddVisWnd(std::unique_ptr<CKelvoraVisWnd> window)
{
    // The count before the append serves as the child id and matches the tab index, because the
    // window and its tab are appended together.
    const int index = GetVisWndCount();
    RECT client;
    GetClientRect(&client);
    // Example: a client area 500 high with a strip 20 high gives a window 480 - BandHeight high,
    // clamped at zero.
    RECT area{0, 0, client.right, client.bottom - m_stripHeight - BandHeight};
    area.bottom = std::max(area.top, area.bottom);
    window->SetView(this);
    if (!window->Create(this, static_cast<UINT>(index), area, plat::WS_CHILD, window->GetViewName()))
        return false;
    // A child window shows with its parent unless hidden explicitly; only the
    // chosen tab's window may show, or it would cover the one in front.
    window->ShowWindow(SW_HIDE);
    // The name is read before the move, which leaves the pointer empty.
    const std::wstring name = window->GetViewName();
    m_visWnds.push_back(std::move(window));
    m_tabBar.AddTab(name);
    return true;
}

CKelvoraVisWnd* CKelvoraView::GetVisWnd(int index) const
{
    // Any index out of range, -1 included, gives null.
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

int CKelvoraView::TabBarWidthFor(int cx) const
{
    // The bar keeps its set width unless the view is narrower than that width plus the divider.
    // Example: with a set width of 200, cx 300 gives 200, cx 150 gives 150 - DividerWidth, and a
    // cx below DividerWidth gives 0.
    return std::max(0, cx < m_tabBarWidth + DividerWidth ? cx - DividerWidth : m_tabBarWidth);
}

void CKelvoraView::RecalcLayout(int cx, int cy)
{
    const int h = m_stripHeight;
    const int tabWidth = TabBarWidthFor(cx);
    m_tabBar.MoveWindow(0, cy - h, tabWidth, h, true);
    m_divider.MoveWindow(tabWidth, cy - h, DividerWidth, h, true);
    // Every window, hidden or not, gets the same area above the band, so switching tabs needs no
    // relayout.
    for (auto& window : m_visWnds)
        window->MoveWindow(0, 0, cx, std::max(0, cy - h - BandHeight), true);
}

void CKelvoraView::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const int h = m_stripHeight;
    // The status area lies right of the tab bar and divider, with the same width rule as the
    // layout.
    RECT status{TabBarWidthFor(client.right), client.bottom - h, client.right, client.bottom};
    dc.FillSolidRect(status, plat::GetSysColor(COLOR_BTNFACE));
    // A window that can be resized shows the grip in its corner.
    const auto* frame = dynamic_cast<const CChildFrame*>(&m_frame);
    // The grip is drawn only on a child frame that is not maximised; a frame of another kind gets
    // none.
    if (frame != nullptr && !frame->IsMaximized()) {
        RECT grip{client.right - h, client.bottom - h, client.right, client.bottom};
        dc.DrawFrameControl(&grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    RECT band{0, client.bottom - h - BandHeight, client.right, client.bottom - h};
    dc.FillSolidRect(band, plat::GetSysColor(COLOR_BTNFACE));
    dc.DrawEdge(&band, BDR_RAISEDINNER, BF_RECT);
    // The workspace colour above the band shows only where no window covers it.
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

LRESULT CKelvoraView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Default handling runs first; a settings or colour change then re-reads the signals and
    // redraws every window.
    const LRESULT result = plat::Wnd::WindowProc(message, wParam, lParam);
    if (message == WM_SETTINGCHANGE || message == WM_SYSCOLORCHANGE)
        Refresh();
    return result;
}

bool CKelvoraView::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // The result 1 marks a tab or divider notification as handled, and it is not passed to the
    // base class.
    if (id == TabBarId && header != nullptr && header->code == CTabTool::kSelectionChanged) {
        OnTabChanged(reinterpret_cast<NMTABTOOL*>(header)->oldIndex);
        *result = 1;
        return true;
    }
    if (id == DividerId && header != nullptr && header->code == CDivider::kPositionChanged) {
        OnDividerMoved(reinterpret_cast<DividerNotification*>(header)->position);
        *result = 1;
        return true;
    }
    return plat::Wnd::OnNotify(id, header, result);
}

bool CKelvoraView::HasFocusInside() const
{
    // Walks up from the focused window through its parents; reaching this view means the focus is
    // inside it.
    for (const plat::Wnd* wnd = plat::Wnd::GetFocus(); wnd != nullptr; wnd = wnd->GetParent())
        if (wnd == this)
            return true;
    return false;
}

void CKelvoraView::OnTabChanged(int oldIndex)
{
    // The window shown takes the keyboard in the document the user works
    // in (Ctrl+T, a click on its tab), so that its keys work at once. Asked
    // before the old window hides, which moves the focus elsewhere.
    IViewHost* host = GetViewHost();
    // The focus moves when it is inside this view, or when this view's frame is the host's active
    // child.
    const bool takeFocus = HasFocusInside() || (host != nullptr && host->GetActiveChildFrame() == &m_frame);
    // An old index of -1 means no window was shown before.
    if (oldIndex != -1)
        if (CKelvoraVisWnd* old = GetVisWnd(oldIndex))
            old->HideView();
    if (CKelvoraVisWnd* active = GetActiveVisWnd()) {
        active->ShowView();
        if (takeFocus)
            active->SetFocus();
    }
    Invalidate();
}

void CKelvoraView::OnDividerMoved(int position)
{
    // The bar cannot leave the view, but a width below zero would turn the
    // strip's layout inside out.
    m_tabBarWidth = std::max(0, position);
    // Stored in the host, so views created later start with this width.
    if (IViewHost* host = GetViewHost())
        host->SetInitialTabBarWidth(m_tabBarWidth);
    RECT client;
    GetClientRect(&client);
    RecalcLayout(client.right, client.bottom);
    // Only the strip is invalidated, since the windows above keep their size.
    RECT strip{0, client.bottom - m_stripHeight, client.right, client.bottom};
    InvalidateRect(&strip);
}

void CKelvoraView::Refresh()
{
    // The document re-reads its signals first, so the property tool box and the redrawn windows
    // see the new state.
    m_document.RefreshSignals();
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->UpdatePropertyToolBox(1);
    for (auto& window : m_visWnds)
        window->InvalidateAll();
}

int CKelvoraView::GetActivePageCount(plat::DC& printerDC, bool portrait, bool* countNotFinal)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        return active->CountPrintPages(printerDC, portrait, countNotFinal);
    // Without an active window there are no pages, and the count is final.
    if (countNotFinal != nullptr)
        *countNotFinal = false;
    return 0;
}

void CKelvoraView::OnActivateView(bool activate)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->OnActivate(activate);
    // The view takes the focus, which passes it on to the current window.
    if (activate)
        SetFocus();
}

bool CKelvoraView::OnPreparePrinting(plat::PrintInfo* info)
{
    CKelvoraVisWnd* active = GetActiveVisWnd();
    std::unique_ptr<plat::PrintDialog> dialog = active != nullptr ? active->CreatePrintDialog() : nullptr;
    if (dialog == nullptr)
        return false;
    info->dialog = std::move(dialog);
    plat::PrintDialogData& data = info->dialog->m_pd;
    info->SetMinPage(1);
    // 65535 accepts any range while the real count is unknown.
    info->SetMaxPage(65535);
    // The program's resources are its own module's.
    data.templateInstance = nullptr;
    data.templateId = PrintTemplateId;
    data.flags |= plat::PD_ENABLEPRINTTEMPLATE;
    // While it is shown, the dialog counts the pages; the preview it asked
    // for takes that count without showing it again.
    const bool prepared = info->preview || info->dialog->DoModal(this) == plat::IDOK;
    // The count left by the dialog, or by a preview, becomes the last page, clamped to
    // 0..MaxPrintPages; the preview shows at most MaxPreviewPages. A cancelled dialog still
    // updates them but returns false.
    const int pages = std::clamp(GetLastPrintPageCount(), 0, MaxPrintPages);
    data.toPage = static_cast<WORD>(pages);
    info->SetMaxPage(static_cast<UINT>(pages));
    info->previewPages = static_cast<UINT>(std::min(pages, MaxPreviewPages));
    return prepared;
}

namespace {

// The steps hold references to the view and to info, so info must outlive the print or preview
// call; both callers keep it on their stack for that call. pageCount reads the maximum page only
// when it is called.
plat::PrintJobSteps MakePrintSteps(CKelvoraView& view, plat::PrintInfo& info)
{
    plat::PrintJobSteps steps;
    steps.begin = [&view, &info](plat::DC& dc) { view.OnBeginPrinting(dc, &info); };
    steps.pageCount = [&info] { return static_cast<int>(info.GetMaxPage()); };
    steps.page = [&view, &info](plat::DC& dc, int page) {
        info.currentPage = static_cast<UINT>(page);
        view.OnPrint(dc, &info);
    };
    steps.end = [&view, &info](plat::DC& dc) { view.OnEndPrinting(dc, &info); };
    return steps;
}

} // namespace

void CKelvoraView::OnFilePrint()
{
    plat::PrintInfo info;
    if (!OnPreparePrinting(&info))
        return;
    plat::Printer& printer = plat::Printer::GetApplicationPrinter();
    // Only OutputFailed produces a message; success and cancelling return quietly.
    if (printer.Print(MakePrintSteps(*this, info), this) != plat::PrintResult::OutputFailed)
        return;
    // A print that went nowhere is a failed write: the user must know.
    const std::wstring target = printer.IsPdfOutput() ? printer.GetOutputFile().wstring() : printer.GetPrinterName();
    const std::wstring cause = printer.IsPdfOutput() ? plat::LoadString(kWriteFailedTextId) : std::wstring();
    plat::MessageBox(this, FormatMessageInserts(plat::LoadString(kAccessErrorTextId), {target, cause}), {},
                     plat::MB_OK | plat::MB_ICONERROR);
}

void CKelvoraView::OnFilePrintPreview()
{
    plat::PrintInfo info;
    info.preview = true;
    if (!OnPreparePrinting(&info))
        return;
    plat::Printer::GetApplicationPrinter().Preview(this, MakePrintSteps(*this, info));
}

void CKelvoraView::OnBeginPrinting(plat::DC& dc, plat::PrintInfo* info)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->BeginPrinting(dc, info);
}

void CKelvoraView::OnPrint(plat::DC& dc, plat::PrintInfo* info)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->PrintPage(dc, info);
}

void CKelvoraView::OnEndPrinting(plat::DC& dc, plat::PrintInfo* info)
{
    if (CKelvoraVisWnd* active = GetActiveVisWnd())
        active->EndPrinting(dc, info);
}

void CKelvoraView::OnUpdate(CView* sender, LPARAM hint, void* hintObject)
{
    // The windows drop what they held of deleted flags before anything is drawn.
    constexpr LPARAM kHintFlags = 4;
    // A refresh or flag change makes every window drop what it held of deleted flags. A refresh
    // then re-reads everything and returns without passing the hint on.
    if (hint == CKelvoraDoc::HintRefresh || hint == kHintFlags)
        for (auto& window : m_visWnds)
            window->OnFlagsChanged();
    if (hint == CKelvoraDoc::HintRefresh) {
        Refresh();
        return;
    }
    if (hint == CKelvoraDoc::HintDisplaySettings)
        for (auto& window : m_visWnds)
            ApplyGraphSettings(*window);
    if (hint == CKelvoraDoc::HintDataChanged) {
        // Changed data is stored into signals and refreshed before any window receives the hint.
        m_document.UpdateSignals(false);
        m_document.RefreshSignals();
    }
    for (auto& window : m_visWnds)
        window->OnUpdate(sender, hint, hintObject);
}

void CKelvoraView::OnInitialUpdate(CKelvoraView* other)
{
    if (other != nullptr) {
        // The settings go through the document record's element, as they
        // come when the document opens.
        CXmlArchive writer(true);
        writer.BeginElement("Document", true);
        other->SaveVisSettings(writer);
        writer.EndElement(true);
        CXmlArchive archive = CXmlArchive::FromText(writer.GetOutputText(), true);
        CXmlArchive settings(false);
        if (archive.FindElement("Document", false, true) && archive.EnterElement(settings, true))
            LoadVisSettings(settings);
    }
    // With or without a source view, the windows are finally told, with no sender, that the
    // document opened.
    OnUpdate(nullptr, CKelvoraDoc::HintOpened, nullptr);
}

void CKelvoraView::LoadVisSettings(CXmlArchive& archive)
{
    // Each window reads its own part in window order, the same order that SaveVisSettings writes.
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
    // Without allWindows only the window in front moves; the hidden ones keep their position.
    if (!allWindows) {
        if (CKelvoraVisWnd* active = GetActiveVisWnd())
            active->SetTimePosition(time);
        return;
    }
    for (auto& window : m_visWnds)
        window->SetTimePosition(time);
}

// True only when tab 0 is selected and its window exists.
bool CKelvoraView::IsGraphActive() { return m_tabBar.GetCurSel() == 0 && GetActiveVisWnd() != nullptr; }

void CKelvoraView::ZoomGraphToRange(std::int64_t from, std::int64_t to)
{
    // The graph is zoomed even while the table is in front.
    if (auto* graph = dynamic_cast<CVisGraph*>(GetVisWnd(0)))
        graph->ZoomToRange(from, to);
}

bool CKelvoraView::OnCmdMsg(UINT id, plat::CommandState* state)
{
    // The active window may claim any command first, even one handled below.
    if (auto* target = dynamic_cast<CCmdTarget*>(GetActiveVisWnd()); target != nullptr && target->OnCmdMsg(id, state))
        return true;
    switch (id) {
    case CmdRefresh:
        // A null state means execution; a non-null state is only a query for the enabled state.
        if (state == nullptr)
            Refresh();
        return true;
    case CmdPrint:
    case CmdPrintPreview:
        if (state != nullptr)
            state->enabled = !m_document.IsEmpty();
        else if (m_document.IsEmpty())
            return true;
        else if (id == CmdPrint)
            OnFilePrint();
        else
            OnFilePrintPreview();
        return true;
    case CmdShowGraph:
    case CmdShowTable: {
        const int tab = id == CmdShowGraph ? 0 : 1;
        if (state != nullptr) {
            // Each tab command shows as a radio item, checked for the selected tab and disabled
            // when its window is missing.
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
