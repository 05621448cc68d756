#pragma once
// The platform's print dialog and the print information the document/view
// framework hands through a print job. A view may replace the framework's
// dialog by its own (a derived dialog with its own page of options) before
// the dialog is shown.

#include "core/ModuleHandle.h"
#include "core/WinTypes.h"

#include <memory>

namespace plat {

class Wnd;

// Flags of PrintDialogData::flags.
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
// The dialog's layout comes from the template named by templateId in
// templateInstance.
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
// Copies and collation are the printer driver's.
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;

struct PrintDialogData {
    DWORD flags = PD_ALLPAGES;
    WORD fromPage = 0;
    WORD toPage = 0;
    WORD minPage = 0;
    WORD maxPage = 0;
    HMODULE templateInstance = nullptr;
    UINT templateId = 0;
};

class PrintDialog {
public:
    PrintDialog();
    virtual ~PrintDialog();
    PrintDialog(const PrintDialog&) = delete;
    PrintDialog& operator=(const PrintDialog&) = delete;

    // Shows the dialog modally: IDOK with the chosen range written back into
    // the data (PD_PAGENUMS and from/to page, PD_SELECTION or neither), else
    // IDCANCEL.
    virtual int DoModal(Wnd* parent = nullptr);

    PrintDialogData m_pd;

private:
    // The printer the dialog chose, kept for the print job.
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// What the framework passes through one print job: the dialog (owned), the
// page range, the pages of the preview and the page being printed.
struct PrintInfo {
    PrintInfo();

    void SetMinPage(UINT page) { dialog->m_pd.minPage = static_cast<WORD>(page); }
    void SetMaxPage(UINT page) { dialog->m_pd.maxPage = static_cast<WORD>(page); }
    UINT GetMinPage() const { return dialog->m_pd.minPage; }
    UINT GetMaxPage() const { return dialog->m_pd.maxPage; }

    // Never null: the framework's own dialog until a view replaces it.
    std::unique_ptr<PrintDialog> dialog;
    UINT previewPages = 1;
    UINT currentPage = 1;
    // The pages go to the print preview, not to the printer.
    bool preview = false;
};

} // namespace plat
