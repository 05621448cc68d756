/*
 * Exercises CXmlArchive in two roles: as a writer that builds indented XML text through Begin, Add
 * and End calls, and as a reader made by FromText or Reparse that walks a parsed tree through
 * Find, Next and Get calls and through child archives from GetElementArchive or EnterElement.
 * Expected outputs fix exact formatting, escaping and decoding, and error counts check that each
 * failure is counted once and that reporting children pass counts to every parent. Randomized
 * rounds damage texts and walk every read path on the result. The nesting tests compare
 * MeasureXmlNesting and MeasureXmlShape with the depth of the trees the parser actually builds.
 */
#include "core/CXmlArchive.h"
#include "core/XmlNesting.h"
#include "core/XmlNumbers.h"
#include "ParsedXmlShape.h"
#include "TestLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// The declaration a writer constructed with true puts first; later tests also use it as a prefix
// check on damaged and reparsed texts.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Switches LC_NUMERIC to a German locale (comma as decimal separator) for one
// test.
class GermanNumericLocale
{
public:
    // Active reports whether UseTestLocale could switch LC_NUMERIC, so a test can skip on machines
    // without the locale.
    GermanNumericLocale() : m_active(UseTestLocale("de_DE", LC_NUMERIC)) {}
    // Resets to "C" even when the switch failed, so later tests see the point as decimal
    // separator.
    ~GermanNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    bool Active() const { return m_active; }

private:
    bool m_active = false;
};

// ---------------------------------------------------------------- writer

TEST(CXmlArchiveWriter, WholeRecordWithDeclaration)
{
    // The true argument makes the output start with kDecl; BeginElement with true then starts the
    // tag on a new line at the current depth.
    CXmlArchive a(true);
    EXPECT_TRUE(a.BeginElement("FileSplitSettings", true));
    EXPECT_TRUE(a.AddElementInt64("SplitMode", 0));
    EXPECT_TRUE(a.AddElementInt64("SplitFileSize", 100));
    EXPECT_TRUE(a.EndElement(true));
    // Each child sits one tab deeper, and EndElement(true) puts the closing tag on its own line at
    // the parent's depth.
    EXPECT_EQ(a.GetOutput(), kDecl + "\n<FileSplitSettings>\n\t<SplitMode>0</SplitMode>\n\t<SplitFileSize>100</SplitFileSize>\n</FileSplitSettings>");
    EXPECT_STREQ(a.GetOutputText(), a.GetOutput().c_str());
    EXPECT_EQ(a.GetErrorCount(), 0u);
}

TEST(CXmlArchiveWriter, EmptyElements)
{
    CXmlArchive single;
    single.BeginElement("Source", false);
    // BeginElement with false writes no leading newline, so the output starts directly with the
    // tag; an element without content always closes as "<Source />".
    single.EndElement(true);  // ignored for an empty element
    EXPECT_EQ(single.GetOutput(), "<Source />");

    CXmlArchive nested;
    nested.BeginElement("Source", true);
    nested.BeginElement("Signal", true);
    nested.EndElement(true);
    nested.EndElement(true);
    // Only the element without content self-closes; the outer element still gets its own indented
    // closing tag.
    EXPECT_EQ(nested.GetOutput(), "\n<Source>\n\t<Signal />\n</Source>");

    CXmlArchive emptyText;
    // AddElement calls start each element on a new line, and empty UTF-8 or wide text gives a
    // self-closing element that counts as success.
    EXPECT_TRUE(emptyText.AddElementUtf8("Name", ""));
    EXPECT_TRUE(emptyText.AddElementWide("Unit", L""));
    EXPECT_EQ(emptyText.GetOutput(), "\n<Name />\n<Unit />");
    EXPECT_EQ(emptyText.GetErrorCount(), 0u);
}

TEST(CXmlArchiveWriter, AttributesAndNumbers)
{
    CXmlArchive a;
    a.BeginElement("Signal", false);
    // Attributes are only accepted between BeginElement and the first text.
    EXPECT_TRUE(a.AddAttributeInt64("Id", -42));
    EXPECT_TRUE(a.AddAttribute("Name", "a>b 'c'"));
    // Passing false keeps the number on the same line as the opening tag.
    EXPECT_TRUE(a.AddTextInt64(9223372036854775807LL, false));
    a.EndElement(false);
    // Doubles are written with 17 significant digits, enough for 0.1 to read back as the same
    // double.
    EXPECT_TRUE(a.AddElementDouble("D", 0.1));
    EXPECT_TRUE(a.AddElementInt64("Min", INT64_MIN));
    // In attribute values ">" and single quotes stay as they are; INT64_MIN keeps its full digits.
    EXPECT_EQ(a.GetOutput(), "<Signal Id=\"-42\" Name=\"a>b 'c'\">9223372036854775807</Signal>\n<D>0.10000000000000001</D>\n<Min>-9223372036854775808</Min>");
}

TEST(CXmlArchiveWriter, EscapesTextAndAttributeValues)
{
    CXmlArchive a;
    a.BeginElement("E", false);
    // A double quote and a carriage return stay in text; in an attribute the
    // quote, "&" and "<" are escaped so that the value reads back.
    a.AddAttribute("v", "1\"&<2");
    // In text, the tab becomes "&x9;" and "&", "<" and ">" are escaped, while the double quote and
    // carriage return stay; TextDecoding checks the reverse mapping.
    a.AddText("a\tb&c<d>e\"f\r", false);
    a.EndElement(false);
    EXPECT_EQ(a.GetOutput(), "<E v=\"1&quot;&amp;&lt;2\">a&x9;b&amp;c&lt;d&gt;e\"f\r</E>");
}

