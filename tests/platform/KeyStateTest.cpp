/*
 * Checks that simulated key, mouse and wheel input sets the modifiers that GetKeyModifiers and
 * IsKeyDown report while the target window handles it, and clears them afterwards. KeyStateProbe
 * records both values in each handler it overrides, so every handled input adds one entry.
 */
#include "platform/KeyState.h"

#include "platform/InputSimulator.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what the key state says while each input is handled.
class KeyStateProbe : public plat::Wnd {
public:
    std::vector<UINT> seen;
    std::vector<bool> altDown;
    UINT wheelFlags = 0;

protected:
    void OnKeyDown(UINT, UINT, UINT) override { Record(); }
    void OnLButtonDown(UINT, POINT) override { Record(); }
    bool OnMouseWheel(UINT flags, short, POINT) override
    {
        // The wheel's own flags are kept apart from the global state, so the test can check that
        // the message carries MK_CONTROL.
        wheelFlags = flags;
        Record();
        return true;
    }

private:
    void Record()
    {
        seen.push_back(plat::GetKeyModifiers());
        altDown.push_back(plat::IsKeyDown(VK_MENU));
    }
};

TEST(KeyState, SimulatedInputHoldsItsModifiersOnlyWhileItIsHandled)
{
    plat::InitUi();
    KeyStateProbe probe;
    ASSERT_TRUE(probe.Create(nullptr, 0, RECT{0, 0, 100, 100}, 0));

    plat::SimulateKey(probe, 'S', L"s", MK_ALT | MK_CONTROL);
    plat::SimulateMouseDown(probe, plat::MouseButton::Left, POINT{5, 5}, MK_SHIFT);
    // Mouse-up has no override here and records nothing, so four inputs leave three entries.
    plat::SimulateMouseUp(probe, plat::MouseButton::Left, POINT{5, 5});
    plat::SimulateWheel(probe, POINT{5, 5}, 120, MK_CONTROL);

    EXPECT_EQ(probe.seen, (std::vector<UINT>{MK_ALT | MK_CONTROL, MK_SHIFT, MK_CONTROL}));
    // Alt is held only during the key that was sent with MK_ALT.
    EXPECT_EQ(probe.altDown, (std::vector<bool>{true, false, false}));
    EXPECT_NE(probe.wheelFlags & MK_CONTROL, 0u) << "the wheel message carries its modifiers";
    EXPECT_EQ(plat::GetKeyModifiers(), 0u) << "nothing is held after the input";
    EXPECT_FALSE(plat::IsKeyDown(VK_SHIFT));
    probe.DestroyWindow();
}

} // namespace
