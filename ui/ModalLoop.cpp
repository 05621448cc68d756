#include "ui/ModalLoop.h"

#include "platform/ForegroundWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

void RunModalLoop(const bool& running, plat::Wnd& window, plat::Wnd* owner, const std::function<bool()>& idle)
{
    while (owner != nullptr && owner->GetParent() != nullptr)
        owner = owner->GetParent();
    const bool disable = owner != nullptr && owner->IsWindowEnabled();
    if (disable)
        owner->EnableWindow(false);
    // Showing a window does not activate it everywhere (without a window
    // manager nothing does), and the owner, which had the keys, takes no
    // input now.
    if (window.IsWindowVisible())
        plat::SetForegroundWindow(window);
    while (running && window.IsWindowVisible() && !plat::IsQuitPending() && !plat::IsEndingUnattended()) {
        plat::PumpMessages();
        const bool moreIdle = running && idle && idle();
        if (running && !moreIdle)
            plat::Sleep(2);
    }
    if (disable)
        owner->EnableWindow(true);
    // The keys go back to the window they were taken from.
    if (owner != nullptr && owner->IsWindowVisible())
        plat::SetForegroundWindow(*owner);
}
