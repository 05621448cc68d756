#pragma once
// An object that contributes commands to the menus of the main window.

#include "kelvora-app/document/CCmdTarget.h"

#include <string>

class IMenuPlugin : public CCmdTarget {
public:
    // Runs one of the object's own menu commands (never called by the program).
    virtual int OnMenuCommand(unsigned localId) = 0;
    // The status-bar prompt of one of the object's own menu commands.
    virtual void GetCommandPrompt(unsigned localId, std::wstring& prompt) = 0;
};
