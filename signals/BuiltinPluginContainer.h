#pragma once
// The container of the program's own signal-type plug-ins: 23 of the 24 data
// types, all with sub-id 1 ("VIDEO" has a container of its own). It has the
// shape of a container module, so the start-up registers it the same way.

class CPluginDllInfo;
class CPluginInfo;

inline constexpr int BuiltinPluginCount = 23;

// Makes the descriptor on the first call (thread-safe), stores its address
// and answers the container interface code.
int GetBuiltinPluginDllInfo(CPluginDllInfo** info);

// The record of the plug-in at index 0 … 22; null for any other index. A new
// record on every call, owned by the caller.
CPluginInfo* CreateBuiltinSignalTypePlugin(int index, CPluginDllInfo* container);