TEST(CXmlArchiveWriter, IndentedMultiLineText)
{
    CXmlArchive a;
    a.BeginElement("Outer", false);
    a.BeginElement("Script", true);
    // With true, every line of the text is indented one level deeper than the element, and the
    // closing tag goes on its own line.
    a.AddText("line1\nline2", true);
    a.EndElement(true);
    a.EndElement(true);
    EXPECT_EQ(a.GetOutput(), "<Outer>\n\t<Script>\n\t\tline1\n\t\tline2\n\t</Script>\n</Outer>");

    CXmlArchive flat;
    // AddElementUtf8 writes the text flat, without re-indenting its lines.
    flat.AddElementUtf8("T", "x\ny");
    EXPECT_EQ(flat.GetOutput(), "\n<T>x\ny</T>");
}

TEST(CXmlArchiveWriter, FailuresCountAndKeepOutput)
{
    CXmlArchive a;
    a.BeginElement("E", false);
    a.AddText("t", false);
    // An attribute after text is rejected and counted.
    EXPECT_FALSE(a.AddAttribute("late", "x"));
    EXPECT_EQ(a.GetErrorCount(), 1u);
    EXPECT_TRUE(a.EndElement(false));
    // Closing with no element open fails and adds the second error.
    EXPECT_FALSE(a.EndElement(false));
    EXPECT_EQ(a.GetErrorCount(), 2u);
    // Unlike the other failures, a null text is not counted.
    EXPECT_FALSE(a.AddText(nullptr, false));  // answers false without counting
    EXPECT_EQ(a.GetErrorCount(), 2u);
    // Failed calls leave the output exactly as before them.
    EXPECT_EQ(a.GetOutput(), "<E>t</E>");

    // Names starting with a digit or a byte above 0x7F, holding a space or slash, or empty are
    // refused; each gives one error and writes nothing.
    for (const char* bad : {"1abc", "a b", "", "\xC3\xA4x", "a/b"}) {
        CXmlArchive w;
        EXPECT_FALSE(w.BeginElement(bad, true)) << bad;
        EXPECT_EQ(w.GetErrorCount(), 1u) << bad;
        EXPECT_EQ(w.GetOutput(), "") << bad;
    }
    CXmlArchive w;
    // A null name counts as an error too; together with "9x" it gives the count of 2 checked
    // below.
    EXPECT_FALSE(w.BeginElement(nullptr, true));
    w.BeginElement("E", false);
    EXPECT_FALSE(w.AddAttribute("9x", "v"));
    // Underscore and colon may start a name; hyphen, dot and digits may follow the first
    // character.
    for (const char* good : {"_a", ":b", "A-1.x", "z9"})
        EXPECT_TRUE(w.AddAttribute(good, "v")) << good;
    EXPECT_EQ(w.GetErrorCount(), 2u);
}

TEST(CXmlArchiveWriter, ErrorsClimbToEveryParent)
{
    // GetElementArchive(true) makes a child that reports its errors to the archive it came from.
    CXmlArchive top = CXmlArchive::FromText("<A><B><C/></B></A>", true);
    ASSERT_TRUE(top.FindElement("A", false, true));
    CXmlArchive middle = top.GetElementArchive(true);
    ASSERT_TRUE(middle.FindElement("B", false, true));
    CXmlArchive inner = middle.GetElementArchive(true);
    // A missing required element, a write into a reader and an explicit CountError each count one
    // error.
    inner.FindElement("Missing", false, true);
    inner.AddElementInt64("X", 1);  // writing into a reader
    inner.CountError();
    // All three errors appear on the inner archive and on each ancestor, so counts climb through
    // every level.
    EXPECT_EQ(inner.GetErrorCount(), 3u);
    EXPECT_EQ(middle.GetErrorCount(), 3u);
    EXPECT_EQ(top.GetErrorCount(), 3u);
}

TEST(CXmlArchiveWriter, DoubleFollowsTheCurrentLocale)
{
    // Holds the locale for the whole test body and restores "C" on exit.
    GermanNumericLocale german;
    if (!german.Active())
        GTEST_SKIP() << "no German locale can be made on this machine";
    CXmlArchive a;
    a.AddElementDouble("D", 0.1);
    // Writing follows the locale, so the decimal separator becomes a comma.
    EXPECT_EQ(a.GetOutput(), "\n<D>0,10000000000000001</D>");
    // Reading accepts the comma under this locale and the point as well.
    CXmlArchive r = CXmlArchive::FromText("<D>2,5</D><E>-1.25</E>", true);
    double d = 0, e = 0;
    r.FindElement("D", false, true);
    r.GetDouble(d);
    r.FindElement("E", false, true);
    r.GetDouble(e);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(e, -1.25);
}

// Wide text is written as UTF-8 after escaping, and a lone high surrogate makes AddElementWide
// throw std::range_error instead of counting an error.
TEST(CXmlArchiveWriter, WideTextIsUtf8AndLoneSurrogatesThrow)
{
    CXmlArchive a;
    EXPECT_TRUE(a.AddElementWide("N", L"\u00E4\u20AC\U0001F600<"));
    EXPECT_EQ(a.GetOutput(), "\n<N>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80&lt;</N>");
    const std::wstring lone(1, static_cast<wchar_t>(0xD800));
    EXPECT_THROW(a.AddElementWide("Bad", lone.c_str()), std::range_error);
}

TEST(CXmlArchiveWriter, AppendArchiveReindentsAtCurrentDepth)
{
    // The part carries a declaration, which appending must leave out.
    CXmlArchive part(true);
    part.BeginElement("Views", true);
    part.AddElementInt64("Count", 2);
    part.EndElement(true);

    CXmlArchive whole;
    whole.BeginElement("Doc", false);
    whole.BeginElement("Settings", true);
    // Each appended line gets the current depth's tabs in place of its own leading tabs, so Count
    // ends up at the same depth as Views.
    EXPECT_TRUE(whole.AppendArchive(part, true));
    whole.EndElement(true);
    whole.EndElement(true);
    EXPECT_EQ(whole.GetOutput(), "<Doc>\n\t<Settings>\n\t\t<Views>\n\t\t<Count>2</Count>\n\t\t</Views>\n\t</Settings>\n</Doc>");

    CXmlArchive reader = CXmlArchive::FromText("<R/>", true);
    // Appending into a reader fails with one counted error.
    EXPECT_FALSE(reader.AppendArchive(part, true));
    EXPECT_EQ(reader.GetErrorCount(), 1u);
}

