/*
 * Checks ConvertXmlRpcAnswer against XML-RPC answers built by small string helpers, against a
 * table of cases run as one parameterised test, and against bounds on nesting depth, node count
 * and size. Each case states whether the result is ok and which XmlRpcValue alternative and value
 * come back. The table pins down lenient reading: unknown, untyped or empty values read as an
 * int32 zero while the answer still counts as ok. Faults come back not ok, carrying their
 * faultString value. The bound tests hide markup from a naive text scan, to show that depth is
 * counted where the parser really opens elements.
 */
#include "exchange/XmlRpcAnswer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

// Wraps the inner markup of one value in a complete single-parameter answer, with declaration and
// line breaks, so that cases differ only in the value.
std::string Response(const std::string& value)
{
    return "<?xml version=\"1.0\"?>\n<methodResponse>\n<params>\n<param>\n<value>" + value +
           "</value>\n</param>\n</params>\n</methodResponse>\n";
}

// Builds a fault answer with no declaration and no line breaks, so the table also covers the
// compact form.
std::string Fault(const std::string& members)
{
    return "<methodResponse><fault><value><struct>" + members + "</struct></value></fault></methodResponse>";
}

// Fault concatenates these members, so a case can leave faultString out or put a foreign element
// before it.
std::string Member(const std::string& name, const std::string& value)
{
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

// what becomes the test's name; value is the expected XmlRpcValue, whose alternative matters as
// much as its content.
struct AnswerCase {
    const char* what;
    std::string answer;
    bool ok;
    XmlRpcValue value;
};

class XmlRpcAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(XmlRpcAnswer, Converts)
{
    const AnswerCase& c = GetParam();
    const XmlRpcResult result = ConvertXmlRpcAnswer(c.answer);
    EXPECT_EQ(result.ok, c.ok);
    // Checking the alternative on its own reports a kind mismatch, such as an int32 zero where a
    // double was due, separately from a value mismatch.
    EXPECT_EQ(result.value.index(), c.value.index());
    EXPECT_EQ(result.value, c.value);
}

using Ints = std::vector<std::int32_t>;
using Doubles = std::vector<double>;
using Texts = std::vector<std::string>;
// The table expects this int32 zero for every case that fails or has no readable value.
constexpr std::int32_t kZero = 0;

// Integers read leniently: leading blanks and a sign are taken, digits run up to the first other
// character, no digits gives zero, and values past 32 bits clamp, so 99999999999 gives the int32
// maximum. Arrays take the kind of their first element and drop elements of another kind as well
// as non-value nodes, so string a, int 1, other, string b gives the texts a and b. A fault's value
// is whatever its faultString holds, even an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlRpcAnswer,
    ::testing::Values(
        AnswerCase{"boolean", Response("<boolean>1</boolean>"), true, std::int32_t{1}},
        AnswerCase{"i4", Response("<i4>-7</i4>"), true, std::int32_t{-7}},
        AnswerCase{"int with trailing text", Response("<int> +42abc</int>"), true, std::int32_t{42}},
        AnswerCase{"int without digits", Response("<int>x</int>"), true, kZero},
        AnswerCase{"empty int", Response("<int/>"), true, kZero},
        AnswerCase{"int above 32 bits", Response("<int>99999999999</int>"), true,
                   std::numeric_limits<std::int32_t>::max()},
        AnswerCase{"int below 32 bits", Response("<int>-99999999999</int>"), true,
                   std::numeric_limits<std::int32_t>::min()},
        AnswerCase{"double", Response("<double>-2.5e1x</double>"), true, -25.0},
        AnswerCase{"text with references", Response("<string>a&amp;b&lt;c&#65;></string>"), true,
                   std::string("a&b<cA>")},
        AnswerCase{"empty text", Response("<string></string>"), true, std::string()},
        AnswerCase{"plain text without type", Response("hello"), true, kZero},
        AnswerCase{"unknown type", Response("<base64>aGk=</base64>"), true, kZero},
        AnswerCase{"empty array", Response("<array><data></data></array>"), true, kZero},
        AnswerCase{"array without data", Response("<array><value><int>1</int></value></array>"), true, kZero},
        AnswerCase{"int array", Response("<array><data><value><int>1</int></value>\n<value><i4>2</i4></value>"
                                         "<value><boolean>0</boolean></value></data></array>"),
                   true, Ints{1, 2, 0}},
        AnswerCase{"double array", Response("<array><data><value><double>0.5</double></value>"
                                            "<value><double>1</double></value></data></array>"),
                   true, Doubles{0.5, 1.0}},
        AnswerCase{"text array", Response("<array><data><value><string>a</string></value>"
                                          "<value><string/></value></data></array>"),
                   true, Texts{"a", ""}},
        AnswerCase{"mixed array keeps the first element's kind",
                   Response("<array><data><value><string>a</string></value><value><int>1</int></value>"
                            "<other/><value><string>b</string></value></data></array>"),
                   true, Texts{"a", "b"}},
        AnswerCase{"nested array reads as an integer",
                   Response("<array><data><value><array><data/></array></value></data></array>"), true, Ints{0}},
        AnswerCase{"byte-order mark", "\xEF\xBB\xBF" + Response("<int>3</int>"), true, std::int32_t{3}},
        AnswerCase{"params without param", "<methodResponse><params/></methodResponse>", true, kZero},
        AnswerCase{"misnamed param", "<methodResponse><params><p><value><int>3</int></value></p></params>"
                                     "</methodResponse>",
                   true, kZero},
        AnswerCase{"fault with text", Fault(Member("faultCode", "<int>4</int>") + Member("faultString", "<string>boom</string>")),
                   false, std::string("boom")},
        AnswerCase{"fault without text", Fault(Member("faultCode", "<int>4</int>")), false, kZero},
        AnswerCase{"fault search ends at a foreign element",
                   Fault("<x/>" + Member("faultString", "<string>boom</string>")), false, kZero},
        AnswerCase{"fault text given as int", Fault(Member("faultString", "<int>9</int>")), false, std::int32_t{9}},
        AnswerCase{"neither params nor fault", "<methodResponse><other/></methodResponse>", false, kZero},
        AnswerCase{"wrong root", "<methodCall><params/></methodCall>", false, kZero},
        AnswerCase{"malformed", "<methodResponse><params>", false, kZero},
        AnswerCase{"not xml", "HTTP/1.1 500 oops", false, kZero},
        AnswerCase{"empty", "", false, kZero},
        AnswerCase{"embedded zero", Response("<int>1</int>").insert(20, 1, '\0'), false, kZero}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) {
        // GoogleTest takes only letters, digits and underscores in parameter names, so each other
        // character becomes '_'; "int with trailing text" becomes int_with_trailing_text, and two
        // cases differing only in such characters would collide.
        std::string name;
        // The cast keeps isalnum away from negative char values, which it cannot take.
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// All opening pieces come before all closing ones; an empty close leaves every level open.
std::string Nested(int levels, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += open;
    for (int i = 0; i < levels; ++i)
        text += close;
    return text;
}

TEST(XmlRpcAnswerBounds, NestingBeyondTheBoundIsRefusedUnparsed)
{
    // Within the bound a deep value still parses (and reads as 0).
    EXPECT_TRUE(ConvertXmlRpcAnswer(Response(Nested(200, "<value>", "</value>"))).ok);
    // 100000 levels would overflow the parser's stack.
    EXPECT_FALSE(ConvertXmlRpcAnswer(Response(Nested(100000, "<value>", "</value>"))).ok);
    // Three hundred unclosed elements under no known root must also be refused, not followed level
    // by level.
    EXPECT_FALSE(ConvertXmlRpcAnswer(Nested(300, "<a>", "")).ok);
}

TEST(XmlRpcAnswerBounds, ClosingTagsTheParserSkipsDoNotLowerTheCount)
{
    // The same markup passes at 200 levels and fails at 300, so the bound lies between the two.
    const std::string deep = Nested(300, "<value>", "</value>");
    // Three hundred stray closing tags, each placed where the parser reads it as comment,
    // instruction, character data, attribute value or document-type text. A depth check that
    // counted every closing tag in the raw text would net them against the 300 openings and let
    // the deep answer through.
    const std::string closers = Nested(300, "", "</x>");
    for (const std::string& hidden :
         {"<!--" + closers + "-->", "<?pi " + closers + "?>", "<![CDATA[" + closers + "]]>",
          "<x a='" + closers + "'/>", "<!DOCTYPE d [" + closers + "]>"}) {
        // The parser accepts each of these, so only the bound refuses the deep one.
        EXPECT_TRUE(ConvertXmlRpcAnswer(Response(hidden + Nested(200, "<value>", "</value>"))).ok)
            << hidden.substr(0, 12);
        EXPECT_FALSE(ConvertXmlRpcAnswer(Response(hidden + deep)).ok) << hidden.substr(0, 12);
    }
}

TEST(XmlRpcAnswerBounds, LevelsAreCountedWhereTheParserOpensThem)
{
    // Each answer reads well at 200 levels; at 300 the parser would go
    // deeper than the bound, however a check might read the markup around.
    const struct {
        const char* what;
        std::function<std::string(int)> answer;
    } cases[] = {
        {"brackets in markup other than a document type",
         [](int levels) { return Response("<!x[>" + Nested(levels, "<value>", "</value>") + "]>"); }},
        {"a quote in an element's name",
         [](int levels) { return Response("<x'>" + Nested(levels, "<value>", "</value>") + "</x'>"); }},
        {"a declaration ends at its first \"?>\"",
         [](int levels) {
             // The declaration ends at its first ?>, inside what looks like a quoted value, so the
             // document starts right after it and the later "?> is plain text in the outer value.
             // A check that took the quote as opening a string would skip the nested values and
             // miss their depth.
             return "<?xml v=\"?><methodResponse><params><param><value>" + Nested(levels, "<value>", "</value>") +
                    "\"?></value></param></params></methodResponse>";
         }},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(ConvertXmlRpcAnswer(c.answer(200)).ok) << c.what;
        EXPECT_FALSE(ConvertXmlRpcAnswer(c.answer(300)).ok) << c.what;
    }
}

TEST(XmlRpcAnswerBounds, AnswersOfMoreNodesThanOnePerEightBytesAreRefused)
{
    // Reserving first keeps the 100000-copy strings from reallocating as they grow.
    const auto repeated = [](const std::string& piece, std::size_t count) {
        std::string text;
        text.reserve(piece.size() * count);
        for (std::size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    // A thousand empty elements still read while 100000 fail, and attributes and text nodes count
    // as nodes too; the test fixes no exact threshold between these counts.
    const struct {
        const char* what;
        std::string value;
        bool ok;
    } cases[] = {
        {"a few empty elements", repeated("<a/>", 1000), true},
        {"many empty elements", repeated("<a/>", 100000), false},
        {"many attributes", "<a" + repeated(" b=''", 100000) + "/>", false},
        {"many data nodes", repeated("<a/>x", 100000), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertXmlRpcAnswer(Response(c.value)).ok, c.ok) << c.what;

    // The densest answers of the server's kinds still read whole.
    const XmlRpcResult ints = ConvertXmlRpcAnswer(
        Response("<array><data>" + repeated("<value><i4>1</i4></value>", 100000) + "</data></array>"));
    // Each <value><i4>1</i4></value> is 25 bytes for three nodes (value, i4 and its text), a
    // little over eight bytes a node, so the densest integer array stays within the bound.
    EXPECT_TRUE(ints.ok);
    EXPECT_EQ(ints.value, XmlRpcValue(Ints(100000, 1)));
    const XmlRpcResult texts =
        ConvertXmlRpcAnswer(Response("<array><data>" + repeated("<value>b</value>", 100000) + "</data></array>"));
    EXPECT_TRUE(texts.ok);
    // Each <value>b</value> is 16 bytes for two nodes, exactly eight bytes a node. Untyped values
    // read as int zero, so the first element makes this an int array of 100000 zeros.
    EXPECT_EQ(texts.value, XmlRpcValue(Ints(100000, 0)));
}

TEST(XmlRpcAnswerBounds, AnswersAboveSixtyFourMebibytesAreRefused)
{
    std::string answer = Response("<string>x</string>");
    // Reserving the whole size up front keeps the padding from reallocating a 64 MiB buffer.
    answer.reserve(kMaxXmlRpcAnswerBytes + 1);
    // Spaces after the root pad the answer to exactly kMaxXmlRpcAnswerBytes, which is still
    // accepted; one more byte is refused, so the limit is inclusive.
    answer.append(kMaxXmlRpcAnswerBytes - answer.size(), ' ');
    EXPECT_TRUE(ConvertXmlRpcAnswer(answer).ok);
    answer += ' ';
    EXPECT_FALSE(ConvertXmlRpcAnswer(answer).ok);
}

} // namespace
