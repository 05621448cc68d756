/*
 * Applies the command line to a document just opened. The delete switch is set on any trace. A
 * report import runs only when the arguments form a request and the report file is accepted, after
 * which errors are shown and the main frame is refreshed and brought forward.
 */
#include "kelvora-app/shell/CommandLineHandOver.h"

#include "exchange/CImportMessageLog.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/shell/ImportErrorDisplay.h"
#include "kelvora-app/shell/ReportImport.h"
#include "platform/ForegroundWindow.h"

void HandOverCommandLine(CKelvoraApp& app, CDocument& document, const CKelvoraCommandLineInfo& commandLine)
{
    auto* trace = dynamic_cast<CKelvoraDoc*>(&document);
    // Documents of any other type get nothing, not even the delete switch.
    if (trace == nullptr)
        return;
    trace->SetDeleteOnClose(commandLine.m_bDelete);
    ReportImportRequest request;
    if (!GetReportImportRequest(commandLine.m_extraArguments, request))
        return;
    // Only report databases are imported; anything else is ignored silently.
    CImportMessageLog messages;
    if (!RunReportImport(*trace, request, &messages))
        return;
    CMainFrame* frame = app.GetMainFrame();
    if (messages.HasErrors())
        ShowImportErrors(frame, messages, request.reportPath);
    if (frame != nullptr) {
        frame->UpdateToolBoxes(3000, nullptr, false);
        plat::SetForegroundWindow(*frame);
    }
}
