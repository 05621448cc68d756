// An MDF4 file through the block reader (every block reachable from the
// header), the channel scan to its end, then the headless import into a new
// trace that kvimport runs.

#include "ScratchFile.h"

#include "core/ResourceString.h"
#include "dm/SignalStoreValues.h"
#include "exchange/mdfimport/CMdf4Block.h"
#include "exchange/mdfimport/InterpretedSignalImport.h"
#include "exchange/mdfimport/Mdf4File.h"
#include "exchange/mdfimport/Mdf4FileImport.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

namespace {

// Follows every link of every block from the header, each block once.
void ReadReachableBlocks(MDF4::Mdf4File& file)
{
    // Caps both the distinct offsets visited and the queue length, so a file linking to huge
    // numbers of blocks still ends; the set of seen offsets stops cycles.
    constexpr std::size_t kBlockLimit = 4096;
    const MDF4::CMdf4Block* header = file.GetHeaderBlock();
    if (header == nullptr)
        return;
    std::set<std::uint64_t> seen;
    std::deque<std::uint64_t> pending;
    for (std::uint64_t i = 0; i < MDF4::GetLinkCount(*header); ++i)
        pending.push_back(MDF4::GetBlockLink(*header, i));
    MDF4::CMdf4Block block;
    // Breadth-first: the queue is taken from the front, so blocks nearer the header are read
    // before deeper ones.
    while (!pending.empty() && seen.size() < kBlockLimit) {
        const std::uint64_t at = pending.front();
        pending.pop_front();
        // A zero link names no block. The offset is recorded before the read, so a duplicate, or
        // an offset that failed to read, is never tried again, and a failed read adds no links.
        if (at == 0 || !seen.insert(at).second || file.ReadBlock(at, block) != MDF4::Ok)
            continue;
        for (std::uint64_t i = 0; i < MDF4::GetLinkCount(block) && pending.size() < kBlockLimit; ++i)
            pending.push_back(MDF4::GetBlockLink(block, i));
    }
}

// All reachable blocks are read before the channel scan, which runs data group after data group
// until it reports none left.
void Scan(const std::filesystem::path& path)
{
    MDF4::Mdf4File file;
    if (file.Open(path, false) != MDF4::Ok)
        return;
    ReadReachableBlocks(file);
    MDF4::InterpretedSignalImport import(file, nullptr);
    while (import.ScanNextDataGroup(1, MDF4::InterpretedSignalImport::kNoLimit)) {
    }
    MDF4::InterpretedSignalImport::SortFolders(*import.GetRoot());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetStringTableLoader(&plat::LoadString);
    // Every message box is answered OK at once, so no input waits on a dialog.
    plat::SetMessageBoxHandler([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    DM::TimeMergeBudget = 0;
    CPluginDllInfo* builtins = nullptr;
    GetBuiltinPluginDllInfo(&builtins);
    GetPluginManager().RegisterContainer(builtins);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto source = fuzz::WriteScratchFile("input.mf4", data, size);
    Scan(source);
    (void)ImportMdf4File(source, source.parent_path() / "imported.kvtrace", [](int) {});
    fuzz::ClearScratchFolder();
    return 0;
}
