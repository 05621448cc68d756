#include "core/ErrorText.h"
#include "core/InstallationContext.h"
#include "core/RectHelpers.h"
#include "core/ResourceString.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class InstallationContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = MakeScratchDir("tests/installation");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Touch(const fs::path& relative)
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path;
    }

    fs::path m_root;
};

TEST_F(InstallationContextTest, SiblingProductsOneFolderUp)
{
    const fs::path program = Touch("Suite/App/kelvora");
    EXPECT_EQ(ComputeInstallationContext(program), 0);
    Touch("Suite/zantrevolis");
    EXPECT_EQ(ComputeInstallationContext(program), 2);
    Touch("Suite/vardelix");
    EXPECT_EQ(ComputeInstallationContext(program), 1);
    fs::remove(m_root / "Suite/zantrevolis");
    EXPECT_EQ(ComputeInstallationContext(program), 1);
    // Next to the program does not count, nor a Windows file name.
    const fs::path other = Touch("Other/App/kelvora");
    Touch("Other/App/vardelix");
    Touch("Other/zantrevolis.exe");
    EXPECT_EQ(ComputeInstallationContext(other), 0);
}

TEST_F(InstallationContextTest, LibraryPackageCountsAsVardelix)
{
    EXPECT_EQ(ComputeInstallationContext(Touch("Py/Lib/Site-Packages/Kelvora/bin/kelvora")), 1);
    // Only inside a longer path: at its very start the package folder does not count.
    EXPECT_EQ(ComputeInstallationContext("lib/site-packages/kelvora/kelvora"), 0);
    EXPECT_EQ(ComputeInstallationContext(Touch("Py/lib/site-packages/other/kelvora")), 0);
    // The cached answer for this test program stays the same.
    EXPECT_EQ(GetInstallationContext(), GetInstallationContext());
    EXPECT_GE(GetInstallationContext(), 0);
}

std::wstring TableWithUnknownErrorText(UINT id)
{
    return id == 10003 ? L"Fehlercode unbekannt (0x%08X)" : std::wstring();
}

TEST(ErrorText, SystemTextElseUnknownCodeText)
{
    EXPECT_EQ(GetErrorText(ENOENT), L"No such file or directory");
    EXPECT_EQ(GetErrorText(EACCES), L"Permission denied");
    EXPECT_EQ(GetErrorText(0x12345678), L"Unknown error code (0x12345678)");
    EXPECT_EQ(GetErrorText(0xFFFFFFFF), L"Unknown error code (0xFFFFFFFF)");

    const StringTableLoader previous = SetStringTableLoader(&TableWithUnknownErrorText);
    EXPECT_EQ(GetErrorText(0xABC), L"Fehlercode unbekannt (0x00000ABC)");
    SetStringTableLoader(previous);
}

TEST(RectHelpers, FitRectIntoArea)
{
    const RECT area{0, 0, 1024, 768};
    const struct {
        RECT in;
        RECT out;
    } cases[] = {
        {{900, 10, 1200, 110}, {724, 10, 1024, 110}},       // moved left
        {{-1000, 0, 1000, 100}, {0, 0, 1024, 100}},         // wider, from the left: moved, then clipped right
        {{500, 0, 2500, 100}, {0, 0, 1024, 100}},           // wider, from the right: aligned right, clipped left
        {{-50, -20, 50, 80}, {0, 0, 100, 100}},             // moved right and down
        {{100, 700, 200, 900}, {100, 568, 200, 768}},       // moved up
        {{10, -500, 20, 1000}, {10, 0, 20, 768}},           // taller: aligned bottom, clipped top
        {{10, 10, 20, 20}, {10, 10, 20, 20}},               // already inside
    };
    for (const auto& c : cases) {
        RECT rect = c.in;
        FitRectIntoArea(rect, area);
        EXPECT_EQ(rect, c.out) << c.in.left << "," << c.in.top;
    }
    RECT offset{-300, 0, 0, 10};
    FitRectIntoArea(offset, RECT{-1920, 0, 0, 1080});
    EXPECT_EQ(offset, (RECT{-300, 0, 0, 10}));
}

} // namespace
