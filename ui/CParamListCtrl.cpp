/*
 * Lays an edit box over one cell of the report list, with a cell button for the button kinds. The
 * owner chooses each cell's kind through KindOf. A commit runs ValidateValue and then SetValue,
 * and only one commit runs at a time in the process. m_row, m_column and m_cell record the edited
 * cell, and m_row is -1 when no cell is edited. The edit box and drop-down forward their keys
 * here, focus losses come back through EndEditUnlessOurs, and FollowFocusedRow moves the editor as
 * the focused row or the columns change.
 */
#include "ui/CParamListCtrl.h"

#include "ui/CParamCellButton.h"
#include "ui/CParamDropDownList.h"
#include "ui/CParamEditBox.h"
#include "ui/CParamListOwner.h"
#include "ui/gfx/GraphExDraw.h"
#include "platform/KeyState.h"
#include "platform/WinMessages.h"

namespace {

constexpr int kMinCellWidth = 6;
// The edit box's text margins inside its one-pixel frame.
constexpr int kFirstColumnMargin = 0;
constexpr int kColumnMargin = 4;
constexpr int kRightMargin = 1;
constexpr int kFrame = 1;

// One commit at a time in the whole process: committing may show a message
// box or move the focus, which would end the edit again.
bool& CommitUnderWay()
{
    // This function-local static is shared by every list in the process.
    static bool underWay = false;
    return underWay;
}

class CommitGuard {
public:
    // Only the guard that found no commit running owns the flag and clears it; a nested guard
    // leaves it set.
    CommitGuard() : m_entered(!CommitUnderWay()) { CommitUnderWay() = true; }
    ~CommitGuard()
    {
        if (m_entered)
            CommitUnderWay() = false;
    }
    CommitGuard(const CommitGuard&) = delete;
    CommitGuard& operator=(const CommitGuard&) = delete;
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

CParamListCtrl::~CParamListCtrl()
{
    // The editors go first, before the list's members they call back into,
    // and without committing to an owner that may be gone already.
    m_owner = nullptr;
    if (m_editBox && m_editBox->GetDropDown() != nullptr)
        m_editBox->GetDropDown()->Close();
    m_button.reset();
    m_editBox.reset();
}

int CParamListCtrl::OnCreate()
{
    const int result = CListCtrlEx::OnCreate();
    // Full-row selection lets a click anywhere in a row select it; OnLButtonDown needs the row
    // selected before it starts an edit.
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    ApplyExplorerTheme(*this);
    return result;
}

int CParamListCtrl::KindOf(int row, int column) const
{
    // A missing owner or a cell out of range counts as not editable, so the owner is asked only
    // about cells that exist.
    if (m_owner == nullptr || row < 0 || column < 0 || row >= GetItemCount() || column >= GetColumnCount())
        return CParamListOwner::NotEditable;
    return m_owner->GetEditorKind(row, column);
}

bool CParamListCtrl::IsEditing() const
{
    return m_editBox && m_editBox->IsCreated() && m_editBox->IsWindowVisible();
}

CParamEditBox* CParamListCtrl::GetEditBox() const
{
    return m_editBox && m_editBox->IsCreated() ? m_editBox.get() : nullptr;
}

CParamCellButton* CParamListCtrl::GetCellButton() const
{
    return m_button && m_button->IsCreated() ? m_button.get() : nullptr;
}

void CParamListCtrl::BeginEdit(int row, int column)
{
    // A row or column of -1 only ends the current edit, which is how EditFirstEditable handles a
    // row with no editable cell.
    const int kind = row != -1 && column != -1 ? KindOf(row, column) : CParamListOwner::NotEditable;
    const bool editable = kind != CParamListOwner::NotEditable;
    RECT cell{};
    bool narrow = false;
    bool clipped = false;
    if (editable) {
        cell = GetSubItemRect(row, column);
        const int width = cell.Width();
        // For example, a Digits cell 20 pixels high needs a width of at least 26, and any cell
        // narrower than 6 is refused.
        narrow = width < kMinCellWidth || (kind == CParamListOwner::Digits && width < cell.Height() + kMinCellWidth);
        const RECT rows = GetRowArea();
        clipped = cell.top < rows.top || cell.bottom > rows.bottom;
        // The selection is cleared from every row, then only the edited row is selected and
        // focused.
        SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The same cell keeps its open box. A different cell, or one that cannot be edited in place,
    // commits and closes the current edit.
    if (row != m_row || column != m_column || narrow || clipped)
        EndEdit(true);
    // Committing may have changed the list under the owner's hands.
    if (!editable || narrow || clipped || row >= GetItemCount())
        return;

    m_row = row;
    m_column = column;
    m_cell = cell;
    const int height = cell.Height();
    RECT editRect = cell;
    // The button kinds give up a square of the row height plus a one-pixel gap. A cell 100 wide
    // and 20 high gets a box 79 wide and a 20x20 button at the right edge.
    if (kind > CParamListOwner::Digits)
        editRect.right -= height + 1;
    if (!m_editBox)
        m_editBox = std::make_unique<CParamEditBox>();
    // The box is created once and reused, with the list's font.
    if (!m_editBox->IsCreated()) {
        m_editBox->SetFont(&GetListFont());
        m_editBox->SetBorderStyle();
        m_editBox->Create(this, CParamEditBox::Id, editRect, plat::WS_CHILD);
    }
    m_editBox->MoveWindow(editRect);
    // Text, margins and the digit filter are set only when the box appears. A repeated BeginEdit
    // on the shown cell only moves the box and keeps what the user typed.
    if (!m_editBox->IsWindowVisible()) {
        m_editBox->SetMargins(kFrame + (column == 0 ? kFirstColumnMargin : kColumnMargin), kFrame + kRightMargin);
        m_editBox->SetDigitsOnly(kind == CParamListOwner::Digits);
        // SetCellText leaves the box unmodified, so ending without typing commits nothing.
        m_editBox->SetCellText(GetItemText(row, column));
        m_editBox->SelectAll();
        m_editBox->ShowWindow(SW_SHOW);
    }
    if (kind > CParamListOwner::Digits) {
        const RECT buttonRect{editRect.right + 1, cell.top, editRect.right + 1 + height, cell.bottom};
        if (!m_button)
            m_button = std::make_unique<CParamCellButton>(&GetListFont());
        if (!m_button->IsCreated())
            m_button->Create(this, CParamCellButton::Id, buttonRect, plat::WS_CHILD);
        // TextWithButton shows "..."; TextWithDropDown and every higher kind show the arrow.
        m_button->SetArrow(kind >= CParamListOwner::TextWithDropDown);
        m_button->MoveWindow(buttonRect);
        m_button->ShowWindow(SW_SHOW);
    } else if (m_button && m_button->IsCreated()) {
        m_button->ShowWindow(SW_HIDE);
    }
    // The box takes the focus only when the list had it, for example after a click or Enter.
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
    // When no column from there on is editable, this only ends the current edit.
    BeginEdit(row, -1);
}

void CParamListCtrl::Commit(CParamDropDownList* list)
{
    std::wstring text = m_editBox->GetEditText();
    m_owner->ValidateValue(m_row, m_column, text, list);
    m_owner->SetValue(*this, m_row, m_column, text);
    // The validated text goes back into the box and the modified flag is cleared, so the same
    // value is not committed twice.
    m_editBox->SetCellText(text);
}

void CParamListCtrl::EndEdit(bool commit)
{
    if (IsEditing()) {
        // An unmodified text or a missing owner skips the commit. So does another commit already
        // running, but the box still closes.
        if (commit && m_editBox->IsModified() && m_owner != nullptr) {
            const CommitGuard guard;
            if (guard.Entered())
                Commit(nullptr);
        }
        // The list keeps the focus the editor had, not the next control.
        plat::Wnd* focus = GetFocus();
        if (focus == m_editBox.get() || (m_button && focus == m_button.get()) ||
            (focus != nullptr && focus == m_editBox->GetDropDown()))
            SetFocus();
        m_editBox->SelectAll();
        m_editBox->Hide();
    }
    // The button is hidden even when the box was not shown.
    if (m_button && m_button->IsCreated())
        m_button->ShowWindow(SW_HIDE);
    // A row of -1 marks that no cell is edited, so IsEditing-based handlers and OnCommand ignore
    // the old cell.
    m_row = -1;
}

void CParamListCtrl::OnDropDownChoice(CParamDropDownList* list)
{
    const CommitGuard guard;
    // Unlike EndEdit, this leaves the box open with its text selected again.
    if (!guard.Entered() || !IsEditing())
        return;
    if (m_editBox->IsModified() && m_owner != nullptr)
        Commit(list);
    m_editBox->SelectAll();
}

void CParamListCtrl::MoveByTab(bool backward)
{
    // The cell is saved before EndEdit sets m_row to -1.
    const int row = m_row;
    const int column = m_column;
    EndEdit(true);
    if (row < 0 || row >= GetItemCount())
        return;
    const auto editable = [this](int r, int c) { return KindOf(r, c) != CParamListOwner::NotEditable; };
    // Forward search: the later columns of this row, then the next row from column 0 up to the
    // current column. From row 2, column 3 of 5, it tries column 4, then row 3 columns 0 to 3, and
    // stops there.
    if (!backward) {
        for (int c = column + 1; c < GetColumnCount(); ++c)
            if (editable(row, c))
                return BeginEdit(row, c);
        // The next row is searched only up to the current column.
        if (row + 1 < GetItemCount()) {
            for (int c = 0; c <= column; ++c) {
                if (editable(row + 1, c)) {
                    EnsureVisible(row + 1);
                    return BeginEdit(row + 1, c);
                }
            }
        }
        // When nothing is found, the edit has simply ended.
        return;
    }
    // Backward search mirrors it: the earlier columns, then the previous row from its last column
    // down to the current one.
    for (int c = column - 1; c >= 0; --c)
        if (editable(row, c))
            return BeginEdit(row, c);
    if (row > 0) {
        for (int c = GetColumnCount() - 1; c >= column; --c) {
            if (editable(row - 1, c)) {
                EnsureVisible(row - 1);
                return BeginEdit(row - 1, c);
            }
        }
    }
}

void CParamListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (virtualKey == VK_RETURN) {
        if (IsEditing()) {
            // Enter while editing commits and closes; otherwise it opens the focused row's first
            // editable cell.
            EndEdit(true);
        } else if (const int focus = GetNextItem(-1, LVNI_FOCUSED); focus >= 0) {
            SetItemState(focus, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EditFirstEditable(focus, 0);
        }
        return;
    }
    // Escape and Tab reach the list from its edit box; otherwise they are
    // the dialog's.
    if (virtualKey == VK_ESCAPE && IsEditing())
        return EndEdit(false);
    if (virtualKey == VK_TAB && IsEditing()) {
        // Holding Shift moves backward.
        MoveByTab((plat::GetKeyModifiers() & MK_SHIFT) != 0);
        return;
    }
    CListCtrlEx::OnKeyDown(virtualKey, repeatCount, flags);
}

void CParamListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    const int row = HitTest(point);
    const int column = ColumnAt(point.x);
    // Any click commits the open edit first.
    EndEdit(true);
    CListCtrlEx::OnLButtonDown(flags, point);
    // An edit starts only if the clicked row is selected after the base handler and the cell is
    // editable; the first editable cell from that column on is taken.
    if (row < 0 || column < 0 || GetItemState(row, LVIS_SELECTED) == 0 ||
        KindOf(row, column) == CParamListOwner::NotEditable)
        return;
    // A click on the check box only checks.
    if ((GetExtendedStyle() & LVS_EX_CHECKBOXES) && point.x < GetSubItemRect(row, 0).left)
        return;
    EnsureVisible(row);
    EditFirstEditable(row, column);
}

bool CParamListCtrl::OnMouseWheel(UINT flags, short delta, POINT point)
{
    // The wheel scrolls the cell away from the box, so the edit is committed first.
    EndEdit(true);
    return CListCtrlEx::OnMouseWheel(flags, delta, point);
}

void CParamListCtrl::OnDeleteItem(int index)
{
    // The commit happens while m_row still names the edited row, before the deletion shifts the
    // rows.
    EndEdit(true);
    CListCtrlEx::OnDeleteItem(index);
}

void CParamListCtrl::EndEditUnlessOurs(plat::Wnd* newFocus)
{
    // The platform may not name the window that takes the focus; by the time
    // the old one hears of it, that window holds it.
    if (newFocus == nullptr)
        newFocus = GetFocus();
    // Moving the focus among the list, the box, the button or the drop-down keeps the edit.
    if (newFocus == this || (m_editBox && newFocus == m_editBox.get()) || (m_button && newFocus == m_button.get()))
        return;
    if (m_editBox && m_editBox->GetDropDown() != nullptr && newFocus == m_editBox->GetDropDown())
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
    // Only the cell button's command is handled here; every other command goes to the base list.
    if (LOWORD(wParam) != CParamCellButton::Id)
        return CListCtrlEx::OnCommand(wParam, lParam);
    // The owner hears of the press only while a cell is being edited.
    if (m_owner != nullptr && m_row >= 0)
        m_owner->OnButton(m_row, m_column, m_button.get());
    // After the owner's handler returns, the focus goes back to the box if it is still shown.
    if (IsEditing())
        m_editBox->SetFocus();
    return true;
}

void CParamListCtrl::FollowFocusedRow()
{
    // The flag stops BeginEdit from re-entering this function while it runs.
    if (m_following || !IsEditing())
        return;
    const int focus = GetNextItem(-1, LVNI_FOCUSED);
    // If the row is unchanged and its cell keeps the recorded rectangle, nothing is done. A moved
    // or resized column gives a new rectangle and moves the box.
    if (focus < 0 || (focus == m_row && GetSubItemRect(m_row, m_column) == m_cell))
        return;
    m_following = true;
    // A new row commits the old cell first; the same row with a moved cell is only repositioned.
    BeginEdit(focus, m_column);
    m_following = false;
}

LRESULT CParamListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Enter opens the focused row's editor; Escape is the dialog's unless a
    // cell is being edited.
    if (message == WM_GETDLGCODE)
        return wParam == VK_RETURN || IsEditing() ? DLGC_WANTALLKEYS : 0;
    // Scrolling, either way, moves the cell away from the editor.
    if (message == CScrollBarCtrl::WM_VSCROLL || message == CScrollBarCtrl::WM_HSCROLL)
        EndEdit(true);
    // The base list handles the message first, so the focused row and the column layout are up to
    // date before FollowFocusedRow reads them.
    const LRESULT result = CListCtrlEx::WindowProc(message, wParam, lParam);
    // Keys move the focused row, a header drag or a new size the columns.
    if (message == WM_KEYDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP || message == WM_SIZE)
        FollowFocusedRow();
    return result;
}
