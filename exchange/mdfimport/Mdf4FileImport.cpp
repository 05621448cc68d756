#include "exchange/mdfimport/Mdf4FileImport.h"

#include "dm/Trace.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "exchange/ImportTargetStorage.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "signals/CSignal.h"

#include <memory>

namespace {

// The trace cache of an import, as the application gives its documents.
constexpr std::uint64_t kCacheLimit = 0x6400000;

// Creates path as an empty, closed trace; on failure answers the cause.
bool CreateEmptyTrace(const std::filesystem::path& path, std::wstring& cause)
{
    DM::Trace trace;
    bool created = trace.Open(path, true, false) == DM::Result::Success;
    if (created)
        created = trace.Close() == DM::Result::Success;
    if (!created) {
        DM::TraceStatus status;
        trace.GetStatus(status);
        cause = status.message;
    }
    return created;
}

} // namespace

Mdf4FileImport ImportMdf4File(const std::filesystem::path& source, const std::filesystem::path& target,
                              const std::function<void(int)>& progress)
{
    Mdf4FileImport result;
    std::error_code error;
    // A target that did not exist before is removed with whatever a failed
    // creation left of it (a full disk leaves an empty file behind).
    const bool existed = std::filesystem::exists(target, error);
    if (!CreateEmptyTrace(target, result.cause)) {
        if (!existed)
            std::filesystem::remove(target, error);
        result.outcome = Mdf4FileImport::TargetNotCreated;
        return result;
    }
    auto* document = new CKelvoraDoc;
    if (!document->OnOpenDocument(target.wstring())) {
        delete document;
        std::filesystem::remove(target, error);
        result.outcome = Mdf4FileImport::TargetNotOpened;
        return result;
    }
    document->SetPathName(target.wstring(), false);
    document->GetTraceFile().GetTrace()->SetMemoryLimit(kCacheLimit);

    CImportDllInfo* info = nullptr;
    GetBuiltinMdf4ImportDllInfo(&info, 0);
    std::unique_ptr<CImportFilter> filter(info->CreateFilter(source.wstring().c_str()));
    filter->SetTarget(&document->GetDeviceManager(), document, nullptr);
    if (filter->Import()) {
        int shown = -1;
        for (int percent = 0; filter->Step(percent);) {
            if (percent != shown) {
                progress(percent);
                shown = percent;
            }
        }
    }
    filter->Finish(false);
    document->UpdateSignals(true);
    document->OnUpdateDocumentRange();

    result.signals = document->GetSignals().size();
    for (const CSignal* signal : document->GetSignals())
        result.samples += signal->GetSampleCount();
    ReportTargetStorageFailure(*filter, *document, DM::TraceStatus());
    if (!filter->GetMessageLog()->HasErrors())
        CloseImportTarget(*filter, *document);
    result.messages = *filter->GetMessageLog();

    const bool failed = result.messages.HasErrors();
    if (failed)
        document->SetDeleteOnClose(true);
    filter.reset();
    document->OnCloseDocument();
    if (failed)
        std::filesystem::remove(target, error);
    result.outcome = failed ? Mdf4FileImport::Failed : Mdf4FileImport::Imported;
    return result;
}
