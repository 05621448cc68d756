// MDF4 import reading: the data stream of a data group record by record over
// plain and compressed blocks, and the record decoders, each beside its
// baseline (memcpy of the same bytes, zlib alone).

#include "exchange/mdfimport/Mdf4DataStream.h"
#include "exchange/mdfimport/Mdf4File.h"
#include "exchange/mdfimport/SDataConverter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each record is two little-endian u64 words written by Put64: the time value and a second word
// that the decoders read the value bits from.
constexpr std::size_t kRecordSize = 16; // u64 time in µs, i32 value, 4 bytes of bits
constexpr std::size_t kRecordsPerBlock = 65536;
constexpr std::size_t kBlocks = 16;

void Put64(Bytes& b, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Appends a block at a multiple of 8 and answers its offset.
std::uint64_t AddBlock(Bytes& file, const char* type, const std::vector<std::uint64_t>& links, const Bytes& data)
{
    // Each block starts on an 8-byte boundary, so zero bytes are padded in first.
    while (file.size() % 8)
        file.push_back(0);
    const std::uint64_t at = file.size();
    // The block header is "##", the two-letter type and four zero bytes. The total length follows,
    // counting the 24 header bytes, 8 bytes per link and the data. For example, the DL block with
    // 17 links and 136 data bytes is 24 + 136 + 136 = 296 bytes.
    file.insert(file.end(), {'#', '#', static_cast<std::uint8_t>(type[0]), static_cast<std::uint8_t>(type[1]), 0, 0, 0, 0});
    Put64(file, 24 + 8 * links.size() + data.size());
    Put64(file, links.size());
    for (std::uint64_t link : links)
        Put64(file, link);
    file.insert(file.end(), data.begin(), data.end());
    return at;
}

Bytes Records(std::size_t block)
{
    Bytes records;
    for (std::size_t r = 0; r < kRecordsPerBlock; ++r) {
        const std::uint64_t index = block * kRecordsPerBlock + r;
        // The time word grows by 100 per record, and the index runs on across blocks, so time
        // rises through the whole file.
        Put64(records, index * 100);
        // The second word is a product of the index, so the value bits differ from record to
        // record.
        Put64(records, index * 2654435761u);
    }
    return records;
}

// A file of one DL over kBlocks data blocks, plain or compressed; answers
// the DL's offset.
std::uint64_t WriteFile(const std::filesystem::path& path, bool compressed)
{
    Bytes file(64, 0);
    std::memcpy(file.data(), "MDF     4.10    bench   ", 24);
    // The version number 410 is stored little-endian in bytes 28 and 29 of the 64-byte
    // identification block.
    file[28] = 410 & 0xFF;
    file[29] = 410 >> 8;
    AddBlock(file, "HD", {0, 0, 0, 0, 0, 0}, Bytes(32, 0));
    // Link 0 stays zero, and the data blocks' offsets follow it in the DL's link list.
    std::vector<std::uint64_t> links{0};
    for (std::size_t b = 0; b < kBlocks; ++b) {
        const Bytes records = Records(b);
        if (!compressed) {
            links.push_back(AddBlock(file, "DT", {}, records));
            continue;
        }
        // compress needs a buffer of compressBound bytes and shrinks size to the bytes it actually
        // wrote. Only those bytes are copied into the DZ data.
        uLongf size = compressBound(records.size());
        Bytes packed(size);
        compress(packed.data(), &size, records.data(), records.size());
        // The DZ data begins with the type of the block it replaces, then six zero bytes. The
        // uncompressed size, the compressed size and the deflated bytes follow.
        Bytes dz{'D', 'T', 0, 0, 0, 0, 0, 0};
        Put64(dz, records.size());
        Put64(dz, size);
        dz.insert(dz.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
        links.push_back(AddBlock(file, "DZ", {}, dz));
    }
    Bytes dl{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        dl.push_back(static_cast<std::uint8_t>(kBlocks >> (8 * i)));
    for (std::size_t b = 0; b < kBlocks; ++b)
        Put64(dl, b * kRecordsPerBlock);
    const std::uint64_t list = AddBlock(file, "DL", links, dl);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
    return list;
}

std::filesystem::path BenchFile(bool compressed)
{
    // Plain and compressed files get different names, and the process id keeps parallel runs
    // apart.
    return std::filesystem::temp_directory_path()
           / ("kv_mdf4_bench_" + std::string(compressed ? "dz" : "dt") + "_" + std::to_string(getpid()) + ".mf4");
}

void ReadRecords(benchmark::State& state, bool compressed)
{
    const std::filesystem::path path = BenchFile(compressed);
    // The file is written and opened once, outside the timed loop, so only streaming is measured.
    const std::uint64_t list = WriteFile(path, compressed);
    MDF4::Mdf4File file;
    if (file.Open(path, false) != MDF4::Ok) {
        state.SkipWithError("bench file does not open");
        return;
    }
    for (auto _ : state) {
        // A new stream is opened on the DL each iteration, so every pass reads all 16 blocks from
        // the start.
        MDF4::Mdf4DataStream stream(file);
        stream.Open(list, 0);
        const std::uint8_t* data = nullptr;
        std::uint64_t length = 0;
        std::uint64_t sum = 0;
        while (stream.Read(kRecordSize, data, length) == MDF4::Ok && length == kRecordSize)
            sum += data[0];
        benchmark::DoNotOptimize(sum);
    }
    // Each iteration covers 16 × 65,536 × 16 = 16,777,216 bytes, the same count the baselines
    // report.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks * kRecordsPerBlock * kRecordSize));
    file.Close();
    std::filesystem::remove(path);
}

void BM_StreamPlainBlocks(benchmark::State& state) { ReadRecords(state, false); }
void BM_StreamCompressedBlocks(benchmark::State& state) { ReadRecords(state, true); }

void BM_MemcpyBaseline(benchmark::State& state)
{
    const Bytes records = Records(0);
    Bytes target(records.size());
    for (auto _ : state) {
        // The same block is copied 16 times into one buffer, matching the stream's byte count
        // without the stream's per-record work.
        for (std::size_t b = 0; b < kBlocks; ++b)
            std::memcpy(target.data(), records.data(), records.size());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks * records.size()));
}

void BM_ZlibUncompressBaseline(benchmark::State& state)
{
    const Bytes records = Records(0);
    uLongf size = compressBound(records.size());
    Bytes packed(size);
    // Compression happens once, outside timing, so the loop measures only uncompress of 16 blocks.
    compress(packed.data(), &size, records.data(), records.size());
    Bytes target(records.size());
    for (auto _ : state) {
        for (std::size_t b = 0; b < kBlocks; ++b) {
            uLongf out = target.size();
            uncompress(target.data(), &out, packed.data(), size);
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBlocks * records.size()));
}

// The decoders of a time channel (u64 µs, linear) and a 12-bit field with
// a linear conversion, as a companion (no storage behind it).
void BM_DecodeRecords(benchmark::State& state)
{
    // This builds an in-memory block with a 24-byte header, the total length at offset 8 and no
    // links, followed by the given data.
    auto block = [](const char* type, const Bytes& data) {
        MDF4::CMdf4Block b;
        std::uint8_t* p = b.Append(24 + data.size());
        std::memset(p, 0, 24);
        p[0] = p[1] = '#';
        p[2] = static_cast<std::uint8_t>(type[0]);
        p[3] = static_cast<std::uint8_t>(type[1]);
        const std::uint64_t length = 24 + data.size();
        std::memcpy(p + 8, &length, 8);
        std::memcpy(p + 24, data.data(), data.size());
        return b;
    };
    Bytes timeCn{2, 1, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0};
    Bytes valueCn{0, 0, 2, 3, 8, 0, 0, 0, 12, 0, 0, 0};
    Bytes cc{1, 0, 0, 0, 0, 0, 2, 0};
    // The data is padded to 24 bytes before the two doubles are appended as the conversion's
    // parameters.
    cc.resize(24, 0);
    const double parameters[2] = {0.5, 1e-6};
    cc.insert(cc.end(), reinterpret_cast<const std::uint8_t*>(parameters),
              reinterpret_cast<const std::uint8_t*>(parameters) + sizeof parameters);
    const MDF4::CMdf4Block timeBlock = block("CN", timeCn), valueBlock = block("CN", valueCn), ccBlock = block("CC", cc);
    // Both converters get the same CC block, so time and value share the one linear conversion.
    const auto time = MDF4::CreateDataConverter(timeBlock, &ccBlock);
    const auto value = MDF4::CreateDataConverter(valueBlock, &ccBlock);
    MDF4::CDecodeEntry timeEntry{0, 0, 64, MDF4::GetBlockData(ccBlock), 0};
    MDF4::CDecodeEntry valueEntry{8, 3, 12, MDF4::GetBlockData(ccBlock), 0};
    const Bytes records = Records(0);
    for (auto _ : state) {
        std::int64_t last = 0;
        unsigned set = 0;
        for (std::size_t r = 0; r < kRecordsPerBlock; ++r) {
            const std::uint8_t* record = records.data() + r * kRecordSize;
            last = time->timeDecoder(record, timeEntry, r);
            value->valueDecoder(record, valueEntry, r, nullptr);
            // maskFlag is read after each decode and summed, so the decoder's writes to the entry
            // count as used.
            set += valueEntry.maskFlag;
        }
        benchmark::DoNotOptimize(last);
        benchmark::DoNotOptimize(set);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRecordsPerBlock));
}

} // namespace

// Each measured case is registered right after its baseline, so they appear in pairs in the
// output.
BENCHMARK(BM_MemcpyBaseline);
BENCHMARK(BM_StreamPlainBlocks);
BENCHMARK(BM_ZlibUncompressBaseline);
BENCHMARK(BM_StreamCompressedBlocks);
BENCHMARK(BM_DecodeRecords);
BENCHMARK_MAIN();
