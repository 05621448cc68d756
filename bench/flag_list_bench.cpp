// The Flags tool window's list on a large flag list: 10000 flags besides
// the cursors, every tenth in a group of five. After one flag moves, the
// same document is shown again in sort modes 5 (time), 3 (name) and 4
// (colour), against the same run's baseline: building the texts of the same
// rows alone (name, position, length, first description line). Prints each
// ratio to the baseline; the target is 1.5 for the worst.

#include "AppBenchSupport.h"

#include "core/ResourceString.h"
#include "core/TimeStamp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/toolboxes/flags/CFlagListCtrl.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "ui/gfx/GraphEx.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using app_bench::Check;

constexpr int kFlags = 10000;
constexpr int kGroupSize = 5;
constexpr std::int64_t kSpacing = 1'000'000;

struct World {
    World()
    {
        folder = app_bench::StartAppBench(host, documentHost, "flag-list-bench");
        const auto path = folder / "flags.kvtrace";
        app_bench::WriteTwoSampleTrace(path, 1, (kFlags + 10) * kSpacing);
        document = app_bench::OpenBenchDocument(path);
        CFlagList& flags = document->GetFlagList();
        flags.AddFlag(new CFlag(kRedCursorName, 5 * kSpacing, kRedCursorColor, FlagKind::Flag, true, L""));
        flags.AddFlag(new CFlag(kBlueCursorName, 9 * kSpacing, kBlueCursorColor, FlagKind::Flag, true, L""));
        CFlagGroup* group = nullptr;
        for (int i = 0; i < kFlags; ++i) {
            auto* flag = new CFlag(L"Flag " + std::to_wstring((i * 7919) % kFlags), (i + 1) * kSpacing,
                                   COLORREF((i * 2654435761u) & 0xFFFFFF), FlagKind::Flag, i % 3 != 0,
                                   i % 4 == 0 ? L"Line one\nline two" : L"");
            flags.AddFlag(flag);
            // Every tenth run of flags forms a group of five.
            if (i % (10 * kGroupSize) < kGroupSize) {
                if (i % (10 * kGroupSize) == 0) {
                    group = new CFlagGroup();
                    group->SetName(L"Group " + std::to_wstring(i));
                    group->Expand();
                }
                flag->JoinGroup(group);
            }
        }
        moving = flags.FindFlag(L"Flag 1");
        list.Create(nullptr, CFlagListCtrl::kId, RECT{0, 0, 900, 700}, 0);
        plat::PumpMessages();
    }
    ~World()
    {
        list.DestroyWindow();
        document.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    app_bench::ViewHost host;
    app_bench::DocumentHost documentHost;
    std::filesystem::path folder;
    std::unique_ptr<CKelvoraDoc> document;
    CFlag* moving = nullptr;
    CFlagListCtrl list;
};

World& GetWorld()
{
    static World world;
    return world;
}

// The texts of every row as the columns show them.
void BM_BaselineRowTexts(benchmark::State& state)
{
    World& world = GetWorld();
    world.list.Fill(world.document.get(), nullptr);
    for (auto _ : state) {
        std::size_t total = 0;
        for (int row = 0; row < world.list.GetItemCount(); ++row) {
            const CFlagListCtrlEntry& entry = *world.list.GetRowEntry(row);
            total += entry.GetName().size();
            total += world.list.GetPositionText(entry).size();
            total += world.list.GetLengthText(entry).size();
            total += CFlagListCtrl::GetDescriptionLine(entry.GetDescription()).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = world.list.GetItemCount();
}
BENCHMARK(BM_BaselineRowTexts)->Unit(benchmark::kMillisecond);

// One flag moves, then the list shows the same document again.
void BM_RefillAfterMove(benchmark::State& state)
{
    World& world = GetWorld();
    world.list.SetSortMode(int(state.range(0)));
    CFlagList& flags = world.document->GetFlagList();
    std::int64_t step = 1;
    for (auto _ : state) {
        state.PauseTiming();
        flags.MoveFlag(world.moving, world.moving->GetTime() + step);
        step = -step;
        state.ResumeTiming();
        world.list.Fill(world.document.get(), nullptr);
    }
    state.counters["rows"] = world.list.GetItemCount();
}
BENCHMARK(BM_RefillAfterMove)->Arg(5)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return app_bench::RunWithRatios(argc, argv, "BM_BaselineRowTexts", 1.5);
}
