#pragma once
// The Signals tool window: a small tool bar, a filter edit and the signal
// list showing the active document's signals as a tree. It follows the
// active document, keeps the document's list settings and filter text,
// turns check boxes into the signals' shown flags, mirrors the selection
// between the list and the views while "SyncSelection" is on, offers the
// "&Signal" menu's selection commands while its list has the focus, hands
// the selected signals to the Properties tool box, and creates, dissolves and
// renames signal groups.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/signallist/CCheckImageButton.h"
#include "kelvora-app/toolboxes/signallist/CSignalFilterEdit.h"
#include "kelvora-app/toolboxes/signallist/CSignalListCtrl.h"
#include "ui/CImageList.h"
#include "ui/CToolTipCtrl.h"

#include <array>
#include <memory>

class CKelvoraDoc;
namespace plat {
struct CommandState;
class Menu;
} // namespace plat

class CSignalToolBox : public CToolBox {
public:
    static constexpr UINT kListId = 3300;
    static constexpr UINT kFilterEditId = 3308;
    static constexpr UINT kSourcesButton = 3301;
    static constexpr UINT kGroupsButton = 3302;
    static constexpr UINT kAutoGroupButton = 3303;
    static constexpr UINT kGroupingMenuButton = 3304;
    static constexpr UINT kNewGroupButton = 3305;
    static constexpr UINT kDissolveButton = 3306;
    static constexpr UINT kSyncButton = 3307;
    static constexpr UINT kGroupingMenu = 464;
    static constexpr UINT kSeparatorDot = 32906;
    static constexpr UINT kSeparatorSlash = 32907;
    static constexpr UINT kGroupByName = 32908;
    static constexpr UINT kGroupBySymbol = 32909;
    // The signals' shown flag, which the check boxes mirror.
    static constexpr std::uint32_t kShownFlag = 2;

    CSignalToolBox();
    ~CSignalToolBox() override;

    // While the panes are arranged the box passes through sizes of the way
    // (least widths, a restored layout's interim sizes): it takes its first
    // layout at the size it has when the last hold is released.
    void HoldFirstLayout() { ++m_firstLayoutHolds; }
    void ReleaseFirstLayout();
    // Rebinds to the active document (none when noDocument, when hidden or
    // without an active document window); resetFilterEdit puts the
    // document's filter text into the edit.
    void Sync(bool noDocument, bool resetFilterEdit);
    // The views changed the document's selection.
    void ShowDocumentSelection(CKelvoraDoc* document);
    // The list has the keyboard focus, or the id is one of the grouping menu's.
    bool WantsCommand(UINT id) const;
    // A command's state (state set) or the command itself; false when the
    // box does not handle it.
    bool OnCmdMsg(UINT id, plat::CommandState* state);
    CKelvoraDoc* GetDocument() const { return m_document; }
    void PushSelectionToDocument();
    void UpdateButtons();
    // The grouping menu as 3304 pops it up, with the shown document's choices marked.
    std::unique_ptr<plat::Menu> MakeGroupingMenu() const;

    void LoadState(const std::wstring& profileName) override;
    void SaveState(const std::wstring& profileName) override;
    void Restore() override;

    CSignalListCtrl& GetList() { return m_list; }
    CSignalFilterEdit& GetFilterEdit() { return m_filterEdit; }
    CCheckImageButton& GetButton(UINT id) { return m_buttons[id - kSourcesButton]; }
    bool IsSyncSelection() const { return m_buttons[kSyncButton - kSourcesButton].GetCheck(); }
    CToolTipCtrl& GetToolTips() { return m_tips; }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Eye glyphs, context menu and the columns' widths, once: at the first
    // width the box is laid out at while no hold is on.
    void TakeFirstLayout(int width);
    void OnFilterCommand(UINT code);
    // Esc: the focus goes to the active view, else to the main window.
    void LeaveForTheView();
    void OnChecksChanged();
    void OnListKeys();
    void OnToolBarCommand(UINT id);
    void CreateGroup();
    void DissolveGroups();
    // Hands the list's selected signals to the Properties tool box; with
    // asOwner the box becomes its owner, else the owner stays.
    void HandOverProperties(bool asOwner);
    void ClearPropertiesIfOwner();
    // After a selecting command: buttons, document and Properties.
    void AfterSelectionCommand();
    void RunCommand(UINT id);
    bool OnSelectionCommand(UINT id, plat::CommandState* state);
    bool OnGroupingCommand(UINT id, plat::CommandState* state);
    bool HasActiveDocument() const;

    CSignalFilterEdit m_filterEdit;
    CSignalListCtrl m_list;
    CImageList m_buttonImages{16, 16};
    CImageList m_disabledButtonImages{16, 16};
    std::array<CCheckImageButton, 7> m_buttons;
    // One tip per button and one for the filter edit.
    CToolTipCtrl m_tips;
    bool m_firstLayoutPending = true;
    int m_firstLayoutHolds = 0;
    bool m_selectionBusy = false;
    bool m_settingFilterText = false;
    CKelvoraDoc* m_document = nullptr;
};
