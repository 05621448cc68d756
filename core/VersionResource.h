#pragma once
// The version resource of a module: fixed file information, the translation
// table and the string-file-info values. The program's own resource is
// generated at build time; a plug-in module publishes its resource through
// the exported symbol kVersionResourceSymbol.

#include "core/WinTypes.h"

#include <cstddef>

constexpr DWORD kFixedFileInfoSignature = 0xFEEF04BD;

// Thirteen 32-bit fields, from the signature to the file date.
struct FixedFileInfo {
    DWORD dwSignature = 0;
    DWORD dwStrucVersion = 0;
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
    DWORD dwFileFlagsMask = 0;
    DWORD dwFileFlags = 0;
    DWORD dwFileOS = 0;
    DWORD dwFileType = 0;
    DWORD dwFileSubtype = 0;
    DWORD dwFileDateMS = 0;
    DWORD dwFileDateLS = 0;
};

struct VersionTranslation {
    WORD language;
    WORD codePage;
};

// One value of a string-file-info block; block names the block by language
// and code page in the "%04x%04x" form, for example "040904b0".
struct VersionString {
    const wchar_t* block;
    const wchar_t* name;
    const wchar_t* value;
};

struct VersionResource {
    FixedFileInfo fixed;
    const VersionTranslation* translations;
    std::size_t translationCount;
    const VersionString* strings;
    std::size_t stringCount;
};

// Exported by a module as: extern "C" const VersionResource KelvoraVersionResource.
inline constexpr const char* kVersionResourceSymbol = "KelvoraVersionResource";

// The program's own resource, made by the build from its version numbers.
const VersionResource& GetProgramVersionResource();
