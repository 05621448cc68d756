/*
 * Keeps the entries as pairs of text and signal pointer with one selection index, and paints the
 * closed look of a combo box from them. A click hands the control, as both choice property and
 * text provider, to a drop-down list that calls SelectIndex with the user's choice.
 */
#include "kelvora-app/toolboxes/video/CVideoSignalList.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "ui/CTextChoiceDropDownList.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

void CVideoSignalList::ResetContent()
{
    m_entries.clear();
    // -1 means nothing is selected; GetText(-1) then gives an empty string, so the field paints
    // blank.
    m_selection = -1;
    Invalidate();
}

int CVideoSignalList::AddString(const std::wstring& text, CSignal* data)
{
    m_entries.push_back({text, data});
    // Entries are only appended, so the returned index is always the last one.
    return int(m_entries.size()) - 1;
}

void CVideoSignalList::SetCurSel(int index)
{
    // An out-of-range index selects nothing rather than being kept.
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    Invalidate();
}

CSignal* CVideoSignalList::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[std::size_t(index)].data : nullptr;
}

std::wstring CVideoSignalList::GetText(std::int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_entries[std::size_t(index)].text : std::wstring();
}

void CVideoSignalList::SelectIndex(std::int32_t index)
{
    SetCurSel(index);
    // Only the user's choice notifies the parent; SetCurSel on its own stays silent, so filling
    // the list raises no selection change.
    NotifyParentCommand(*this, CBN_SELCHANGE);
}

// OnPaint fills the whole client area itself, so the erase is skipped.
bool CVideoSignalList::OnEraseBkgnd(plat::DC&) { return true; }

void CVideoSignalList::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled();
    dc.FillSolidRect(client, plat::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    dc.Draw3dRect(client, plat::GetSysColor(COLOR_BTNSHADOW), plat::GetSysColor(COLOR_BTNHIGHLIGHT));
    // The arrow button is square, as wide as the field is high.
    const int arrowWidth = client.bottom - client.top;
    RECT arrow{client.right - arrowWidth, client.top + 1, client.right - 1, client.bottom - 1};
    dc.DrawFrameControl(&arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (enabled ? 0u : DFCS_INACTIVE));
    dc.SelectObject(*GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    RECT text{client.left + 3, client.top, arrow.left - 2, client.bottom};
    dc.DrawText(GetText(m_selection), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

void CVideoSignalList::OnLButtonDown(UINT, POINT)
{
    // A disabled or empty list opens nothing.
    if (!IsWindowEnabled() || m_entries.empty())
        return;
    RECT window;
    GetWindowRect(&window);
    // The list deletes itself when it closes.
    auto* list = new CTextChoiceDropDownList(*this, *this);
    list->Run(*this, window, m_selection, true);
}