TEST(CXmlArchiveWriter, AppendArchiveOfAnElementScope)
{
    // The attribute values hold ">" so the copy must not end a tag or the scope early at such a
    // character.
    const char* text = "<?xml version=\"1.0\"?>\n<Root a=\"x>y\">\n\t<Keep k=\"1\">v</Keep>\n\t<Last><Inner q=\"a>b\"></Inner></Last>\n</Root>\n";
    CXmlArchive reader = CXmlArchive::FromText(text, true);
    ASSERT_TRUE(reader.FindElement("Root", false, true));
    CXmlArchive scope = reader.GetElementArchive(true);

    CXmlArchive out;
    out.BeginElement("Copy", false);
    // Only Root's children are copied, re-indented to depth one, and the whitespace before
    // "</Root>" is dropped.
    EXPECT_TRUE(out.AppendArchive(scope, true));
    out.EndElement(true);
    EXPECT_EQ(out.GetOutput(), "<Copy>\n\t<Keep k=\"1\">v</Keep>\n\t<Last><Inner q=\"a>b\"></Inner></Last>\n</Copy>");
    EXPECT_EQ(out.GetErrorCount(), 0u);

    // The whole document of a reader, without its declaration.
    CXmlArchive all;
    // A top-level reader appends its whole document except the declaration; with false, copied
    // lines lose their leading tabs and get no new ones.
    EXPECT_TRUE(all.AppendArchive(reader, false));
    EXPECT_EQ(all.GetOutput(), "<Root a=\"x>y\">\n<Keep k=\"1\">v</Keep>\n<Last><Inner q=\"a>b\"></Inner></Last>\n</Root>");

    // An element without children appends nothing.
    CXmlArchive empty = CXmlArchive::FromText("<E a=\"1\"/>", true);
    empty.FindElement("E", false, true);
    CXmlArchive emptyScope = empty.GetElementArchive(true);
    CXmlArchive target;
    target.BeginElement("T", false);
    // Appending nothing still succeeds, and the element then closes with a separate end tag
    // instead of self-closing.
    EXPECT_TRUE(target.AppendArchive(emptyScope, false));
    target.EndElement(false);
    EXPECT_EQ(target.GetOutput(), "<T></T>");
}

TEST(CXmlArchiveWriter, AppendArchiveEndsAtTheLastChild)
{
    struct Case { const char* text; const char* content; };
    // Each case pairs a scope with the expected copy: trailing whitespace is cut after the last
    // child, text-only content is copied whole, and ">" inside attributes or CDATA does not end
    // it.
    const Case cases[] = {
        {"<S><a>text</a></S>", "<a>text</a>"},
        {"<S>just text</S>", "just text"},
        {"<S><a/><b> </b>  </S>", "<a/><b> </b>"},
        {"<S><a><b><c x='>'/></b></a></S>", "<a><b><c x='>'/></b></a>"},
        {"<S><a><![CDATA[x>y]]></a></S>", "<a><![CDATA[x>y]]></a>"},
    };
    for (const Case& c : cases) {
        CXmlArchive reader = CXmlArchive::FromText(c.text, true);
        ASSERT_TRUE(reader.FindElement("S", false, true)) << c.text;
        // A quiet child is enough here, since no errors are checked.
        CXmlArchive scope = reader.GetElementArchive(false);
        CXmlArchive out;
        out.AppendArchive(scope, false);
        EXPECT_EQ(out.GetOutput(), c.content) << c.text;
    }
}

// ---------------------------------------------------------------- reader

TEST(CXmlArchiveReader, RoundTripOfANestedRecord)
{
    // Writes a record with escaped attributes, wide text, numbers, indented multi-line text and
    // repeated children, then reads every value back.
    CXmlArchive w(true);
    w.BeginElement("Signal", true);
    w.AddAttribute("Name", "Speed \"front\" & <rear>");
    w.AddAttributeInt64("Index", 7);
    w.AddElementWide("Unit", L"km/h\t\u00B0");
    w.AddElementDouble("Factor", -0.1);
    w.AddElementInt64("Count", -123456789012345LL);
    w.BeginElement("Script", true);
    w.AddText("if a < b:\n\tgo()", true);
    w.EndElement(true);
    w.BeginElement("Entries", true);
    for (int i = 0; i < 3; ++i)
        w.AddElementInt64("Entry", i * 10);
    w.EndElement(true);
    w.EndElement(true);
    ASSERT_EQ(w.GetErrorCount(), 0u);

    // The reader parses a copy of the writer's text.
    CXmlArchive r = CXmlArchive::FromText(w.GetOutputText(), true);
    ASSERT_TRUE(r.FindElement("Signal", false, true));
    std::string name;
    uint32_t index = 0;
    // Attribute values come back with their escapes decoded.
    EXPECT_TRUE(r.GetAttribute("Name", name, true));
    EXPECT_EQ(name, "Speed \"front\" & <rear>");
    EXPECT_TRUE(r.GetAttributeUInt32("Index", index, true));
    EXPECT_EQ(index, 7u);

    CXmlArchive sig = r.GetElementArchive(true);
    std::wstring unit;
    double factor = 0;
    int64_t count = 0;
    std::string script;
    EXPECT_TRUE(sig.FindElement("Unit", false, true) && sig.GetWString(unit));
    EXPECT_EQ(unit, L"km/h\t\u00B0");
    EXPECT_TRUE(sig.FindElement("Factor", false, true) && sig.GetDouble(factor));
    EXPECT_EQ(factor, -0.1);
    EXPECT_TRUE(sig.FindElement("Count", false, true) && sig.GetInt64(count));
    EXPECT_EQ(count, -123456789012345LL);
    // The script was written indented by AddText(..., true); reading strips that indentation and
    // returns the original lines.
    EXPECT_TRUE(sig.FindElement("Script", false, true) && sig.GetText(script));
    EXPECT_EQ(script, "if a < b:\n\tgo()");

    ASSERT_TRUE(sig.FindElement("Entries", false, true));
    CXmlArchive entries = sig.GetElementArchive(true);
    std::vector<int64_t> values;
    // next=false finds the first Entry, next=true moves to the following sibling of the same name,
    // and required=false lets the loop end without counting an error.
    for (bool found = entries.FindElement("Entry", false, false); found; found = entries.FindElement("Entry", true, false)) {
        int64_t v = -1;
        entries.GetInt64(v);
        values.push_back(v);
    }
    EXPECT_EQ(values, (std::vector<int64_t>{0, 10, 20}));
    // The children reported upwards, so zero here covers every read in this test.
    EXPECT_EQ(r.GetErrorCount(), 0u);
}

