/*
 * Runs the disconnect on the device's thread, then reports whether the device is still in use and
 * wakes the waiter.
 */
#include "kelvora-app/document/CCmdDisconnectDevice.h"

#include "core/CManualResetEvent.h"
#include "kelvora-app/document/CDevice.h"

void CCmdDisconnectDevice::Execute()
{
    m_device->Disconnect();
    if (m_device->IsInUse() && m_stillInUse != nullptr)
        *m_stillInUse = true;
    // The flag is written before the event is set, so a woken waiter reads its final value.
    if (m_done != nullptr)
        m_done->Set();
}
