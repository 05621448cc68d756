#pragma once
// The data sources of a document as import filters see them.

#include <string>
#include <vector>

class CDevice;

class IDeviceManager {
public:
    virtual ~IDeviceManager() = default;
    // A new source in the trace with its device, not yet in the list; null at
    // the source limit or when the trace refuses the source.
    virtual CDevice* AddDevice(std::wstring name, const wchar_t* typeName, int typeIndex) = 0;
    virtual std::vector<CDevice*> GetDevicesByType(int typeIndex) = 0;
    // Puts the device into the list and answers its index. A device whose
    // Initialize fails is replaced by an empty one, which device then names.
    virtual int AttachDevice(CDevice*& device) = 0;
};
