#pragma once
// Closes the error dialog that runs modally when the timer fires, noting
// what it listed: for tests whose action opens it from inside a handler.

#include "kelvora-app/importui/CImportErrorDlg.h"
#include "exchange/SImportMessage.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <string>
#include <vector>

namespace importui_test {

class ErrorDialogCloser : public plat::Wnd {
public:
    ErrorDialogCloser()
    {
        CreateMessageOnly();
        SetTimer(1, 50);
    }
    ~ErrorDialogCloser() override { DestroyWindow(); }

    std::vector<std::int32_t> listedCodes;
    std::vector<std::wstring> listedTexts;
    std::wstring caption;
    int closed = 0;

protected:
    void OnTimer(UINT) override
    {
        auto* dialog = dynamic_cast<CImportErrorDlg*>(CGuiFontDialog::GetRunningDialog());
        if (dialog == nullptr)
            return;
        for (int i = 0; i < dialog->GetMessageList().GetCount(); ++i) {
            const SImportMessage* message = dialog->GetMessageList().GetMessage(i);
            listedCodes.push_back(message->code);
            listedTexts.push_back(message->text);
        }
        caption = dialog->GetCaptionText();
        ++closed;
        dialog->EndDialog(CImportErrorDlg::IdClose);
    }
};

} // namespace importui_test
