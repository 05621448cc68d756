/*
 * Polls messages with a short sleep between passes.
 */
#include "core/ui/ModalLoop.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

void RunModalLoop(const bool& running, const plat::Wnd& window)
{
    while (running && window.IsWindowVisible() && !plat::IsQuitPending()) {
        plat::PumpMessages();
        // Rechecked so a closing handler ends without sleeping.
        if (running)
            plat::Sleep(2);
    }
}
