#pragma once
// The folder of real MDF4 files from other writers: "shared/mf4-samples"
// beside the source tree, or beside a folder above it (a worktree lies one
// level deeper than the main checkout).

#include <filesystem>
#include "TestPaths.h"

namespace mdf4_test {

inline std::filesystem::path Mdf4SampleFolder()
{
    const std::filesystem::path source(kvtest::SourceDir());
    for (std::filesystem::path at = source.parent_path(); !at.empty(); at = at.parent_path()) {
        const std::filesystem::path folder = at / "shared" / "mf4-samples";
        if (std::filesystem::is_directory(folder) || at == at.parent_path())
            return folder;
    }
    return source.parent_path() / "shared" / "mf4-samples";
}

} // namespace mdf4_test
