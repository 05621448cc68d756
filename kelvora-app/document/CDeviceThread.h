#pragma once
// The worker thread of one data source. Its owner's hooks run on it: at
// start, at exit and on the thread's idle timer; device commands are posted
// to it like to every CThread.

#include "core/CThread.h"

#include <cstdint>

class CDevice;

class CDeviceThread : public CThread {
public:
    CDeviceThread() = default;
    ~CDeviceThread() override;

    // A module sets the owner before it starts the thread.
    void SetOwner(CDevice* owner) { m_owner = owner; }
    CDevice* GetOwner() const { return m_owner; }

    // Only while the thread runs: calls the owner's OnThreadIdle every period.
    bool ArmIdleTimer(UINT milliseconds);

protected:
    bool InitInstance() override;
    DWORD ExitInstance() override;
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CDevice* m_owner = nullptr;
    std::uintptr_t m_timerId = 0;
    bool m_timerArmed = false;
};
