#pragma once
// The Flag Description tool box: a multi-line editor for the description of
// one flag or group. Edits go straight into the entry; the cursors'
// descriptions are read-only. Like the Measure box it can pop up floating
// above the pointer and close itself once the pointer leaves it.

#include "kelvora-app/toolboxes/CAutoCloseToolBox.h"
#include "kelvora-app/toolboxes/flags/IFlagDescriptionEditor.h"
#include "platform/MultiLineEdit.h"

class CFlag;
class CFlagList;

class CDescriptionToolBox : public CAutoCloseToolBox, public IFlagDescriptionEditor {
public:
    static constexpr UINT kId = 3003;
    static constexpr UINT kEditorId = 3400;

    CDescriptionToolBox();
    ~CDescriptionToolBox() override;

    void PopUpAt(int x, int y) override { PopUpFloating(x, y); }
    void SetEntry(CFlagListCtrlEntry* entry) override;
    CFlagListCtrlEntry* GetEntry() const override { return m_entry; }
    bool IsEntryGroup() const override;

    // Lets go of the entry when it is a flag or group of the list (whose
    // document is going away).
    void ForgetFlagsOf(const CFlagList& flags);
    // The flag is about to be deleted: an entry that is the flag or its
    // group is let go.
    void ForgetFlag(const CFlag* flag);

    plat::MultiLineEdit& GetEditor() { return m_editor; }
    // The label line: "Flag: " or "Group: ", and the entry's name.
    std::wstring GetLabelText() const;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(plat::DC& dc) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnEditorChanged();

    CFlagListCtrlEntry* m_entry = nullptr;
    plat::MultiLineEdit m_editor;
    int m_labelHeight = 0;
};
