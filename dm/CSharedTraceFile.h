#pragma once

#include <filesystem>
#include <string>

#include "dm/ResultCodes.h"

namespace DM {

class Trace;

// A user's handle on a trace file. All handles of one path (compared by
// plain code-unit order) share one Trace, kept in a process-wide registry
// that counts users and read-only users: the trace is read-only exactly
// while all its users are. Used on the user-interface thread only.
class CSharedTraceFile {
public:
    CSharedTraceFile() = default;
    // Closes an open handle.
    ~CSharedTraceFile();
    CSharedTraceFile(const CSharedTraceFile&) = delete;
    CSharedTraceFile& operator=(const CSharedTraceFile&) = delete;

    // 11 when the handle is open, or when create names a path that is open.
    [[nodiscard]] ResultCode Open(const std::filesystem::path& path, bool create, bool readOnly);
    // 11 when the handle is closed; the handle is closed afterwards in any case.
    // A failed close fills failureText, when given, with the storage's text of
    // the cause (the system's message of a failed write, for example).
    [[nodiscard]] ResultCode Close(std::wstring* failureText = nullptr);
    bool IsOpen() const { return trace != nullptr; }
    bool IsReadOnly() const;
    Trace* GetTrace() const { return trace; }

private:
    Trace* trace = nullptr;
    bool readOnly = false;
};

} // namespace DM
