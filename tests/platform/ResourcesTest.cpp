/*
 * Checks lookup of strings and typed resources by numeric ID, the English fallback when a language
 * lacks a string, and the refusal of missing or damaged image data.
 */
#include "platform/Bitmap.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourcesTest, StringsComeByIdWithEnglishAsFallback)
{
    EXPECT_EQ(plat::LoadString(10003), L"Unknown error code (0x%08X)");
    EXPECT_TRUE(plat::HasString(10071));
    // An unknown ID gives an empty string, and HasString reports that the ID is absent.
    EXPECT_EQ(plat::LoadString(64999), L"");
    EXPECT_FALSE(plat::HasString(64999));
    plat::SetResourceLanguage(L"deu");
    EXPECT_EQ(plat::GetResourceLanguage(), L"deu");
    // No German variant: the English text.
    EXPECT_EQ(plat::LoadString(10071), L"|All Files|*.*|");
    // The language is global, so English is restored for later tests.
    plat::SetResourceLanguage(L"eng");
}

TEST(ResourcesTest, MissingTypedResourcesAndBitmapsAreReported)
{
    // The vector is prefilled to show that a failed load empties it.
    std::vector<unsigned char> data{1, 2, 3};
    EXPECT_FALSE(plat::LoadResourceData(64999, L"PNG", data));
    EXPECT_TRUE(data.empty());
    plat::Bitmap bitmap(2, 2);
    EXPECT_FALSE(bitmap.LoadFromResource(64999));
    EXPECT_TRUE(bitmap.IsEmpty());
    // Damaged image data is refused the same way.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2};
    EXPECT_FALSE(bitmap.LoadFromMemory(junk, sizeof junk));
    EXPECT_FALSE(bitmap.LoadFromMemory(nullptr, 10));
}

} // namespace
