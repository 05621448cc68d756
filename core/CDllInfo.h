#pragma once
// Descriptor of one plug-in module, created by the module's entry point. The
// module list uses only the module handle and the enabled switch; the
// import and export layer extends it with what its modules describe.

#include "core/ModuleHandle.h"

class CDllInfo {
public:
    explicit CDllInfo(HMODULE module) : m_hModule(module) {}
    virtual ~CDllInfo() = default;
    CDllInfo(const CDllInfo&) = delete;
    CDllInfo& operator=(const CDllInfo&) = delete;

    // Device-driver descriptors hold a bitmap, released when the list frees
    // a descriptor that has no module of its own to free.
    virtual void ReleaseBitmap() {}

    HMODULE m_hModule;
    bool m_bEnabled = true;
};

// The entry points a module exports, as the list calls them.
using DllInfoEntryPoint = int (*)(CDllInfo** info);
using MultiDllInfoEntryPoint = int (*)(CDllInfo** info, unsigned index);
