/*
 * Runs the Signals tool window: it creates the tool bar, filter edit and list, lays them out, and
 * keeps the list bound to the active document. Selection flows both ways. The views' selection
 * enters through ShowDocumentSelection, while LVN_ITEMCHANGED notifications from the list are
 * folded into one posted refresh that pushes the selection to the document and Properties.
 * m_selectionBusy stops that round trip while the box writes the list itself. m_settingFilterText
 * keeps Sync's own edit updates from refiltering. The first column layout waits behind
 * HoldFirstLayout and ReleaseFirstLayout until a usable width is known.
 */
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/MainFrameWnd.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>

namespace {

// The strip's images are indexed by a button's offset from kSourcesButton, and the tip strings
// follow the same order starting at kFirstButtonTip.
constexpr UINT kButtonBitmap = 456;
constexpr UINT kFirstButtonTip = 494;
constexpr UINT kFilterTip = 501;
// Posted rather than handled at once, so one refresh runs after the list has delivered a whole
// batch of item changes.
constexpr UINT kDeferredRefresh = WM_USER;
constexpr DWORD kEditLabels = LVS_EDITLABELS;
// Profile entry that holds the sync button's check as 1 or 0.
constexpr const wchar_t* kSyncEntry = L"SyncSelection";

} // namespace

CSignalToolBox::CSignalToolBox()
{
    m_minHorzSize = SIZE{120, 160};
    m_minVertSize = SIZE{120, 140};
    m_minFloatSize = SIZE{120, 140};
    // Sync starts checked, and LoadState uses this check as its default when the profile has no
    // entry.
    GetButton(kSyncButton).SetCheck(true);
}

CSignalToolBox::~CSignalToolBox() { DestroyWindow(); }