TEST(CXmlArchiveReader, ByteOrderMarkAndNoCopy)
{
    // Without a copy the parser works on the caller's (read-only) text.
    static const char kText[] = "\xEF\xBB\xBF<A>1</A>";
    // false means no copy, so the parser reads the static text in place.
    CXmlArchive r = CXmlArchive::FromText(kText, false);
    int32_t v = 0;
    EXPECT_TRUE(r.FindElement("A", false, true));
    EXPECT_TRUE(r.GetInt32(v));
    EXPECT_EQ(v, 1);
    EXPECT_EQ(r.GetErrorCount(), 0u);
    // A reader has no output of its own.
    EXPECT_EQ(r.GetOutput(), "");
}

TEST(CXmlArchiveReader, ParseErrorKeepsCompleteTopLevelNodes)
{
    // Root is never closed, which is one parse error; First was complete before it and stays
    // readable.
    CXmlArchive r = CXmlArchive::FromText("<First>1</First><Root><Child></Root>", true);
    EXPECT_EQ(r.GetErrorCount(), 1u);
    EXPECT_TRUE(r.FindElement("First", false, true));
    // Root did not survive the failed parse, and the required search adds a second error.
    EXPECT_FALSE(r.FindElement("Root", false, true));
    EXPECT_EQ(r.GetErrorCount(), 2u);

    // Text before any element is a parse error.
    CXmlArchive junk = CXmlArchive::FromText("  text before", true);
    EXPECT_EQ(junk.GetErrorCount(), 1u);
    std::string name;
    // With nothing parsed, NextElement fails without counting another error.
    EXPECT_FALSE(junk.NextElement(name, false));
    EXPECT_EQ(junk.GetErrorCount(), 1u);
}

TEST(CXmlArchiveReader, EveryTruncationIsHandled)
{
    CXmlArchive w(true);
    w.BeginElement("Root", true);
    w.AddAttribute("a", "x\"y");
    w.AddElementUtf8("Text", "a&b");
    w.BeginElement("Empty", true);
    w.EndElement(true);
    w.EndElement(true);
    const std::string full = w.GetOutput();
    // Only the untruncated text, whose length is rootEnd, holds a complete Root.
    const size_t rootEnd = full.size();
    for (size_t n = 0; n <= full.size(); ++n) {
        CXmlArchive r = CXmlArchive::FromText(full.substr(0, n).c_str(), true);
        const bool complete = n == rootEnd;
        // required=false keeps the missing element uncounted, so at most the parse error remains.
        EXPECT_EQ(r.FindElement("Root", false, false), complete) << n;
        EXPECT_LE(r.GetErrorCount(), 1u) << n;
    }
}

// Walks every element, attribute and text below the scope and copies each
// element's content, as a record reader would.
void WalkAll(CXmlArchive& archive, std::string& sink, int depth)
{
    // Reads each element's name, attributes, text in both encodings and an appended copy of its
    // content, recursing nine levels deep at most; sink only collects results so that every read
    // path runs.
    std::string name, attribute, value, text;
    std::wstring wide;
    for (bool ok = archive.NextElement(name, false); ok; ok = archive.NextElement(name, true)) {
        sink += name;
        for (bool a = archive.NextAttribute(attribute, value, false); a; a = archive.NextAttribute(attribute, value, true))
            sink += attribute + value;
        archive.GetText(text);
        archive.GetWString(wide);
        sink += text;
        CXmlArchive child = archive.GetElementArchive(true);
        CXmlArchive copy;
        copy.AppendArchive(child, true);
        sink += copy.GetOutput();
        if (depth < 8)
            WalkAll(child, sink, depth + 1);
    }
}

