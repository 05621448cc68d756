/*
 * Implements window creation, idle caption refresh, size persistence and resize tracking for the
 * tool box base. Create splits the style word between the stored bar style and the window style.
 * LoadState reads the five sizes from the section named by StateSection, raises each to the base's
 * least size and then caps it at the virtual screen; SaveState writes them back under the same
 * keys. OnSize records the floating size while floating, and otherwise has the box follow its
 * pane.
 */
#include "kelvora-app/toolboxes/CToolBox.h"

#include "kelvora-app/toolboxes/IToolBoxHost.h"
#include "platform/MainFrameWnd.h"
#include "platform/Monitor.h"
#include "platform/Profile.h"

#include <algorithm>

namespace {

// Reads a value with the current one as default and keeps it only at or
// above the minimum.
void LoadClamped(const std::wstring& section, const wchar_t* entry, std::int32_t& value, std::int32_t minimum)
{
    // A missing entry keeps the current size as the default, and that value is still clamped.
    int read = plat::Profile::GetInt(section, entry, int(value));
    // Example: a stored 10 with a minimum of 33 becomes 33.
    value = read < minimum ? minimum : read;
}

} // namespace

CToolBox::CToolBox() = default;

CToolBox::~CToolBox() = default;

bool CToolBox::Create(const std::wstring& caption, plat::Wnd* parent, UINT id, DWORD style)
{
    // The bar style keeps the low 16 bits plus bit 0x400000. The mask on the next line removes
    // exactly those bits from the window style and adds WS_CHILD.
    m_barStyle = style & 0x40FFFF;
    RECT empty{0, 0, 0, 0};
    return plat::Wnd::Create(parent, id, empty, (style & 0xFFBF0000) | plat::WS_CHILD, caption);
}

void CToolBox::EnableDocking(DWORD dockStyle)
{
    m_dockStyle = dockStyle;
}

void CToolBox::OnIdleUpdate()
{
    // The caption shows whether the focus is inside the tool box.
    const bool active = IsCaptionActive();
    // The frame is told only on a change, so the caption is not repainted on every idle pass.
    if (active == m_captionActive)
        return;
    m_captionActive = active;
    if (IToolBoxHost* host = GetToolBoxHost())
        host->GetToolBoxFrame().UpdatePaneCaption(GetDlgCtrlID());
}

std::wstring CToolBox::StateSection(const std::wstring& profileName, UINT id)
{
    // Example: profile "Main" and id 3351 give "Main-Toolbox3351". Longer names are cut to 127
    // characters.
    std::wstring section = profileName + L"-Toolbox" + std::to_wstring(id);
    if (section.size() > 127)
        section.resize(127);
    return section;
}

void CToolBox::LoadState(const std::wstring& profileName)
{
    // Saved sizes are kept at the base's least sizes; the pane itself keeps
    // to the subclass's.
    const std::wstring section = StateSection(profileName, GetDlgCtrlID());
    LoadClamped(section, L"HorzCX", m_horzSize.cx, kBaseMinHorzSize.cx);
    LoadClamped(section, L"HorzCY", m_horzSize.cy, kBaseMinHorzSize.cy);
    LoadClamped(section, L"PreferredHorzCX", m_preferredHorzSize.cx, kBaseMinHorzSize.cx);
    LoadClamped(section, L"PreferredHorzCY", m_preferredHorzSize.cy, kBaseMinHorzSize.cy);
    LoadClamped(section, L"VertCX", m_vertSize.cx, kBaseMinVertSize.cx);
    LoadClamped(section, L"VertCY", m_vertSize.cy, kBaseMinVertSize.cy);
    LoadClamped(section, L"PreferredVertCX", m_preferredVertSize.cx, kBaseMinVertSize.cx);
    LoadClamped(section, L"PreferredVertCY", m_preferredVertSize.cy, kBaseMinVertSize.cy);
    LoadClamped(section, L"FloatingCX", m_floatSize.cx, kBaseMinFloatSize.cx);
    LoadClamped(section, L"FloatingCY", m_floatSize.cy, kBaseMinFloatSize.cy);
    // No box is given more than the screens hold.
    const RECT screen = plat::GetVirtualScreenRect();
    // A limit of at least 1 keeps a degenerate screen rectangle from producing zero or negative
    // caps.
    const SIZE most{std::max(1, int(screen.right - screen.left)), std::max(1, int(screen.bottom - screen.top))};
    // The screen cap comes after the minimum clamp, so a screen smaller than the minimum wins.
    for (SIZE* size : {&m_horzSize, &m_vertSize, &m_floatSize, &m_preferredHorzSize, &m_preferredVertSize}) {
        size->cx = std::min(size->cx, most.cx);
        size->cy = std::min(size->cy, most.cy);
    }
}

void CToolBox::SaveState(const std::wstring& profileName)
{
    const std::wstring section = StateSection(profileName, GetDlgCtrlID());
    plat::Profile::WriteInt(section, L"HorzCX", int(m_horzSize.cx));
    plat::Profile::WriteInt(section, L"HorzCY", int(m_horzSize.cy));
    plat::Profile::WriteInt(section, L"PreferredHorzCX", int(m_preferredHorzSize.cx));
    plat::Profile::WriteInt(section, L"PreferredHorzCY", int(m_preferredHorzSize.cy));
    plat::Profile::WriteInt(section, L"VertCX", int(m_vertSize.cx));
    plat::Profile::WriteInt(section, L"VertCY", int(m_vertSize.cy));
    plat::Profile::WriteInt(section, L"PreferredVertCX", int(m_preferredVertSize.cx));
    plat::Profile::WriteInt(section, L"PreferredVertCY", int(m_preferredVertSize.cy));
    plat::Profile::WriteInt(section, L"FloatingCX", int(m_floatSize.cx));
    plat::Profile::WriteInt(section, L"FloatingCY", int(m_floatSize.cy));
}

void CToolBox::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    // The floating size is taken only while visible with a nonzero size, so hiding or collapsing
    // the box does not overwrite it.
    if (m_dockBarId == kDockBarFloat && IsWindowVisible() && cx > 0 && cy > 0)
        m_floatSize = SIZE{cx, cy};
    else if (cx > 0 && cy > 0)
        FollowPane();
}

void CToolBox::OnPaint(plat::DC&)
{
    // The children cover the client area.
}

LRESULT CToolBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE)
        return 0; // only the caption's close button hides a tool box
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
