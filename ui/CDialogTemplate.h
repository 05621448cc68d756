#pragma once
// An in-memory dialog layout: caption, size and controls in dialog units,
// and the font the units are measured in.

#include "core/WinTypes.h"

#include <map>
#include <string>
#include <vector>

// RadioButton items that follow one another form one group. A DropDownList
// is a combo box whose height is that of its open list.
enum class DialogControlKind {
    Edit,
    Button,
    DefaultButton,
    ListBox,
    EtchedLine,
    ProgressBar,
    HtmlView,
    Static,
    GroupBox,
    CheckBox,
    RadioButton,
    DropDownList,
    TreeView,
    CheckListBox,
    CheckboxTreeView
};

struct DialogControlTemplate {
    UINT id = 0;
    DialogControlKind kind = DialogControlKind::Button;
    std::wstring text;
    // Dialog units: x, y, width, height.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool disabled = false;
};

class CDialogTemplate {
public:
    bool IsEmpty() const { return m_empty; }
    void Load(std::wstring caption, SIZE size, std::vector<DialogControlTemplate> controls);
    void SetFont(std::wstring faceName, int pointSize);

    const std::wstring& GetCaption() const { return m_caption; }
    SIZE GetSize() const { return m_size; }
    const std::vector<DialogControlTemplate>& GetControls() const { return m_controls; }
    // The entries a drop-down list starts with, in order.
    void SetListItems(UINT id, std::vector<std::wstring> items);
    const std::vector<std::wstring>& GetListItems(UINT id) const;
    const std::wstring& GetFaceName() const { return m_faceName; }
    int GetPointSize() const { return m_pointSize; }

private:
    bool m_empty = true;
    std::wstring m_caption;
    SIZE m_size;
    std::vector<DialogControlTemplate> m_controls;
    std::map<UINT, std::vector<std::wstring>> m_listItems;
    // The classic dialog font until the template is rewritten.
    std::wstring m_faceName = L"MS Shell Dlg";
    int m_pointSize = 8;
};

// The point size of a font of that height (negative: character height,
// positive: cell height less the internal leading) at the screen's
// resolution, truncated.
int GuiFontPointSize(int lfHeight, int tmInternalLeading, int logPixelsY);
// Rewrites the template to the shared message font.
void ApplyGuiFontToTemplate(CDialogTemplate& dialogTemplate);
