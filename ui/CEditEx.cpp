/*
 * Esc arrives as character 27 and becomes an IDCANCEL command to the parent; the key never reaches
 * the line edit.
 */
#include "ui/CEditEx.h"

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
