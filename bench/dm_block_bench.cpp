// Block file throughput: writing and reading blocks of realistic payloads
// through the block manager, beside the bare compressor on the same bytes.

#include "DmBenchSupport.h"

#include "dm/BlockManager.h"
#include "dm/Compressors.h"

#include <memory>

namespace {

using namespace dmbench;

// Data blocks use zlib, time blocks the zlib time coder.
DM::ICompression& CompressorFor(int payload)
{
    // The Stamps1kHz payload is a time block (a 12-byte prefix, then 64-bit stamps), so it takes
    // the zlib time coder. The two double payloads take plain zlib.
    if (payload == Stamps1kHz)
        return DM::GetZlibTimeCompression();
    return DM::GetZlibCompression();
}

std::uint8_t CompressorIdFor(int payload)
{
    // This is the id stored in each block; it must match the compressor that CompressorFor picks
    // for the same payload, so block and bare runs compress alike.
    return payload == Stamps1kHz ? DM::CompressorId::TimeZlib : DM::CompressorId::Zlib;
}

void BareCompress(benchmark::State& state)
{
    const Bytes raw = MakePayload(static_cast<int>(state.range(0)));
    DM::ICompression& compressor = CompressorFor(static_cast<int>(state.range(0)));
    // MaxStoredSize gives the worst-case output size for the 1 MiB input, so Compress always has
    // room.
    Bytes stored(compressor.MaxStoredSize(static_cast<std::uint32_t>(raw.size())));
    std::uint32_t length = 0;
    for (auto _ : state) {
        length = compressor.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()), raw.data(),
                                     static_cast<std::uint32_t>(raw.size()));
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    // The ratio uses the last iteration's length. For example, 1048576 raw bytes stored in 262144
    // give 4.
    state.counters["ratio"] = static_cast<double>(raw.size()) / length;
    state.SetLabel(PayloadName(static_cast<int>(state.range(0))));
}

void BareDecompress(benchmark::State& state)
{
    const Bytes raw = MakePayload(static_cast<int>(state.range(0)));
    DM::ICompression& compressor = CompressorFor(static_cast<int>(state.range(0)));
    Bytes stored(compressor.MaxStoredSize(static_cast<std::uint32_t>(raw.size())));
    // The payload is compressed once, before timing, and trimmed to the returned length, so each
    // iteration only decompresses.
    stored.resize(compressor.Compress(stored.data(), static_cast<std::uint32_t>(stored.size()), raw.data(),
                                      static_cast<std::uint32_t>(raw.size())));
    Bytes out(raw.size());
    for (auto _ : state) {
        const bool ok = compressor.Decompress(out.data(), static_cast<std::uint32_t>(out.size()), stored.data(),
                                              static_cast<std::uint32_t>(stored.size()));
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(PayloadName(static_cast<int>(state.range(0))));
}

void BlockWrite(benchmark::State& state)
{
    const int payload = static_cast<int>(state.range(0));
    const Bytes raw = MakePayload(payload);
    const auto path = ScratchFile("write.kvtrace");
    DM::BlockManager manager;
    // The time coder is registered with the manager under its id, so the Stamps1kHz blocks written
    // here can be compressed with it.
    manager.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    if (manager.OpenFile(path, true, false) != 0) {
        state.SkipWithError("cannot create the file");
        return;
    }
    // Eight blocks written in turn: after the first round every write is a
    // rewrite, as when the cache saves growing blocks, and the file stays small.
    std::vector<std::unique_ptr<DM::Block>> blocks;
    for (int i = 0; i < 8; ++i) {
        blocks.push_back(std::make_unique<DM::Block>(0, payload == Stamps1kHz ? 5 : 4, CompressorIdFor(payload)));
        // Resize returns a buffer of the requested size, and the payload is copied into it.
        std::memcpy(blocks.back()->Resize(static_cast<std::uint32_t>(raw.size())), raw.data(), raw.size());
    }
    std::size_t next = 0;
    for (auto _ : state) {
        // next++ % 8 cycles through the eight blocks, so the ninth iteration writes block 0 again.
        if (manager.WriteBlock(*blocks[next++ % blocks.size()]) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    // The file is closed even after a failed write; MustSucceed aborts the program if closing
    // fails.
    MustSucceed(manager.CloseFile(false));
    // Uncompressed payload bytes are counted, as in BareCompress, so the reporter's throughput
    // ratio compares equal amounts of input.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(PayloadName(payload));
}

void BlockRead(benchmark::State& state)
{
    const int payload = static_cast<int>(state.range(0));
    const Bytes raw = MakePayload(payload);
    const auto path = ScratchFile("read.kvtrace");
    DM::BlockManager manager;
    manager.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
    MustSucceed(manager.OpenFile(path, true, false));
    std::vector<std::uint32_t> ids;
    // Sixteen blocks are written and their ids kept. The file is then closed and reopened, so
    // every timed read goes to a file that was written and closed beforehand.
    for (int i = 0; i < 16; ++i) {
        DM::Block block(0, 4, CompressorIdFor(payload));
        std::memcpy(block.Resize(static_cast<std::uint32_t>(raw.size())), raw.data(), raw.size());
        MustSucceed(manager.WriteBlock(block));
        ids.push_back(block.GetId());
    }
    MustSucceed(manager.CloseFile(false));
    if (manager.OpenFile(path, false, true) != 0) {
        state.SkipWithError("cannot open the file");
        return;
    }
    // One Block is reused as the read target on every iteration.
    DM::Block block(0, 0, 0);
    std::size_t next = 0;
    for (auto _ : state) {
        // The reads cycle through the 16 stored ids in order.
        if (manager.ReadBlock(ids[next++ % ids.size()], block) != 0) {
            state.SkipWithError("read failed");
            break;
        }
    }
    MustSucceed(manager.CloseFile(false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
    state.SetLabel(PayloadName(payload));
}

} // namespace

// DenseRange(0, 2) runs args 0, 1 and 2, which are NoisySine, Quantised and Stamps1kHz in enum
// order. Names such as "BlockWrite/2" and "BareCompress/2" share the suffix that the reporter
// matches on.
BENCHMARK(BareCompress)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlockWrite)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareDecompress)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlockRead)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Each pair is (measured, baseline). The reporter prints each BlockWrite/n against
    // BareCompress/n, and each BlockRead/n against BareDecompress/n, after all runs.
    dmbench::RatioReporter reporter({{"BlockWrite", "BareCompress"}, {"BlockRead", "BareDecompress"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Removes this process's scratch folder, which holds write.kvtrace and read.kvtrace, once
    // every benchmark has run.
    dmbench::RemoveScratch();
    return 0;
}
