#pragma once
// What happens when the program crashes: a report with a backtrace is
// written into the temporary folder under a name made of the build number
// and the local time, and the user is told where it is.

#include "core/WinTypes.h"

#include <ctime>
#include <filesystem>
#include <string>

// "Kelvora_<low 16 bits of the build>_<YYYYmmddHHMMSS>.dmp" in the folder.
std::filesystem::path MakeCrashDumpPath(const std::filesystem::path& tempFolder, UINT buildNumber,
                                        const std::tm& localTime);
// The text of the message shown after the report was written.
std::wstring MakeCrashMessage(const std::filesystem::path& dumpPath);

// Installs the handlers for fatal signals and for an exception that leaves
// a thread; the build number names the report. Called once at start-up, on
// the UI thread, which it prepares like every other thread of the program
// (core/ThreadCrashGuard.h).
void InstallCrashHandler(UINT buildNumber);
// Writes the report now (the handlers call it); answers its path, empty
// when it could not be written.
std::filesystem::path WriteCrashDump(const char* reason);
