#pragma once
// The bus-signal trees loaded while the MDF4 options dialog is open, one per
// bus key, so that a bus page shown again does not ask the server again.
// The MDF4 import empties it when the dialog has closed. UI thread only.

#include "exchange/CBusNamespaceNode.h"

#include <string>

CBusNamespaceNode::BusPtr FindCachedBusTree(const std::wstring& busKey);
void CacheBusTree(const std::wstring& busKey, CBusNamespaceNode::BusPtr root);
void ClearBusTreeCache();
