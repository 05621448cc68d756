#include "kelvora-app/shell/ImportErrorDisplay.h"

#include "exchange/CImportMessageLog.h"
#include "platform/MessageBox.h"

void ShowImportErrors(plat::Wnd* parent, const CImportMessageLog& log, const std::wstring& caption)
{
    // One message per line, errors and warnings in the log's order.
    std::wstring text = caption;
    for (const auto& [code, message] : log)
        text += L"\n" + message.text;
    plat::MessageBox(parent, text, L"", plat::MB_OK | plat::MB_ICONERROR);
}
