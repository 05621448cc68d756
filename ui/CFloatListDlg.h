#pragma once
// The dialog that edits a float-list item: an edit field with "&Add", a list
// of the values, each added before the first larger one, with "&Remove".
// Every list entry keeps the exact double it stands for, so values that were
// not edited come back bit for bit; only the shown text is rounded ("%g").

#include "ui/CFloatListProperty.h"
#include "ui/CGuiFontDialog.h"

#include <string>
#include <vector>

class CFloatListDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 460;
    static constexpr UINT IdList = 11000;
    static constexpr UINT IdEdit = 11001;
    static constexpr UINT IdAdd = 11002;
    static constexpr UINT IdRemove = 11003;

    CFloatListDlg(const CFloatListProperty& item, plat::Wnd* parent);

    const CFloatListProperty& GetWorkingProperty() const { return m_working; }

    // The dialog's behaviour, driven by its controls' notifications.
    void OnInitDialog();
    void OnEditChanged(const std::wstring& text);
    void OnAdd();
    void OnSelChange(int selection);
    void OnRemove();
    void OnDestroyDialog();

    // What the controls show.
    const std::wstring& GetTitle() const { return m_title; }
    const std::wstring& GetEditText() const { return m_editText; }
    std::vector<std::wstring> GetListTexts() const;
    int GetSelection() const { return m_selection; }
    bool IsAddEnabled() const { return m_addEnabled; }
    bool IsRemoveEnabled() const { return m_removeEnabled; }

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    void OnDialogDestroyed() override;

private:
    struct Entry {
        std::wstring text;
        double value = 0.0;
    };

    void SyncControls();

    CFloatListProperty m_working;
    std::wstring m_title;
    std::wstring m_editText;
    std::vector<Entry> m_entries;
    int m_selection = -1;
    bool m_addEnabled = false;
    bool m_removeEnabled = false;
};
