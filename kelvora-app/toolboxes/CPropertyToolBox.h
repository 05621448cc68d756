#pragma once
// The Properties tool box: the common properties of the objects another
// window selected (their property trees intersected) in a property grid, and
// below a divider the name and description of the selected property. A
// committed value goes back into every object, which applies it; the
// document saves its settings and the views and other tool boxes hear of it.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "ui/CComboBox.h"
#include "ui/CDivider.h"
#include "ui/CPropertyCtrl.h"

#include <memory>
#include <vector>

class CPropertyTree;
class CSignal;
namespace plat {
struct CommandState;
class Menu;
} // namespace plat

class CPropertyToolBox : public CToolBox {
public:
    static constexpr UINT kComboId = 3350;
    static constexpr UINT kGridId = 3351;
    static constexpr UINT kDividerId = 3352;
    static constexpr int kDividerHeight = 6;
    static constexpr UINT kCopyMenuId = 457;
    static constexpr UINT kCopyCommand = 32900;

    CPropertyToolBox();
    ~CPropertyToolBox() override;

    // Shows the common properties of the objects on behalf of the owner (the
    // window the focus returns to on Esc). While a value is being edited a
    // new selection is dropped; an empty one (the owner's objects are going
    // away) abandons the edit and clears the box instead.
    void SetObjects(plat::Wnd* owner, std::unique_ptr<std::vector<CSignal*>> objects);
    plat::Wnd* GetOwner() const { return m_owner; }
    const std::vector<CSignal*>* GetObjects() const { return m_objects.get(); }

    CPropertyCtrl& GetGrid() { return m_grid; }
    CDivider& GetDivider() { return m_divider; }
    int GetDescriptionHeight() const { return m_descriptionHeight; }

    void LoadState(const std::wstring& profileName) override;
    void SaveState(const std::wstring& profileName) override;
    void Restore() override;

    // The "&Copy" entry's state and command, as the frame's routing asks.
    bool OnCmdMsg(UINT id, plat::CommandState* state);
    // The copy menu, built as it is shown: null when the menu is missing.
    std::unique_ptr<plat::Menu> MakeCopyMenu() const;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Layout(int cx, int cy);
    // Intersects the objects' trees into the grid.
    void RebuildIntersection();
    void OnValueCommitted();
    void ShowCopyMenu();
    void CopyValue();

    CPropertyCtrl m_grid;
    // Kept hidden; it only reserves the band above the grid.
    CComboBox m_combo;
    CDivider m_divider;
    int m_descriptionHeight = 54;
    std::unique_ptr<std::vector<CSignal*>> m_objects;
    std::unique_ptr<CPropertyTree> m_intersection;
    // The tree of an abandoned edit: a modal editor may still write into it
    // before it returns, so it lives until the next selection.
    std::unique_ptr<CPropertyTree> m_abandoned;
    plat::Wnd* m_owner = nullptr;
};
