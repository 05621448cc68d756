/*
 * Checks the handle-based message emulation: a target derived from CMessageTarget receives posted
 * and sent messages through its handle while it lives. Its handle is dead after Unregister and is
 * not given out again. Registered message names map to one id each.
 */
#include "core/MessageTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingTarget : public CMessageTarget {
public:
    ~RecordingTarget() override { Unregister(); }
    bool Post(UINT message, WPARAM, LPARAM) override
    {
        posted.push_back(message);
        return true;
    }
    // The result proves the call reached this target: 10 + 5 = 15.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM) override { return message + static_cast<LRESULT>(wParam); }
    std::vector<UINT> posted;
};

TEST(MessageTarget, DeliversToLiveTargetsOnlyAndNeverReusesHandles)
{
    HWND stale = nullptr;
    {
        RecordingTarget target;
        stale = target.GetSafeHwnd();
        EXPECT_TRUE(IsWindow(stale));
        EXPECT_TRUE(PostMessage(stale, 0xC123, 0, 0));
        EXPECT_EQ(SendMessage(stale, 10, 5, 0), 15);
        EXPECT_EQ(target.posted, std::vector<UINT>{0xC123});
    }
    // After the target is gone the old handle posts nothing, and a send gives 0.
    EXPECT_FALSE(IsWindow(stale));
    EXPECT_FALSE(PostMessage(stale, 1, 0, 0));
    EXPECT_EQ(SendMessage(stale, 10, 5, 0), 0);
    RecordingTarget next;
    EXPECT_NE(next.GetSafeHwnd(), stale);
}

TEST(MessageTarget, NamedMessagesShareOneIdPerName)
{
    const UINT command = RegisterWindowMessage(L"THREAD_COMMAND");
    // Registered ids start at 0xC000, and asking twice for a name gives the same id.
    EXPECT_GE(command, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(L"THREAD_COMMAND"), command);
    EXPECT_NE(RegisterWindowMessage(L"ExternalUpdateAllViews"), command);
}

} // namespace
