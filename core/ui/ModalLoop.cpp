#include "core/ui/ModalLoop.h"

#include "platform/MessageLoop.h"

void RunModalLoop(const bool& running)
{
    while (running && !plat::IsQuitPending()) {
        plat::PumpMessages();
        if (running)
            plat::Sleep(2);
    }
}
