#pragma once
// What a parameter list asks of its owner: which cells are editable and how,
// and what becomes of an edited value.

#include <string>

class CParamDropDownList;
class CParamListCtrl;
namespace plat {
class Wnd;
}

class CParamListOwner {
public:
    // Editor kinds of a cell.
    static constexpr int NotEditable = 0;
    static constexpr int Text = 1;
    static constexpr int Digits = 2;
    static constexpr int TextWithButton = 3;
    static constexpr int TextWithDropDown = 4; // and above

    virtual int GetEditorKind(int row, int column) = 0;
    // May replace the text; list is the drop-down it was chosen from (null
    // when typed). The list ignores the answer.
    virtual bool ValidateValue(int row, int column, std::wstring& text, CParamDropDownList* list) = 0;
    // The cell button was pressed.
    virtual void OnButton(int row, int column, plat::Wnd* button) = 0;
    // Commits the value; by default into the cell's text.
    virtual void SetValue(CParamListCtrl& list, int row, int column, const std::wstring& text);

protected:
    ~CParamListOwner() = default;
};
