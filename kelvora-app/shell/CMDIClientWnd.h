#pragma once
// The background of the main window's MDI area: its colour, and the
// tool-box letters typed while it has the focus.

#include "core/WinTypes.h"

class CMainFrame;

class CMDIClientWnd {
public:
    // The system's application-workspace colour; 0x8080C0 for a build
    // whose version cannot be read or whose fourth version number is 0.
    static COLORREF GetBackgroundColor(bool versionReadable, DWORD fileVersionLS);
    // The same for this program.
    static COLORREF GetBackgroundColor();
    // A key pressed on the background: the tool-box hot keys first.
    static void OnKeyDown(CMainFrame& frame, UINT key);
};
