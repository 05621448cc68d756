/*
 * Keeps a list of text items with checked and enabled flags and paints them as rows of equal
 * height inside a one-pixel frame. The setters ignore indexes outside the list, and the getters
 * read them as empty or false. Only Toggle, reached from a click or from Space on the current row,
 * flips a check and notifies the parent; SetCheck changes a check silently.
 */
#include "ui/CCheckListBox.h"

#include "ui/ControlHelpers.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <algorithm>

void CCheckListBox::ResetContent()
{
    m_items.clear();
    // The current row goes back to 0. On an empty list Space then toggles nothing, because
    // IsEnabled(0) is false.
    m_current = 0;
    Invalidate();
}

int CCheckListBox::AddString(const std::wstring& text)
{
    m_items.push_back(Item{text});
    Invalidate();
    // The new item is always last, so its index is the count less one.
    return GetCount() - 1;
}

std::wstring CCheckListBox::GetText(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[static_cast<std::size_t>(index)].text : std::wstring();
}

void CCheckListBox::SetCheck(int index, bool checked)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items[static_cast<std::size_t>(index)].checked = checked;
    Invalidate();
}

bool CCheckListBox::GetCheck(int index) const
{
    return index >= 0 && index < GetCount() && m_items[static_cast<std::size_t>(index)].checked;
}

void CCheckListBox::Enable(int index, bool enabled)
{
    if (index < 0 || index >= GetCount())
        return;
    m_items[static_cast<std::size_t>(index)].enabled = enabled;
    Invalidate();
}

bool CCheckListBox::IsEnabled(int index) const
{
    return index >= 0 && index < GetCount() && m_items[static_cast<std::size_t>(index)].enabled;
}

int CCheckListBox::GetItemHeight() const
{
    // Font height plus 2, or 16 without a font, never below 14: a 10-pixel font gives 12, which is
    // raised to 14.
    return std::max(m_font != nullptr ? GetFontMetrics(*m_font).tmHeight + 2 : 16, 14);
}

bool CCheckListBox::Toggle(int index)
{
    if (!IsEnabled(index))
        return false;
    Item& item = m_items[static_cast<std::size_t>(index)];
    item.checked = !item.checked;
    Invalidate();
    NotifyParentCommand(*this, CLBN_CHKCHANGE);
    return true;
}

void CCheckListBox::OnLButtonDown(UINT, POINT point)
{
    SetFocus();
    // Rows start below the one-pixel frame: with rows 16 high, y 20 gives (20 - 1) / 16 = row 1.
    const int index = (point.y - 1) / GetItemHeight();
    if (index < 0 || index >= GetCount())
        return;
    // The row becomes current even when it is disabled; Toggle then leaves it unchanged and sends
    // nothing.
    m_current = index;
    Toggle(index);
}

void CCheckListBox::OnChar(UINT character, UINT, UINT)
{
    if (character == L' ')
        Toggle(m_current);
    else
        ForwardDialogKey(*this, character);
}

bool CCheckListBox::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CCheckListBox::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_WINDOW));
    dc.FrameRect(client, plat::Brush(plat::GetSysColor(COLOR_BTNSHADOW)));
    if (m_font != nullptr)
        dc.SelectObject(*m_font);
    dc.SetBkMode(TRANSPARENT);
    const int height = GetItemHeight();
    // The check box is 4 pixels smaller than the row and sits 2 pixels into it, starting at x 3.
    const int box = height - 4;
    int y = 1;
    for (const Item& item : m_items) {
        // Rows that start below the client area are not drawn.
        if (y >= client.bottom)
            break;
        // The platform's check box with its tick, as the dialogs' own check boxes show it.
        RECT mark{3, y + 2, 3 + box, y + 2 + box};
        dc.DrawFrameControl(&mark, DFC_BUTTON,
                            DFCS_BUTTONCHECK | (item.checked ? DFCS_CHECKED : 0) | (item.enabled ? 0 : DFCS_INACTIVE));
        dc.SetTextColor(plat::GetSysColor(item.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        RECT text{mark.right + 2, y, client.right - 1, y + height};
        dc.DrawText(item.text, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        y += height;
    }
}
