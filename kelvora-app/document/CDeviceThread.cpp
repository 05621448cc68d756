/*
 * Runs the owning device's hooks on its worker thread: OnThreadStart after the base start-up
 * succeeds, OnThreadExit before the base shutdown, and OnThreadIdle on each tick of the armed idle
 * timer.
 */
#include "kelvora-app/document/CDeviceThread.h"

#include "core/CThreadMessageQueue.h"
#include "kelvora-app/document/CDevice.h"

CDeviceThread::~CDeviceThread()
{
    if (m_timerArmed)
        KillTimer(m_timerId);
}

bool CDeviceThread::ArmIdleTimer(UINT milliseconds)
{
    // A thread id of 0 means the thread is not running, so no timer is set.
    if (GetThreadId() == 0)
        return false;
    m_timerId = SetTimer(m_timerId, milliseconds);
    m_timerArmed = true;
    return true;
}

bool CDeviceThread::InitInstance()
{
    if (!CThread::InitInstance())
        return false;
    if (m_owner != nullptr)
        m_owner->OnThreadStart();
    return true;
}

DWORD CDeviceThread::ExitInstance()
{
    if (m_owner != nullptr)
        m_owner->OnThreadExit();
    return CThread::ExitInstance();
}

void CDeviceThread::OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Timer messages with another id, or before arming, go to the base handler.
    if (message == threadmsg::Timer && m_timerArmed && wParam == m_timerId) {
        if (m_owner != nullptr)
            m_owner->OnThreadIdle();
        return;
    }
    CThread::OnThreadMessage(message, wParam, lParam);
}