TEST(CXmlArchiveReader, DamagedTextsAreReadSafely)
{
    CXmlArchive w(true);
    w.BeginElement("Trace", true);
    w.AddAttribute("id", "a\"b&c");
    w.BeginElement("Source", true);
    w.AddElementWide("Name", L"S\u00E4 <1>");
    w.AddElementDouble("Rate", 0.5);
    w.BeginElement("Empty", true);
    w.EndElement(true);
    w.EndElement(true);
    w.AddElementUtf8("Script", "x\ny");
    w.EndElement(true);
    const std::string original = w.GetOutput();
    // Edit characters: markup symbols, whitespace, letters and bytes above 0x7F.
    const char alphabet[] = "<>/=\"'&;! ?[]-\t\nxA\xC3\xE4";

    uint32_t seed = 12345;
    // Fixed-seed linear congruential generator, so every run damages the texts the same way; the
    // shift drops the weakest low bits.
    const auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    size_t readable = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = original;
        // One to four edits, each replacing a character, erasing one to eight characters, or
        // inserting one.
        for (int edits = 1 + next() % 4; edits > 0 && !damaged.empty(); --edits) {
            const size_t pos = next() % damaged.size();
            switch (next() % 3) {
            case 0: damaged[pos] = alphabet[next() % (sizeof alphabet - 1)]; break;
            case 1: damaged.erase(pos, 1 + next() % 8); break;
            default: damaged.insert(pos, 1, alphabet[next() % (sizeof alphabet - 1)]); break;
            }
        }
        // Even rounds parse a copy, odd rounds parse the caller's text in place.
        CXmlArchive r = CXmlArchive::FromText(damaged.c_str(), round % 2 == 0);
        std::string sink;
        WalkAll(r, sink, 0);
        // A text that parses stays parseable when embedded elsewhere (a
        // damaged declaration is out of scope: the parser is lenient there).
        if (r.GetErrorCount() != 0 || damaged.compare(0, kDecl.size(), kDecl) != 0)
            continue;
        ++readable;
        CXmlArchive embedded;
        embedded.BeginElement("Outer", false);
        embedded.AppendArchive(r, true);
        embedded.EndElement(true);
        // Reparse parses the embedded output, which must be as readable as the text it came from.
        embedded.Reparse();
        EXPECT_EQ(embedded.GetErrorCount(), 0u) << damaged;
    }
    // At least one round must have reached the embedding check.
    EXPECT_GT(readable, 0u);
}

TEST(CXmlArchiveReader, FindElementNextAndRequired)
{
    CXmlArchive r = CXmlArchive::FromText("<R><S>1</S><x/><S>2</S></R>", true);
    r.FindElement("R", false, true);
    CXmlArchive c = r.GetElementArchive(true);
    int32_t v = 0;
    // With next=false, repeating the search returns the first S again.
    ASSERT_TRUE(c.FindElement("S", false, true));
    ASSERT_TRUE(c.FindElement("S", false, true));
    c.GetInt32(v);
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(c.FindElement("S", true, true));
    c.GetInt32(v);
    EXPECT_EQ(v, 2);
    // There is no third S; with required=false this fails without an error.
    EXPECT_FALSE(c.FindElement("S", true, false));
    EXPECT_EQ(c.GetErrorCount(), 0u);
    // A failed search restarts at the first child.
    ASSERT_TRUE(c.FindElement("S", true, true));
    c.GetInt32(v);
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(c.FindElement("s", false, true));  // case-sensitive
    // An empty name fails and is counted even with required=false, so "s" and "" give two errors,
    // also seen on the parent.
    EXPECT_FALSE(c.FindElement("", false, false));
    EXPECT_EQ(c.GetErrorCount(), 2u);
    EXPECT_EQ(r.GetErrorCount(), 2u);

    CXmlArchive writer;
    // Searching in a writer is counted as an error.
    EXPECT_FALSE(writer.FindElement("R", false, false));
    EXPECT_EQ(writer.GetErrorCount(), 1u);
}

TEST(CXmlArchiveReader, ChildArchiveReportsOnlyWhenAsked)
{
    CXmlArchive r = CXmlArchive::FromText("<R><C/></R>", true);
    r.FindElement("R", false, true);
    // false makes a child that keeps its errors to itself.
    CXmlArchive quiet = r.GetElementArchive(false);
    quiet.FindElement("Missing", false, true);
    EXPECT_EQ(quiet.GetErrorCount(), 1u);
    EXPECT_EQ(r.GetErrorCount(), 0u);

    CXmlArchive loud;
    // EnterElement fills the given archive with a reporting child of the current element.
    ASSERT_TRUE(r.EnterElement(loud, true));
    loud.FindElement("Missing", false, true);
    EXPECT_EQ(loud.GetErrorCount(), 1u);
    EXPECT_EQ(r.GetErrorCount(), 1u);

    // Entering into itself narrows the scope and keeps reporting upwards.
    ASSERT_TRUE(loud.FindElement("C", false, true));
    // The narrowed scope starts with its own count at zero, while errors still reach r.
    EXPECT_TRUE(loud.EnterElement(loud, true));
    EXPECT_EQ(loud.GetErrorCount(), 0u);
    // C has no children, so the search fails and r's count rises to 2.
    EXPECT_FALSE(loud.FindElement("C", false, true));
    EXPECT_EQ(r.GetErrorCount(), 2u);

    // No current element: an archive on which every read fails.
    EXPECT_FALSE(r.FindElement("Nothing", false, false));
    // Taking a child without a current element counts an error on r.
    CXmlArchive none = r.GetElementArchive(true);
    EXPECT_EQ(r.GetErrorCount(), 3u);
    std::string name;
    EXPECT_FALSE(none.NextElement(name, false));
    EXPECT_FALSE(none.FindElement("C", false, true));
    // The failed reads on that child leave its count at 3, so they add nothing.
    EXPECT_EQ(none.GetErrorCount(), 3u);
}

