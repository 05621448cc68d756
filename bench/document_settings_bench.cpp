// The document's check for changed settings, which the one-second update
// runs once per settings interval: on a document with 10000 flags and 200
// signals, the check when nothing changed and the check after one flag
// moved (which writes the "Document" record), against the same run's
// baseline: the flag list's XML alone, which the record mostly is. Prints
// each ratio to the baseline; the target is 2 for the worse.

#include "AppBenchSupport.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagGroup.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"

#include <filesystem>
#include <memory>
#include <string>

namespace {

using app_bench::Check;

constexpr int kFlags = 10000;
constexpr int kSignals = 200;
constexpr std::int64_t kSpacing = 1'000'000;

struct World {
    World()
    {
        folder = app_bench::StartAppBench(host, documentHost, "document-settings-bench");
        const auto path = folder / "settings.kvtrace";
        app_bench::WriteTwoSampleTrace(path, kSignals, (kFlags + 10) * kSpacing);
        document = app_bench::OpenBenchDocument(path);
        CFlagList& flags = document->GetFlagList();
        flags.AddFlag(new CFlag(kRedCursorName, 5 * kSpacing, kRedCursorColor, FlagKind::Flag, true, L""));
        CFlagGroup* group = nullptr;
        for (int i = 0; i < kFlags; ++i) {
            auto* flag = new CFlag(L"Flag " + std::to_wstring(i), (i + 1) * kSpacing, COLORREF(i & 0xFFFFFF),
                                   FlagKind::Flag, true, i % 4 == 0 ? L"Line one\nline two" : L"");
            flags.AddFlag(flag);
            if (i % 50 == 0) {
                group = new CFlagGroup();
                group->SetName(L"Group " + std::to_wstring(i));
            }
            if (i % 50 < 5)
                flag->JoinGroup(group);
        }
        moving = flags.FindFlag(L"Flag 1");
        document->SaveChangedSettings();
    }
    ~World()
    {
        document->OnCloseDocument();
        document.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    app_bench::ViewHost host;
    app_bench::DocumentHost documentHost;
    std::filesystem::path folder;
    std::unique_ptr<CKelvoraDoc> document;
    CFlag* moving = nullptr;
};

World& GetWorld()
{
    static World world;
    return world;
}

void BM_BaselineFlagListXml(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state) {
        CXmlArchive writer(true);
        world.document->GetFlagList().Save(writer);
        benchmark::DoNotOptimize(writer.GetOutputText());
    }
}
BENCHMARK(BM_BaselineFlagListXml)->Unit(benchmark::kMillisecond);

void BM_CheckUnchangedSettings(benchmark::State& state)
{
    World& world = GetWorld();
    for (auto _ : state)
        world.document->SaveChangedSettings();
}
BENCHMARK(BM_CheckUnchangedSettings)->Unit(benchmark::kMillisecond);

void BM_CheckAfterAFlagMoved(benchmark::State& state)
{
    World& world = GetWorld();
    CFlagList& flags = world.document->GetFlagList();
    std::int64_t step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        flags.MoveFlag(world.moving, world.moving->GetTime() + step);
        step = -step;
        state.ResumeTiming();
        world.document->SaveChangedSettings();
    }
}
BENCHMARK(BM_CheckAfterAFlagMoved)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return app_bench::RunWithRatios(argc, argv, "BM_BaselineFlagListXml", 2.0);
}
