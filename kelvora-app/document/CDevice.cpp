/*
 * Owns a device record and its source, and turns each device operation into a command posted to
 * the device's own thread. Some Async methods first do preparation on the calling thread, such as
 * notifying the document or OnBeforeStop, and then queue the command. Each returns whether the
 * command was queued. Shutdown stops the thread and destroys the object.
 */
#include "kelvora-app/document/CDevice.h"

#include "dm/SourceRef.h"
#include "kelvora-app/document/CCmdDisconnectDevice.h"
#include "kelvora-app/document/CDeviceCommand.h"
#include "kelvora-app/document/IKelvoraDocument.h"

CDevice::CDevice(const DeviceCreateInfo& record, void* moduleContext)
    : m_moduleContext(moduleContext), m_record(std::make_unique<DeviceCreateInfo>(record))
{
}

// The record owns the source: its signal references are cleared before the source is deleted.
CDevice::~CDevice()
{
    if (m_record->source != nullptr) {
        m_record->source->ClearSignalRefs();
        delete m_record->source;
        m_record->source = nullptr;
    }
}

DM::Source* CDevice::GetSource() const
{
    return m_record->source != nullptr ? m_record->source->GetSource() : nullptr;
}

std::wstring CDevice::GetName() const
{
    return m_record->source != nullptr ? m_record->source->GetName() : std::wstring();
}

void CDevice::SetVideoWindow(HWND, unsigned) {}

// The caller always gives up the command: the thread takes it when it is queued; otherwise it is
// deleted here and false is returned.
bool CDevice::Post(CKelvoraCommand* command)
{
    if (m_thread.PostCommand(command))
        return true;
    delete command;
    return false;
}

bool CDevice::ConfigureAsync() { return Post(new CCmdConfigureDevice(this)); }
bool CDevice::ConnectAsync() { return Post(new CCmdConnectDevice(this)); }
bool CDevice::PrepareAsync() { return Post(new CCmdPrepareDevice(this)); }
bool CDevice::PauseRecordingAsync() { return Post(new CCmdPauseRecording(this)); }
bool CDevice::ContinueRecordingAsync() { return Post(new CCmdContinueRecording(this)); }
bool CDevice::UndoAsync() { return Post(new CCmdUndoDevice(this)); }

bool CDevice::DisconnectAsync()
{
    OnBeforeDisconnect();
    return Post(new CCmdDisconnectDevice(this));
}

bool CDevice::StartRecordingAsync()
{
    if (m_record->document != nullptr)
        m_record->document->BeforeRecordingStarts();
    return Post(new CCmdStartRecording(this));
}

bool CDevice::StopRecordingAsync()
{
    OnBeforeStop();
    return Post(new CCmdStopRecording(this));
}

// The object deletes itself, so the caller must drop its pointer. A thread that was never started
// is not stopped.
void CDevice::Shutdown()
{
    // The thread is asked to quit and waited for; it is never killed, since a
    // killed thread could leave the storage's locks held.
    if (m_thread.GetThreadId() != 0)
        m_thread.Stop(10000);
    delete this;
}
