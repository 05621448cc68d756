/*
 * Forwards focus gains and losses to the parent as command notifications, each after the line
 * edit's own handling.
 */
#include "kelvora-app/toolboxes/signallist/CSignalFilterEdit.h"

#include "ui/ControlHelpers.h"

void CSignalFilterEdit::OnSetFocus(plat::Wnd* oldWnd)
{
    CLineEdit::OnSetFocus(oldWnd);
    NotifyParentCommand(*this, EN_SETFOCUS);
}

void CSignalFilterEdit::OnKillFocus(plat::Wnd* newWnd)
{
    CLineEdit::OnKillFocus(newWnd);
    NotifyParentCommand(*this, EN_KILLFOCUS);
}
