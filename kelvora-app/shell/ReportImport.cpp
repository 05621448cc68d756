/*
 * Runs one report import into a document through the import filter, writes each of its messages to
 * the log file, and copies them out when asked.
 */
#include "kelvora-app/shell/ReportImport.h"

#include "core/LogMessage.h"
#include "exchange/CTrfImportFilter.h"

bool RunReportImport(IKelvoraDocument& document, const ReportImportRequest& request, CImportMessageLog* log)
{
    CTrfImportFilter filter(request.reportPath.c_str());
    // Returns false with the document untouched when the filter does not accept the file.
    if (!filter.AcceptsFile())
        return false;
    filter.SetTarget(nullptr, &document, nullptr);
    if (request.byReportItem)
        filter.SetReportItemId(request.id);
    else
        filter.SetEntityId(request.id);
    if (request.hasSourceIndex)
        filter.SetSourceIndex(request.sourceIndex);
    const bool read = filter.Import();
    LogMessage(0, L"Report import of %ls (%ls %ls): %ls", request.reportPath.c_str(),
               request.byReportItem ? L"report item" : L"entity", request.id.c_str(),
               read ? L"read" : L"not read");
    for (const auto& [code, message] : *filter.GetMessageLog())
        LogMessage(0, L"Report import %ls %d: %ls", message.isError ? L"error" : L"warning", code,
                   message.text.c_str());
    if (log != nullptr)
        *log = *filter.GetMessageLog();
    // True even when Import failed; that outcome only reaches the log file.
    return true;
}
