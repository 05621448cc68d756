/*
 * Chooses the MDI background colour from the program's version and passes keys typed on the
 * background to the frame's tool-box hot keys.
 */
#include "kelvora-app/shell/CMDIClientWnd.h"

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "platform/GdiConstants.h"
#include "platform/KeyState.h"
#include "platform/SystemColors.h"

COLORREF CMDIClientWnd::GetBackgroundColor(bool versionReadable, DWORD fileVersionLS)
{
    // Only the low 16 bits of the least significant version word are tested, that is, the fourth
    // version number.
    if (!versionReadable || (fileVersionLS & 0xFFFF) == 0)
        return RGB(0xC0, 0x80, 0x80);
    return plat::GetSysColor(COLOR_APPWORKSPACE);
}

COLORREF CMDIClientWnd::GetBackgroundColor()
{
    DWORD mostSignificant = 0;
    DWORD leastSignificant = 0;
    const bool readable = CKelvoraApp::GetProgramVersion(mostSignificant, leastSignificant);
    return GetBackgroundColor(readable, leastSignificant);
}

void CMDIClientWnd::OnKeyDown(CMainFrame& frame, UINT key)
{
    const UINT modifiers = plat::GetKeyModifiers();
    frame.HandleToolBoxHotKey((modifiers & MK_SHIFT) != 0, (modifiers & MK_CONTROL) != 0, key);
}
