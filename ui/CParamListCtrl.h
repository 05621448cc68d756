#pragma once
// A report list whose cells are edited in place: a click on an editable
// cell, Enter or Tab lays an edit box over it, with a button at its right
// end for cells that open a chooser or a drop-down list. The owner decides
// which cells are editable and what becomes of a value.

#include "ui/CListCtrlEx.h"

#include <memory>
#include <string>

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
    CParamCellButton* GetCellButton() const { return m_button.get(); }
    int GetEditedRow() const { return m_row; }
    int GetEditedColumn() const { return m_column; }
    // The drop-down's choice, taken while the edit box stays open.
    void OnDropDownChoice(CParamDropDownList* list);
    // The cell as the list shows it (client coordinates).
    RECT GetCellRect(int row, int column) const;
    const plat::Font& GetListFontForEditors() const { return GetListFont(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    bool OnMouseWheel(UINT flags, short delta, POINT point) override;
    void OnKillFocus(plat::Wnd* newWnd) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int KindOf(int row, int column) const;
    void MoveByTab(bool backward);
    // Ends the edit when the focus went somewhere else than the list, the
    // edit box or the cell button.
    void EndEditUnlessOurs(plat::Wnd* newFocus);
    friend class CParamEditBox;
    friend class CParamCellButton;

    std::unique_ptr<CParamEditBox> m_editBox;
    std::unique_ptr<CParamCellButton> m_button;
    int m_row = -1;
    int m_column = 0;
    CParamListOwner* m_owner = nullptr;
};
