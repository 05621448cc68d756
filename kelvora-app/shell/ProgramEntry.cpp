/*
 * Registers the trace-document factory, builds the application with its document host, routes each
 * command-line document to HandOverCommandLine, and returns the exit code of the application's
 * run.
 */
#include "kelvora-app/shell/ProgramEntry.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/shell/CommandLineHandOver.h"

int RunProgram(const std::vector<std::wstring>& arguments)
{
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    CKelvoraApp app;
    AppDocumentHost host(app);
    app.m_onCommandLineDocument = [&app](CDocument& document, const CKelvoraCommandLineInfo& commandLine) {
        HandOverCommandLine(app, document, commandLine);
    };
    return app.Run(arguments);
}
