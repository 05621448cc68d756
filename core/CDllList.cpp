/*
 * Scans one folder for modules, opens each one, asks its entry points for descriptors with the
 * expected interface code and keeps them in m_dlls; FreeDlls closes the modules again. A module
 * stays open only while at least one descriptor came from it. Of a multi-entry module's
 * descriptors only the last keeps the handle, so the module is closed once.
 */
#include "core/CDllList.h"

#include "core/LogMessage.h"
#include "core/ModuleSignature.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <dlfcn.h>
#include <fnmatch.h>
#include <system_error>

namespace {

constexpr unsigned kLogCategory = 3;

// Regular files of the folder whose names match the pattern, sorted by name.
std::vector<std::filesystem::path> FindModules(const std::filesystem::path& folder, const std::wstring& pattern)
{
    std::vector<std::filesystem::path> files;
    const std::string narrowPattern = WideToUtf8(pattern);
    std::error_code error;
    // A folder that cannot be read, or an error while stepping, ends the scan quietly with what
    // was found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error)
            && fnmatch(narrowPattern.c_str(), it->path().filename().c_str(), FNM_PERIOD) == 0)
            files.push_back(it->path());
    }
    // Sorted so that modules load, and descriptors line up, in name order.
    std::sort(files.begin(), files.end());
    return files;
}

// The folder is the current directory during the scan, and the previous one
// is restored on every path out.
class CurrentDirectoryScope {
public:
    explicit CurrentDirectoryScope(const std::filesystem::path& folder)
    {
        std::error_code error;
        m_previous = std::filesystem::current_path(error);
        std::filesystem::current_path(folder, error);
    }
    ~CurrentDirectoryScope()
    {
        std::error_code error;
        // If the previous directory could not be read, there is nothing to restore.
        if (!m_previous.empty())
            std::filesystem::current_path(m_previous, error);
    }
    CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
    CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

private:
    std::filesystem::path m_previous;
};

} // namespace

CDllList::~CDllList()
{
    // Called from the destructor, this binds to CDllList::FreeDlls and not to an override.
    FreeDlls();
}

int CDllList::LoadDlls(const std::filesystem::path& folder, const std::wstring& pattern, bool verify,
                       const char* entry, int code, const char* multiEntry)
{
    // Made absolute before the current directory changes, so the paths found stay valid
    // afterwards.
    const std::filesystem::path absoluteFolder = std::filesystem::absolute(folder);
    CurrentDirectoryScope directory(absoluteFolder);
    int added = 0;
    for (const std::filesystem::path& file : FindModules(absoluteFolder, pattern)) {
        if (verify && !VerifyModuleSignature(file))
            continue;
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            continue;
        const auto single = entry ? reinterpret_cast<DllInfoEntryPoint>(dlsym(module, entry)) : nullptr;
        const auto multi = multiEntry ? reinterpret_cast<MultiDllInfoEntryPoint>(dlsym(module, multiEntry)) : nullptr;
        const std::wstring name = Utf8ToWide(file.filename().string());

        int fromModule = 0;
        CDllInfo* info = nullptr;
        // The single entry point wins. The multi entry is asked only when the single one is
        // missing, answers another code or gives no descriptor.
        if (single && single(&info) == code && info) {
            LogMessage(kLogCategory, L"CDllList::LoadDlls() - DLL geladen: %s", name.c_str());
            m_dlls.push_back(info);
            fromModule = 1;
        } else if (multi) {
            // Indices are asked from 0 until one answers another code or no descriptor.
            for (unsigned i = 0;; ++i) {
                info = nullptr;
                if (multi(&info, i) != code || !info)
                    break;
                LogMessage(kLogCategory, L"CDllList::LoadDlls() - Multi-DLL-Eintrag %i geladen: %s",
                           static_cast<int>(i), name.c_str());
                // Only the module's last descriptor owns the module.
                if (i > 0)
                    m_dlls.back()->m_hModule = nullptr;
                m_dlls.push_back(info);
                ++fromModule;
            }
        }
        if (fromModule == 0)
            dlclose(module);
        added += fromModule;
    }
    return added;
}

int CDllList::FreeDlls()
{
    const int count = static_cast<int>(m_dlls.size());
    for (CDllInfo* info : m_dlls) {
        // Disabled descriptors, and those without a handle of their own, only release their
        // bitmap; no descriptor is deleted here.
        if (info->m_hModule && info->m_bEnabled)
            dlclose(reinterpret_cast<void*>(info->m_hModule));
        else
            info->ReleaseBitmap();
    }
    m_dlls.clear();
    return count;
}
