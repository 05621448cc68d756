/*
 * One folder per process is made on the first call through a function-local static and is removed
 * by its destructor at exit. Inputs are written into it, and ClearScratchFolder empties it between
 * inputs while leaving the folder itself.
 */
#include "ScratchFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzz {

namespace {

std::filesystem::path MakeFolder()
{
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, error))
        base = std::filesystem::temp_directory_path();
    const auto folder = base / ("kv-fuzz-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same pid may have left, since create_directories
    // returns false for a folder that already exists and that would abort.
    std::filesystem::remove_all(folder, error);
    if (!std::filesystem::create_directories(folder, error)) {
        std::fprintf(stderr, "cannot make %s\n", folder.c_str());
        std::abort();
    }
    return folder;
}

struct Folder {
    std::filesystem::path path = MakeFolder();
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

} // namespace

const std::filesystem::path& ScratchFolder()
{
    static Folder folder;
    return folder.path;
}

std::filesystem::path WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const auto path = ScratchFolder() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checking after close also catches a failed flush, not only a failed write.
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void ClearScratchFolder()
{
    std::error_code error;
    // With error_code overloads, failures are ignored rather than thrown.
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder(), error))
        std::filesystem::remove_all(entry.path(), error);
}

} // namespace fuzz
