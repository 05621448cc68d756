/*
 * Offers the program's own signal-type plug-ins through the same descriptor and factory calls as a
 * container module. GetBuiltinPluginDllInfo hands out one static descriptor whose factory is
 * CreateBuiltinSignalTypePlugin, and that function builds a record for an index from the matching
 * row of kRows.
 */
#include "signals/BuiltinPluginContainer.h"

#include "core/CDllList.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"
#include "signals/plugins/CAlarmPlugin.h"
#include "signals/plugins/CBlobPlugin.h"
#include "signals/plugins/CTimePlugin.h"
#include "signals/plugins/NumericPlugins.h"
#include "signals/plugins/StringPlugins.h"

namespace {

constexpr const wchar_t* kPluginName = L"Curve representation";

// A table row: the data type a plug-in handles and the function that creates its plug-in.
struct Row {
    SignalDataType type;
    SignalTypePluginFactory factory;
};

// Each plain type next to its BCD twin; the registry files records by id.
constexpr Row kRows[BuiltinPluginCount] = {
    {SDT_BOOL, &plugins::CreateBoolPlugin},
    {SDT_BYTE, &plugins::CreateBytePlugin},
    {SDT_WORD, &plugins::CreateWordPlugin},
    {SDT_WORD_BCD, &plugins::CreateWordBcdPlugin},
    {SDT_INT, &plugins::CreateIntPlugin},
    {SDT_INT_BCD, &plugins::CreateIntBcdPlugin},
    {SDT_DWORD, &plugins::CreateDwordPlugin},
    {SDT_DWORD_BCD, &plugins::CreateDwordBcdPlugin},
    {SDT_DINT, &plugins::CreateDintPlugin},
    {SDT_DINT_BCD, &plugins::CreateDintBcdPlugin},
    {SDT_ALARM, &plugins::CreateAlarmPlugin},
    {SDT_TIME, &plugins::CreateTimePlugin},
    {SDT_REAL, &plugins::CreateRealPlugin},
    {SDT_DOUBLE, &plugins::CreateDoublePlugin},
    {SDT_QINT, &plugins::CreateQintPlugin},
    {SDT_QWORD, &plugins::CreateQwordPlugin},
    {SDT_SIGNED_BYTE, &plugins::CreateSignedBytePlugin},
    {SDT_CHAR, &plugins::CreateCharPlugin},
    {SDT_WCHAR, &plugins::CreateWcharPlugin},
    {SDT_STR8, &plugins::CreateStr8Plugin},
    {SDT_STR16, &plugins::CreateStr16Plugin},
    {SDT_STR32, &plugins::CreateStr32Plugin},
    {SDT_BLOB, &plugins::CreateBlobPlugin},
};

} // namespace

// Every call stores the address of the same descriptor, which is built on the first call.
int GetBuiltinPluginDllInfo(CPluginDllInfo** info)
{
    // The program itself is the module and the resource module.
    static CPluginDllInfo descriptor(nullptr, nullptr, BuiltinPluginCount, &CreateBuiltinSignalTypePlugin);
    *info = &descriptor;
    return kPluginContainerDllInterface;
}

CPluginInfo* CreateBuiltinSignalTypePlugin(int index, CPluginDllInfo* container)
{
    // An index outside the table gives null rather than a record.
    if (index < 0 || index >= BuiltinPluginCount)
        return nullptr;
    const Row& row = kRows[index];
    // Every record shares the one plug-in name, takes the type's short name and sub-id 1, and
    // carries the row's factory.
    return new CPluginInfo(container, kPluginName, GetDataTypeShortName(row.type), 1, row.type, row.factory);
}
