#include "ui/CParamListCtrl.h"

#include "ui/CParamCellButton.h"
#include "ui/CParamDropDownList.h"
#include "ui/CParamEditBox.h"
#include "ui/CParamListOwner.h"
#include "platform/KeyState.h"
#include "platform/WinMessages.h"

#include <algorithm>

namespace {

constexpr int kMinCellWidth = 6;

// One commit at a time in the whole process: committing may show a message
// box or move the focus, which would end the edit again.
bool& CommitUnderWay()
{
    static bool underWay = false;
    return underWay;
}

class CommitGuard {
public:
    CommitGuard() : m_entered(!CommitUnderWay()) { CommitUnderWay() = true; }
    ~CommitGuard()
    {
        if (m_entered)
            CommitUnderWay() = false;
    }
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

} // namespace

void CParamListOwner::SetValue(CParamListCtrl& list, int row, int column, const std::wstring& text)
{
    list.SetItemText(row, column, text);
}

CParamListCtrl::CParamListCtrl() = default;

CParamListCtrl::~CParamListCtrl() = default;

int CParamListCtrl::KindOf(int row, int column) const
{
    if (m_owner == nullptr || row < 0 || column < 0 || row >= GetItemCount() || column >= GetColumnCount())
        return CParamListOwner::NotEditable;
    return m_owner->GetEditorKind(row, column);
}

RECT CParamListCtrl::GetCellRect(int row, int column) const
{
    RECT cell = GetItemRect(row);
    int left = 0;
    for (int c = 0; c < column; ++c)
        left += GetColumnWidth(c);
    cell.left = left;
    cell.right = left + GetColumnWidth(column);
    return cell;
}

bool CParamListCtrl::IsEditing() const
{
    return m_editBox && m_editBox->IsCreated() && m_editBox->IsWindowVisible();
}

CParamEditBox* CParamListCtrl::GetEditBox() const
{
    return m_editBox && m_editBox->IsCreated() ? m_editBox.get() : nullptr;
}

void CParamListCtrl::BeginEdit(int row, int column)
{
    const int kind = row != -1 && column != -1 ? KindOf(row, column) : CParamListOwner::NotEditable;
    const bool editable = kind != CParamListOwner::NotEditable;
    RECT cell{};
    bool narrow = false;
    bool clipped = false;
    if (editable) {
        cell = GetCellRect(row, column);
        const int width = cell.right - cell.left;
        const int height = cell.bottom - cell.top;
        narrow = width < kMinCellWidth || (kind == CParamListOwner::Digits && width < height + kMinCellWidth);
        RECT client;
        GetClientRect(&client);
        clipped = cell.top < GetHeaderHeight() || cell.bottom > client.bottom;
        SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    if (row != m_row || column != m_column || narrow || clipped)
        EndEdit(true);
    if (!editable || narrow || clipped)
        return;

    m_row = row;
    m_column = column;
    const int height = cell.bottom - cell.top;
    RECT editRect = cell;
    if (kind > CParamListOwner::Digits)
        editRect.right -= height + 1;
    if (!m_editBox)
        m_editBox = std::make_unique<CParamEditBox>();
    if (!m_editBox->IsCreated()) {
        m_editBox->SetFont(&GetListFont());
        m_editBox->SetBorderStyle();
        m_editBox->Create(this, CParamEditBox::Id, editRect, plat::WS_CHILD);
    }
    m_editBox->MoveWindow(editRect);
    if (!m_editBox->IsWindowVisible()) {
        m_editBox->SetCellText(GetItemText(row, column));
        m_editBox->SelectAll();
        m_editBox->ShowWindow(SW_SHOW);
    }
    if (kind > CParamListOwner::Digits) {
        if (!m_button)
            m_button = std::make_unique<CParamCellButton>(&GetListFont());
        const RECT buttonRect{editRect.right + 1, cell.top, editRect.right + 1 + height, cell.bottom};
        if (!m_button->IsCreated())
            m_button->Create(this, CParamCellButton::Id, buttonRect, plat::WS_CHILD);
        m_button->SetArrow(kind >= CParamListOwner::TextWithDropDown);
        m_button->MoveWindow(buttonRect);
        m_button->ShowWindow(SW_SHOW);
    } else if (m_button && m_button->IsCreated()) {
        m_button->ShowWindow(SW_HIDE);
    }
    if (GetFocus() == this && IsEditing())
        m_editBox->SetFocus();
}

void CParamListCtrl::EditFirstEditable(int row, int column)
{
    if (row < 0 || column < 0 || row >= GetItemCount())
        return;
    for (int c = column; c < GetColumnCount(); ++c) {
        if (KindOf(row, c) != CParamListOwner::NotEditable)
            return BeginEdit(row, c);
    }
    BeginEdit(row, -1);
}

void CParamListCtrl::EndEdit(bool commit)
{
    if (IsEditing()) {
        if (commit && m_editBox->IsModified() && m_owner != nullptr) {
            CommitGuard guard;
            if (guard.Entered()) {
                std::wstring text = m_editBox->GetEditText();
                m_owner->ValidateValue(m_row, m_column, text, nullptr);
                m_owner->SetValue(*this, m_row, m_column, text);
                m_editBox->SetCellText(text);
            }
        }
        m_editBox->SelectAll();
        m_editBox->Hide();
    }
    if (m_button && m_button->IsCreated())
        m_button->ShowWindow(SW_HIDE);
    m_row = -1;
}

void CParamListCtrl::OnDropDownChoice(CParamDropDownList* list)
{
    CommitGuard guard;
    if (!guard.Entered() || !IsEditing())
        return;
    if (m_editBox->IsModified() && m_owner != nullptr) {
        std::wstring text = m_editBox->GetEditText();
        m_owner->ValidateValue(m_row, m_column, text, list);
        m_owner->SetValue(*this, m_row, m_column, text);
        m_editBox->SetCellText(text);
    }
    m_editBox->SelectAll();
}

void CParamListCtrl::MoveByTab(bool backward)
{
    const int row = m_row;
    const int column = m_column;
    EndEdit(true);
    if (row < 0)
        return;
    if (!backward) {
        for (int c = column + 1; c < GetColumnCount(); ++c)
            if (KindOf(row, c) != CParamListOwner::NotEditable)
                return BeginEdit(row, c);
        // The next row is searched only up to the current column.
        if (row + 1 < GetItemCount()) {
            for (int c = 0; c <= column; ++c) {
                if (KindOf(row + 1, c) != CParamListOwner::NotEditable) {
                    EnsureVisible(row + 1);
                    return BeginEdit(row + 1, c);
                }
            }
        }
        return;
    }
    for (int c = column - 1; c >= 0; --c)
        if (KindOf(row, c) != CParamListOwner::NotEditable)
            return BeginEdit(row, c);
    if (row > 0) {
        for (int c = GetColumnCount() - 1; c >= column; --c) {
            if (KindOf(row - 1, c) != CParamListOwner::NotEditable) {
                EnsureVisible(row - 1);
                return BeginEdit(row - 1, c);
            }
        }
    }
}

void CParamListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    switch (virtualKey) {
    case VK_RETURN:
        if (IsEditing()) {
            EndEdit(true);
            SetFocus();
        } else if (const int focus = GetNextItem(-1, LVNI_FOCUSED); focus >= 0) {
            SetItemState(focus, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            SetFocus();
            EditFirstEditable(focus, 0);
        }
        return;
    case VK_ESCAPE:
        if (m_editBox && m_editBox->IsCreated())
            m_editBox->Hide();
        if (m_button && m_button->IsCreated())
            m_button->ShowWindow(SW_HIDE);
        m_row = -1;
        SetFocus();
        return;
    case VK_TAB:
        if (IsEditing()) {
            MoveByTab((plat::GetKeyModifiers() & MK_SHIFT) != 0);
            if (IsEditing())
                m_editBox->SetFocus();
            else
                SetFocus();
        }
        return;
    default:
        if (IsEditing() && (virtualKey == VK_UP || virtualKey == VK_DOWN))
            EndEdit(true);
        CListCtrlEx::OnKeyDown(virtualKey, repeatCount, flags);
    }
}

void CParamListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    const int row = HitTest(point);
    const int column = ColumnAt(point.x);
    EndEdit(true);
    CListCtrlEx::OnLButtonDown(flags, point);
    if (row < 0 || column < 0 || KindOf(row, column) == CParamListOwner::NotEditable)
        return;
    EnsureVisible(row);
    SetFocus();
    EditFirstEditable(row, column);
}

bool CParamListCtrl::OnMouseWheel(UINT flags, short delta, POINT point)
{
    EndEdit(true);
    return CListCtrlEx::OnMouseWheel(flags, delta, point);
}

void CParamListCtrl::EndEditUnlessOurs(plat::Wnd* newFocus)
{
    if (newFocus == this || (m_editBox && newFocus == m_editBox.get()) || (m_button && newFocus == m_button.get()))
        return;
    EndEdit(true);
}

void CParamListCtrl::OnKillFocus(plat::Wnd* newWnd)
{
    CListCtrlEx::OnKillFocus(newWnd);
    EndEditUnlessOurs(newWnd);
}

bool CParamListCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != CParamCellButton::Id)
        return CListCtrlEx::OnCommand(wParam, lParam);
    if (m_owner != nullptr && m_row >= 0)
        m_owner->OnButton(m_row, m_column, m_button.get());
    if (IsEditing())
        m_editBox->SetFocus();
    return true;
}

LRESULT CParamListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Scrolling moves the cell away from the editor.
    if (message == CScrollBarCtrl::WM_VSCROLL)
        EndEdit(true);
    return CListCtrlEx::WindowProc(message, wParam, lParam);
}
