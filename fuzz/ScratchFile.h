#pragma once
// Targets whose reader takes a path write each input into a file of a
// folder of their own process, on tmpfs where the machine has one, so that
// libFuzzer's workers and parallel runs never share a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace fuzz {

// The process's folder, made on first use and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes the bytes into ScratchFolder()/name (replacing it) and answers the
// path; aborts when the file cannot be written, since every later step would
// then test nothing.
std::filesystem::path WriteScratchFile(const char* name, const std::uint8_t* data, std::size_t size);

// Removes every file of the folder, so that nothing an input made is seen
// by the next one.
void ClearScratchFolder();

} // namespace fuzz
