#pragma once
// "Signal Selection for MDF4 Import": reads the file's channel structure in
// slices on the dialog's idle time behind a progress bar, then shows the
// signal tree of the file on a nested property sheet and keeps a one-line
// summary of the selection. OK commits every page (also while reading: what
// was read so far), Cancel reverts them.

#include "kelvora-app/importui/CInterpretedSignalPage.h"
#include "kelvora-app/importui/INamespacePageOwner.h"
#include "kelvora-app/importui/IOptionDlgProgress.h"
#include "ui/CNestedResizablePropertySheet.h"
#include "ui/CResizableDialog.h"

#include <string>

class CMdfImportFilter;

class COptionDlg : public CResizableDialog, public INamespacePageOwner, public IOptionDlgProgress {
public:
    static constexpr UINT IDD = 23043;
    static constexpr UINT IdSheet = 23049;
    static constexpr UINT IdProgress = 23051;
    static constexpr UINT IdProgressLabel = 23052;
    static constexpr UINT IdSummary = 23057;
    static constexpr UINT IDS_ONE_SELECTED = 23046;
    static constexpr UINT IDS_MORE_SELECTED = 23047;
    static constexpr UINT IDS_NEW_SELECTED = 23048;

    // target: the data source an earlier import of the file made, or null.
    COptionDlg(MDF4::InterpretedSignalImport& scan, DM::SourceRef* target, plat::Wnd* parent);

    void UpdateSelectionSummary() override;
    void SetProgress(int percent) override;
    void ShowPages() override;
    bool OnKickIdle() override;

    // The summary's text for present and newly chosen signals.
    static std::wstring FormatSelectionSummary(int present, int newlySelected);
    const std::wstring& GetSummaryText() const { return m_summary; }
    bool ArePagesShown() const;
    CInterpretedSignalPage& GetSignalPage() { return m_signalPage; }
    CNestedResizablePropertySheet& GetSheet() { return m_sheet; }
    // F3, with shift Shift+F3, as the keyboard gives it.
    void OnFindKey(bool shift);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    // The page outlives the sheet, which lets go of its pages' windows when it ends.
    CInterpretedSignalPage m_signalPage;
    CNestedResizablePropertySheet m_sheet;
    std::wstring m_summary;
};

// The filter's settings dialog as the import user interface installs it.
int RunMdf4OptionDialog(CMdfImportFilter& filter, DM::SourceRef* target);
