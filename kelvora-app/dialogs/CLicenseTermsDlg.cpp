/*
 * Builds the licence dialog's layout in code and fills its HTML view from a resource decoded as
 * UTF-8. Links from the page go through OnLink: page navigation is left to the view, and any other
 * target goes to the opener, which by default hands it to the shell.
 */
#include "kelvora-app/dialogs/CLicenseTermsDlg.h"

#include "core/TextHelpers.h"
#include "platform/HtmlView.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "ui/ShellOpen.h"

#include <vector>

bool IsPageNavigation(const std::wstring& target)
{
    return target == L"http:///" || target.rfind(L"res://", 0) == 0 || target.rfind(L"#", 0) == 0;
}

CLicenseTermsDlg::CLicenseTermsDlg(std::wstring caption, UINT htmlId, plat::Wnd* parent)
    : CResizableDialog(IDD, parent), m_caption(std::move(caption)), m_htmlId(htmlId)
{
    m_open = [this](const std::wstring& target) {
        ShellOpenFile(this, {}, target, plat::SW_SHOWNORMAL, {}, {}, false);
    };
}

bool CLicenseTermsDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"License Terms", SIZE{601, 350},
                {
                    {IdPage, Kind::HtmlView, L"", 0, 0, 601, 323, false},
                    {IdClose, Kind::DefaultButton, L"&Close", 542, 330, 50, 14, false},
                });
    return true;
}

bool CLicenseTermsDlg::OnInitDialogWindow()
{
    auto* page = dynamic_cast<plat::HtmlView*>(GetDlgItem(IdPage));
    if (page != nullptr) {
        GetResizer().SetControlFlags(*page, 0x22);
        page->SetLinkHandler([this](const std::wstring& target) { return OnLink(target); });
        std::vector<unsigned char> html;
        // When the resource cannot be loaded, the view is given no HTML, and the dialog still
        // opens.
        if (plat::LoadResourceData(m_htmlId, L"HTML", html))
            page->SetHtml(Utf8ToWide(std::string(html.begin(), html.end())));
    }
    SetWindowText(m_caption);
    if (plat::Wnd* close = GetDlgItem(IdClose))
        close->SetFocus();
    // Returns false because focus was already moved to Close by hand.
    return false;
}

bool CLicenseTermsDlg::OnLink(const std::wstring& target)
{
    // Page navigation returns true without calling the opener. Other targets go to m_open, which
    // the constructor set to the shell and SetOpener may replace.
    if (IsPageNavigation(target))
        return true;
    m_open(target);
    return false;
}

void CLicenseTermsDlg::OnDialogCommand(UINT id, UINT code)
{
    if (id == IdClose)
        EndDialog(static_cast<int>(IdClose));
    else
        CResizableDialog::OnDialogCommand(id, code);
}
