#include "kelvora-app/shell/CommandLineHandOver.h"

#include "core/LogMessage.h"
#include "core/TextHelpers.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/CMainFrame.h"

#include <filesystem>

void HandOverCommandLine(CKelvoraApp& app, CDocument& document, const CKelvoraCommandLineInfo& commandLine)
{
    auto* trace = dynamic_cast<CKelvoraDoc*>(&document);
    if (trace == nullptr)
        return;
    trace->SetDeleteOnClose(commandLine.m_bDelete);
    ReportImportRequest request;
    if (!GetReportImportRequest(commandLine.m_extraArguments, request))
        return;
    // Only report databases are imported; anything else is ignored silently.
    if (!EqualsNoCase(std::filesystem::path(request.reportPath).extension().wstring(), L".trf"))
        return;
    // The report import itself belongs to the import subsystem; until it is
    // there the request is only recorded.
    LogMessage(3, L"Report import of %ls (%ls %ls) is not available in this build", request.reportPath.c_str(),
               request.byReportItem ? L"report item" : L"entity", request.id.c_str());
    if (CMainFrame* frame = app.GetMainFrame())
        frame->UpdateToolBoxes(3000, nullptr, false);
}