TEST(CXmlArchiveReader, NextElementAndAttributes)
{
    // The comment and the text "t" are skipped; only elements are listed.
    CXmlArchive r = CXmlArchive::FromText("<R><!-- c --><A x=\"1\" y=\"a&amp;b&quot;\"/>t<B/></R>", true);
    r.FindElement("R", false, true);
    CXmlArchive c = r.GetElementArchive(true);
    std::string name, value;
    std::vector<std::string> names;
    for (bool ok = c.NextElement(name, false); ok; ok = c.NextElement(name, true))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    // At the end of the list the name is cleared.
    EXPECT_EQ(name, "");

    // After the list ended there is no current element, so this is counted.
    EXPECT_FALSE(c.NextAttribute(name, value, false));  // no current element
    EXPECT_EQ(c.GetErrorCount(), 1u);
    c.FindElement("A", false, true);
    EXPECT_TRUE(c.NextAttribute(name, value, false));
    EXPECT_EQ(name + "=" + value, "x=1");
    EXPECT_TRUE(c.NextAttribute(name, value, true));
    // Attribute values come back with "&amp;" and "&quot;" decoded.
    EXPECT_EQ(name + "=" + value, "y=a&b\"");
    // After the last attribute, both name and value are cleared.
    EXPECT_FALSE(c.NextAttribute(name, value, true));
    EXPECT_EQ(name + value, "");
    EXPECT_EQ(c.GetErrorCount(), 1u);

    CXmlArchive copy;
    copy.BeginElement("A", false);
    // Copied attributes are escaped again, and the element without content self-closes.
    c.CopyAttributesTo(copy);
    copy.EndElement(false);
    EXPECT_EQ(copy.GetOutput(), "<A x=\"1\" y=\"a&amp;b&quot;\" />");

    std::string missing = "unchanged";
    // A missing optional attribute is not counted; either way the value keeps its old contents.
    EXPECT_FALSE(c.GetAttribute("z", missing, false));
    EXPECT_EQ(c.GetErrorCount(), 1u);
    EXPECT_FALSE(c.GetAttribute("z", missing, true));
    EXPECT_EQ(c.GetErrorCount(), 2u);
    EXPECT_EQ(missing, "unchanged");
}

TEST(CXmlArchiveReader, HasContent)
{
    CXmlArchive r = CXmlArchive::FromText("<R><E/><T>x</T><C><x/></C><W>  </W></R>", true);
    r.FindElement("R", false, true);
    CXmlArchive c = r.GetElementArchive(true);
    // Without a current element there is no content.
    EXPECT_FALSE(c.HasContent());
    // An empty or whitespace-only element has no content; text or a child element does.
    const std::pair<const char*, bool> cases[] = {{"E", false}, {"T", true}, {"C", true}, {"W", false}};
    for (const auto& [element, expected] : cases) {
        c.FindElement(element, false, true);
        EXPECT_EQ(c.HasContent(), expected) << element;
    }
}

TEST(CXmlArchiveReader, TextDecoding)
{
    struct Case { const char* raw; const char* text; };
    const Case cases[] = {
        {"a&x9;b&amp;c&lt;d&gt;e", "a\tb&c<d>e"},
        {"&quot;&apos;&#65;", "&quot;&apos;&#65;"},
        {"a & b &amp; c", "a & b & c"},
        {"x&amp", "x&amp"},
        {"\n\t\tline1\n\t\tline2\n\t", "line1\nline2"},
        {"\n\tone\n", "one"},
        {"\nx", "\nx"},
        {"\t a \t", " a "},
        {"", ""},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string("<E>") + c.raw + "</E>";
        CXmlArchive r = CXmlArchive::FromText(doc.c_str(), true);
        // The old value is overwritten even when the decoded text is empty.
        std::string text = "old";
        ASSERT_TRUE(r.FindElement("E", false, true)) << c.raw;
        EXPECT_TRUE(r.GetText(text));
        EXPECT_EQ(text, c.text) << c.raw;
    }
}

TEST(CXmlArchiveReader, GettersWithoutCurrentElementFailAndKeepOutput)
{
    // FromText alone sets no current element, so every getter below fails.
    CXmlArchive r = CXmlArchive::FromText("<E>5</E>", true);
    int64_t i64 = 1;
    int32_t i32 = 2;
    uint16_t u16 = 3;
    bool b = true;
    double d = 4;
    std::wstring w = L"w";
    std::string s = "s";
    EXPECT_FALSE(r.GetInt64(i64));
    EXPECT_FALSE(r.GetInt32(i32));
    EXPECT_FALSE(r.GetUInt16(u16));
    EXPECT_FALSE(r.GetBool(b));
    EXPECT_FALSE(r.GetDouble(d));
    EXPECT_FALSE(r.GetCString(w));
    EXPECT_FALSE(r.GetText(s));
    EXPECT_FALSE(r.GetAttribute("a", s, false));
    // Each failed call counts one error, the attribute read with required=false included.
    EXPECT_EQ(r.GetErrorCount(), 8u);
    // 1 + 2 + 3 + 4 = 10 shows none of the numbers was touched.
    EXPECT_EQ(i64 + i32 + u16 + d, 10);
    EXPECT_TRUE(b);
    EXPECT_EQ(w + L"", L"w");
    EXPECT_EQ(s, "s");
}

TEST(CXmlArchiveReader, IntegerTexts)
{
    // Each text is read by all four integer getters; b is preset to the opposite so any change
    // shows.
    struct Case { const char* text; int64_t i64; int32_t i32; uint16_t u16; bool b; };
    const Case cases[] = {
        {"12abc", 12, 12, 12, true},
        {"-1", -1, -1, 65535, true},
        {"", 0, 0, 0, false},
        {"  +7", 7, 7, 7, true},
        {"0x10", 0, 0, 0, false},
        {"4294967297", 4294967297LL, 1, 1, true},
        {"99999999999999999999", INT64_MAX, -1, 65535, true},
        {"-99999999999999999999", INT64_MIN, 0, 0, true},
        {"-9223372036854775808", INT64_MIN, 0, 0, true},
    };
    for (const Case& c : cases) {
        const std::string doc = std::string("<E>") + c.text + "</E>";
        CXmlArchive r = CXmlArchive::FromText(doc.c_str(), true);
        r.FindElement("E", false, true);
        int64_t i64 = -5;
        int32_t i32 = -5;
        uint16_t u16 = 5;
        bool b = !c.b;
        // All four getters must succeed for every case.
        EXPECT_TRUE(r.GetInt64(i64) && r.GetInt32(i32) && r.GetUInt16(u16) && r.GetBool(b));
        EXPECT_EQ(i64, c.i64) << c.text;
        EXPECT_EQ(i32, c.i32) << c.text;
        EXPECT_EQ(u16, c.u16) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
    }

    CXmlArchive r = CXmlArchive::FromText("<E a=\"-1\" b=\"4294967301\"/>", true);
    r.FindElement("E", false, true);
    uint64_t a = 0;
    uint32_t low = 0;
    // "-1" read as uint64 gives UINT64_MAX.
    EXPECT_TRUE(r.GetAttributeUInt64("a", a, true));
    EXPECT_EQ(a, UINT64_MAX);
    // 4294967301 is 2^32 + 5, so the uint32 keeps 5.
    EXPECT_TRUE(r.GetAttributeUInt32("b", low, true));
    EXPECT_EQ(low, 5u);
}

