#pragma once
// Opening a file, folder, address or program the way the desktop would.

#include <filesystem>
#include <string>

namespace plat {

// Show commands as callers pass them; the desktop decides how windows appear.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// A program (an executable file) is started with the parameters (split like
// a command line) in the directory; anything else goes to the desktop's
// default handler. Answers 0 or an errno value: ENOENT for a missing file,
// ENOEXEC when nothing could open it.
int ShellExecute(const std::wstring& file, const std::wstring& parameters, const std::filesystem::path& directory,
                 int showCommand);

// Shows the wait cursor while it lives (nothing without a running UI).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown = false;
};

} // namespace plat
