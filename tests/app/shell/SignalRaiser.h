#pragma once
// Raises a termination signal in a program running in this process, from
// inside whatever loop runs then (the main loop, a message box's, a
// dialog's, the start-up's before the main loop), once the main window is
// there and `ready` says so; `ready` is asked every 10 ms and may open a
// window itself first. A program still running when the guard runs out is
// ended, again and again: every modal window is closed and a quit is posted,
// so that a test whose program hangs fails instead of hanging. The guard
// only ends a hang; whether it was needed is the verdict.

#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <functional>

namespace app_test {

class SignalRaiser : public plat::Wnd {
public:
    using Ready = std::function<bool(CMainFrame& frame)>;

    SignalRaiser(CKelvoraApp& app, int signal, Ready ready, std::chrono::seconds guard = std::chrono::seconds(60))
        : m_app(app), m_signal(signal), m_ready(std::move(ready)), m_deadline(std::chrono::steady_clock::now() + guard)
    {
        CreateMessageOnly();
        SetTimer(1, 10);
    }
    ~SignalRaiser() override { DestroyWindow(); }

    bool raised = false;
    // The guard ran out: the program did not end by itself.
    bool rescued = false;

protected:
    void OnTimer(UINT) override
    {
        CMainFrame* frame = m_app.GetMainFrame();
        if (std::chrono::steady_clock::now() > m_deadline) {
            rescued = true;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            if (frame != nullptr && frame->IsCreated())
                frame->PostMessage(WM_CLOSE);
            plat::PostQuitMessage(1);
            return;
        }
        if (raised || frame == nullptr || !frame->IsCreated() || !m_ready(*frame))
            return;
        raised = true;
        std::raise(m_signal);
    }

private:
    CKelvoraApp& m_app;
    int m_signal;
    Ready m_ready;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace app_test
