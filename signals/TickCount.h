#pragma once
// Milliseconds of a monotonic clock, wrapping at 32 bits: the deadlines of
// the sample searches are given in it.

#include "core/WinTypes.h"

DWORD GetTickCount();
