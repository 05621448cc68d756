#pragma once
// A data source of a document: records the signals of one stored source
// through its own worker thread. Data-source modules derive from it; the
// program itself only has the empty CDeviceVoidImpl. The *Async fronts run
// on the caller's thread and post the matching device command to the
// device's thread, which runs the operation there.

#include "kelvora-app/document/CDeviceThread.h"
#include "kelvora-app/document/DeviceCreateInfo.h"
#include "kelvora-app/document/IMenuPlugin.h"

#include <memory>
#include <string>

namespace DM {
class Source;
class SourceRef;
}
class CKelvoraCommand;

class CDevice : public IMenuPlugin {
public:
    // Keeps a copy of the record; the device owns the record's source handle.
    CDevice(const DeviceCreateInfo& record, void* moduleContext);
    ~CDevice() override;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    // false makes the document replace the device by an empty one.
    virtual bool Initialize() = 0;
    virtual void OnDocumentSave() = 0;
    virtual void OnDocumentLoaded() = 0;
    // Device-thread hooks.
    virtual void OnThreadIdle() = 0;
    virtual void OnThreadStart() {}
    virtual void OnThreadExit() {}
    // Device operations; they run on the device thread.
    virtual void Configure() = 0;
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void Prepare() = 0;
    virtual void StartRecording() = 0;
    virtual void PauseRecording() = 0;
    virtual void ContinueRecording() = 0;
    virtual void StopRecording() = 0;
    virtual void Undo() = 0;
    virtual void Abort() { StopRecording(); }
    // State queries.
    virtual bool CanDisconnect() = 0;
    virtual bool IsRecording() = 0;
    // Fronts: answer whether the command was posted.
    virtual bool ConfigureAsync();
    virtual bool ConnectAsync();
    virtual bool DisconnectAsync();
    virtual bool PrepareAsync();
    virtual bool StartRecordingAsync();
    virtual bool PauseRecordingAsync();
    virtual bool ContinueRecordingAsync();
    virtual bool StopRecordingAsync();
    virtual bool UndoAsync();
    // Run on the caller's thread before the matching command is posted.
    virtual void OnBeforeDisconnect() {}
    virtual void OnBeforeStop() {}
    // A live-video window for a "VIDEO" signal of the source (none and 0 otherwise).
    virtual void SetVideoWindow(HWND window, unsigned signalSlot);

    DM::SourceRef* GetDataSource() const { return m_record->source; }
    DM::Source* GetSource() const;
    std::wstring GetName() const;
    bool IsInUse() const { return m_inUse; }
    void* GetModuleContext() const { return m_moduleContext; }
    const DeviceCreateInfo& GetCreateInfo() const { return *m_record; }
    CDeviceThread& GetThread() { return m_thread; }

    // Stops a running device thread, then deletes the device.
    void Shutdown();

protected:
    // Posts to the device thread; a command that cannot be posted is deleted
    // unrun, since nothing else holds it.
    bool Post(CKelvoraCommand* command);

    // Set by implementations while the source is connected.
    bool m_inUse = false;

private:
    void* m_moduleContext;
    std::unique_ptr<DeviceCreateInfo> m_record;
    CDeviceThread m_thread;
};
