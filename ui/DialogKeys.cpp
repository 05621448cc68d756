/*
 * Hooks the dialog's Return and Escape handling through plat::SetDialogKeys, with the callback
 * deciding which button id to run.
 */
#include "ui/DialogKeys.h"

#include "ui/CDialogButton.h"
#include "platform/KeyPreview.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "platform/Wnd.h"

void InstallDialogKeys(plat::Wnd& dialog, UINT defaultButton, std::function<void(UINT id)> command)
{
    plat::SetDialogKeys(dialog, [&dialog, defaultButton, command = std::move(command)](WPARAM key,
                                                                                      plat::Wnd* target) {
        // Returning false leaves the key with a control that asks for all keys; the dialog itself
        // never keeps it.
        if (target != nullptr && target != &dialog &&
            (target->SendMessage(WM_GETDLGCODE, key, 0) & DLGC_WANTALLKEYS) != 0)
            return false;
        if (key == VK_ESCAPE) {
            command(plat::IDCANCEL);
            return true;
        }
        UINT id = defaultButton;
        // A focused push button of this dialog replaces the default id; a button belonging to
        // another window is ignored.
        if (auto* button = dynamic_cast<CDialogButton*>(target); button != nullptr && button->GetParent() == &dialog)
            id = button->GetDlgCtrlID();
        const plat::Wnd* control = dialog.GetDlgItem(id);
        // An id without a control still runs the command. A disabled one swallows the key, yet
        // true is still returned.
        if (control == nullptr || control->IsWindowEnabled())
            command(id);
        return true;
    });
}
