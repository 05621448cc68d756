#pragma once
// The files of the import dialog, two lines a row: the source path in bold
// and below it the status (a link to the file's messages when it has some)
// or the row's progress bar; a state icon at the left; and a "Settings..."
// button that the list draws into the single selected pending row. The list
// owns its entries.

#include "kelvora-app/importui/SImportFileEntry.h"
#include "ui/COwnerDrawListBox.h"

#include <memory>
#include <string>
#include <vector>

class CImportDllInfo;
class IImportFileListBoxParent;
namespace plat {
class Font;
}

class CImportFileListBox : public COwnerDrawListBox {
public:
    static constexpr UINT IDS_SETTINGS_BUTTON = 371;
    static constexpr COLORREF LinkColour = 0xFF0000;

    CImportFileListBox();
    ~CImportFileListBox() override;

    // The font of the status lines and of the row height.
    void SetListFont(const plat::Font* font);
    void SetListParent(IImportFileListBoxParent* parent) { m_parent = parent; }
    void SetRowButtonSize(SIZE size) { m_buttonSize = size; }

    // Appends a row for the file, adds it to the selection and scrolls to it.
    SImportFileEntry* AddEntry(const std::wstring& path, CImportDllInfo* info);
    void DeleteEntry(int index);
    SImportFileEntry* GetEntry(int index) const;
    void EnsureVisible(int index);
    void RedrawEntry(int index);
    void UpdateRowButton();
    void HideRowButton();
    // The row whose status link lies under the point, or -1.
    int HitTestStatusLink(POINT point) const;
    void ClickRowButton();

    bool IsRowButtonVisible() const { return m_button.visible; }
    bool IsRowButtonEnabled() const { return m_button.visible && !m_button.disabled; }
    // In client coordinates of the current scroll position.
    RECT GetRowButtonRect() const;

protected:
    int OnCreate() override;
    void DrawItem(plat::DC& dc, int index, const RECT& rect, bool selected, bool focused) override;
    void OnSelectionChanged() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnMouseLeave() override;
    void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    struct RowButton {
        // List coordinates, independent of the scroll position.
        RECT rect{0, 0, 0, 0};
        bool visible = false;
        bool disabled = false;
        bool hot = false;
        bool tracking = false;
        bool pressedInside = false;
    };
    const plat::Font& ListFont() const;
    int AbsoluteFontHeight() const;
    int TextRight(const RECT& row) const;
    void DrawRowButton(plat::DC& dc, const RECT& row) const;
    void DrawSecondLine(plat::DC& dc, const SImportFileEntry& entry, RECT line, COLORREF textColour) const;
    void RepaintButton();
    bool IsOverButton(POINT point) const;

    IImportFileListBoxParent* m_parent = nullptr;
    RowButton m_button;
    SIZE m_buttonSize{75, 23};
    bool m_mouseSelecting = false;
    int m_largestExtent = 0;
    const plat::Font* m_font = nullptr;
    std::vector<std::unique_ptr<SImportFileEntry>> m_entries;
};
