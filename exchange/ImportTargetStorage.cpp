#include "exchange/ImportTargetStorage.h"

#include "dm/Trace.h"
#include "exchange/CImportFilter.h"
#include "kelvora-app/document/CKelvoraDoc.h"

DM::TraceStatus GetTargetStorageStatus(CKelvoraDoc& target)
{
    DM::TraceStatus status;
    if (DM::Trace* trace = target.GetTraceFile().GetTrace())
        trace->GetStatus(status);
    return status;
}

bool ReportTargetStorageFailure(CImportFilter& filter, CKelvoraDoc& target, const DM::TraceStatus& before)
{
    const DM::TraceStatus now = GetTargetStorageStatus(target);
    if (now.errorState == 0 || before.errorState != 0)
        return false;
    filter.AddTargetWriteError(target.GetPathName(), now.message);
    return true;
}

bool CloseImportTarget(CImportFilter& filter, CKelvoraDoc& target)
{
    const std::wstring path = target.GetPathName();
    std::wstring cause;
    if (target.CloseTraceFile(cause) == DM::Result::Success)
        return true;
    filter.AddTargetWriteError(path, cause);
    return false;
}
