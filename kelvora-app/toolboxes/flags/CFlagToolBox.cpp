/*
 * Hosts the flag list control and two owner-drawn buttons, Group and Ungroup, in a tool box. It
 * lays them out, routes the list's notifications to the active view and document, and stores the
 * sort mode and column widths in the profile. Button enabling is throttled: UpdateButtons
 * refreshes only when the tick value differs from the last update made by any box, and otherwise
 * arms a timer that keeps retrying until an update goes through. Refresh and OnFlagsChanged are
 * the entry points through which document changes reach the list and the other views.
 */
#include "kelvora-app/toolboxes/flags/CFlagToolBox.h"

#include "core/TextHelpers.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentView.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/ActiveView.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/CursorPos.h"
#include "platform/DC.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "signals/TickCount.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <cstring>

namespace {

// Profile entry names under this box's state section.
constexpr const wchar_t* kSortModeEntry = L"SortMode";
constexpr const wchar_t* kColumnsEntry = L"TableColumns";
// Hints passed to UpdateAllViews: kHintFlags after flag edits, kHintAll after chain levels change.
constexpr LPARAM kHintFlags = 4;
constexpr LPARAM kHintAll = 0;

// The tick of the last button update, shared by every box.
DWORD g_lastButtonTick = 0;

// Measures text in the default font, the one the buttons use.
SIZE TextExtent(const std::wstring& text)
{
    plat::Bitmap probe(1, 1);
    plat::DC dc(probe);
    dc.SelectObject(*GetDefaultFont());
    return dc.GetTextExtent(text);
}

} // namespace

// The tick source is a member so that UpdateButtons can call it. It defaults to GetTickCount.
CFlagToolBox::CFlagToolBox() : m_tick([] { return GetTickCount(); })
{
    m_minHorzSize = SIZE{100, 100};
    m_minVertSize = SIZE{100, 120};
    m_minFloatSize = SIZE{100, 96};
}

CFlagToolBox::~CFlagToolBox() { DestroyWindow(); }

int CFlagToolBox::OnCreate()
{
    if (CToolBox::OnCreate() == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kToolBoxSizingEdges);
    // The disabled images are derived from whatever normal images loaded, so a missing bitmap
    // leaves both sets empty.
    plat::Bitmap strip;
    if (strip.LoadFromResource(kButtonBitmap))
        m_buttonImages.Add(strip);
    m_disabledButtonImages = m_buttonImages.MakeDisabledCopy();
    const RECT empty{0, 0, 0, 0};
    // Failing to create the list or either button fails the whole creation.
    if (!m_list.Create(this, CFlagListCtrl::kId, empty, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    m_list.ModifyStyleEx(0, plat::WS_EX_CLIENTEDGE);
    int image = 0;
    // Field 0 of each text resource is the button caption and field 1 is its tooltip. The buttons
    // take images 0 and 1 in this order.
    for (auto [button, id, texts] : {std::tuple{&m_groupButton, kGroupButtonId, kGroupTexts},
                                     std::tuple{&m_ungroupButton, kUngroupButtonId, kUngroupTexts}}) {
        if (!button->Create(this, id, empty, plat::WS_CHILD | plat::WS_VISIBLE))
            return -1;
        button->SetFont(GetDefaultFont());
        button->SetImage(&m_buttonImages, image++, &m_disabledButtonImages);
        button->SetWindowText(LoadStringField(texts, 0));
    }
    if (m_tips.Create()) {
        m_tips.AddTool(m_groupButton, LoadStringField(kGroupTexts, 1));
        m_tips.AddTool(m_ungroupButton, LoadStringField(kUngroupTexts, 1));
        m_tips.Activate(true);
    }
    // The list starts empty until Refresh supplies a document.
    m_list.Fill(nullptr, nullptr);
    UpdateButtons();
    Invalidate();
    return 0;
}

void CFlagToolBox::OnDestroy()
{
    m_tips.DestroyWindow();
    CToolBox::OnDestroy();
}

void CFlagToolBox::OnSize(UINT type, int cx, int cy)
{
    CToolBox::OnSize(type, cx, cy);
    const SIZE group = TextExtent(m_groupButton.GetWindowText());
    const SIZE ungroup = TextExtent(m_ungroupButton.GetWindowText());
    const int textHeight = std::max(group.cy, ungroup.cy);
    // The bar is the taller caption plus 14, or 30 when that caption is under 16. For example,
    // text 16 high gives a 30 bar and buttons 24 high.
    const int bar = textHeight >= 16 && textHeight <= 2147483639 ? textHeight + 14 : 30;
    // Each button is its caption width plus 40, and Ungroup starts 4 pixels after Group ends.
    m_groupButton.MoveWindow(0, 2, group.cx + 40, bar - 6);
    m_ungroupButton.MoveWindow(group.cx + 44, 2, ungroup.cx + 40, bar - 6);
    // The list fills the rest, and its height never goes below 0.
    m_list.MoveWindow(0, bar, cx, std::max(0, cy - bar));
    Invalidate();
}

void CFlagToolBox::OnSetFocus(plat::Wnd* oldWnd)
{
    CToolBox::OnSetFocus(oldWnd);
    // Focus given to the box goes on to the list unless the box is minimised.
    if (!IsMinimized() && m_list.IsCreated())
        m_list.SetFocus();
}

void CFlagToolBox::Refresh(bool clear)
{
    // A hidden box, or clear set, empties the list rather than showing the active document.
    CKelvoraDoc* document = IsWindowVisible() && !clear ? GetActiveViewDocument() : nullptr;
    m_list.Fill(document, nullptr);
    UpdateButtons();
    Invalidate();
}

void CFlagToolBox::ShowEntry(CFlagListCtrlEntry* entry)
{
    CFlag* flag = AsFlag(entry);
    // A collapsed group has no member rows, so it is expanded and refilled before the member can
    // be selected.
    if (flag != nullptr && flag->HasGroup() && !flag->GetGroup()->IsExpanded()) {
        flag->GetGroup()->Expand();
        m_list.Fill(m_list.GetDocument(), entry);
    }
    m_list.SelectEntry(entry, true);
    UpdateButtons();
}

bool CFlagToolBox::UpdateButtons()
{
    // Returns true only when the buttons were actually updated.
    const DWORD tick = m_tick();
    if (tick != g_lastButtonTick) {
        g_lastButtonTick = tick;
        m_groupButton.EnableWindow(m_list.CanGroup());
        m_ungroupButton.EnableWindow(m_list.CanUngroup());
        return true;
    }
    // A skipped update arms the timer once; OnTimer retries until one succeeds.
    if (!m_buttonTimerPending) {
        m_buttonTimerPending = true;
        SetTimer(kButtonTimer, kButtonTimerMs);
    }
    return false;
}

void CFlagToolBox::OnTimer(UINT id)
{
    if (id != kButtonTimer)
        return CToolBox::OnTimer(id);
    // The timer stays armed until an update goes through.
    if (UpdateButtons()) {
        KillTimer(kButtonTimer);
        m_buttonTimerPending = false;
    }
}

void CFlagToolBox::OnFlagsChanged(LPARAM hint)
{
    // Other tool boxes are updated first, then every view of the active document with the given
    // hint, then the buttons.
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kId, this, false);
    if (CKelvoraDoc* document = GetActiveViewDocument())
        document->UpdateAllViews(nullptr, hint);
    UpdateButtons();
}

bool CFlagToolBox::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    CKelvoraDoc* document = GetActiveViewDocument();
    // Notifications are handled only for this box's list and only while a document is active.
    if (id != CFlagListCtrl::kId || document == nullptr)
        return CToolBox::OnNotify(id, header, result);
    switch (header->code) {
    case CFlagListCtrl::kNotifyScrollToEntry: {
        const CFlagListCtrlEntry* entry = m_list.GetRowEntry(m_list.GetNextItem(-1, LVNI_FOCUSED));
        if (auto* view = dynamic_cast<IDocumentView*>(GetActiveToolBoxView()); view != nullptr && entry != nullptr)
            view->ScrollToTime(entry->GetTime(), false);
        return true;
    }
    case CFlagListCtrl::kNotifyMeasureWithCursors:
        if (IViewHost* host = GetViewHost())
            host->PopUpMeasureToolBox(plat::GetCursorPos());
        return true;
    case CFlagListCtrl::kNotifyFlagsChanged:
        OnFlagsChanged(kHintFlags);
        return true;
    case CFlagListCtrl::kNotifyChainLevelsChanged:
        OnFlagsChanged(kHintAll);
        return true;
    case LVN_ITEMCHANGED:
        // Only state changes, such as selection, can change the buttons' enabled state. The
        // message still goes on to the base class.
        if (reinterpret_cast<const NMLISTVIEW*>(header)->uChanged & LVIF_STATE)
            UpdateButtons();
        break;
    default:
        break;
    }
    return CToolBox::OnNotify(id, header, result);
}

