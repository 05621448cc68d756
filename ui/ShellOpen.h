#pragma once
// Opens a file, folder, address or program through the desktop.

#include <filesystem>
#include <string>

namespace plat {
class Wnd;
}

// On failure the user sees an error box (string 10002 with the file and the
// error text), owned by the parent, with the caption or the application's
// name; the answer is then false. There is no elevation on this platform:
// elevate is accepted and the program runs with the caller's rights.
bool ShellOpenFile(plat::Wnd* parent, const std::wstring& caption, const std::wstring& file, int showCommand,
                   const std::filesystem::path& directory, const std::wstring& parameters, bool elevate);
