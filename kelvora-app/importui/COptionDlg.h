#pragma once
// "Signal Selection for MDF4 Import": reads the file's channel structure in
// slices on the dialog's idle time behind a progress bar, then shows the
// signal tree of the file on a nested property sheet and keeps a one-line
// summary of the selection. OK commits every page (also while reading: what
// was read so far), Cancel reverts them.
//
// Pages by index: 0 the signals, 1 the bus logging, from 2 on one page per
// checked bus, named after its bus key. The program does not show the
// bus-logging page yet, so it never gets bus pages either.

#include "kelvora-app/importui/CBusLoggingPage.h"
#include "kelvora-app/importui/CBusSignalPage.h"
#include "kelvora-app/importui/CInterpretedSignalPage.h"
#include "kelvora-app/importui/INamespacePageOwner.h"
#include "kelvora-app/importui/IOptionDlgProgress.h"
#include "ui/CNestedResizablePropertySheet.h"
#include "ui/CResizableDialog.h"

#include <memory>
#include <string>
#include <vector>

class CMdfImportFilter;
struct BusLoggingSettings;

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

    static constexpr int FirstBusSignalPage = 2;
    // A tab text is read as into a buffer of this many characters.
    static constexpr std::size_t TabTextBuffer = 1000;

    // target: the data source an earlier import of the file made, or null.
    // withBusLogging adds the bus-logging page; the program leaves it out.
    COptionDlg(CMdfImportFilter& filter, DM::SourceRef* target, plat::Wnd* parent, bool withBusLogging = false);
    ~COptionDlg() override;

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
    CBusLoggingPage& GetBusLoggingPage() { return m_busLoggingPage; }

    // A page for the bus, with the tree the cache or the settings hold.
    void AddBusSignalPage(const std::wstring& busKey);
    // The first bus page whose tab text is the key.
    void RemoveBusSignalPage(const std::wstring& busKey);
    void RemoveAllBusSignalPages();
    // Every bus page loads its tree from the server again.
    void RefreshBusSignalPages();
    // F3, with shift Shift+F3, as the keyboard gives it.
    void OnFindKey(bool shift);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;
    void OnDialogDestroyed() override;

private:
    // Removes the page at the index from the sheet and deletes it.
    void DeleteBusSignalPage(int index);

    CMdfImportFilter& m_filter;
    BusLoggingSettings& m_settings;
    DM::SourceRef* m_target;
    bool m_withBusLogging;
    // The pages outlive the sheet, which lets go of its pages' windows when it ends.
    CInterpretedSignalPage m_signalPage;
    CBusLoggingPage m_busLoggingPage;
    std::vector<std::unique_ptr<CBusSignalPage>> m_busPages;
    CNestedResizablePropertySheet m_sheet;
    std::wstring m_summary;
};

// The filter's settings dialog as the import user interface installs it.
int RunMdf4OptionDialog(CMdfImportFilter& filter, DM::SourceRef* target);
