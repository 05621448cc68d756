/*
 * Shows an import log in a modal error dialog under the given caption until the user closes it.
 */
#include "kelvora-app/shell/ImportErrorDisplay.h"

#include "kelvora-app/importui/CImportErrorDlg.h"

void ShowImportErrors(plat::Wnd* parent, const CImportMessageLog& log, const std::wstring& caption)
{
    CImportErrorDlg dialog(parent, &log, caption);
    dialog.DoModal();
}
