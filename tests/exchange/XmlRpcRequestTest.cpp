/*
 * Pins down, byte for byte, the text BuildXmlRpcRequest writes for each kind of parameter. A
 * German locale, built on the fly, then shows that the builder and ConvertXmlRpcAnswer write and
 * read doubles with a point even when the process locale uses a comma, and that neither changes
 * that locale.
 */
#include "exchange/XmlRpcAnswer.h"
#include "exchange/XmlRpcRequest.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "TestPaths.h"

namespace {

TEST(XmlRpcRequest, WithoutParametersHasNoParamsElement)
{
    EXPECT_EQ(BuildXmlRpcRequest("Stop", {}),
              "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>Stop</methodName>\n</methodCall>\n");
}

TEST(XmlRpcRequest, EveryKindOfValueIsWrittenLineByLine)
{
    const XmlRpcParams params = {std::int32_t{-42},
                                 2.5,
                                 std::string("a&b<c>d"),
                                 std::vector<std::int32_t>{1, -2},
                                 std::vector<double>{0.125},
                                 std::vector<std::string>{"x<y", ""}};
    // The method name goes out as given, while string values escape & and < but leave >; each
    // param and each array element sits on its own lines.
    EXPECT_EQ(BuildXmlRpcRequest("M&<", params),
              "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>M&<</methodName>\n<params>\n"
              "<param>\n<value>\n<int>-42</int>\n</value>\n</param>\n"
              "<param>\n<value>\n<double>2.500000</double>\n</value>\n</param>\n"
              "<param>\n<value>\n<string>a&amp;b&lt;c>d</string>\n</value>\n</param>\n"
              "<param>\n<value>\n<array>\n<data>\n<value><int>1</int></value>\n<value><int>-2</int></value>\n"
              "</data>\n</array>\n</value>\n</param>\n"
              "<param>\n<value>\n<array>\n<data>\n<value><double>0.125000</double></value>\n</data>\n</array>\n"
              "</value>\n</param>\n"
              "<param>\n<value>\n<array>\n<data>\n<value><string>x&lt;y</string></value>\n"
              "<value><string></string></value>\n</data>\n</array>\n</value>\n</param>\n"
              "</params>\n</methodCall>\n");
}

TEST(XmlRpcRequest, DoublesAreWrittenInSixDecimalsLikePrintf)
{
    // The expected text comes from snprintf with %f; 1e300 prints over 300 digits, hence the
    // 512-byte buffer.
    for (double value : {0.0, -1.0, 1e-7, 123456789.987654321, 1e300}) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%f", value);
        EXPECT_NE(BuildXmlRpcRequest("m", {value}).find("<double>" + std::string(expected) + "</double>"),
                  std::string::npos)
            << expected;
    }
}

// A German locale compiled for this test, since machines often have none.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // localedef builds de_DE.UTF-8 into the build tree once, and LOCPATH makes setlocale look
        // there.
        const auto dir = std::filesystem::path(kvtest::BuildDir()) / "test-locales";
        std::filesystem::create_directories(dir);
        if (!std::filesystem::exists(dir / "de_DE.UTF-8"))
            (void)std::system(("localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " 2>/dev/null").c_str());
        setenv("LOCPATH", dir.c_str(), 1);
        ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "localedef could not make de_DE.UTF-8";
        char text[32];
        std::snprintf(text, sizeof text, "%f", 2.5);
        // Proves the locale really formats 2.5 as 2,500000, so the test would catch a builder that
        // formats through the process locale.
        ASSERT_STREQ(text, "2,500000");
    }
    void TearDown() override
    {
        // Restores the C locale so later tests in this process print numbers with a point.
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
};

TEST_F(GermanLocale, NumbersKeepThePointBothWays)
{
    // Both directions keep the point: the request holds 2.500000, and the answer's 2.5 parses back
    // to exactly 2.5.
    EXPECT_NE(BuildXmlRpcRequest("m", {2.5}).find("<double>2.500000</double>"), std::string::npos);
    const XmlRpcResult result = ConvertXmlRpcAnswer(
        "<methodResponse><params><param><value><double>2.5</double></value></param></params></methodResponse>");
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(std::get<double>(result.value), 2.5);
    // The process locale was left alone.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

} // namespace
