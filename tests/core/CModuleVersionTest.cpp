/*
 * Tests CModuleVersion, which reads version data from the program itself or from a loaded module.
 * The values come back as the fixed file info fields, the language and code page, and named
 * strings. The module tests keep the module files open through LoadedModule, because Load is given
 * a path only for a module that is loaded. Each successful Load replaces the block that was held
 * before. A module without a translation table falls back to code page 1252 and keeps the language
 * the object already had.
 */
#include "core/CModuleVersion.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include "TestPaths.h"

namespace {

const std::filesystem::path kModules = std::filesystem::path(kvtest::BuildDir()) / "tests" / "modules";

// Keeps a test module loaded for the scope.
class LoadedModule {
public:
    // RTLD_NOW resolves every symbol at load time, so a module that cannot link shows up as a null
    // handle and IsLoaded fails.
    explicit LoadedModule(const char* file) : m_handle(dlopen((kModules / file).c_str(), RTLD_NOW)) {}
    ~LoadedModule()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    bool IsLoaded() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

TEST(CModuleVersion, ProgramVersionFromTheBuild)
{
    CModuleVersion version;
    // Before any Load there is no block, so lookups return an empty string instead of failing.
    EXPECT_EQ(version.GetValue(L"ProductName"), L"");
    ASSERT_TRUE(version.Load());
    EXPECT_EQ(version.dwSignature, kFixedFileInfoSignature);
    EXPECT_EQ(version.GetLanguage(), 0x0409);
    EXPECT_EQ(version.GetCodePage(), 1200);
    EXPECT_EQ(version.GetValue(L"ProductName"), L"Kelvora Viewer");
    // The file version string must match the fixed fields, split into 16-bit halves: MS 0x00020003
    // reads as "2.3" and LS supplies the last two parts.
    EXPECT_EQ(version.GetValue(L"FileVersion"),
              std::to_wstring(version.dwFileVersionMS >> 16) + L"." + std::to_wstring(version.dwFileVersionMS & 0xFFFF)
                  + L"." + std::to_wstring(version.dwFileVersionLS >> 16) + L"."
                  + std::to_wstring(version.dwFileVersionLS & 0xFFFF));
    for (const wchar_t* name : {L"FileDescription", L"LegalCopyright", L"CompanyName", L"InternalName"})
        EXPECT_FALSE(version.GetValue(name).empty()) << name;
    EXPECT_EQ(version.GetValue(L"NoSuchValue"), L"");
}

TEST(CModuleVersion, ModulesReplaceTheBlockAndKeepTheLanguageWithoutTranslation)
{
    LoadedModule single("single_import.kvmod");
    LoadedModule multi("multi_import.kvmod");
    ASSERT_TRUE(single.IsLoaded());
    ASSERT_TRUE(multi.IsLoaded());

    CModuleVersion version;
    ASSERT_TRUE(version.Load((kModules / "single_import.kvmod").wstring().c_str()));
    EXPECT_EQ(version.GetLanguage(), 0x0407);
    EXPECT_EQ(version.GetCodePage(), 1252);
    // 0x00020003 is version 2.3 in the upper two parts.
    EXPECT_EQ(version.dwFileVersionMS, 0x00020003u);
    EXPECT_EQ(version.GetValue(L"ProductName"), L"Einzelfilter");

    // No translation table: code page 1252 and the language the object had.
    ASSERT_TRUE(version.Load());
    // Returns false but still replaces the block: the version and product name now come from the
    // multi module.
    EXPECT_FALSE(version.Load((kModules / "multi_import.kvmod").wstring().c_str()));
    EXPECT_EQ(version.GetLanguage(), 0x0409);
    EXPECT_EQ(version.GetCodePage(), 1252);
    EXPECT_EQ(version.dwFileVersionMS, 0x00070000u);
    EXPECT_EQ(version.GetValue(L"ProductName"), L"Multi filter");
}

TEST(CModuleVersion, ModulesThatAreNotLoaded)
{
    CModuleVersion version;
    ASSERT_TRUE(version.Load());
    // Not loaded (the module file exists, but nobody holds it).
    EXPECT_FALSE(version.Load((kModules / "wrong_code.kvmod").wstring().c_str()));
    // A failed Load clears the fixed info, so the signature reads 0, and the code page falls back
    // to 1252.
    EXPECT_EQ(version.dwSignature, 0u);
    EXPECT_EQ(version.GetCodePage(), 1252);
    EXPECT_FALSE(version.Load(L"/no/such/module.so"));
}

} // namespace
