/*
 * Tests how CDllList loads plugin modules that match a pattern in a folder, turns each module's
 * entries into descriptors, and unloads each module once. The tests check what the loader reports
 * through GetDlls, FreeDlls and the dynamic loader itself, using RTLD_NOLOAD so that checking does
 * not load anything. A module with several entries yields several descriptors, and only the last
 * of them owns the module handle. Disabled descriptors keep their module loaded. Descriptors
 * without a module only get ReleaseBitmap, both from FreeDlls and from the list's destructor.
 */
#include "core/CDllList.h"
#include "core/ModuleSignature.h"
#include "core/PathHelpers.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include "TestPaths.h"

namespace {

const std::filesystem::path kModules = std::filesystem::path(kvtest::BuildDir()) / "tests" / "modules";

// Opening with RTLD_NOLOAD only finds a library that is already loaded. On success it adds a
// reference, so the dlclose right after keeps the count unchanged.
bool IsLoaded(const char* file)
{
    void* handle = dlopen((kModules / file).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

// Counts ReleaseBitmap calls so tests can see that a descriptor was released without a module
// being unloaded.
class DeviceInfo : public CDllInfo {
public:
    using CDllInfo::CDllInfo;
    void ReleaseBitmap() override { ++released; }
    int released = 0;
};

TEST(CDllList, MultiEntryModuleAddsAllDescriptorsAndIsFreedOnce)
{
    CDllList list;
    // The multi-entry module yields three descriptors from one file, so the count is 3 while only
    // one library is loaded.
    EXPECT_EQ(list.LoadDlls(kModules, L"multi_*.kvmod", false, kImportDllEntry, kImportDllInterface,
                            kMultiImportDllEntry),
              3);
    ASSERT_EQ(list.GetDlls().size(), 3u);
    // Only the last descriptor of the module holds the handle, so freeing the list closes the
    // library once and not three times.
    EXPECT_EQ(list.GetDlls()[0]->m_hModule, nullptr);
    EXPECT_EQ(list.GetDlls()[1]->m_hModule, nullptr);
    EXPECT_NE(list.GetDlls()[2]->m_hModule, nullptr);
    EXPECT_TRUE(IsLoaded("multi_import.kvmod"));
    EXPECT_EQ(GetModuleFilePath(list.GetDlls()[2]->m_hModule), kModules / "multi_import.kvmod");
    EXPECT_EQ(GetModuleFolder(list.GetDlls()[2]->m_hModule), kModules.lexically_normal());

    // FreeDlls counts descriptors, not libraries: 3 here, while the library is closed once.
    EXPECT_EQ(list.FreeDlls(), 3);
    EXPECT_TRUE(list.GetDlls().empty());
    EXPECT_FALSE(IsLoaded("multi_import.kvmod"));
}

TEST(CDllList, SingleEntryWinsAndWrongCodesAreFreedAtOnce)
{
    const std::filesystem::path before = std::filesystem::current_path();
    CDllList list;
    // All four files: the single entry of one module, three of the multi
    // module; the wrong code and the text file add nothing.
    EXPECT_EQ(list.LoadDlls(kModules, L"*.kvmod", false, kImportDllEntry, kImportDllInterface, kMultiImportDllEntry), 4);
    // LoadDlls must leave the working directory as it found it, even if it changes it while
    // loading.
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_TRUE(IsLoaded("single_import.kvmod"));
    // A module whose entry code does not match is closed straight away, not kept until FreeDlls.
    EXPECT_FALSE(IsLoaded("wrong_code.kvmod"));

    // Calls add to the end; without the multi-entry name only single entries count.
    EXPECT_EQ(list.LoadDlls(kModules, L"*.kvmod", false, kExportDllEntry, kExportDllInterface, nullptr), 0);
    // Loading the module with a different entry and interface pair adds one descriptor, giving 4 +
    // 0 + 1 = 5 in the list.
    EXPECT_EQ(list.LoadDlls(kModules, L"wrong_code.kvmod", false, kImportDllEntry, kExportDllInterface, nullptr), 1);
    EXPECT_EQ(list.GetDlls().size(), 5u);
    EXPECT_EQ(list.FreeDlls(), 5);
    EXPECT_FALSE(IsLoaded("single_import.kvmod"));
    EXPECT_FALSE(IsLoaded("wrong_code.kvmod"));
}

TEST(CDllList, NothingToLoad)
{
    const std::filesystem::path before = std::filesystem::current_path();
    const std::filesystem::path empty = kvtest::ScratchDir() / "empty_module_folder";
    std::filesystem::create_directories(empty);
    CDllList list;
    // An empty folder, a pattern with no matches and a folder that does not exist all return 0
    // without failing.
    EXPECT_EQ(list.LoadDlls(empty, L"*", false, kImportDllEntry, kImportDllInterface, kMultiImportDllEntry), 0);
    EXPECT_EQ(list.LoadDlls(kModules, L"*.none", false, kImportDllEntry, kImportDllInterface, nullptr), 0);
    EXPECT_EQ(list.LoadDlls(empty / "missing", L"*", false, kImportDllEntry, kImportDllInterface, nullptr), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);
    // No module carries a verifiable publisher signature here.
    EXPECT_FALSE(VerifyModuleSignature(kModules / "single_import.kvmod"));
    // With verification turned on, every module is rejected because none passes
    // VerifyModuleSignature, so nothing is added.
    EXPECT_EQ(list.LoadDlls(kModules, L"*.kvmod", true, kImportDllEntry, kImportDllInterface, kMultiImportDllEntry), 0);
}

TEST(CDllList, DescriptorsWithoutAModuleReleaseTheirBitmap)
{
    DeviceInfo builtIn(nullptr);
    DeviceInfo disabled(nullptr);
    {
        CDllList list;
        EXPECT_EQ(list.LoadDlls(kModules, L"single_import.kvmod", false, kImportDllEntry, kImportDllInterface,
                                nullptr),
                  1);
        ASSERT_EQ(list.GetDlls().size(), 1u);
        // A disabled descriptor keeps its module loaded.
        list.GetDlls()[0]->m_bEnabled = false;
        // The disabled descriptor is still counted and removed, but its library reference is left
        // open.
        EXPECT_EQ(list.FreeDlls(), 1);
        EXPECT_TRUE(IsLoaded("single_import.kvmod"));
    }
    // Exposes the protected m_dlls so descriptors with a null module can be added without loading
    // anything.
    class Registry : public CDllList {
    public:
        void Add(CDllInfo* info) { m_dlls.push_back(info); }
    };
    {
        Registry list;
        list.Add(&builtIn);
        list.Add(&disabled);
    } // the destructor releases like FreeDlls
    // One release per descriptor shows that the destructor does the same release as FreeDlls.
    EXPECT_EQ(builtIn.released, 1);
    EXPECT_EQ(disabled.released, 1);
    // Drop the reference the disabled descriptor kept.
    void* handle = dlopen((kModules / "single_import.kvmod").c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    // The first dlclose balances the NOLOAD open above, and the second drops the reference the
    // disabled descriptor left.
    dlclose(handle);
    dlclose(handle);
    EXPECT_FALSE(IsLoaded("single_import.kvmod"));
}

} // namespace
