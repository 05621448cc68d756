// kvdamage list TRACE
// kvdamage show TRACE ID
// kvdamage [--crash] [--field] TRACE DAMAGED SEED
//
// Looks into the blocks of a trace file, and makes damaged copies of it for
// trying the repair and the readers. "list" prints one line per block: id,
// kind, compressor and length, with the header of a time block, the entries
// of an index block and the start of an XML record; "show" prints one block
// in full. The third form copies TRACE to DAMAGED and stores one block, chosen
// by SEED, again with its bytes changed, flipped, cut, repeated or inserted
// inside, under valid checksums, as a faulty writer or memory would; it
// prints one line saying what it did. The same seed makes the same damage.
// With --field the damage hits one field of the block instead: a time block's
// first-sample number becomes 0, a far-out number or another block's of its
// signal, or one bit flips in its owner word, a data block's owner word, an
// index entry's field or a record's byte. With --crash the copy is then left
// as a writer killed before the close leaves it: without directory, its
// header marking it as not closed.

#include "dm/Block.h"
#include "dm/BlockManager.h"
#include "dm/ByteOrder.h"
#include "dm/Compressors.h"
#include "dm/FileLayout.h"
#include "dm/IndexEntry.h"
#include "dm/SignalStoreValues.h"
#include "dm/TimeBlockHeader.h"
#include "dm/TimeCompression.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* KindName(std::uint8_t kind)
{
    switch (kind) {
    case DM::BlockKind::Xml: return "xml";
    case DM::BlockKind::SignalIndex: return "index";
    case DM::BlockKind::SignalData: return "data";
    case DM::BlockKind::SignalTime: return "time";
    case DM::BlockKind::SharedTime: return "shared-time";
    case DM::BlockKind::SharedTimeList: return "list";
    default: return "other";
    }
}

struct Blocks {
    DM::BlockManager file;
    std::vector<std::uint32_t> ids;

    DM::ResultCode Open(const std::filesystem::path& path, bool readOnly)
    {
        file.SetCompressor(DM::CompressorId::TimeZlib, &DM::GetZlibTimeCompression());
        file.SetCompressor(DM::CompressorId::TimeSnappy, &DM::GetSnappyTimeCompression());
        const DM::ResultCode code = file.OpenFile(path, false, readOnly);
        if (code != DM::Result::Success)
            return code;
        for (std::uint32_t id = 1; id <= file.GetHighestId(); ++id) {
            DM::Block block(0, 0, 0);
            if (file.ReadBlock(id, block) == DM::Result::Success)
                ids.push_back(id);
        }
        return code;
    }
};

void PrintSummary(const DM::Block& block, bool full)
{
    const std::uint8_t* data = block.GetData();
    const std::uint32_t length = block.GetLength();
    std::printf("%u %s compressor %u length %u", block.GetId(), KindName(block.GetKind()), block.GetCompressorId(),
                length);
    if (block.GetKind() == DM::BlockKind::SignalTime || block.GetKind() == DM::BlockKind::SharedTime) {
        DM::TimeBlockHeader header;
        if (DM::TimeBlockHeader::Parse(data, length, header) == 0) {
            std::printf(" owner %u first-sample %lld stamps %lld", header.ownerId,
                        static_cast<long long>(header.firstSample), static_cast<long long>(header.stampCount));
            const std::int64_t shown = full ? header.stampCount : std::min<std::int64_t>(header.stampCount, 2);
            for (std::int64_t i = 0; i < shown; ++i)
                std::printf("%s%lld", i == 0 ? ": " : " ",
                            static_cast<long long>(DM::LoadLE64(data + header.headerLength + 8 * i)));
        }
    } else if (block.GetKind() == DM::BlockKind::SignalIndex) {
        std::printf(" entries %u", length / DM::IndexEntry::Size);
        for (std::uint32_t at = 0; at + DM::IndexEntry::Size <= length; at += DM::IndexEntry::Size) {
            const DM::IndexEntry e = DM::IndexEntry::Read(data + at);
            std::printf("%s{%lld %lld t%u d%u}", full ? "\n  " : " ", static_cast<long long>(e.startTime),
                        static_cast<long long>(e.firstSample), e.timeBlockId, e.dataBlockId);
            if (!full && at >= 2 * DM::IndexEntry::Size)
                break;
        }
    } else if (block.GetKind() == DM::BlockKind::SignalData || block.GetKind() == DM::BlockKind::SharedTimeList) {
        for (std::uint32_t at = 0; at + 4 <= length && (full || at < 16); at += 4)
            std::printf("%s%u", at == 0 ? ": " : " ", DM::LoadLE32(data + at));
    } else if (block.GetKind() == DM::BlockKind::Xml && length > 0) {
        const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
        std::printf(full ? "\n%s" : ": %.60s", text.c_str());
    }
    std::printf("\n");
}

