// kvprobe TRACE
//
// Opens a trace through the viewer's document in viewing mode (messages go
// to stderr, a damaged file is not repaired) and prints what the document
// sees: its time range, data sources, signals and the "Document" record as
// the trace stores it. A look never changes the file: nothing is written.

#include "core/TextHelpers.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "platform/MessageBox.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/CSignal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvprobe TRACE\n");
        return 2;
    }
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest& request) {
        std::fprintf(stderr, "kvprobe: %s\n", Utf8(request.text).c_str());
        return plat::IDOK;
    });
    CPluginDllInfo* builtins = nullptr;
    GetBuiltinPluginDllInfo(&builtins);
    GetPluginManager().RegisterContainer(builtins);

    const std::wstring path = Utf8ToWide(argv[1]);
    auto* document = new CKelvoraDoc;
    document->SetOpenForViewing(true);
    if (!document->OnOpenDocument(path)) {
        // A damaged trace is refused without a message of its own.
        std::fprintf(stderr, "kvprobe: %s: the trace could not be opened\n", argv[1]);
        delete document;
        return 1;
    }
    document->SetPathName(path, false);
    PrintDocument(*document);
    // In viewing mode closing writes nothing; it deletes the document.
    document->OnCloseDocument();
    return 0;
}