bool CFlagToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Cancel with lParam 0 comes from a menu or accelerator, not a control, and returns focus to
    // the active view.
    if (id == plat::IDCANCEL && lParam == 0) {
        FocusActiveView(true);
        return true;
    }
    if ((id == kGroupButtonId || id == kUngroupButtonId) && HIWORD(wParam) == COwnerDrawnButton::BN_CLICKED) {
        if (id == kGroupButtonId)
            m_list.OnGroup();
        else
            m_list.OnUngroup();
        // Focus goes back to the list so that keyboard work continues there after a button click.
        m_list.SetFocus();
        UpdateButtons();
        return true;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

void CFlagToolBox::LoadState(const std::wstring& profileName)
{
    CToolBox::LoadState(profileName);
    const std::wstring section = StateSection(profileName, kId);
    // A missing entry keeps the current sort mode.
    m_list.SetSortMode(plat::Profile::GetInt(section, kSortModeEntry, m_list.GetSortMode()));
    std::vector<BYTE> widths;
    const int columns = m_list.GetColumnCount();
    // The blob must hold exactly 4 bytes per column; otherwise all stored widths are ignored. For
    // example, 8 columns need 32 bytes.
    if (!plat::Profile::GetBinary(section, kColumnsEntry, widths) || widths.size() != std::size_t(columns) * 4)
        return;
    // The icon columns keep their fixed width; a negative width is no width.
    for (int column = CFlagListCtrl::kNameColumn; column < columns; ++column) {
        std::int32_t width = 0;
        std::memcpy(&width, widths.data() + std::size_t(column) * 4, 4);
        if (width >= 0)
            m_list.SetColumnWidth(column, width);
    }
}

void CFlagToolBox::SaveState(const std::wstring& profileName)
{
    CToolBox::SaveState(profileName);
    const std::wstring section = StateSection(profileName, kId);
    plat::Profile::WriteInt(section, kSortModeEntry, m_list.GetSortMode());
    // Every column is saved, including the fixed icon columns, as 4 bytes in native byte order,
    // matching what LoadState reads back.
    std::vector<BYTE> widths(std::size_t(m_list.GetColumnCount()) * 4);
    for (int column = 0; column < m_list.GetColumnCount(); ++column) {
        const std::int32_t width = m_list.GetColumnWidth(column);
        std::memcpy(widths.data() + std::size_t(column) * 4, &width, 4);
    }
    plat::Profile::WriteBinary(section, kColumnsEntry, widths);
}
