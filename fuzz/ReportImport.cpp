/*
 * Each call imports into a new fake document with the other two targets null, and the import's
 * result is discarded.
 */
#include "ReportImport.h"

#include "FakeReportDocument.h"

#include "exchange/CTrfImportFilter.h"

namespace fuzz {

void ImportReport(const std::filesystem::path& report)
{
    FakeReportDocument document;
    CTrfImportFilter filter(report.wstring().c_str());
    filter.SetTarget(nullptr, &document, nullptr);
    (void)filter.Import();
}

} // namespace fuzz
