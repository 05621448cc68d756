#pragma once
// Windows-style message passing without a window system: every receiver of
// posted or sent messages (a platform window, a worker thread's message-only
// window) is a CMessageTarget registered under an opaque HWND. Posting to a
// handle whose target is gone fails instead of touching freed memory, as it
// does on the platform the program was designed for.

#include "core/WinTypes.h"

#include <string>

struct HWND__;
using HWND = HWND__*;

class CMessageTarget {
public:
    CMessageTarget();
    virtual ~CMessageTarget();
    CMessageTarget(const CMessageTarget&) = delete;
    CMessageTarget& operator=(const CMessageTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }

    // Queue the message for the receiving thread; false when the queue refuses
    // it (full, or the receiver is closing).
    virtual bool Post(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Run the message on the receiving thread and wait for its result. Called
    // on the receiving thread itself, it runs the handler directly.
    virtual LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    // A target stops receiving before its derived parts are destroyed.
    void Unregister();

private:
    HWND m_hwnd;
};

// False when the handle names no live target or the target refused the post.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// 0 when the handle names no live target.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool IsWindow(HWND hwnd);

// Process-wide ids for named messages, from 0xC000 upwards; the same name
// always answers the same id.
UINT RegisterWindowMessage(const std::wstring& name);
