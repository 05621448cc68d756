/*
 * Finds a module's published version resource and copies it into VersionData, so it no longer
 * depends on the module. String values are answered from the block of the first translation. Load
 * must run before GetValue gives anything.
 */
#include "core/CModuleVersion.h"

#include "core/TextHelpers.h"

#include <cwchar>
#include <dlfcn.h>
#include <vector>

// The module's whole resource, copied so that it outlives the module.
struct CModuleVersion::VersionData {
    explicit VersionData(const VersionResource& resource)
        : fixed(resource.fixed),
          translations(resource.translations, resource.translations + resource.translationCount)
    {
        for (std::size_t i = 0; i < resource.stringCount; ++i) {
            const VersionString& s = resource.strings[i];
            // String entries with any null part are skipped.
            if (s.block && s.name && s.value)
                strings.push_back({s.block, s.name, s.value});
        }
    }

    struct Value {
        std::wstring block;
        std::wstring name;
        std::wstring value;
    };
    FixedFileInfo fixed;
    std::vector<VersionTranslation> translations;
    std::vector<Value> strings;
};

namespace {

// The resource of a loaded module; nullptr when the module is not loaded or
// publishes none.
const VersionResource* FindModuleResource(const wchar_t* moduleName)
{
    if (!moduleName)
        return &GetProgramVersionResource();
    // RTLD_NOLOAD only finds a module that is already loaded and never loads one; the dlclose
    // below gives back the reference this dlopen took.
    void* handle = dlopen(WideToUtf8(moduleName).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    // The module stays loaded by whoever loaded it; the copy taken in Load
    // does not depend on it afterwards.
    const auto* resource = static_cast<const VersionResource*>(dlsym(handle, kVersionResourceSymbol));
    dlclose(handle);
    return resource;
}

} // namespace

CModuleVersion::CModuleVersion() = default;
CModuleVersion::~CModuleVersion() = default;

bool CModuleVersion::Load(const wchar_t* moduleName)
{
    m_codePage = 1252;
    // Cleared first, so a failed lookup leaves no fixed information from an earlier load.
    static_cast<FixedFileInfo&>(*this) = FixedFileInfo();
    const VersionResource* resource = FindModuleResource(moduleName);
    if (!resource)
        return false;
    m_versionData = std::make_unique<VersionData>(*resource);
    static_cast<FixedFileInfo&>(*this) = m_versionData->fixed;
    if (!m_versionData->translations.empty()) {
        m_language = m_versionData->translations.front().language;
        m_codePage = m_versionData->translations.front().codePage;
    }
    // The copied data stays even when the signature does not match, so GetValue can still answer.
    return dwSignature == kFixedFileInfoSignature;
}

std::wstring CModuleVersion::GetValue(const std::wstring& name) const
{
    if (!m_versionData)
        return {};
    wchar_t block[16];
    // The block name is the language and code page as eight hex digits: 0x0409 and 1252 give
    // "040904e4".
    std::swprintf(block, sizeof block / sizeof block[0], L"%04x%04x", static_cast<unsigned>(m_language),
                  static_cast<unsigned>(m_codePage));
    // The first entry with that block and name wins; no match gives an empty string.
    for (const VersionData::Value& value : m_versionData->strings) {
        if (value.block == block && value.name == name)
            return value.value;
    }
    return {};
}
