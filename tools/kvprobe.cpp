// kvprobe [--samples] TRACE
//
// Opens a trace through the viewer's document in viewing mode and prints
// what the document sees: its time range, data sources, signals and the "Document" record as
// the trace stores it. A look never changes the file: nothing is written.
// A trace it cannot open is refused with one line that names the file and
// the reason, and exit code 1; a damaged trace is not repaired.
//
// With --samples it then reads every sample of every signal and prints, per
// signal, the samples it claims, those read, those of them without value and
// the most of them that stand in time order within the signal's time range. A block that cannot be read is reported as the viewer reports it,
// and the look goes on with the next block.

#include "ProbeSamples.h"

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

void PrintSampleCounts(CKelvoraDoc& document)
{
    DM::Trace& trace = *document.GetTraceFile().GetTrace();
    SignalReadCount total;
    std::printf("Samples read:\n");
    for (CSignal* signal : document.GetSignals()) {
        const SignalReadCount count = ReadEverySample(trace, *signal->GetStoredSignal(), [&](unsigned code) {
            // As a view does with a block it cannot draw.
            document.ReportBlockReadError(code);
        });
        std::printf("  %s/%s claimed %lld read %lld without-value %lld in-order %lld",
                    Utf8(signal->GetDataSourceName()).c_str(), Utf8(signal->GetName()).c_str(),
                    static_cast<long long>(count.claimed), static_cast<long long>(count.read),
                    static_cast<long long>(count.withoutValue), static_cast<long long>(count.inOrder));
        if (count.failedBlocks > 0)
            std::printf(" failed-blocks %d (code %u)", count.failedBlocks, count.firstFailure);
        std::printf("\n");
        total.claimed += count.claimed;
        total.read += count.read;
        total.withoutValue += count.withoutValue;
        total.inOrder += count.inOrder;
        total.failedBlocks += count.failedBlocks;
    }
    std::printf("Total: claimed %lld read %lld without-value %lld in-order %lld failed-blocks %d\n",
                static_cast<long long>(total.claimed), static_cast<long long>(total.read),
                static_cast<long long>(total.withoutValue), static_cast<long long>(total.inOrder),
                total.failedBlocks);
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
    const bool samples = argc == 3 && std::string(argv[1]) == "--samples";
    if (argc != 2 && !samples) {
        std::fprintf(stderr, "usage: kvprobe [--samples] TRACE\n");
        return 2;
    }
    const char* file = argv[argc - 1];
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

    const std::wstring path = Utf8ToWide(file);
    auto* document = new CKelvoraDoc;
    document->SetOpenForViewing(true);
    if (!document->OnOpenDocument(path)) {
        if (host.needsRepair)
            std::fprintf(stderr, "kvprobe: %s %s; open it in the viewer to repair it\n", file,
                         DM::ProbeTraceFile(path).condition == DM::TraceFileCondition::Closed
                             ? "is damaged"
                             : "was not closed properly");
        else
            std::fprintf(stderr, "kvprobe: %s: %s\n", file,
                         messages.empty() ? "the trace could not be opened" : messages.back().c_str());
        delete document;
        SetDocumentHost(nullptr);
        return 1;
    }
    document->SetPathName(path, false);
    PrintDocument(*document);
    if (samples)
        PrintSampleCounts(*document);
    std::fflush(stdout);
    for (const std::string& message : messages)
        std::fprintf(stderr, "kvprobe: %s\n", message.c_str());
    // In viewing mode closing writes nothing; it deletes the document.
    document->OnCloseDocument();
    SetDocumentHost(nullptr);
    return 0;
}
