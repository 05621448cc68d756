#pragma once
// The Flags tool window: Group and Ungroup buttons above the flag list of
// the active document. It turns the list's notifications into view updates
// and tool-box notifications, keeps the buttons in step with the selection
// and stores the list's sort mode and column widths in the profile.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/flags/CFlagListCtrl.h"
#include "ui/CImageButton.h"
#include "ui/CImageList.h"
#include "ui/CToolTipCtrl.h"

#include <functional>

class CFlagListCtrlEntry;
class IFlagDescriptionEditor;

class CFlagToolBox : public CToolBox {
public:
    static constexpr UINT kId = 3000;
    static constexpr UINT kGroupButtonId = 3101;
    static constexpr UINT kUngroupButtonId = 3102;
    static constexpr UINT kButtonTimer = 123;
    static constexpr UINT kButtonTimerMs = 100;
    static constexpr UINT kButtonBitmap = 163;
    static constexpr UINT kGroupTexts = 467;
    static constexpr UINT kUngroupTexts = 468;

    CFlagToolBox();
    ~CFlagToolBox() override;

    // Shows the active view's document while the box is visible and clear is
    // false; otherwise no document.
    void Refresh(bool clear);
    // Opens a collapsed group for a member; the entry's row becomes the only
    // selected and focused row.
    void ShowEntry(CFlagListCtrlEntry* entry);
    void SetDescriptionEditor(IFlagDescriptionEditor* editor) { m_list.SetDescriptionEditor(editor); }
    void UpdateDescriptionEditor() { m_list.UpdateDescriptionEditor(); }
    // At most once per clock tick; a second update in the same tick is
    // retried by timer 123. True when the buttons were updated.
    bool UpdateButtons();
    bool IsButtonTimerPending() const { return m_buttonTimerPending; }
    // The millisecond clock of the button update (tests give their own).
    void SetTickSource(std::function<DWORD()> tick) { m_tick = std::move(tick); }

    void LoadState(const std::wstring& profileName) override;
    void SaveState(const std::wstring& profileName) override;

    CFlagListCtrl& GetList() { return m_list; }
    CImageButton& GetGroupButton() { return m_groupButton; }
    CImageButton& GetUngroupButton() { return m_ungroupButton; }
    CToolTipCtrl& GetToolTips() { return m_tips; }

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    void OnTimer(UINT id) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnFlagsChanged(LPARAM hint);

    CFlagListCtrl m_list;
    CImageButton m_groupButton;
    CImageButton m_ungroupButton;
    CImageList m_buttonImages{16, 16};
    CImageList m_disabledButtonImages{16, 16};
    CToolTipCtrl m_tips;
    bool m_buttonTimerPending = false;
    std::function<DWORD()> m_tick;
};
