#pragma once
// Plays the user inside modal dialogs, step by step: each step waits until
// it is ready for the running dialog, then acts on it. Steps run from a
// message the script posts to itself, never from its timer: a dialog that
// a step opens runs its own loop, and Qt would not fire the timer again
// while that loop ran inside the timer's handler. Past the time limit the
// script cancels the running dialogs, so a test that stalls fails instead
// of hanging.

#include "ui/CGuiFontDialog.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "platform/Wnd.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace app_test {

class ModalScript : public plat::Wnd {
public:
    struct Step {
        std::function<bool(CGuiFontDialog* running)> ready;
        std::function<void(CGuiFontDialog& running)> act;
    };

    ModalScript(std::vector<Step> steps, std::chrono::milliseconds limit = std::chrono::seconds(60))
        : m_steps(std::move(steps)), m_deadline(std::chrono::steady_clock::now() + limit)
    {
        CreateMessageOnly();
        SetTimer(kTimer, 30);
    }
    ~ModalScript() override { DestroyWindow(); }

    bool Finished() const { return m_next == m_steps.size(); }
    bool TimedOut() const { return m_timedOut; }
    // The steps that have acted so far.
    std::size_t StepsDone() const { return m_next; }

protected:
    void OnTimer(UINT) override
    {
        if (std::chrono::steady_clock::now() > m_deadline) {
            m_timedOut = true;
            if (CGuiFontDialog* running = CGuiFontDialog::GetRunningDialog())
                running->EndDialog(plat::IDCANCEL);
            return;
        }
        if (!Finished() && !m_posted)
            m_posted = PostMessage(kRunStep);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kRunStep)
            return plat::Wnd::WindowProc(message, wParam, lParam);
        m_posted = false;
        CGuiFontDialog* running = CGuiFontDialog::GetRunningDialog();
        if (m_timedOut || Finished() || !m_steps[m_next].ready(running) || running == nullptr)
            return 0;
        // The step counts as done before it acts: a dialog it opens runs the
        // next steps from inside this call.
        Step& step = m_steps[m_next++];
        step.act(*running);
        return 0;
    }

private:
    static constexpr UINT kTimer = 1;
    static constexpr UINT kRunStep = WM_APP + 0x3A1;

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_posted = false;
    bool m_timedOut = false;
};

} // namespace app_test
