#pragma once
// The container of the "VIDEO" plug-in, registered at start-up after the
// container of the other built-in plug-ins.

class CPluginDllInfo;

// Makes the one-plug-in descriptor on the first call, stores its address and
// answers the container interface code.
int GetVideoPluginContainerDllInfo(CPluginDllInfo** info);