int List(const char* path, const char* only)
{
    Blocks blocks;
    if (const DM::ResultCode code = blocks.Open(path, true); code != DM::Result::Success) {
        std::fprintf(stderr, "kvdamage: %s does not open (code %u)\n", path, code);
        return 1;
    }
    for (std::uint32_t id : blocks.ids) {
        if (only != nullptr && std::to_string(id) != only)
            continue;
        DM::Block block(0, 0, 0);
        if (blocks.file.ReadBlock(id, block) == DM::Result::Success)
            PrintSummary(block, only != nullptr);
    }
    (void)blocks.file.CloseFile(true);
    return 0;
}

// What happens to a block's payload: where, how many bytes, and how.
Bytes Damage(const Bytes& payload, std::mt19937_64& random, std::string& what)
{
    Bytes out = payload;
    const std::size_t size = out.size();
    const auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound); };
    const std::size_t at = pick(size);
    // Mostly a few bytes, sometimes a word's worth or more.
    const std::size_t count = 1 + pick(pick(3) == 0 ? 64 : 8);
    switch (pick(5)) {
    case 0: {
        const std::size_t n = std::min(count, size - at);
        for (std::size_t i = 0; i < n; ++i)
            out[at + i] = static_cast<std::uint8_t>(random());
        what = "changed " + std::to_string(n) + " bytes at " + std::to_string(at);
        break;
    }
    case 1: {
        const unsigned bit = static_cast<unsigned>(pick(8));
        if (size > 0)
            out[at] ^= static_cast<std::uint8_t>(1u << bit);
        what = "flipped bit " + std::to_string(bit) + " of byte " + std::to_string(at);
        break;
    }
    case 2: {
        const std::size_t n = std::min(count, size - at);
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
        what = "cut " + std::to_string(n) + " bytes at " + std::to_string(at);
        break;
    }
    case 3: {
        const std::size_t n = std::min(count, size - at);
        const Bytes copy(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + n));
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
        what = "repeated " + std::to_string(n) + " bytes at " + std::to_string(at);
        break;
    }
    default: {
        Bytes inserted(count);
        for (auto& b : inserted)
            b = static_cast<std::uint8_t>(random());
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
        what = "inserted " + std::to_string(count) + " bytes at " + std::to_string(at);
        break;
    }
    }
    return out;
}

// The first-sample numbers of the other time blocks of the signal whose data
// block the time block names, as its index gives them.
std::vector<std::int64_t> OtherFirstSamples(Blocks& blocks, const DM::TimeBlockHeader& header)
{
    std::vector<std::int64_t> numbers;
    DM::Block data(0, 0, 0), index(0, 0, 0);
    if (blocks.file.ReadBlock(header.ownerId, data) != DM::Result::Success || data.GetLength() < 4 ||
        blocks.file.ReadBlock(DM::LoadLE32(data.GetData()), index) != DM::Result::Success ||
        index.GetKind() != DM::BlockKind::SignalIndex)
        return numbers;
    for (std::uint32_t at = 0; at + DM::IndexEntry::Size <= index.GetLength(); at += DM::IndexEntry::Size) {
        const std::int64_t first = DM::IndexEntry::Read(index.GetData() + at).firstSample;
        if (first != header.firstSample)
            numbers.push_back(first);
    }
    return numbers;
}

// One field of the block changed, as one bad word or bit of a writer or
// memory changes it.
Bytes DamageField(Blocks& blocks, const DM::Block& block, std::mt19937_64& random, std::string& what)
{
    Bytes out(block.GetData(), block.GetData() + block.GetLength());
    const auto pick = [&](std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random() % bound); };
    const auto flip = [&](std::size_t offset, std::size_t width, const char* field) {
        if (offset + width > out.size())
            return;
        const std::size_t bit = pick(8 * width);
        out[offset + bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        what = std::string("flipped bit ") + std::to_string(bit) + " of the " + field;
    };
    const std::uint8_t kind = block.GetKind();
    DM::TimeBlockHeader header;
    if ((kind == DM::BlockKind::SignalTime || kind == DM::BlockKind::SharedTime) &&
        DM::TimeBlockHeader::Parse(out.data(), static_cast<std::uint32_t>(out.size()), header) == 0) {
        const std::uint32_t owner = DM::TimeBlockHeader::OwnerIdOffset(out.data());
        const std::vector<std::int64_t> others = OtherFirstSamples(blocks, header);
        std::int64_t number = 0;
        switch (pick(5)) {
        case 0: flip(owner, 4, "owner word"); return out;
        case 1: flip(owner + 4, 8, "first-sample number"); return out;
        case 2: number = 0; break;
        case 3: number = 0x000000FFFF000000; break;
        default: number = others.empty() ? 0 : others[pick(others.size())]; break;
        }
        DM::StoreLE64(out.data() + owner + 4, static_cast<std::uint64_t>(number));
        what = "first-sample number " + std::to_string(header.firstSample) + " became " + std::to_string(number);
        return out;
    }
    if (kind == DM::BlockKind::SignalData) {
        flip(0, 4, "owner word");
        return out;
    }
    if (kind == DM::BlockKind::SignalIndex && out.size() >= DM::IndexEntry::Size) {
        const std::size_t entry = pick(out.size() / DM::IndexEntry::Size) * DM::IndexEntry::Size;
        static constexpr std::pair<std::size_t, std::size_t> Fields[] = {{0, 8}, {8, 8}, {16, 4}, {20, 4}};
        const auto [offset, width] = Fields[pick(4)];
        flip(entry + offset, width, "index entry");
        return out;
    }
    flip(pick(out.size()), 1, "record");
    return out;
}

