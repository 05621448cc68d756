#pragma once
// A parent window that records what its child controls tell it, and a test
// fixture that owns one.

#include "core/ResourceString.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/WindowFrame.h"
#include "platform/Wnd.h"

#include <gtest/gtest.h>

#include <vector>

// GUI tests start the drawing layer on demand; it is shut down once, after
// the last test of whichever suite includes this header.
class DrawingLayerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { GraphEx_Exit(); }
};

inline const auto* const drawingLayerEnvironment = ::testing::AddGlobalTestEnvironment(new DrawingLayerEnvironment);

class RecordingHost : public plat::Wnd {
public:
    std::vector<UINT> codes;
    std::vector<WPARAM> commands;

protected:
    bool OnNotify(WPARAM, NMHDR* header, LRESULT* result) override
    {
        codes.push_back(header->code);
        *result = 0;
        return true;
    }
    bool OnCommand(WPARAM wParam, LPARAM) override
    {
        commands.push_back(wParam);
        return true;
    }
};

// The window's client area with its visible children on top, as the screen
// shows it (the children's client areas; frames outside them are left out).
inline bool PrintWindowTree(plat::Wnd& window, plat::Bitmap& target)
{
    if (!window.PrintClient(target))
        return false;
    plat::DC canvas(target);
    POINT origin{0, 0};
    window.ClientToScreen(&origin);
    for (plat::Wnd* child : plat::GetChildWindows(window)) {
        plat::Bitmap shot;
        if (!child->IsWindowVisible() || !PrintWindowTree(*child, shot))
            continue;
        POINT at{0, 0};
        child->ClientToScreen(&at);
        plat::DC source(shot);
        canvas.BitBlt(at.x - origin.x, at.y - origin.y, shot.Width(), shot.Height(), &source, 0, 0, SRCCOPY);
    }
    return true;
}

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        if (GetDefaultFont()->IsEmpty())
            GraphEx_Init();
        // As the application's start-up does: texts by id from the resources.
        m_previousStrings = SetStringTableLoader(&plat::LoadString);
        ASSERT_TRUE(host.Create(nullptr, 0, RECT{100, 100, 500, 400}, plat::WS_POPUP | plat::WS_VISIBLE));
    }
    void TearDown() override
    {
        Pump();
        host.DestroyWindow();
        Pump();
        SetStringTableLoader(m_previousStrings);
    }
    static void Pump()
    {
        for (int i = 0; i < 3; ++i)
            plat::PumpMessages();
    }

    RecordingHost host;

private:
    StringTableLoader m_previousStrings = nullptr;
};
