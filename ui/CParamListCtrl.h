#pragma once
// A report list whose cells are edited in place: a click on an editable
// cell, Enter or Tab lays an edit box over it, with a button at its right
// end for cells that open a chooser or a drop-down list. The owner decides
// which cells are editable and what becomes of a value.

#include "ui/CListCtrlEx.h"

#include <memory>

class CParamCellButton;
class CParamDropDownList;
class CParamEditBox;
class CParamListOwner;

class CParamListCtrl : public CListCtrlEx {
public:
    CParamListCtrl();
    ~CParamListCtrl() override;

    void SetOwner(CParamListOwner* owner) { m_owner = owner; }
    CParamListOwner* GetOwner() const { return m_owner; }
    // Edits the cell when it is editable, wide enough and wholly in view;
    // ends (committing) an edit of another cell.
    void BeginEdit(int row, int column);
    // Edits the first editable cell of the row from the column on.
    void EditFirstEditable(int row, int column);
    void EndEdit(bool commit);
    bool IsEditing() const;
    // Null before the first edit.
    CParamEditBox* GetEditBox() const;
    CParamCellButton* GetCellButton() const;
    int GetEditedRow() const { return m_row; }
    int GetEditedColumn() const { return m_column; }
    // The drop-down's choice, taken while the edit box stays open.
    void OnDropDownChoice(CParamDropDownList* list);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDeleteItem(int index) override;

private:
    friend class CParamEditBox;
    friend class CParamCellButton;

    int KindOf(int row, int column) const;
    void MoveByTab(bool backward);
    // Ends the edit when the focus went somewhere else than the list, the
    // edit box, its drop-down or the cell button.
    void EndEditUnlessOurs(plat::Wnd* newFocus);
    // Keeps the editor over the focused row and its cell as the row or the
    // columns move.
    void FollowFocusedRow();
    void Commit(CParamDropDownList* list);

    std::unique_ptr<CParamEditBox> m_editBox;
    std::unique_ptr<CParamCellButton> m_button;
    int m_row = -1;
    int m_column = 0;
    RECT m_cell{};
    bool m_following = false;
    CParamListOwner* m_owner = nullptr;
};
