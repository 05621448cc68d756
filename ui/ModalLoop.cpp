#include "ui/ModalLoop.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

void RunModalLoop(const bool& running, const plat::Wnd& window, plat::Wnd* owner, const std::function<bool()>& idle)
{
    while (owner != nullptr && owner->GetParent() != nullptr)
        owner = owner->GetParent();
    const bool disable = owner != nullptr && owner->IsWindowEnabled();
    if (disable)
        owner->EnableWindow(false);
    while (running && window.IsWindowVisible() && !plat::IsQuitPending()) {
        plat::PumpMessages();
        const bool moreIdle = running && idle && idle();
        if (running && !moreIdle)
            plat::Sleep(2);
    }
    if (disable)
        owner->EnableWindow(true);
}
