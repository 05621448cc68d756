/*
 * Runs a dialog modally from a layout template. DoModal loads the template and rewrites it to the
 * GUI font once, sizes and centres the window, and makes its controls and dialog keys. It then
 * runs a modal loop until EndDialog clears the running flag. Control commands, Enter and Escape go
 * through OnDialogCommand, and WM_CLOSE goes straight to EndDialog. A static pointer names the
 * innermost running dialog; each run saves the outer one and restores it afterwards, so nested
 * dialogs unwind in order.
 */
#include "ui/CGuiFontDialog.h"

#include "ui/CDialogButton.h"
#include "ui/ControlHelpers.h"
#include "ui/DialogKeys.h"
#include "ui/ModalLoop.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

namespace {

// The layout's default button, else OK.
UINT DefaultButtonOf(const CDialogTemplate& layout)
{
    for (const DialogControlTemplate& control : layout.GetControls())
        if (control.kind == DialogControlKind::DefaultButton)
            return control.id;
    return plat::IDOK;
}

// One slot shared by every dialog, a function-local static so it is set up on first use.
CGuiFontDialog*& RunningDialog()
{
    static CGuiFontDialog* running = nullptr;
    return running;
}

} // namespace

CGuiFontDialog::CGuiFontDialog(UINT templateId, plat::Wnd* parent) : m_templateId(templateId), m_parent(parent) {}

CGuiFontDialog::~CGuiFontDialog() = default;

CGuiFontDialog* CGuiFontDialog::GetRunningDialog()
{
    return RunningDialog();
}

// The base class has no layouts, so its DoModal returns -1 unless a subclass supplies one.
bool CGuiFontDialog::LoadTemplate(UINT, CDialogTemplate&) const
{
    return false;
}

bool CGuiFontDialog::OnInitDialogWindow()
{
    return true;
}

void CGuiFontDialog::OnDialogCommand(UINT id, UINT)
{
    if (id == plat::IDOK || id == plat::IDCANCEL)
        EndDialog(static_cast<int>(id));
}

void CGuiFontDialog::OnDialogDestroyed() {}

bool CGuiFontDialog::OnKickIdle()
{
    return false;
}

int CGuiFontDialog::DoModal()
{
    // An empty template is taken as not yet loaded.
    if (m_template.IsEmpty()) {
        if (!LoadTemplate(m_templateId, m_template))
            return -1;
        ApplyGuiFontToTemplate(m_template);
    }
    m_layout.Prepare(m_template);
    const RECT rect = CentreOver(m_parent, m_layout.GetPixelSize(m_template));
    // Reset on each run so a result left from an earlier run is not returned.
    m_result = plat::IDCANCEL;
    if (!Create(nullptr, 0, rect, 0, m_template.GetCaption()))
        return -1;
    m_layout.CreateControls(*this, m_template);
    InstallDialogKeys(*this, DefaultButtonOf(m_template),
                      [this](UINT id) { OnDialogCommand(id, CDialogButton::BN_CLICKED); });
    m_running = true;
    if (OnInitDialogWindow() && m_layout.HasControls())
        m_layout.GetFirstControl()->SetFocus();
    ShowWindow(SW_SHOW);

    m_outer = RunningDialog();
    RunningDialog() = this;
    RunModalLoop(m_running, *this, m_parent, [this] { return OnKickIdle(); });
    RunningDialog() = m_outer;
    m_running = false;

    m_layout.DestroyControls();
    DestroyWindow();
    OnDialogDestroyed();
    return m_result;
}

void CGuiFontDialog::EndDialog(int result)
{
    m_result = result;
    m_running = false;
}

bool CGuiFontDialog::OnCommand(WPARAM wParam, LPARAM)
{
    OnDialogCommand(LOWORD(wParam), HIWORD(wParam));
    return true;
}

// Enter acts as OK, Escape (27) as Cancel, and Tab moves the focus to the next control; any other
// character goes to the base window.
void CGuiFontDialog::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    if (character == L'\r')
        OnDialogCommand(plat::IDOK, 0);
    else if (character == 27)
        OnDialogCommand(plat::IDCANCEL, 0);
    else if (character == L'\t')
        m_layout.FocusNextControl();
    else
        plat::Wnd::OnChar(character, repeatCount, flags);
}

void CGuiFontDialog::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    m_layout.PaintDecorations(dc, m_template);
}

LRESULT CGuiFontDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        EndDialog(plat::IDCANCEL);
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
