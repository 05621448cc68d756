#pragma once
// The calling thread's last error code, as the platform keeps it: a failing
// call that has a reason to give sets it, callers read it right after.

#include "core/WinTypes.h"

constexpr DWORD ERROR_NOT_ENOUGH_QUOTA = 1816;

DWORD GetLastError();
void SetLastError(DWORD code);
