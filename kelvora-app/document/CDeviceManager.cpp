/*
 * Builds and keeps one device per source of the document's trace. CreateDevice copies the template
 * record with a new source handle and asks the first module registered for the source's type for a
 * device, else makes an empty one; InitializeOrReplace swaps a device whose Initialize fails for
 * an empty one. LoadDevices does this for every stored source, AddDevice adds a source to the
 * trace, and AttachDevice lists a device and subscribes the listener to its source.
 */
#include "kelvora-app/document/CDeviceManager.h"

#include "core/PathHelpers.h"
#include "dm/CSharedTraceFile.h"
#include "dm/ISignalListChangeListener.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "dm/TraceValues.h"
#include "kelvora-app/document/CDeviceDllInfo.h"
#include "kelvora-app/document/CDeviceVoidImpl.h"

#include <algorithm>
#include <cwctype>

namespace {

// Strips leading and trailing white space: "  Amp 1 " gives "Amp 1", and an all-space name gives
// an empty one.
std::wstring TrimSpace(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

CDeviceManager::CDeviceManager(DM::CSharedTraceFile* trace, const DeviceCreateInfo* creationTemplate,
                               DM::ISignalListChangeListener* listener)
    : m_template(creationTemplate), m_listener(listener), m_trace(trace)
{
}

CDeviceManager::~CDeviceManager()
{
    // Shutdown deletes the device, so m_devices holds no live pointers after this loop.
    for (CDevice* device : m_devices)
        device->Shutdown();
    // The shared trace may outlive this document through other holders.
    if (DM::Trace* trace = m_trace != nullptr ? m_trace->GetTrace() : nullptr) {
        for (uint32_t slot = 0; slot < trace->GetSourceSlotCount(); ++slot) {
            if (DM::Source* source = trace->GetSource(slot))
                source->RemoveListener(m_listener);
        }
    }
}

CDevice* CDeviceManager::CreateDevice(DM::Source* source, bool emptyOnly)
{
    DeviceCreateInfo record = *m_template;
    // A new handle per call; whichever device ends up made takes it over.
    record.source = new DM::SourceRef(source);
    if (!emptyOnly) {
        for (CDllInfo* info : GetDeviceDllList().GetDlls()) {
            auto* module = dynamic_cast<CDeviceDllInfo*>(info);
            // Only the first module whose type index matches is tried; if its factory answers null
            // the search stops and the empty device is used.
            if (module == nullptr || module->m_typeIndex != source->GetTypeIndex())
                continue;
            // The device copies the record and takes its source handle over.
            if (CDevice* device = module->m_factory(&record))
                return device;
            break;
        }
    }
    return new CDeviceVoidImpl(record);
}

CDevice* CDeviceManager::InitializeOrReplace(CDevice* device)
{
    if (device->Initialize())
        return device;
    // Read before Shutdown deletes the device.
    DM::Source* source = device->GetSource();
    device->Shutdown();
    return CreateDevice(source, true);
}

CDevice* CDeviceManager::AddDevice(std::wstring name, const wchar_t* typeName, int typeIndex)
{
    // No new source once the device count reaches DM::SourceSlotCount.
    if (m_devices.size() >= DM::SourceSlotCount)
        return nullptr;
    name = TrimSpace(name);
    // While some device already has the name, it gets number suffix n, starting at 2.
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(m_devices.begin(), m_devices.end(),
                                       [&](const CDevice* device) { return device->GetName() == name; });
        if (!taken)
            break;
        SetNumberSuffix(name, n);
    }
    DM::Trace* trace = m_trace->GetTrace();
    if (trace == nullptr)
        return nullptr;
    DM::Source* source = nullptr;
    // Fails on any nonzero result or a null source; a null typeName is passed as an empty string.
    if (trace->AddSource(source, name, typeName != nullptr ? typeName : L"", typeIndex) != 0 || source == nullptr)
        return nullptr;
    // The new device is neither initialized nor listed here; AttachDevice does both.
    return CreateDevice(source, false);
}

std::vector<CDevice*> CDeviceManager::GetDevicesByType(int typeIndex)
{
    std::vector<CDevice*> result;
    for (CDevice* device : m_devices) {
        if (device->GetDataSource() != nullptr && device->GetDataSource()->GetTypeIndex() == typeIndex)
            result.push_back(device);
    }
    return result;
}

int CDeviceManager::AttachDevice(CDevice*& device)
{
    // A device already listed keeps its index and is not initialized again.
    const auto found = std::find(m_devices.begin(), m_devices.end(), device);
    if (found != m_devices.end())
        return static_cast<int>(found - m_devices.begin());
    // The caller's pointer may come back pointing at a different, empty device; the failed one has
    // been deleted.
    device = InitializeOrReplace(device);
    m_devices.push_back(device);
    if (device->GetDataSource() != nullptr) {
        device->GetDataSource()->AddListener(m_listener);
        m_listener->OnSignalListChanged();
    }
    return static_cast<int>(m_devices.size()) - 1;
}

void CDeviceManager::LoadDevices()
{
    DM::Trace* trace = m_trace->GetTrace();
    if (trace == nullptr)
        return;
    // A read-only trace gets empty devices only, so no module device works on it.
    const bool emptyOnly = m_trace->IsReadOnly();
    for (uint32_t slot = 0; slot < trace->GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        m_devices.push_back(InitializeOrReplace(CreateDevice(source, emptyOnly)));
        source->AddListener(m_listener);
    }
    // Sorting by name, ignoring case, gives devices an order unrelated to slot order.
    std::sort(m_devices.begin(), m_devices.end(), [](const CDevice* a, const CDevice* b) {
        return wcscasecmp(a->GetName().c_str(), b->GetName().c_str()) < 0;
    });
}

void CDeviceManager::NotifyDocumentLoaded()
{
    for (CDevice* device : m_devices)
        device->OnDocumentLoaded();
}

void CDeviceManager::NotifyDocumentSave()
{
    for (CDevice* device : m_devices)
        device->OnDocumentSave();
}

void CDeviceManager::GetSourcesInUse(std::wstring& names, bool& canDisconnect)
{
    names.clear();
    // With no device in use, names stays empty and canDisconnect true; two in-use devices A and B
    // give "A\nB".
    canDisconnect = true;
    for (CDevice* device : m_devices) {
        if (!device->IsInUse())
            continue;
        if (!names.empty())
            names += L'\n';
        names += device->GetName();
        if (!device->CanDisconnect())
            canDisconnect = false;
    }
}

CDevice* CDeviceManager::FindDeviceBySource(const DM::Source* source) const
{
    if (source == nullptr)
        return nullptr;
    for (CDevice* device : m_devices) {
        if (device->GetSource() == source)
            return device;
    }
    return nullptr;
}

bool CDeviceManager::IsAnyRecording()
{
    return std::any_of(m_devices.begin(), m_devices.end(), [](CDevice* device) { return device->IsRecording(); });
}

void CDeviceManager::UnloadDeviceDrivers()
{
    GetDeviceDllList().FreeDlls();
}
