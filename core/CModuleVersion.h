#pragma once
// Reads the version resource of a loaded module, by default the program:
// the fixed file information and the values of the string-file-info block.

#include "core/VersionResource.h"

#include <memory>
#include <string>

class CModuleVersion : public FixedFileInfo {
public:
    CModuleVersion();
    virtual ~CModuleVersion();
    CModuleVersion(const CModuleVersion&) = delete;
    CModuleVersion& operator=(const CModuleVersion&) = delete;

    // moduleName: a loaded module's file name or path, or nullptr for the
    // program. True when the fixed information carries its signature.
    bool Load(const wchar_t* moduleName = nullptr);
    // The value of the first translation's block, or empty.
    std::wstring GetValue(const std::wstring& name) const;

    WORD GetLanguage() const { return m_language; }
    WORD GetCodePage() const { return m_codePage; }

private:
    struct VersionData;
    std::unique_ptr<VersionData> m_versionData;
    // US English until a translation entry says otherwise.
    WORD m_language = 0x0409;
    WORD m_codePage = 1252;
};
