#pragma once
// A resizable dialog that shows one HTML page of the program's resources
// (the licence agreement or the notices of the open-source libraries).
// In-page anchors scroll the page; every other link opens outside the
// program.

#include "ui/CResizableDialog.h"

#include <functional>
#include <string>

// Whether the page itself follows a link: exactly "http:///", a page of the
// program's resources ("res://...") or an in-page anchor ("#...");
// case-sensitive.
bool IsPageNavigation(const std::wstring& target);

class CLicenseTermsDlg : public CResizableDialog {
public:
    static constexpr UINT IDD = 453;
    static constexpr UINT IdClose = 8;
    static constexpr UINT IdPage = 1251;

    using Opener = std::function<void(const std::wstring& target)>;

    CLicenseTermsDlg(std::wstring caption, UINT htmlId, plat::Wnd* parent);

    void SetOpener(Opener opener) { m_open = std::move(opener); }
    // Where links that leave the page go.
    bool OnLink(const std::wstring& target);

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    std::wstring m_caption;
    UINT m_htmlId;
    Opener m_open;
};
