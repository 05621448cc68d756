/*
 * Checks a target document's trace for storage failures during an import. A failure that is new
 * since a given status, or a failed close, is reported as the filter's target write error under
 * the file's name.
 */
#include "exchange/ImportTargetStorage.h"

#include "dm/Trace.h"
#include "exchange/CImportFilter.h"
#include "kelvora-app/document/CKelvoraDoc.h"

#include <filesystem>

namespace {

// The message list shows two lines per message: the file's name, not its path.
std::wstring FileName(const CKelvoraDoc& target)
{
    return std::filesystem::path(target.GetPathName()).filename().wstring();
}

} // namespace

DM::TraceStatus GetTargetStorageStatus(CKelvoraDoc& target)
{
    // A document without a trace yields a default-constructed status.
    DM::TraceStatus status;
    if (DM::Trace* trace = target.GetTraceFile().GetTrace())
        trace->GetStatus(status);
    return status;
}

bool ReportTargetStorageFailure(CImportFilter& filter, CKelvoraDoc& target, const DM::TraceStatus& before)
{
    const DM::TraceStatus now = GetTargetStorageStatus(target);
    // Reports only the change from no error at the start to an error now, so an error already held
    // before the import is not charged to it.
    if (now.errorState == 0 || before.errorState != 0)
        return false;
    filter.AddTargetWriteError(FileName(target), now.message);
    return true;
}

bool CloseImportTarget(CImportFilter& filter, CKelvoraDoc& target)
{
    // The name is read before the close, so the message uses the name the document had when the
    // close was requested.
    const std::wstring name = FileName(target);
    std::wstring cause;
    if (target.CloseTraceFile(cause) == DM::Result::Success)
        return true;
    filter.AddTargetWriteError(name, cause);
    return false;
}