TEST(CXmlArchiveReader, DoubleTexts)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Comma and point both parse; infinities parse in several spellings; garbage gives 0; leading
    // spaces and trailing junk are ignored.
    const std::pair<const char*, double> cases[] = {
        {"3,5", 3.5}, {"3.5", 3.5}, {"INF", inf}, {"-inf", -inf}, {"-1.#INF", -inf},
        {"1.#INF", inf}, {"abc", 0.0}, {" -2.5e3x", -2500.0}, {"0.10000000000000001", 0.1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseXmlDouble(text), expected) << text;
    // Every NaN spelling, signed or not, gives one and the same bit pattern.
    for (const char* text : {"-nan(ind)", "NaN", "nan", "-1.#QNAN"}) {
        const double v = ParseXmlDouble(text);
        EXPECT_EQ(std::bit_cast<uint64_t>(v), 0x7FF8000000000000ull) << text;
    }

    CXmlArchive r = CXmlArchive::FromText("<E>garbage</E>", true);
    r.FindElement("E", false, true);
    double d = 9;
    // Unparsable text reads as 0.0 and still succeeds without an error.
    EXPECT_TRUE(r.GetDouble(d));
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(r.GetErrorCount(), 0u);
}

TEST(CXmlArchiveReader, WideTextByDeclaredEncoding)
{
    struct Case { const char* doc; bool ok; std::wstring text; };
    // The declared encoding picks the decoding; without one the text is read as UTF-8; a failure
    // counts one error and leaves the old text.
    const Case cases[] = {
        {"<?xml version=\"1.0\" encoding=\"Windows-1252\"?><E>\xE4\x80\x81</E>", true, L"\u00E4\u20AC\u0081"},
        {"<E>\xE4</E>", false, L"old"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><E>\xC3\xA4&amp;</E>", true, L"\u00E4&"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><E>\xE4</E>", false, L"old"},
        {"<E>\xF0\x9F\x98\x80</E>", true, L"\U0001F600"},
        {"<E>\xED\xA0\x80</E>", false, L"old"},   // encoded surrogate
        {"<E>\xC0\xAF</E>", false, L"old"},       // overlong
        {"<E></E>", true, L""},
    };
    for (const Case& c : cases) {
        CXmlArchive r = CXmlArchive::FromText(c.doc, true);
        r.FindElement("E", false, true);
        std::wstring text = L"old";
        EXPECT_EQ(r.GetWString(text), c.ok) << c.doc;
        EXPECT_EQ(text, c.text) << c.doc;
        EXPECT_EQ(r.GetErrorCount(), c.ok ? 0u : 1u) << c.doc;
    }
}

TEST(CXmlArchiveReader, ReparseTurnsAWriterIntoAReader)
{
    // Reparse turns the writer's output into a parsed tree, after which the archive only reads.
    CXmlArchive w(true);
    w.BeginElement("Trace", true);
    w.AddElementInt64("Version", 3);
    w.EndElement(true);
    w.Reparse();
    int64_t version = 0;
    EXPECT_TRUE(w.FindElement("Trace", false, true));
    CXmlArchive t = w.GetElementArchive(true);
    EXPECT_TRUE(t.FindElement("Version", false, true) && t.GetInt64(version));
    EXPECT_EQ(version, 3);
    // Writing after Reparse fails and counts.
    EXPECT_FALSE(w.AddElementInt64("More", 1));
    EXPECT_EQ(w.GetErrorCount(), 1u);
    // The output text, declaration included, is still there.
    EXPECT_EQ(w.GetOutput().substr(0, kDecl.size()), kDecl);
}

// ---------------------------------------------------------------- nesting

std::string Repeated(const std::string& part, size_t count)
{
    // Concatenates count copies of part; zero gives an empty string.
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += part;
    return text;
}

std::string Nested(size_t levels, const std::string& inner = "x")
{
    // For example Nested(2) is "<a><a>x</a></a>".
    return Repeated("<a>", levels) + inner + Repeated("</a>", levels);
}

// How many element levels the parsed tree holds below the archive's scope.
size_t TreeDepth(CXmlArchive& archive)
{
    // Zero when the scope holds no element; quiet children keep the walk from counting errors
    // anywhere.
    size_t deepest = 0;
    std::string name;
    for (bool ok = archive.NextElement(name, false); ok; ok = archive.NextElement(name, true)) {
        CXmlArchive child = archive.GetElementArchive(false);
        deepest = std::max(deepest, 1 + TreeDepth(child));
    }
    return deepest;
}

