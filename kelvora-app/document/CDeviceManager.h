#pragma once
// The data sources of one document: one device per stored source of its
// trace, at most DataSourceLimit. Devices come from the data-source modules
// when one serves the source's type, else they are empty ones. UI thread only.

#include "kelvora-app/document/IDeviceManager.h"

#include <string>
#include <vector>

namespace DM {
class CSharedTraceFile;
class ISignalListChangeListener;
class Source;
}
struct DeviceCreateInfo;

class CDeviceManager : public IDeviceManager {
public:
    // None is owned; listener is told of every source's new signals.
    CDeviceManager(DM::CSharedTraceFile* trace, const DeviceCreateInfo* creationTemplate,
                   DM::ISignalListChangeListener* listener);
    // Shuts every device down.
    ~CDeviceManager() override;
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    CDevice* AddDevice(std::wstring name, const wchar_t* typeName, int typeIndex) override;
    std::vector<CDevice*> GetDevicesByType(int typeIndex) override;
    int AttachDevice(CDevice*& device) override;

    // One device per source of the opened trace, sorted by name.
    void LoadDevices();
    void NotifyDocumentLoaded();
    void NotifyDocumentSave();
    // names: the devices in use, one a line; canDisconnect: all of them may be
    // disconnected at the user's request.
    void GetSourcesInUse(std::wstring& names, bool& canDisconnect);
    CDevice* FindDeviceBySource(const DM::Source* source) const;
    bool IsAnyRecording();
    // "Data Source Manager": there is nothing to manage in this edition.
    void ShowManager() {}
    const std::vector<CDevice*>& GetDevices() const { return m_devices; }

    // Frees the data-source modules at application exit.
    static void UnloadDeviceDrivers();

private:
    CDevice* CreateDevice(DM::Source* source, bool emptyOnly);
    // A device whose Initialize fails gives way to an empty one for its source.
    CDevice* InitializeOrReplace(CDevice* device);

    std::vector<CDevice*> m_devices;
    const DeviceCreateInfo* m_template;
    DM::ISignalListChangeListener* m_listener;
    DM::CSharedTraceFile* m_trace;
};
