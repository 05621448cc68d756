/*
 * Glue between the platform window and the selection helper: mouse and key events over the header
 * area go to m_selection, which calls back through the ISignalListWindow overrides to notify
 * views, capture the mouse and switch the drag cursor and scroll timer. Stack numbering,
 * relinking, navigation and page counting hand the document's signal vector to free functions of
 * the same names. The view host supplies the main window, the document menu and the tool boxes,
 * and every use checks it for null first.
 */
#include "kelvora-app/views/CKelvoraVisWnd.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "kelvora-app/views/CSignalHeaderGlyphs.h"
#include "kelvora-app/views/FlagContextMenu.h"
#include "kelvora-app/views/IViewHost.h"
#include "kelvora-app/views/SignalContextMenu.h"
#include "kelvora-app/views/SignalStacks.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "platform/KeyPreview.h"
#include "platform/KeyState.h"
#include "platform/Menu.h"
#include "platform/MenuResource.h"
#include "platform/PopupMenu.h"
#include "signals/CSignal.h"

#include <algorithm>

namespace {

// "Only select signals of same data type".
constexpr UINT kSelectSameDataType = 32889;

// The original program shows its own drag cursor (resources 439 or 205,
// after the cursor-shadow setting); the platform's move cursor stands in.
constexpr UINT kDragCursor = plat::IDC_SIZEALL;

// Update hint: the selection of signals changed.
constexpr LPARAM kSelectionHint = 2;

// WM_KEYFIRST to WM_KEYLAST.
bool IsKeyMessage(UINT message) { return message >= 0x0100 && message <= 0x0109; }

} // namespace

// The document is dereferenced here, so it must not be null; each Acquire is matched by the
// Release in the destructor.
CKelvoraVisWnd::CKelvoraVisWnd(CKelvoraDoc* document, Options options)
    : CVisWnd(document, options), m_selection(*document, *this)
{
    // The header glyphs are shared: the first window loads them, the last
    // one frees them.
    CSignalHeaderGlyphs::Acquire();
}

CKelvoraVisWnd::~CKelvoraVisWnd() { CSignalHeaderGlyphs::Release(); }

// The key preview is installed only after the base window was created; -1 makes the creation fail.
int CKelvoraVisWnd::OnCreate()
{
    if (CVisWnd::OnCreate() != 0)
        return -1;
    // The hook's answer comes from PreTranslateMessage: true only for key messages while the
    // in-place editor is open.
    plat::SetKeyPreview(*this, [this](UINT message, WPARAM key) { return PreTranslateMessage(message, key, 0); });
    return 0;
}

// The base finds no row for any point, so a right click does nothing until a subclass overrides
// this.
int CKelvoraVisWnd::HitTestRow(POINT) { return -1; }

void CKelvoraVisWnd::RedrawSignalArea(bool, bool) {}

void CKelvoraVisWnd::OnSignalButtonDown(UINT keyFlags, POINT point) { m_selection.OnButtonDown(keyFlags, point); }

void CKelvoraVisWnd::OnSignalButtonUp() { m_selection.OnButtonUp(); }

// Passes on the helper's answer, true while the button is held.
bool CKelvoraVisWnd::OnSignalMouseMove(POINT point, int threshold) { return m_selection.OnMouseMove(point, threshold); }

void CKelvoraVisWnd::StartDragByWheel() { m_selection.StartDragByWheel(); }

void CKelvoraVisWnd::CancelDrag() { m_selection.CancelDrag(); }

void CKelvoraVisWnd::OnSignalRButtonDown(UINT keyFlags, POINT point, bool isTable)
{
    const int index = HitTestRow(point);
    // A click outside every header changes no selection and shows no menu.
    if (index == -1)
        return;
    // The index from HitTestRow is taken as valid in the document's signal vector.
    if (!GetDocument()->GetSignals()[std::size_t(index)]->IsSelected()) {
        // A click without Ctrl: the signal becomes the only selected one
        // (unless Shift extends the selection to it).
        OnSignalButtonDown(keyFlags & ~UINT(MK_CONTROL), point);
        // The release follows at once, so the right press completes a click and never starts a
        // drag.
        OnSignalButtonUp();
    }
    IViewHost* host = GetViewHost();
    plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr;
    // Without a main window or a document menu the selection has still changed, but no menu
    // appears.
    if (frame == nullptr || host->GetDocumentMenu() == nullptr)
        return;
    std::unique_ptr<plat::Menu> menu = MakeSignalContextMenu(*host->GetDocumentMenu(), isTable);
    if (menu == nullptr)
        return;
    // The frame's routing passes the command through the view to this window.
    ClientToScreen(&point);
    plat::TrackPopupMenu(*menu, point, frame);
}

void CKelvoraVisWnd::OnSignalKeyDown(UINT virtualKey)
{
    // Modifiers come from the key state at handling time, not from the message.
    const UINT modifiers = plat::GetKeyModifiers();
    const bool shift = (modifiers & MK_SHIFT) != 0;
    const bool control = (modifiers & MK_CONTROL) != 0;
    // Ctrl+Shift+A becomes the same-data-type selection command sent through the main window's
    // routing; without a main window the key is dropped, and it never reaches the selection
    // helper.
    if (virtualKey == 'A' && shift && control) {
        IViewHost* host = GetViewHost();
        if (plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr)
            frame->SendMessage(WM_COMMAND, kSelectSameDataType, 0);
        return;
    }
    // Every other key, plain A included, goes to the helper with both modifier states.
    m_selection.OnKeyDown(virtualKey, shift, control);
}

