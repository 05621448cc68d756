/*
 * Opens a file through the shell and turns a non-zero result into an error box built from a
 * resource string.
 */
#include "ui/ShellOpen.h"

#include "core/ErrorText.h"
#include "core/MessageInserts.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Shell.h"

namespace {
constexpr UINT kAccessErrorText = 10002;
}

bool ShellOpenFile(plat::Wnd* parent, const std::wstring& caption, const std::wstring& file, int showCommand,
                   const std::filesystem::path& directory, const std::wstring& parameters, bool)
{
    // The wait cursor stays until the function returns, including while the error box is up.
    const plat::WaitCursor wait;
    const int error = plat::ShellExecute(file, parameters, directory, showCommand);
    if (error == 0)
        return true;
    const std::wstring message =
        FormatMessageInserts(plat::LoadString(kAccessErrorText), {file, GetErrorText(static_cast<DWORD>(error))});
    plat::MessageBox(parent, message, caption, plat::MB_OK | plat::MB_ICONERROR);
    return false;
}
