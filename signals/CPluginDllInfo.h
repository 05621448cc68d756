#pragma once
// Descriptor of a container of signal-type plug-ins, from a module or built
// into the program: how many plug-ins it offers and a factory of their records.

#include "core/CDllInfo.h"

#include <cstdint>

class CPluginDllInfo;
class CPluginInfo;

// The record of the plug-in at index, with the container filled in; a new
// record on every call, owned by the caller.
using PluginInfoFactory = CPluginInfo* (*)(int index, CPluginDllInfo* container);

// The entry point a container exports under kPluginContainerDllEntry; it
// stores the descriptor and answers kPluginContainerDllInterface.
using PluginContainerEntryPoint = int (*)(CPluginDllInfo** info);

class CPluginDllInfo : public CDllInfo {
public:
    static constexpr std::uint32_t KindCode = 0xA5B1AC10u;

    CPluginDllInfo(HMODULE module, HMODULE resourceModule, std::int32_t count, PluginInfoFactory infoFactory);

    CPluginInfo* GetPluginInfo(int index);

    std::uint32_t GetKindCode() const { return KindCode; }
    HMODULE GetResourceModule() const { return m_hResourceModule; }
    std::int32_t GetCount() const { return m_count; }

private:
    std::int32_t m_count;
    PluginInfoFactory m_infoFactory;
};
