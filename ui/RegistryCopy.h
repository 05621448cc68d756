#pragma once
// Copies a profile key tree: values first, then each subkey recursively.
// Destination values of the same names are overwritten, others kept.

#include "platform/ProfileKey.h"

// 0 on success, else the code of the first failing call anywhere in the
// tree; what was copied before it stays.
long CopyRegistryKey(plat::ProfileKey& destination, const plat::ProfileKey& source);
