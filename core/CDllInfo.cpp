/*
 * Fills a module descriptor from two version resources: the strings come from the resource module,
 * the four version numbers from the code module, and both file names from their module paths.
 */
#include "core/CDllInfo.h"

#include "core/CModuleVersion.h"
#include "core/PathHelpers.h"
#include "core/TextHelpers.h"

namespace {

// The version resource of a loaded module, or of the program for null.
bool LoadVersion(CModuleVersion& version, const std::filesystem::path& file, HMODULE module)
{
    // A null handle means the program itself; for a real module with an empty path this answers
    // false without reading anything.
    if (!module)
        return version.Load();
    return !file.empty() && version.Load(file.wstring().c_str());
}

} // namespace

CDllInfo::CDllInfo(int kindCode, HMODULE module, HMODULE resourceModule)
    : m_kindCode(kindCode), m_hModule(module), m_hResourceModule(resourceModule)
{
    const std::filesystem::path moduleFile = GetModuleFilePath(module);
    const std::filesystem::path resourceFile = GetModuleFilePath(resourceModule);

    CModuleVersion strings;
    LoadVersion(strings, resourceFile, resourceModule);
    m_productName = strings.GetValue(L"ProductName");
    m_internalName = strings.GetValue(L"InternalName");
    m_companyName = strings.GetValue(L"CompanyName");
    m_comments = strings.GetValue(L"Comments");
    m_fileDescription = strings.GetValue(L"FileDescription");
    m_legalCopyright = strings.GetValue(L"LegalCopyright");

    CModuleVersion fixed;
    // If the code module's resource cannot be read, the versions keep their zero defaults; the
    // strings likewise answer empty, since GetValue has no data then.
    if (LoadVersion(fixed, moduleFile, module)) {
        m_fileVersionMS = fixed.dwFileVersionMS;
        m_fileVersionLS = fixed.dwFileVersionLS;
        m_productVersionMS = fixed.dwProductVersionMS;
        m_productVersionLS = fixed.dwProductVersionLS;
    }
    m_moduleFileName = Utf8ToWide(moduleFile.filename().string());
    m_resourceFileName = Utf8ToWide(resourceFile.filename().string());
}
