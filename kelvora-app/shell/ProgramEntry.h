#pragma once
// The program from its command line to its exit code: the application object
// over the trace documents. The window system is started before (InitUi).

#include <string>
#include <vector>

// arguments: the command line without the program name.
int RunProgram(const std::vector<std::wstring>& arguments);
