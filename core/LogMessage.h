#pragma once
// The diagnostic log: every line goes to the debugger output and is appended
// to "Kelvora.log" in the temporary folder. Category n is written when bit
// (n mod 32) of the category mask is set; only category 0 is on by default.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

void LogMessage(unsigned category, const wchar_t* format, ...);

// Switches on the categories whose value in the profile section "Settings" is
// not 0. The profile lives in the platform layer, so the application passes a
// reader: it answers the integer of a "Settings" value, 0 when missing. Bits
// are only added. Call once at start-up, before other threads exist.
void ReadLogSettings(const std::function<int(const wchar_t* name)>& readSettingsInt);

// One entry of the call-statistics table; times are performance-counter ticks.
struct CallStatistics {
    const char* name = nullptr; // static text; entries without a name are skipped
    int64_t total = 0;
    int64_t minimum = 0;
    int64_t maximum = 0;
    int64_t calls = 0;
};

// The table that WriteProfilingReport reports; fill it only while no report runs.
std::vector<CallStatistics>& GetCallStatistics();

// Writes one category-2 line per named entry of the call-statistics table.
void WriteProfilingReport();

// Start-up and test access to the process-wide switches.
uint32_t GetLogCategoryMask();
void SetLogCategoryMask(uint32_t mask);
// The log file: built from the temporary folder at the first write unless set.
std::filesystem::path GetLogFilePath();
void SetLogFilePath(const std::filesystem::path& path);
