// The program: the application object over the trace documents.

#include "core/TextHelpers.h"
#include "kelvora-app/shell/AppDocumentHost.h"
#include "kelvora-app/shell/CKelvoraApp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/shell/CommandLineHandOver.h"
#include "platform/MessageLoop.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    plat::InitUi(argc, argv);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8ToWide(argv[i]));
    CKelvoraApp::SetDocumentFactory([] { return std::make_unique<CKelvoraDoc>(); });
    CKelvoraApp app;
    AppDocumentHost host(app);
    app.m_onCommandLineDocument = [&app](CDocument& document, const CKelvoraCommandLineInfo& commandLine) {
        HandOverCommandLine(app, document, commandLine);
    };
    return app.Run(arguments);
}