// Cuts the directory off and marks the header as not closed.
bool LeaveAsCrashed(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (file.size() < 40)
        return false;
    const std::uint64_t directory = DM::LoadLE64(file.data() + DM::FileLayout::HeaderDirectoryPosition);
    if (directory != 0 && directory < file.size())
        file.resize(directory);
    DM::StoreLE64(file.data() + DM::FileLayout::HeaderDirectoryPosition, 0);
    DM::StoreLE32(file.data() + DM::FileLayout::HeaderChecksum,
                  static_cast<std::uint32_t>(adler32(0, file.data(), DM::FileLayout::HeaderChecksum)));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

int MakeDamaged(const char* source, const char* target, std::uint64_t seed, bool crash, bool field)
{
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        std::fprintf(stderr, "kvdamage: cannot copy %s to %s: %s\n", source, target, error.message().c_str());
        return 1;
    }
    Blocks blocks;
    if (const DM::ResultCode code = blocks.Open(target, false); code != DM::Result::Success || blocks.ids.empty()) {
        std::fprintf(stderr, "kvdamage: %s does not open (code %u)\n", source, code);
        return 1;
    }
    std::mt19937_64 random(seed);
    const std::uint32_t id = blocks.ids[random() % blocks.ids.size()];
    DM::Block block(0, 0, 0);
    if (blocks.file.ReadBlock(id, block) != DM::Result::Success)
        return 1;
    std::string what;
    const Bytes changed = field ? DamageField(blocks, block, random, what)
                                : Damage(Bytes(block.GetData(), block.GetData() + block.GetLength()), random, what);
    // The time coder keeps only stamps it can give back: what it cannot is
    // stored with the general compressor, as a writer would have to.
    std::uint8_t compressor = block.GetCompressorId();
    const bool timeCoded =
        compressor == DM::CompressorId::TimeZlib || compressor == DM::CompressorId::TimeSnappy;
    if (timeCoded && !DM::TimeCompression::KeepsStamps(changed.data(), static_cast<std::uint32_t>(changed.size())))
        compressor = DM::CompressorId::Zlib;
    DM::Block rewritten(id, block.GetKind(), compressor);
    if (!changed.empty())
        std::memcpy(rewritten.Resize(static_cast<std::uint32_t>(changed.size())), changed.data(), changed.size());
    if (const DM::ResultCode code = blocks.file.WriteBlock(rewritten); code != DM::Result::Success) {
        std::fprintf(stderr, "kvdamage: writing block %u failed (code %u)\n", id, code);
        return 1;
    }
    if (const DM::ResultCode code = blocks.file.CloseFile(false); code != DM::Result::Success) {
        std::fprintf(stderr, "kvdamage: writing %s failed (code %u)\n", target, code);
        return 1;
    }
    if (crash && !LeaveAsCrashed(target)) {
        std::fprintf(stderr, "kvdamage: cannot mark %s as not closed\n", target);
        return 1;
    }
    std::printf("block %u (%s): %s%s\n", id, KindName(block.GetKind()), what.c_str(), crash ? ", not closed" : "");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "list")
        return List(argv[2], nullptr);
    if (argc == 4 && std::string(argv[1]) == "show")
        return List(argv[2], argv[3]);
    bool crash = false, field = false;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--crash")
            crash = true;
        else if (option == "--field")
            field = true;
        else
            break;
    }
    if (argc - first == 3 && (first == argc || argv[first][0] != '-'))
        return MakeDamaged(argv[first], argv[first + 1], std::strtoull(argv[first + 2], nullptr, 10), crash, field);
    std::fprintf(stderr, "usage: kvdamage list TRACE | kvdamage show TRACE ID | kvdamage [--crash] [--field] TRACE "
                         "DAMAGED SEED\n");
    return 2;
}
