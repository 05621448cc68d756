#include "exchange/mdfimport/Mdf4FileImport.h"

#include "core/StagedFile.h"
#include "core/TextHelpers.h"
#include "dm/StorageSettings.h"
#include "dm/Trace.h"
#include "exchange/ImportTargetStorage.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "exchange/mdfimport/WholeImportProgress.h"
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

// Writes what the trace's cache holds into its file a pass at a time,
// telling the bytes left to write before each and at the end, so that the
// progress counts them: the close then writes little more than the blocks
// the signals still pin, the directory and the header. A failed write ends
// it (the trace keeps the error for the report).
void WriteCachedBlocks(DM::Trace& trace, const std::function<void(std::uint64_t)>& left)
{
    // The records first: until they are stored, the blocks of new signals
    // are held back.
    if (trace.Save() != DM::Result::Success)
        return;
    DM::BlockManager& blocks = trace.GetBlockManager();
    DM::TraceStatus status;
    trace.GetStatus(status);
    while (status.unlockedModifiedBytes > 0) {
        left(status.unlockedModifiedBytes);
        const std::uint64_t cached = status.unlockedBytes;
        const std::uint64_t modified = status.unlockedModifiedBytes;
        const std::uint64_t pass = DM::WriteBatchBytes;
        if (blocks.ManageUnlockedMemory(cached > pass ? cached - pass : 0) != DM::Result::Success)
            return;
        trace.GetStatus(status);
        if (status.unlockedBytes < cached || status.unlockedModifiedBytes < modified)
            continue;
        // The blocks left are those the trace's own thread is saving right
        // now: a save of ours waits for its pass, then writes what it left.
        if (blocks.SaveUnlockedModifiedBlocks(false) != DM::Result::Success)
            return;
        trace.GetStatus(status);
        if (status.unlockedModifiedBytes >= modified)
            return;
    }
    left(0);
}

} // namespace

Mdf4FileImport ImportMdf4File(const std::filesystem::path& source, const std::filesystem::path& target,
                              const std::function<void(int)>& progress)
{
    Mdf4FileImport result;
    // The trace is written beside the target and takes its name only once it
    // is complete: a failed or interrupted import leaves no part of a trace.
    StagedFile staged(target, ExistingTarget::Keep, source);
    if (!staged.IsCreated()) {
        result.cause = Utf8ToWide(staged.GetError().message());
        result.outcome = staged.IsTargetTaken() ? Mdf4FileImport::TargetExists : Mdf4FileImport::TargetNotCreated;
        return result;
    }
    if (!CreateEmptyTrace(staged.GetPath(), result.cause)) {
        result.outcome = Mdf4FileImport::TargetNotCreated;
        return result;
    }
    auto* document = new CKelvoraDoc;
    if (!document->OnOpenDocument(staged.GetPath().wstring())) {
        delete document;
        result.outcome = Mdf4FileImport::TargetNotOpened;
        return result;
    }
    // Its messages name the target, not the temporary file.
    document->SetPathName(target.wstring(), false);
    document->GetTraceFile().GetTrace()->SetMemoryLimit(kCacheLimit);

    // The filter's own percent counts the plan's data groups as they start:
    // the whole import counts the records and the writing.
    WholeImportProgress whole(kCacheLimit, progress);
    auto filter = std::make_unique<CMdfImportFilter>(source.wstring().c_str());
    filter->SetTarget(&document->GetDeviceManager(), document, nullptr);
    if (filter->Import()) {
        for (int percent = 0; filter->Step(percent);) {
            std::uint64_t read = 0, announced = 0;
            filter->GetImport().GetRecordBytes(read, announced);
            whole.Reading(read, announced);
        }
    }
    filter->Finish(false);
    document->UpdateSignals(true);
    document->OnUpdateDocumentRange();

    result.signals = document->GetSignals().size();
    for (const CSignal* signal : document->GetSignals())
        result.samples += signal->GetSampleCount();
    if (!filter->GetMessageLog()->HasErrors())
        WriteCachedBlocks(*document->GetTraceFile().GetTrace(), [&whole](std::uint64_t left) { whole.Writing(left); });
    ReportTargetStorageFailure(*filter, *document, DM::TraceStatus());
    if (!filter->GetMessageLog()->HasErrors() && CloseImportTarget(*filter, *document) && !staged.Commit())
        filter->AddTargetWriteError(target.filename().wstring(), Utf8ToWide(staged.GetError().message()));
    result.messages = *filter->GetMessageLog();

    const bool failed = result.messages.HasErrors();
    if (failed) {
        // The document deletes the file it closes: the temporary one.
        document->SetPathName(staged.GetPath().wstring(), false);
        document->SetDeleteOnClose(true);
    }
    filter.reset();
    document->OnCloseDocument();
    if (staged.IsTargetTaken())
        result.outcome = Mdf4FileImport::TargetExists;
    else
        result.outcome = failed ? Mdf4FileImport::Failed : Mdf4FileImport::Imported;
    if (!failed)
        whole.Closed();
    return result;
}
