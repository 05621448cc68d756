// kvrepair DAMAGED REPAIRED
//
// Repairs a damaged trace into a new file without a window, as the viewer's
// repair dialog does: the same checks of the target, the same repair run to
// its end, and the same words on what the copy lacks. It prints the signals
// and samples brought back of those found. Exit code 0 when the copy is
// kept, 1 when the repair failed or brought back no signal (no copy is left
// then), 2 for wrong arguments. An existing REPAIRED is never replaced, nor
// a file that comes there while the repair runs. The copy gets what a file
// created in its folder gets (the umask, or the folder's default ACL), and
// no permission that DAMAGED lacks. Ended by SIGINT, SIGTERM, SIGHUP or an
// abort it leaves no copy behind; any of the first three that it started
// with ignored stays ignored.

#include "core/ResourceString.h"
#include "core/StagedFileSignals.h"
#include "core/TextHelpers.h"
#include "dm/RepairRun.h"
#include "dm/RepairTarget.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace {

constexpr unsigned IDS_WRITE_FAILED = 406;
constexpr unsigned IDS_TARGET_IS_SOURCE = 407;
constexpr unsigned IDS_TARGET_EMPTY = 408;

// A message as one line: its paragraphs joined by blanks.
std::string OneLine(const std::wstring& text)
{
    std::string line;
    for (char c : WideToUtf8(text)) {
        if (c != '\n')
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

int Fail(const std::wstring& message)
{
    std::fprintf(stderr, "kvrepair: %s\n", OneLine(message).c_str());
    return 1;
}

// Only a full disk gets the message that asks for free space; any other
// cause is named.
int CopyFailed(const char* target, const std::error_code& cause)
{
    std::fprintf(stderr, "kvrepair: the repaired copy could not be written to %s: %s\n", target,
                 cause.message().c_str());
    return 1;
}

bool IsDiskFull(const std::error_code& cause)
{
    return cause == std::errc::no_space_on_device || cause == std::error_condition(EDQUOT, std::generic_category());
}

int Exists(const char* target)
{
    std::fprintf(stderr, "kvrepair: %s exists already; it is not replaced\n", target);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvrepair DAMAGED REPAIRED\n");
        return 2;
    }
    const std::wstring source = Utf8ToWide(argv[1]);
    const std::wstring target = Utf8ToWide(argv[2]);
    switch (DM::CheckRepairTarget(source, target, {})) {
    case DM::RepairTargetProblem::None: break;
    case DM::RepairTargetProblem::Empty: return Fail(LoadResourceString(IDS_TARGET_EMPTY));
    case DM::RepairTargetProblem::IsSource: return Fail(LoadResourceString(IDS_TARGET_IS_SOURCE));
    default: return Fail(LoadResourceString(IDS_WRITE_FAILED));
    }
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(target), error))
        return Exists(argv[2]);

    RemoveStagedFilesOnSignals();
    DM::RepairRun run;
    DM::ResultCode code = run.Begin(source, target, ExistingTarget::Keep);
    int percent = 0;
    // One slice that never ends: no window waits for it.
    const MillisecondClock never = [] { return std::uint32_t{0}; };
    while (code == DM::Result::Success)
        code = run.RunSlice(never, std::numeric_limits<unsigned>::max(), percent);
    if (run.IsTargetTaken())
        return Exists(argv[2]);
    if (code != DM::Result::RepairFinished) {
        const std::error_code cause = run.GetCopyError();
        return cause && !IsDiskFull(cause) ? CopyFailed(argv[2], cause) : Fail(DM::RepairFailureText(code));
    }

    const DM::RepairedSignals& counts = run.GetCounts();
    std::printf("Signals: recovered %u of %u\n", counts.recovered, counts.found);
    std::printf("Samples: recovered %llu of %llu\n", static_cast<unsigned long long>(counts.recoveredSamples),
                static_cast<unsigned long long>(counts.foundSamples));
    const std::wstring report = run.GetReportText();
    if (!run.IsKept())
        return Fail(report);
    if (!report.empty())
        std::printf("%s\n", OneLine(report).c_str());
    return 0;
}
