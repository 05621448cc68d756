// kvprobe TRACE
//
// Opens a trace through the viewer's document in viewing mode and prints
// what the document sees: its time range, data sources, signals and the "Document" record as
// the trace stores it. A look never changes the file: nothing is written.
// A trace it cannot open is refused with one line that names the file and
// the reason, and exit code 1; a damaged trace is not repaired.

#include "core/TextHelpers.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "dm/TraceFileProbe.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "platform/MessageBox.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text)
{
    return WideToUtf8(text);
}

void PrintDocument(CKelvoraDoc& document)
{
    std::printf("File: %s\n", Utf8(document.GetPathName()).c_str());
    std::printf("Mode: %s\n", document.IsReadOnly() ? "viewing (read-only)" : "writable");
    if (document.IsEmpty())
        std::printf("Range: empty\n");
    else
        std::printf("Range: %lld .. %lld ns\n", static_cast<long long>(document.GetStartTime()),
                    static_cast<long long>(document.GetEndTime()));
    std::printf("Relative signals: %s\n", document.HasRelativeSignals() ? "yes" : "no");

    DM::Trace* trace = document.GetTraceFile().GetTrace();
    const auto& devices = document.GetDeviceManager().GetDevices();
    std::printf("Sources: %zu\n", devices.size());
    for (CDevice* device : devices) {
        const DM::Source* source = device->GetSource();
        std::printf("  %d \"%s\" type \"%s\" (%d), %d signals\n", source->GetIndex(), Utf8(source->GetName()).c_str(),
                    Utf8(source->GetTypeName()).c_str(), source->GetTypeIndex(), source->GetSignalCount());
    }

    const auto& signals = document.GetSignals();
    std::printf("Signals: %zu\n", signals.size());
    for (size_t i = 0; i < signals.size(); ++i) {
        const CSignal& signal = *signals[i];
        std::printf("  %zu [%s] %s/%s type %d samples %lld first %lld end %lld\n", i,
                    Utf8(signal.GetLinkIdText()).c_str(), Utf8(signal.GetDataSourceName()).c_str(),
                    Utf8(signal.GetName()).c_str(), signal.GetDataType(),
                    static_cast<long long>(signal.GetSampleCount()), static_cast<long long>(signal.GetFirstTime()),
                    static_cast<long long>(signal.GetEndTime()));
    }

    std::string record;
    if (const DM::ResultCode code = trace->ReadMetaData(0, record); code != DM::Result::Success)
        std::printf("Document record: not readable (code %u)\n", code);
    else
        std::printf("Document record:\n%s\n", record.c_str());
}

// Stands in for the viewer around the document: no windows, and a damaged
// trace is noted instead of repaired.
class ProbeHost final : public IDocumentHost {
public:
    HWND GetMainWindow() override { return nullptr; }
    void* GetUiThread() override { return nullptr; }
    CKelvoraDoc* GetActiveDocument() override { return nullptr; }
    void AddToRecentFileList(const std::wstring&) override {}
    void RemoveFromRecentFileList(const std::wstring&) override {}
    void UpdateToolBoxes(int) override {}
    void DrainThreadCommands() override {}
    void OnSignalRemoved(CKelvoraDoc&) override {}
    void OnDocumentDestroyed(CKelvoraDoc&) override {}
    bool IsRepairRequested() override { return false; }
    bool RunRepairDialog(bool, const std::wstring&, std::wstring&) override
    {
        needsRepair = true;
        return false;
    }
    bool IsAutoScroll() override { return false; }
    void UpdateAllDocuments(LPARAM) override {}
    bool OpenDocumentFile(const std::wstring&) override { return false; }

    bool needsRepair = false;
};

// A message as one line: its paragraphs joined by blanks.
std::string OneLine(const std::wstring& text)
{
    std::string line;
    for (char c : Utf8(text)) {
        if (c == '\n') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvprobe TRACE\n");
        return 2;
    }
    std::vector<std::string> messages;
    plat::SetMessageBoxHandler([&messages](const plat::MessageBoxRequest& request) {
        messages.push_back(OneLine(request.text));
        return plat::IDOK;
    });
    ProbeHost host;
    SetDocumentHost(&host);
    CPluginDllInfo* builtins = nullptr;
    GetBuiltinPluginDllInfo(&builtins);
    GetPluginManager().RegisterContainer(builtins);

    const std::wstring path = Utf8ToWide(argv[1]);
    auto* document = new CKelvoraDoc;
    document->SetOpenForViewing(true);
    if (!document->OnOpenDocument(path)) {
        if (host.needsRepair)
            std::fprintf(stderr, "kvprobe: %s %s; open it in the viewer to repair it\n", argv[1],
                         DM::ProbeTraceFile(path).condition == DM::TraceFileCondition::Closed
                             ? "is damaged"
                             : "was not closed properly");
        else
            std::fprintf(stderr, "kvprobe: %s: %s\n", argv[1],
                         messages.empty() ? "the trace could not be opened" : messages.back().c_str());
        delete document;
        SetDocumentHost(nullptr);
        return 1;
    }
    for (const std::string& message : messages)
        std::fprintf(stderr, "kvprobe: %s\n", message.c_str());
    document->SetPathName(path, false);
    PrintDocument(*document);
    // In viewing mode closing writes nothing; it deletes the document.
    document->OnCloseDocument();
    SetDocumentHost(nullptr);
    return 0;
}
