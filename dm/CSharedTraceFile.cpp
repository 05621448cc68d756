/*
 * Shares one Trace among all handles opened on the same path. The first Open makes and opens a
 * Trace, then stores it in a function-static registry keyed by the path's wide string. Later Opens
 * on that path reopen the shared Trace and raise its user counts. Close lowers the counts, then
 * either reopens the Trace to suit the users left or takes the last one out of the registry and
 * closes it.
 */
#include "dm/CSharedTraceFile.h"

#include <map>
#include <memory>
#include <string>

#include "dm/Trace.h"

namespace DM {

namespace {

// The traces that have at least one user, by the path their first user gave.
std::map<std::wstring, std::unique_ptr<Trace>>& Registry()
{
    static std::map<std::wstring, std::unique_ptr<Trace>> registry;
    return registry;
}

} // namespace

CSharedTraceFile::~CSharedTraceFile()
{
    // A destructor has no one to answer.
    if (trace != nullptr)
        (void)Close();
}

ResultCode CSharedTraceFile::Open(const std::filesystem::path& path, bool create, bool asReadOnly)
{
    if (trace != nullptr)
        return Result::WrongState;
    auto& registry = Registry();
    const std::wstring key = path.wstring();
    const auto it = registry.find(key);
    if (it == registry.end()) {
        auto opened = std::make_unique<Trace>();
        const ResultCode code = opened->Open(path, create, asReadOnly);
        if (code != Result::Success)
            return code;
        opened->users = 1;
        opened->readOnlyUsers = asReadOnly ? 1 : 0;
        trace = opened.get();
        registry.emplace(key, std::move(opened));
    } else {
        if (create)
            return Result::WrongState;
        Trace* shared = it->second.get();
        // The trace reopens read-only only when the new user and every current user are read-only:
        // with 2 users, both read-only, a read-only opener passes true, while with 1 of 2
        // read-only it passes false.
        const ResultCode code = shared->Reopen(asReadOnly && shared->users == shared->readOnlyUsers);
        if (code != Result::Success)
            return code;
        ++shared->users;
        if (asReadOnly)
            ++shared->readOnlyUsers;
        trace = shared;
    }
    readOnly = asReadOnly;
    return Result::Success;
}

ResultCode CSharedTraceFile::Close(std::wstring* failureText)
{
    if (trace == nullptr)
        return Result::WrongState;
    Trace* shared = trace;
    // Cleared before anything can fail, so the handle ends closed whatever Close answers.
    trace = nullptr;
    if (readOnly)
        --shared->readOnlyUsers;
    --shared->users;
    auto answer = [failureText](Trace& closed, ResultCode code) {
        if (code != Result::Success && failureText != nullptr) {
            TraceStatus status;
            closed.GetStatus(status);
            *failureText = status.message;
        }
        return code;
    };
    if (shared->users > 0)
        return answer(*shared, shared->Reopen(shared->users == shared->readOnlyUsers));
    auto& registry = Registry();
    // The handle keeps no path, so the registry entry is found by its Trace pointer.
    for (auto it = registry.begin(); it != registry.end(); ++it) {
        if (it->second.get() != shared)
            continue;
        // Moved out before the erase so the Trace outlives its entry through Close and GetStatus.
        std::unique_ptr<Trace> last = std::move(it->second);
        registry.erase(it);
        return answer(*last, last->Close());
    }
    return Result::WrongState;
}

bool CSharedTraceFile::IsReadOnly() const
{
    return trace != nullptr && (readOnly || trace->IsReadOnly());
}

} // namespace DM
