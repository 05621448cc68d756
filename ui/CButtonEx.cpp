/*
 * Makes Esc on the button cancel its dialog by sending IDCANCEL to the parent, and keeps the Esc
 * character from reaching the base button.
 */
#include "ui/CButtonEx.h"

#include "platform/MessageBox.h"

void CButtonEx::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    if (virtualKey == VK_ESCAPE) {
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
        // Without a parent the key is still swallowed.
        return;
    }
    CDialogButton::OnKeyDown(virtualKey, repeatCount, flags);
}

void CButtonEx::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    // The key-down already cancelled.
    if (character != 27)
        CDialogButton::OnChar(character, repeatCount, flags);
}
