#pragma once
// The text of a system error code (an errno value here).

#include "core/WinTypes.h"

#include <string>

// The system's message for the code, else string 10003 with the code in
// hexadecimal; never empty.
std::wstring GetErrorText(DWORD code);
