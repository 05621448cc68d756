#include "ui/CEditEx.h"

#include "platform/KeyState.h"
#include "platform/MessageBox.h"

void CEditEx::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    if (character == 27) {
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
        return;
    }
    CLineEdit::OnChar(character, repeatCount, flags);
}

void CEditEx::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    // The layer delivers Ctrl+A as the key, not as character 1.
    if (virtualKey == 'A' && (plat::GetKeyModifiers() & MK_CONTROL)) {
        SelectAll();
        return;
    }
    CLineEdit::OnKeyDown(virtualKey, repeatCount, flags);
}