TEST(CXmlArchiveReader, NestingBeyondTheLimitIsAParseError)
{
    // MaxXmlNesting levels parse; one more must be refused.
    const std::string tooDeep = Nested(MaxXmlNesting + 1);
    const struct {
        const char* what;
        std::string text;
        bool readable;
    } cases[] = {
        {"at the limit", Nested(MaxXmlNesting), true},
        {"one level more", tooDeep, false},
        {"one level more after the declaration", kDecl + "\n" + tooDeep, false},
        {"in a second top-level element", "<First/>" + tooDeep, false},
        {"empty elements at the limit", Nested(MaxXmlNesting - 1, "<b/><c x='1' />"), true},
        {"an empty element one level more", Nested(MaxXmlNesting, "<b/>"), false},
        {"the same in a comment", Nested(MaxXmlNesting - 1, "<!--" + tooDeep + "-->"), true},
        {"the same in CDATA", Nested(MaxXmlNesting - 1, "<![CDATA[" + tooDeep + "]]>"), true},
        {"the same in an instruction", Nested(MaxXmlNesting - 1, "<?pi " + tooDeep + "?>"), true},
        {"the same in an attribute value", "<a v='" + tooDeep + "'/>", true},
        {"the same in a document type", "<!DOCTYPE a [" + tooDeep + "]>" + Nested(MaxXmlNesting), true},
        {"a hundred thousand levels", Nested(100000), false},
        {"a hundred thousand unclosed levels", Repeated("<a>", 100000), false},
    };
    for (const auto& c : cases) {
        CXmlArchive r = CXmlArchive::FromText(c.text.c_str(), true);
        // Readable means the parse gave no error.
        EXPECT_EQ(r.GetErrorCount() == 0, c.readable) << c.what;
        if (!c.readable) {
            // Nothing of the refused text is left to read.
            std::string name;
            // A refused text keeps no tree at all, not even a complete first top-level element.
            EXPECT_EQ(TreeDepth(r), 0u) << c.what;
            EXPECT_FALSE(r.NextElement(name, false)) << c.what;
        }
    }
}

TEST(CXmlArchiveReader, NestingIsMeasuredAsTheParserReads)
{
    // Random well-formed texts whose markup opens, closes and hides levels,
    // some of them damaged by a few edits. Where the parse succeeds the
    // measure is the depth of the tree; where it fails the measure is never
    // below what was kept before the error. Wherever the parser itself reads
    // a text whole, with the archive's flags or its default ones, the
    // measure of that reading gives the depth and the node count of its tree.
    const char* const opening[] = {"<a>", "<c k='v'>", "<d k=\"<e>\" >", "<q'>"};
    // Pieces whose "<a>" sits inside a comment, CDATA, instruction or attribute, plus fragments of
    // declarations and document types.
    const char* const hidden[] = {"<!--<a>-->",       "<![CDATA[<a>]]>", "<?p <a>?>", "<f v='<a><a>' />",
                                  "<!x <a>",          "<!y[>",           "]>",        "<?xml v='?>' ?>"};
    const char alphabet[] = "<>/='\"!?[]- tx";
    // The flags the archive's parse is matched against: non-destructive parsing with declaration
    // nodes.
    constexpr int kArchiveFlags = rapidxml::parse_non_destructive | rapidxml::parse_declaration_node;
    uint32_t seed = 4711;
    const auto next = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    size_t parsedNested = 0;
    size_t comparedShapes[2] = {0, 0};
    for (int round = 0; round < 6000; ++round) {
        const uint32_t start = next() % 4;
        // About half the texts start with a document type or a declaration holding "?>" inside a
        // quoted value.
        std::string text = start == 0 ? "<!DOCTYPE t [<a>[]]>" : start == 1 ? "<?xml version='1.0' x=\"?>\" ?>" : "";
        size_t open = 0;
        // One to thirty random steps; a close is only written while a level is open.
        for (uint32_t n = 1 + next() % 30; n > 0; --n) {
            switch (next() % 7) {
            case 0: case 1: text += opening[next() % std::size(opening)]; ++open; break;
            case 2: case 3: if (open > 0) { text += "</a>"; --open; } break;
            case 4: text += "<b/>"; break;
            case 5: text += hidden[next() % std::size(hidden)]; break;
            default: text += open > 0 ? "t" : " "; break;
            }
        }
        // Closes all levels still open before the edits.
        text += Repeated("</a>", open);
        // Zero to two single-character edits, so many texts stay unchanged.
        for (uint32_t edits = next() % 3; edits > 0 && !text.empty(); --edits) {
            const size_t pos = next() % text.size();
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
            case 0: text[pos] = c; break;
            case 1: text.erase(pos, 1); break;
            default: text.insert(pos, 1, c); break;
            }
        }
        CXmlArchive r = CXmlArchive::FromText(text.c_str(), true);
        // The measure runs on the same text with the archive's nesting limit.
        const size_t measured = MeasureXmlNesting(text.c_str(), MaxXmlNesting);
        const size_t tree = TreeDepth(r);
        if (r.GetErrorCount() == 0) {
            EXPECT_EQ(measured, tree) << text;
            parsedNested += tree >= 3 ? 1 : 0;
        } else {
            // After a parse error the tree holds only what was kept, so it may be shallower than
            // the measure.
            EXPECT_GE(measured, tree) << text;
        }
        // The shape reached by the parser with the archive's flags and with no flags; empty when
        // that parse does not succeed.
        const std::optional<XmlShape> parsed[] = {ParsedXmlShape<kArchiveFlags>(text), ParsedXmlShape<0>(text)};
        // The declaration reading paired with each flag set: attributes with declaration nodes,
        // skipped to its end without them.
        const XmlDeclaration readings[] = {XmlDeclaration::Attributes, XmlDeclaration::SkippedToEnd};
        for (int i = 0; i < 2; ++i) {
            if (!parsed[i])
                continue;
            const XmlShape shape = MeasureXmlShape(text.c_str(), 1000, readings[i]);
            EXPECT_EQ(shape.depth, parsed[i]->depth) << i << " " << text;
            EXPECT_EQ(shape.nodes, parsed[i]->nodes) << i << " " << text;
            comparedShapes[i] += parsed[i]->depth >= 3 ? 1 : 0;
        }
    }
    // Enough rounds must reach depth three or more for each comparison to carry weight.
    EXPECT_GT(parsedNested, 100u);
    EXPECT_GT(comparedShapes[0], 100u);
    EXPECT_GT(comparedShapes[1], 100u);
}

} // namespace
