#include "signals/BuiltinPluginContainer.h"

#include "core/CDllList.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"

namespace {

constexpr const wchar_t* kPluginName = L"Curve representation";

// The type-specific plug-ins are not part of the program yet; their rows make
// the generic plug-in until they are, keeping records and order unchanged.
CSignalTypePlugin* MakeGeneric(const PluginCreationContext*)
{
    return new CSignalTypePlugin;
}

struct Row {
    SignalDataType type;
    SignalTypePluginFactory factory;
};

// Each plain type next to its BCD twin; the registry files records by id.
constexpr Row kRows[BuiltinPluginCount] = {
    {SDT_BOOL, &MakeGeneric},
    {SDT_BYTE, &MakeGeneric},
    {SDT_WORD, &MakeGeneric},
    {SDT_WORD_BCD, &MakeGeneric},
    {SDT_INT, &MakeGeneric},
    {SDT_INT_BCD, &MakeGeneric},
    {SDT_DWORD, &MakeGeneric},
    {SDT_DWORD_BCD, &MakeGeneric},
    {SDT_DINT, &MakeGeneric},
    {SDT_DINT_BCD, &MakeGeneric},
    {SDT_ALARM, &MakeGeneric},
    {SDT_TIME, &MakeGeneric},
    {SDT_REAL, &MakeGeneric},
    {SDT_DOUBLE, &MakeGeneric},
    {SDT_QINT, &MakeGeneric},
    {SDT_QWORD, &MakeGeneric},
    {SDT_SIGNED_BYTE, &MakeGeneric},
    {SDT_CHAR, &MakeGeneric},
    {SDT_WCHAR, &MakeGeneric},
    {SDT_STR8, &MakeGeneric},
    {SDT_STR16, &MakeGeneric},
    {SDT_STR32, &MakeGeneric},
    {SDT_BLOB, &MakeGeneric},
};

} // namespace

int GetBuiltinPluginDllInfo(CPluginDllInfo** info)
{
    // The program itself is the module and the resource module.
    static CPluginDllInfo descriptor(nullptr, nullptr, BuiltinPluginCount, &CreateBuiltinSignalTypePlugin);
    *info = &descriptor;
    return kPluginContainerDllInterface;
}

CPluginInfo* CreateBuiltinSignalTypePlugin(int index, CPluginDllInfo* container)
{
    if (index < 0 || index >= BuiltinPluginCount)
        return nullptr;
    const Row& row = kRows[index];
    return new CPluginInfo(container, kPluginName, GetDataTypeShortName(row.type), 1, row.type, row.factory);
}
