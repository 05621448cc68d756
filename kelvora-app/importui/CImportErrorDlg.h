#pragma once
// Shows the warnings and errors of one import run under a caption line
// given by the caller; resizable, closed with "Close" (result 8).

#include "kelvora-app/importui/CImportMessageListBox.h"
#include "exchange/SImportMessage.h"
#include "ui/CResizableDialog.h"

#include <string>

class CImportMessageLog;

class CImportErrorDlg : public CResizableDialog {
public:
    static constexpr UINT IDD = 103;
    static constexpr UINT IdCaption = 1220;
    static constexpr UINT IdMessages = 1218;
    static constexpr UINT IdClose = 8;

    CImportErrorDlg(plat::Wnd* parent, const CImportMessageLog* log, std::wstring caption);

    CImportMessageListBox& GetMessageList() { return m_messages; }
    const std::wstring& GetCaptionText() const { return m_caption; }

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    const CImportMessageLog* m_log;
    std::wstring m_caption;
    CImportMessageListBox m_messages;
};
