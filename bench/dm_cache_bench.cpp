// Block cache throughput: the cost of an access to a cached block (hit), and
// of a working set larger than the memory limit (miss: load, decode, evict),
// beside the bare block read of the file layer on the same blocks.

#include "DmBenchSupport.h"

#include "dm/BlockManager.h"

namespace {

using namespace dmbench;

constexpr int BlockCount = 48;  // 48 MiB of raw payload, above the 32 MiB limit

// A closed file of BlockCount zlib blocks holding the payload.
std::filesystem::path MakeFile(int payload, std::vector<std::uint32_t>& ids)
{
    const auto path = ScratchFile(payload == NoisySine ? "cache-sine.kvtrace" : "cache-quantised.kvtrace");
    const Bytes raw = MakePayload(payload);
    DM::BlockManager manager;
    MustSucceed(manager.OpenFile(path, true, false));
    ids.clear();
    for (int i = 0; i < BlockCount; ++i) {
        DM::Block block(0, 4, 1);
        std::memcpy(block.Resize(static_cast<std::uint32_t>(raw.size())), raw.data(), raw.size());
        MustSucceed(manager.WriteBlock(block));
        ids.push_back(block.GetId());
    }
    MustSucceed(manager.CloseFile(false));
    return path;
}

void CacheHit(benchmark::State& state)
{
    std::vector<std::uint32_t> ids;
    const auto path = MakeFile(Quantised, ids);
    DM::BlockManager manager;
    if (manager.Open(path, false, true) != 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    DM::Block* block = nullptr;
    MustSucceed(manager.AccessBlock(ids[0], block, DM::AccessMode::Read));
    manager.ReleaseBlock(block, DM::AccessMode::Read, false);
    for (auto _ : state) {
        MustSucceed(manager.AccessBlock(ids[0], block, static_cast<int>(state.range(0))));
        benchmark::DoNotOptimize(block->GetData());
        manager.ReleaseBlock(block, static_cast<int>(state.range(0)), false);
    }
    MustSucceed(manager.Close(false));
    state.SetLabel(state.range(0) == DM::AccessMode::Exclusive ? "exclusive" : "read");
}

void CacheMiss(benchmark::State& state)
{
    const int payload = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> ids;
    const auto path = MakeFile(payload, ids);
    DM::BlockManager manager;
    if (manager.Open(path, false, true) != 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    // Walking all blocks in turn with the default limit: every access
    // misses, loads the block and evicts the oldest.
    std::size_t next = 0;
    for (auto _ : state) {
        DM::Block* block = nullptr;
        if (manager.AccessBlock(ids[next++ % ids.size()], block, DM::AccessMode::Read) != 0) {
            state.SkipWithError("access failed");
            break;
        }
        benchmark::DoNotOptimize(block->GetData());
        manager.ReleaseBlock(block, DM::AccessMode::Read, false);
    }
    MustSucceed(manager.Close(false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PayloadBytes));
    state.SetLabel(PayloadName(payload));
}

void BareRead(benchmark::State& state)
{
    const int payload = static_cast<int>(state.range(0));
    std::vector<std::uint32_t> ids;
    const auto path = MakeFile(payload, ids);
    DM::BlockManager manager;
    if (manager.OpenFile(path, false, true) != 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        DM::Block block(0, 0, 0);
        if (manager.ReadBlock(ids[next++ % ids.size()], block) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(block.GetData());
    }
    MustSucceed(manager.CloseFile(false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * PayloadBytes));
    state.SetLabel(PayloadName(payload));
}

} // namespace

BENCHMARK(CacheHit)->Arg(DM::AccessMode::Read)->Arg(DM::AccessMode::Exclusive);
BENCHMARK(CacheMiss)->Arg(NoisySine)->Arg(Quantised)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareRead)->Arg(NoisySine)->Arg(Quantised)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    dmbench::RatioReporter reporter({{std::string("CacheMiss"), std::string("BareRead")}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    dmbench::RemoveScratch();
    return 0;
}
