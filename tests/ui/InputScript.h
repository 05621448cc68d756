#pragma once
// Plays input steps one posted message after another, for input that runs
// inside a loop of its own (a drag, a modal dialog).

#include "platform/Wnd.h"

#include <functional>
#include <vector>

// Each step runs from its own posted message, so a step may start a loop
// (press a divider, open a dialog) whose later steps arrive inside it.
// Should the steps not end a drag, the script takes the capture away so
// that the test fails instead of hanging.
class InputScript : public plat::Wnd {
public:
    std::vector<std::function<void()>> steps;
    bool stalled = false;

    void Start(std::vector<std::function<void()>> newSteps)
    {
        steps = std::move(newSteps);
        m_next = 0;
        stalled = false;
        if (!IsCreated())
            CreateMessageOnly();
        // A step message still queued from an earlier script is ignored.
        PostMessage(WM_APP, ++m_run);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return plat::Wnd::WindowProc(message, wParam, lParam);
        if (wParam != m_run)
            return 0;
        if (m_next < steps.size()) {
            steps[m_next++]();
            PostMessage(WM_APP, m_run);
        } else if (plat::Wnd::GetCapture() != nullptr) {
            stalled = true;
            plat::Wnd::ReleaseCapture();
        }
        return 0;
    }

private:
    std::size_t m_next = 0;
    WPARAM m_run = 0;
};
