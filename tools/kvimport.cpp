// kvimport FILE.mf4 OUT.kvtrace
//
// Imports an MDF4 file into a new trace without a window: a bare document on
// a new trace file, the built-in MDF4 filter with every channel checked, its
// progress as percent lines, then the signals and samples kept and every
// message of the filter. Exits 1 with a message when the file cannot be
// imported (an error in the filter's log, or OUT cannot be made a trace: no
// output file is left, and no signals are claimed), 2 on wrong arguments, an
// existing OUT (also one that came there while the import ran, which is
// kept), or OUT naming FILE. OUT gets what a file created in its folder gets
// (the umask, or the folder's default ACL), and no permission that FILE
// lacks. Ended by SIGINT, SIGTERM, SIGHUP or an abort it leaves no output
// file behind; any of the first three that it started with ignored stays
// ignored.

#include "core/ResourceString.h"
#include "core/StagedFileSignals.h"
#include "core/TextHelpers.h"
#include "dm/SignalStoreValues.h"
#include "exchange/mdfimport/Mdf4FileImport.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

int Refuse(const char* format, const char* argument)
{
    std::fprintf(stderr, "kvimport: ");
    std::fprintf(stderr, format, argument);
    std::fprintf(stderr, "\n");
    return 2;
}

void PrintMessages(const CImportMessageLog& messages)
{
    for (const auto& [code, message] : messages) {
        std::printf("%s %d: %s\n", message.isError ? "error" : "warning", code, WideToUtf8(message.text).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvimport FILE.mf4 OUT.kvtrace\n");
        return 2;
    }
    const std::filesystem::path source = argv[1];
    const std::filesystem::path target = argv[2];
    std::error_code error;
    if (std::filesystem::exists(target, error))
        return Refuse("%s exists already; nothing was written", argv[2]);
    if (std::filesystem::weakly_canonical(source, error) == std::filesystem::weakly_canonical(target, error))
        return Refuse("%s is the source file", argv[2]);

    RemoveStagedFilesOnSignals();
    SetStringTableLoader(&plat::LoadString);
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest& request) {
        std::fprintf(stderr, "kvimport: %s\n", WideToUtf8(request.text).c_str());
        return plat::IDOK;
    });
    DM::TimeMergeBudget = 0;
    CPluginDllInfo* builtins = nullptr;
    GetBuiltinPluginDllInfo(&builtins);
    GetPluginManager().RegisterContainer(builtins);

    const Mdf4FileImport run = ImportMdf4File(source, target, [](int percent) {
        std::printf("%d %%\n", percent);
        std::fflush(stdout);
    });
    if (run.outcome == Mdf4FileImport::TargetNotCreated) {
        std::fprintf(stderr, "kvimport: %s cannot be created%s%s; nothing was written\n", argv[2],
                     run.cause.empty() ? "" : ": ", WideToUtf8(run.cause).c_str());
        return 1;
    }
    if (run.outcome == Mdf4FileImport::TargetExists)
        return Refuse("%s exists already; nothing was written", argv[2]);
    if (run.outcome == Mdf4FileImport::TargetNotOpened) {
        std::fprintf(stderr, "kvimport: %s cannot be opened as a trace; nothing was kept\n", argv[2]);
        return 1;
    }
    // What a failed import read is not in any file: only a kept trace has a summary.
    if (run.outcome == Mdf4FileImport::Imported)
        std::printf("signals: %zu\nsamples: %lld\n", run.signals, run.samples);
    PrintMessages(run.messages);
    if (run.outcome == Mdf4FileImport::Failed) {
        std::fprintf(stderr, "kvimport: %s could not be imported; %s was not kept\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
