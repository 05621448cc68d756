#pragma once
// Descriptor of a data-source module: the data-source type it serves and the
// factory that makes its devices. The process-wide list of these modules is
// never filled by the program itself, so every source gets the empty device.

#include "core/CDllList.h"

class CDevice;
struct DeviceCreateInfo;

// Answers a new device for the record (which it copies), or null.
using DeviceFactory = CDevice* (*)(const DeviceCreateInfo* record);

class CDeviceDllInfo : public CDllInfo {
public:
    // Data-source modules carry no kind code of their own; their resources
    // sit in the module itself.
    static constexpr int KindCode = 0;

    CDeviceDllInfo(HMODULE module, int typeIndex, DeviceFactory factory)
        : CDllInfo(KindCode, module, module), m_typeIndex(typeIndex), m_factory(factory)
    {
    }

    int m_typeIndex;
    DeviceFactory m_factory;
};

// The data-source modules, in load order; descriptors are CDeviceDllInfo.
CDllList& GetDeviceDllList();
