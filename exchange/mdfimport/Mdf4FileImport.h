#pragma once
// The MDF4 import without a window, as kvimport runs it: a bare document on
// a new trace file, the built-in MDF4 filter with every channel checked,
// Step until it ends, then the document's signals updated, the trace's
// cache written into its file and the trace closed. The trace is written
// beside the target and takes its place only then: a file that ends with an
// error in the filter's log, a write that failed on the way, a close that
// failed, a target that could not be created or replaced, or an import cut
// short leaves no trace behind. A file at the target, or one that comes
// there while the import runs, is never replaced. The caller sets up the
// process first: string table, message box handler, plug-ins.

#include "exchange/CImportMessageLog.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

struct Mdf4FileImport {
    // TargetExists: a file is at the target; it is kept, and the import's
    // messages are those of a trace that was not kept.
    enum Outcome { Imported, TargetNotCreated, TargetNotOpened, TargetExists, Failed };
    Outcome outcome = Failed;
    std::size_t signals = 0;
    long long samples = 0;
    CImportMessageLog messages;
    // Why the target could not be created: the system's text, when it gave one.
    std::wstring cause;
};

// progress is called with each new percent of the whole import, the
// writing included; 100 only once the trace is closed and kept.
Mdf4FileImport ImportMdf4File(const std::filesystem::path& source, const std::filesystem::path& target,
                              const std::function<void(int)>& progress);
