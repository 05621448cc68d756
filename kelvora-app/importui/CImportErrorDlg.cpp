/*
 * Builds and runs the message dialog. LoadTemplate supplies the layout in code rather than from a
 * resource. OnInitDialogWindow sets the caption text, creates the message list itself at
 * kListUnits converted to pixels, fills it from the log and gives each control its resize
 * behaviour. The caption stretches sideways, Close stays at the bottom-right corner, and the list
 * takes all extra width and height.
 */
#include "kelvora-app/importui/CImportErrorDlg.h"

#include "exchange/CImportMessageLog.h"
#include "platform/Resources.h"

namespace {

// Where the list sits, in dialog units; it is made by the dialog itself.
constexpr RECT kListUnits{7, 24, 7 + 296, 24 + 132};

} // namespace

CImportErrorDlg::CImportErrorDlg(plat::Wnd* parent, const CImportMessageLog* log, std::wstring caption)
    : CResizableDialog(IDD, parent), m_log(log), m_caption(std::move(caption))
{
}

bool CImportErrorDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"Warnings and Errors during Import", SIZE{310, 183},
                {
                    {IdCaption, Kind::Static, L"", 7, 7, 296, 14, false},
                    {IdClose, Kind::DefaultButton, L"Close", 253, 162, 50, 14, false},
                });
    return true;
}

bool CImportErrorDlg::OnInitDialogWindow()
{
    if (plat::Wnd* caption = GetDlgItem(IdCaption)) {
        caption->SetWindowText(m_caption);
        GetResizer().SetControlFlags(*caption, CResizer::kStretchX | CResizer::kFixedY);
    }
    if (plat::Wnd* close = GetDlgItem(IdClose))
        GetResizer().SetControlFlags(*close, CResizer::kMoveX | CResizer::kMoveY);
    m_messages.SetListFont(&GetDialogFont());
    if (m_messages.Create(this, IdMessages, DialogUnitsToPixels(kListUnits))) {
        GetResizer().SetControlFlags(m_messages, CResizer::kStretchX | CResizer::kStretchY);
        // A null log leaves the list empty, and the dialog still opens.
        if (m_log != nullptr)
            m_messages.Fill(*m_log);
    }
    if (plat::Wnd* close = GetDlgItem(IdClose))
        close->SetFocus();
    return false;
}

void CImportErrorDlg::OnDialogCommand(UINT id, UINT code)
{
    // Close ends the dialog with its own id as the result, which is the 8 the header names. Any
    // other command goes to the base dialog.
    if (id == IdClose)
        EndDialog(static_cast<int>(IdClose));
    else
        CResizableDialog::OnDialogCommand(id, code);
}
