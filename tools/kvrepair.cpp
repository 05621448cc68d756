// kvrepair DAMAGED REPAIRED
//
// Repairs a damaged trace into a new file without a window, as the viewer's
// repair dialog does: the same checks of the target, the same repair engine
// run to its end, and the same words on what the copy lacks. It prints the
// signals and samples brought back of those found. Exit code 0 when the copy
// is kept, 1 when the repair failed or brought back no signal (no copy is
// left then), 2 for wrong arguments. An existing REPAIRED is never replaced.

#include "core/TextHelpers.h"
#include "kelvora-app/dialogs/IRepairEngine.h"
#include "kelvora-app/dialogs/RepairReport.h"
#include "kelvora-app/dialogs/RepairTarget.h"
#include "platform/Resources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr unsigned IDS_READ_FAILED = 405;
constexpr unsigned IDS_WRITE_FAILED = 406;
constexpr unsigned IDS_TARGET_IS_SOURCE = 407;
constexpr unsigned IDS_TARGET_EMPTY = 408;
constexpr unsigned IDS_NOTHING_RECOVERED = 410;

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

int Fail(unsigned stringId)
{
    std::fprintf(stderr, "kvrepair: %s\n", OneLine(plat::LoadString(stringId)).c_str());
    return 1;
}

void RemoveCopy(const std::filesystem::path& target)
{
    std::error_code error;
    std::filesystem::remove(target, error);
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
    switch (CheckRepairTarget(source, target, {})) {
    case RepairTargetProblem::None: break;
    case RepairTargetProblem::Empty: return Fail(IDS_TARGET_EMPTY);
    case RepairTargetProblem::IsSource: return Fail(IDS_TARGET_IS_SOURCE);
    default: return Fail(IDS_WRITE_FAILED);
    }
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(target), error)) {
        std::fprintf(stderr, "kvrepair: %s exists already; it is not replaced\n", argv[2]);
        return 1;
    }

    const auto engine = MakeStorageRepairEngine();
    DM::ResultCode code = engine->Begin(source, target);
    int percent = 0;
    while (code == DM::Result::Success)
        code = engine->Step(percent);
    // The copy is only complete once it is closed.
    const DM::ResultCode closed = engine->End();
    if (code == DM::Result::RepairFinished && closed != DM::Result::Success)
        code = closed;
    if (code != DM::Result::RepairFinished) {
        RemoveCopy(target);
        return Fail(code == DM::Result::RepairReadFailed ? IDS_READ_FAILED : IDS_WRITE_FAILED);
    }

    const RepairedSignals counts = engine->GetRepairedSignals();
    std::printf("Signals: recovered %u of %u\n", counts.recovered, counts.found);
    std::printf("Samples: recovered %llu of %llu\n", static_cast<unsigned long long>(counts.recoveredSamples),
                static_cast<unsigned long long>(counts.foundSamples));
    if (!IsRepairKept(counts)) {
        RemoveCopy(target);
        return Fail(IDS_NOTHING_RECOVERED);
    }
    if (const std::wstring shortfall = RepairShortfallText(counts); !shortfall.empty())
        std::printf("%s\n", OneLine(shortfall).c_str());
    return 0;
}