int CSignalToolBox::OnCreate()
{
    if (CToolBox::OnCreate() == -1)
        return -1;
    // Docked at a side, a new box shows its list's default columns whole
    // (the list's border and the room its columns leave included).
    const int width = CSignalListCtrl::GetDefaultNameColumnWidth() + CSignalListCtrl::GetDefaultSymbolColumnWidth() +
                      3 * plat::GetSystemMetrics(SM_CXVSCROLL) / 2 + 4;
    // The sizes only ever grow, so a larger stored width survives. Example: default widths 150 and
    // 60 with a 17-pixel scroll bar give 210 + 25 + 4 = 239, since 3*17/2 truncates to 25.
    m_vertSize.cx = std::max(m_vertSize.cx, width);
    m_preferredVertSize.cx = std::max(m_preferredVertSize.cx, width);
    SetToolBoxStyle(GetToolBoxStyle() | kToolBoxSizingEdges);
    plat::Bitmap strip;
    if (strip.LoadFromResource(kButtonBitmap))
        m_buttonImages.Add(strip);
    // If the strip fails to load, nothing is added and the disabled copy is made from the empty
    // list.
    m_disabledButtonImages = m_buttonImages.MakeDisabledCopy();
    const RECT empty{0, 0, 0, 0};
    if (!m_filterEdit.Create(this, kFilterEditId, empty, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    m_filterEdit.ModifyStyleEx(0, plat::WS_EX_CLIENTEDGE);
    m_filterEdit.SetFont(GetDefaultFont());
    // The edit stays disabled until Sync binds a document and asks for the edit to be reset.
    m_filterEdit.EnableWindow(false);
    if (!m_list.Create(this, kListId, empty, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    m_list.ModifyListStyle(0, kEditLabels);
    m_list.ModifyStyleEx(0, plat::WS_EX_CLIENTEDGE);
    m_list.SetDisplayFlags(1);
    for (UINT id = kSourcesButton; id <= kSyncButton; ++id) {
        CCheckImageButton& button = GetButton(id);
        // All seven buttons are created so that ids, images and tips line up, but only Sources,
        // Groups and Sync are made visible. OnSize positions only those three.
        const bool shown = id == kSourcesButton || id == kGroupsButton || id == kSyncButton;
        if (!button.Create(this, id, empty, plat::WS_CHILD | (shown ? plat::WS_VISIBLE : 0)))
            return -1;
        button.SetFlat(true);
        button.SetTabStop(false);
        button.SetFont(GetDefaultFont());
        button.SetImage(&m_buttonImages, int(id - kSourcesButton), &m_disabledButtonImages);
        button.SetWindowText(std::wstring());
    }
    // No document is bound yet, so this leaves the document buttons disabled and unchecked.
    UpdateButtons();
    if (!m_tips.Create())
        return -1;
    for (UINT id = kSourcesButton; id <= kSyncButton; ++id)
        m_tips.AddTool(GetButton(id), plat::LoadString(kFirstButtonTip + id - kSourcesButton));
    m_tips.AddTool(m_filterEdit, plat::LoadString(kFilterTip));
    m_tips.Activate(true);
    return 0;
}

void CSignalToolBox::OnDestroy()
{
    m_tips.DestroyWindow();
    // The list is told to show no document before m_document is cleared, the same unbinding Sync
    // does when no document is active.
    m_list.ShowDocument(nullptr, nullptr, kShownFlag, nullptr);
    m_document = nullptr;
    CToolBox::OnDestroy();
}

void CSignalToolBox::OnSize(UINT type, int cx, int cy)
{
    CToolBox::OnSize(type, cx, cy);
    // a is the row height: the font's height plus 4, but at least 22. Example: tmHeight 16 gives
    // 20, so a = 22. The buttons then sit at x 0 and 26, and Sync at cx-22 but never left of 52.
    // The filter edit sits at y 26, and the list starts at y 52 with height cy-52, clamped at 0.
    const int a = std::max(GetFontMetrics(*GetDefaultFont()).tmHeight + 4, 22);
    GetButton(kSourcesButton).MoveWindow(0, 2, a, a);
    GetButton(kGroupsButton).MoveWindow(a + 4, 2, a, a);
    GetButton(kSyncButton).MoveWindow(std::max(cx - a, 2 * (a + 4)), 2, a, a);
    m_filterEdit.MoveWindow(0, a + 4, cx, a);
    m_list.MoveWindow(0, 2 * (a + 4), cx, std::max(0, cy - 2 * (a + 4)));
    // Every resize is a chance to take the pending first layout. TakeFirstLayout ignores it while
    // any hold is on.
    TakeFirstLayout(cx);
}

void CSignalToolBox::TakeFirstLayout(int width)
{
    // Widths outside 1..29999 and a minimised box are passed over. Clearing the flag afterwards
    // keeps later resizes from resetting the column widths again.
    if (!m_firstLayoutPending || m_firstLayoutHolds > 0 || width < 1 || width > 29999 || IsMinimized())
        return;
    m_list.SetDisplayFlags(14);
    m_list.ResetColumnWidths();
    m_firstLayoutPending = false;
}

void CSignalToolBox::ReleaseFirstLayout()
{
    // Extra releases are ignored, so the count never drops below zero.
    if (m_firstLayoutHolds > 0)
        --m_firstLayoutHolds;
    // A hidden box waits for the size it is shown at.
    if (m_firstLayoutHolds > 0 || !IsWindowVisible())
        return;
    RECT client;
    GetClientRect(&client);
    // The current client width is used directly, because no size event need follow the release.
    TakeFirstLayout(client.Width());
}

void CSignalToolBox::Restore()
{
    // Minimised since the start, the box passes through the strip's size and
    // its row's interim ones on its way back.
    HoldFirstLayout();
    CToolBox::Restore();
    ReleaseFirstLayout();
}

bool CSignalToolBox::HasActiveDocument() const
{
    IViewHost* host = GetViewHost();
    const CDocFrame* child = host != nullptr ? host->GetActiveChildFrame() : nullptr;
    // True only when the box's document is the one in the active child frame. List notifications
    // are ignored while the box shows a different document or none.
    return child != nullptr && m_document != nullptr && child->GetDocument() == m_document;
}

void CSignalToolBox::Sync(bool noDocument, bool resetFilterEdit)
{
    IViewHost* host = GetViewHost();
    const CDocFrame* child = host != nullptr ? host->GetActiveChildFrame() : nullptr;
    // A document that is being destroyed counts as none, so the list is never bound to it.
    auto* document = child != nullptr ? dynamic_cast<CKelvoraDoc*>(child->GetDocument()) : nullptr;
    if (document != nullptr && document->IsBeingDestroyed())
        document = nullptr;
    // Any filter-edit notification raised until the flag is cleared is ignored by OnFilterCommand,
    // so setting the edit's text here does not refilter.
    m_settingFilterText = true;
    // A hidden box shows no document, even when one is active.
    if (!IsWindowVisible() || document == nullptr || noDocument) {
        m_document = nullptr;
        m_list.ShowDocument(nullptr, nullptr, kShownFlag, nullptr);
        m_filterEdit.EnableWindow(false);
        m_filterEdit.SetText(std::wstring());
        // The Properties tool box loses its objects only if this box was their owner.
        ClearPropertiesIfOwner();
    } else {
        m_document = document;
        const std::wstring pattern = document->GetSignalFilterText();
        m_list.ShowDocument(document, nullptr, kShownFlag, pattern.c_str());
        // When the change came from typing, the edit's text is left as the user typed it.
        if (resetFilterEdit) {
            m_filterEdit.EnableWindow(true);
            m_filterEdit.SetText(pattern);
        }
        // Matches are highlighted only while the filter edit has the focus; OnFilterCommand turns
        // this off again on kill focus.
        m_list.SetMatchHighlight(plat::Wnd::GetFocus() == &m_filterEdit);
        if (IsSyncSelection())
            ShowDocumentSelection(document);
    }
    m_settingFilterText = false;
    UpdateButtons();
}

void CSignalToolBox::ShowDocumentSelection(CKelvoraDoc* document)
{
    // Only the bound document's selection is mirrored, and only while sync is on.
    if (document == nullptr || document != m_document || !IsSyncSelection())
        return;
    // Set while the rows are written, so the LVN_ITEMCHANGED notifications this causes post no
    // refresh that would push the selection straight back.
    m_selectionBusy = true;
    CSignal* current = document->GetCurrentSignal();
    const int anchorIndex = document->GetAnchorSignalIndex();
    const auto& signals = document->GetSignals();
    // An anchor index outside the signal vector means no anchor. anchorRow then stays -1 and the
    // selection mark is cleared.
    CSignal* anchor = anchorIndex >= 0 && std::size_t(anchorIndex) < signals.size() ? signals[std::size_t(anchorIndex)]
                                                                                    : nullptr;
    int anchorRow = -1;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        CSignal* signal = m_list.GetRowSignal(row);
        UINT state = 0;
        if (signal != nullptr && signal->IsSelected())
            state |= LVIS_SELECTED;
        if (signal != nullptr && signal == current)
            state |= LVIS_FOCUSED;
        // Both bits are written on every row, so group rows and rows whose signal is unselected
        // lose them.
        m_list.SetItemState(row, state, LVIS_SELECTED | LVIS_FOCUSED);
        if (signal != nullptr && signal == anchor)
            anchorRow = row;
    }
    m_list.SetSelectionMark(anchorRow);
    m_selectionBusy = false;
    UpdateButtons();
}

void CSignalToolBox::PushSelectionToDocument()
{
    if (m_document == nullptr || !IsSyncSelection())
        return;
    m_document->SelectSignals(-4, 0);
    // Only selected rows whose signal is shown mark that signal selected. Group rows and hidden
    // signals add nothing.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (CSignal* signal = m_list.GetRowSignal(row); signal != nullptr && signal->IsShown())
            signal->SetSelected(true);
    const auto& signals = m_document->GetSignals();
    auto indexOf = [&signals](CSignal* signal) {
        const auto found = std::find(signals.begin(), signals.end(), signal);
        // indexOf returns -1 for a null signal or for one that is not in the document.
        return signal != nullptr && found != signals.end() ? int(found - signals.begin()) : -1;
    };
    // Focus and anchor change only when the list has a focused signal row; otherwise the document
    // keeps its previous ones.
    if (CSignal* focused = m_list.GetFocusedSignal()) {
        m_document->SetFocusSignalIndex(indexOf(focused));
        m_document->SetAnchorSignalIndex(indexOf(m_list.GetRowSignal(m_list.GetSelectionMark())));
    }
    m_document->UpdateAllViews(nullptr, CKelvoraDoc::HintDataChanged, nullptr);
}

void CSignalToolBox::HandOverProperties(bool asOwner)
{
    IViewHost* host = GetViewHost();
    if (host == nullptr || !host->HasPropertiesToolBox())
        return;
    // The owner is identified by the box's plat::Wnd address as a void pointer.
    // ClearPropertiesIfOwner compares the same form, so both places must cast the same way.
    const void* owner = asOwner ? static_cast<const void*>(static_cast<const plat::Wnd*>(this))
                                : host->GetPropertiesOwner();
    // Without asOwner the current owner is passed back unchanged, and only the object list is
    // replaced.
    host->SetPropertyObjects(owner, m_list.GetSelectedSignals());
}

void CSignalToolBox::ClearPropertiesIfOwner()
{
    IViewHost* host = GetViewHost();
    if (host != nullptr && host->HasPropertiesToolBox() &&
        host->GetPropertiesOwner() == static_cast<const void*>(static_cast<const plat::Wnd*>(this)))
        host->SetPropertyObjects(nullptr, {});
}

void CSignalToolBox::OnSetFocus(plat::Wnd* oldWnd)
{
    CToolBox::OnSetFocus(oldWnd);
    // A minimised box neither takes over Properties nor pushes its selection.
    if (IsMinimized())
        return;
    HandOverProperties(true);
    PushSelectionToDocument();
    // Focus moves on to the list, where keyboard commands arrive and where WantsCommand checks for
    // it.
    m_list.SetFocus();
}

LRESULT CSignalToolBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handles the refresh posted by OnNotify: one pass for the whole batch of changes. It then
    // clears the busy flag so the next change posts again.
    if (message == kDeferredRefresh) {
        UpdateButtons();
        HandOverProperties(false);
        PushSelectionToDocument();
        m_selectionBusy = false;
        return 0;
    }
    return CToolBox::WindowProc(message, wParam, lParam);
}

bool CSignalToolBox::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (id != kListId)
        return CToolBox::OnNotify(id, header, result);
    *result = 0;
    switch (header->code) {
    case LVN_ITEMCHANGED: {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        // Many state changes of one user action cause one refresh.
        if ((change->uChanged & LVIF_STATE) && !m_selectionBusy) {
            m_selectionBusy = true;
            PostMessage(kDeferredRefresh);
        }
        return true;
    }
    case CSignalListCtrl::kNotifyChecksChanged:
        OnChecksChanged();
        return true;
    case CSignalListCtrl::kNotifyKeys:
        OnListKeys();
        return true;
    default: return false;
    }
}

void CSignalToolBox::OnChecksChanged()
{
    if (!HasActiveDocument())
        return;
    CKelvoraDoc* document = m_document;
    // The check states are written to the signals' shown flag before the selection is pushed. As a
    // result, signals that were just hidden are not selected in the document.
    m_list.StoreCheckStates(kShownFlag);
    PushSelectionToDocument();
    document->ClearTrailingBackground();
    document->UpdateAllViews(nullptr, CKelvoraDoc::HintSignalRows, nullptr);
    if (IViewHost* host = GetViewHost()) {
        const void* sender = static_cast<const CToolBox*>(this);
        // Only the measure and video tool boxes are told, with this box passed as the sender.
        host->UpdateToolBoxes(kMeasureToolBox, sender, false);
        host->UpdateToolBoxes(kVideoToolBox, sender, false);
    }
}

void CSignalToolBox::OnListKeys()
{
    if (!HasActiveDocument())
        return;
    // A key notification runs a main-menu command. A alone runs 32875 and Shift+A runs 32889, the
    // ids that CSignalToolBoxCommands.cpp names kSelectAll and kSelectSameDataType. Any other
    // notified key runs 32870, which opens Properties.
    if (m_list.GetNotifiedKey() == 'A')
        RunCommand(m_list.WasNotifiedWithShift() ? 32889 : 32875);
    else
        RunCommand(32870);
}

void CSignalToolBox::RunCommand(UINT id)
{
    IViewHost* host = GetViewHost();
    // The command is sent through the main window so it takes the frame's usual route. Without a
    // frame the box handles the command itself.
    if (plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr)
        frame->SendMessage(WM_COMMAND, id, 0);
    else
        OnCmdMsg(id, nullptr);
}

bool CSignalToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == kFilterEditId) {
        OnFilterCommand(code);
        return true;
    }
    // Only an IDCANCEL that no control sent (lParam 0) moves the focus out to the view.
    if (id == plat::IDCANCEL && lParam == 0) {
        LeaveForTheView();
        return true;
    }
    // Of the buttons' notifications, only clicks are acted on.
    if (id >= kSourcesButton && id <= kSyncButton && code == COwnerDrawnButton::BN_CLICKED) {
        OnToolBarCommand(id);
        return true;
    }
    // Other ids try the box's own command handler before the base class.
    if (OnCmdMsg(id, nullptr))
        return true;
    return CToolBox::OnCommand(wParam, lParam);
}