bool CKelvoraVisWnd::IsActiveVisWnd() const
{
    // False before the view is set and whenever another tab is current.
    return m_view != nullptr && m_view->GetActiveVisWnd() == this;
}

int CKelvoraVisWnd::NumberStacks() { return m_selection.Renumber(); }

void CKelvoraVisWnd::RelinkStacks(CSignal* signal)
{
    const std::vector<CSignal*>& signals = GetDocument()->GetSignals();
    ::RelinkStacks(signals);
    const auto it = std::find(signals.begin(), signals.end(), signal);
    // The null check keeps a null signal at -1 even if the vector held a null entry; a signal
    // third in the list gives 2.
    const int index = signal != nullptr && it != signals.end() ? int(it - signals.begin()) : -1;
    // Focus and anchor both land on the same index, so a later Shift extension starts from this
    // signal.
    GetDocument()->SetFocusSignalIndex(index);
    GetDocument()->SetAnchorSignalIndex(index);
}

int CKelvoraVisWnd::NextShownSignal(int start, int step) const
{
    return ::NextShownSignal(GetDocument()->GetSignals(), start, step);
}

int CKelvoraVisWnd::CountSignalPages(int firstPage, int laterPage, int afterLast, int gap, bool widthMode,
                                     double factor) const
{
    return ::CountSignalPages(GetDocument()->GetSignals(), firstPage, laterPage, afterLast, gap, widthMode, factor);
}

void CKelvoraVisWnd::UpdatePropertyToolBox(int mode)
{
    IViewHost* host = GetViewHost();
    // Nothing happens without a host or when it has no Properties tool box.
    if (host == nullptr || !host->HasPropertiesToolBox())
        return;
    const bool isOwner = host->GetPropertiesOwner() == this;
    if (mode == 0) {
        // Mode 0 clears only this window's contents, leaving another window's selection shown.
        if (isOwner)
            host->SetPropertyObjects(nullptr, {});
        return;
    }
    const CDocFrame* child = host->GetActiveChildFrame();
    // Only a window of the active child frame's active view may fill the tool box.
    if (m_view == nullptr || child == nullptr || child->GetActiveView() != static_cast<CView*>(m_view))
        return;
    // Mode 1 passes when this window already owns the tool box; otherwise, as for mode 2, this
    // window must hold the focus.
    if (!(mode == 1 && isOwner) && plat::Wnd::GetFocus() != this)
        return;
    // Selected signals in document order; an empty list is still set, with this window as owner.
    std::vector<CSignal*> selected;
    for (CSignal* signal : GetDocument()->GetSignals())
        if (signal->IsSelected())
            selected.push_back(signal);
    host->SetPropertyObjects(this, selected);
}

void CKelvoraVisWnd::NotifySelectionChanged(CView* sender)
{
    // A null sender gives every view the hint.
    GetDocument()->UpdateAllViews(sender, kSelectionHint);
    if (IViewHost* host = GetViewHost())
        host->ShowSignalSelection(*GetDocument());
}

// fromView names the owning view as sender; otherwise no view is named.
void CKelvoraVisWnd::ReportSelectionChange(bool fromView) { NotifySelectionChanged(fromView ? m_view : nullptr); }

bool CKelvoraVisWnd::PreTranslateMessage(UINT message, WPARAM, LPARAM)
{
    // The key is left to the editor, which holds the focus, and no accelerator
    // of the frame may take it first.
    return m_inPlaceEditor.IsOpen() && IsKeyMessage(message);
}

void CKelvoraVisWnd::CaptureMouse(bool capture)
{
    // Release only when this window holds the capture, so another window's capture stays.
    if (capture)
        SetCapture();
    else if (GetCapture() == this)
        ReleaseCapture();
}

void CKelvoraVisWnd::ShowDragFeedback(bool dragging)
{
    // Cursor and scroll timer switch together, so the timer runs just while dragging.
    SetCursor(dragging ? kDragCursor : plat::IDC_ARROW);
    if (dragging)
        SetTimer(kDragScrollTimer, kDragScrollMs);
    else
        KillTimer(kDragScrollTimer);
}

void CKelvoraVisWnd::ShowResourceMenu(UINT menuId, int position, POINT point)
{
    // The loaded menu is owned here and freed on return; a missing resource or pop-up shows
    // nothing.
    const std::unique_ptr<plat::Menu> menu = plat::LoadMenu(menuId);
    if (const plat::Menu* popup = menu != nullptr ? menu->GetSubMenu(position) : nullptr)
        ShowContextMenu(*popup, point);
}

void CKelvoraVisWnd::ShowFlagMenu(POINT point)
{
    constexpr UINT kFlagMenu = 188;
    const std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kFlagMenu);
    plat::Menu* popup = menu != nullptr ? menu->GetSubMenu(0) : nullptr;
    const CFlag* flag = GetContextFlag();
    // Both the pop-up and a context flag are needed; the entries are prepared for that flag before
    // showing.
    if (popup == nullptr || flag == nullptr)
        return;
    PrepareFlagContextMenu(*popup, *flag);
    ShowContextMenu(*popup, point);
}

void CKelvoraVisWnd::ShowContextMenu(const plat::Menu& menu, POINT point)
{
    IViewHost* host = GetViewHost();
    // Falls back to this window as owner, so its commands then come here.
    plat::Wnd* owner = host != nullptr && host->GetMainWindow() != nullptr ? host->GetMainWindow() : this;
    ClientToScreen(&point);
    plat::TrackPopupMenu(menu, point, owner);
}
