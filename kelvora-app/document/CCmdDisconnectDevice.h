#pragma once
// Disconnects a device on its thread. A waiting thread may pass an event,
// set once the disconnection ran, and a flag that becomes true when the
// device still reports itself in use afterwards.

#include "core/CKelvoraCommand.h"

class CDevice;
class CManualResetEvent;

class CCmdDisconnectDevice : public CKelvoraCommand {
public:
    CCmdDisconnectDevice(CDevice* device, CManualResetEvent* done = nullptr, bool* stillInUse = nullptr)
        : m_device(device), m_done(done), m_stillInUse(stillInUse)
    {
    }
    void Execute() override;

private:
    CDevice* m_device;
    CManualResetEvent* m_done;
    bool* m_stillInUse;
};
