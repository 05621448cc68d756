#pragma once
// An import has succeeded only once its samples are in the target trace on
// disk. Most of them reach the file when the trace closes (the import's
// cache holds up to 100 MiB), so a full disk shows only in the trace's stored
// write error or in its close. Both fail the import with the cause.

#include "dm/TraceStatus.h"

class CImportFilter;
class CKelvoraDoc;

// The target trace's storage state now (error state 0 while nothing failed).
DM::TraceStatus GetTargetStorageStatus(CKelvoraDoc& target);

// A write failure the target's trace holds, unless it held one already at
// the start (before): the filter's target write error with the cause.
// True when there was a new one.
bool ReportTargetStorageFailure(CImportFilter& filter, CKelvoraDoc& target, const DM::TraceStatus& before);

// Writes the settings of a target made for the import and closes its trace;
// a failed close becomes the filter's target write error with the cause.
// True when the trace was closed cleanly.
bool CloseImportTarget(CImportFilter& filter, CKelvoraDoc& target);
