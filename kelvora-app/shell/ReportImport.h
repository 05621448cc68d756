#pragma once
// The report import that the command line asks for: the report's verdicts go
// into the opened trace, its messages into the log file, and an error is
// shown to the user. The trace is left as it was when the report cannot be
// read.

#include "kelvora-app/shell/CKelvoraCommandLineInfo.h"

class CImportMessageLog;
class IKelvoraDocument;

// False when the request names no report database (nothing was done);
// otherwise the import ran, and log (when given) receives its messages.
bool RunReportImport(IKelvoraDocument& document, const ReportImportRequest& request, CImportMessageLog* log);
