#include "ui/ModalLoop.h"

#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A window shown over its owner that notes, once its loop runs, where the
// keys go and whether the owner takes input, and then ends the loop.
class ModalWindow : public plat::Wnd {
public:
    bool running = true;
    plat::Wnd* focusInside = nullptr;
    bool ownerEnabledInside = true;
    plat::Wnd* owner = nullptr;

protected:
    void OnTimer(UINT) override
    {
        if (!PumpUntil([this] { return GetFocus() == this; }))
            ADD_FAILURE() << "the modal window never got the keys";
        KillTimer(1);
        focusInside = GetFocus();
        ownerEnabledInside = owner->IsWindowEnabled();
        running = false;
    }
};

// While a modal window runs, it has the keys and its owner takes no input;
// afterwards the keys are back in the owner, in the control that had them.
TEST(ModalLoop, TheModalWindowHasTheKeysAndGivesThemBack)
{
    plat::InitUi();
    plat::Wnd owner;
    ASSERT_TRUE(owner.Create(nullptr, 0, RECT{0, 0, 300, 200}, 0, L"Owner"));
    plat::Wnd first, second;
    ASSERT_TRUE(first.Create(&owner, 1, RECT{0, 0, 100, 50}, plat::WS_CHILD | plat::WS_VISIBLE));
    ASSERT_TRUE(second.Create(&owner, 2, RECT{0, 60, 100, 110}, plat::WS_CHILD | plat::WS_VISIBLE));
    owner.ShowWindow(SW_SHOW);
    second.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &second; }));

    ModalWindow modal;
    modal.owner = &owner;
    ASSERT_TRUE(modal.Create(nullptr, 0, RECT{50, 50, 200, 150}, 0, L"Modal"));
    // Shown as a dialog is: the window system does not activate it.
    modal.ShowWindow(SW_SHOWNA);
    modal.SetTimer(1, 1);
    RunModalLoop(modal.running, modal, &second);
    EXPECT_EQ(modal.focusInside, &modal);
    EXPECT_FALSE(modal.ownerEnabledInside);
    modal.DestroyWindow();

    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_TRUE(PumpUntil([&] { return plat::Wnd::GetFocus() == &second; }))
        << "the keys went to " << static_cast<const void*>(plat::Wnd::GetFocus());
    owner.DestroyWindow();
}

} // namespace