void CSignalToolBox::LeaveForTheView()
{
    IViewHost* host = GetViewHost();
    const CDocFrame* child = host != nullptr ? host->GetActiveChildFrame() : nullptr;
    if (auto* view = child != nullptr ? dynamic_cast<plat::Wnd*>(child->GetActiveView()) : nullptr) {
        view->SetFocus();
        return;
    }
    if (plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr)
        frame->SetFocus();
    // Reached only when no active view took the focus; the box then also gives up any Properties
    // it owns.
    ClearPropertiesIfOwner();
}

void CSignalToolBox::OnFilterCommand(UINT code)
{
    // Losing the focus only turns highlighting off; the filter text stays.
    if (code == CSignalFilterEdit::EN_KILLFOCUS) {
        m_list.SetMatchHighlight(false);
        return;
    }
    // Gaining the focus refilters as well, so Sync turns highlighting on. Changes made by Sync
    // itself, and any change while no document is bound, are ignored.
    if ((code != CSignalFilterEdit::EN_SETFOCUS && code != CLineEdit::EN_CHANGE) || m_settingFilterText ||
        m_document == nullptr)
        return;
    // Typing filters at once, character by character.
    m_document->SetSignalFilterText(m_filterEdit.GetEditText().c_str());
    // resetFilterEdit false leaves the edit's text exactly as typed.
    Sync(false, false);
}

void CSignalToolBox::LoadState(const std::wstring& profileName)
{
    CToolBox::LoadState(profileName);
    const std::wstring section = StateSection(profileName, kSignalsToolBox);
    // A missing entry keeps the current check, which the constructor set on.
    GetButton(kSyncButton).SetCheck(plat::Profile::GetInt(section, kSyncEntry, IsSyncSelection() ? 1 : 0) != 0);
}

void CSignalToolBox::SaveState(const std::wstring& profileName)
{
    CToolBox::SaveState(profileName);
    plat::Profile::WriteInt(StateSection(profileName, kSignalsToolBox), kSyncEntry, IsSyncSelection() ? 1 : 0);
}
