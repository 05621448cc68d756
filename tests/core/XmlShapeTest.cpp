// The nesting and node measure against the parser itself, under both ways
// of reading a declaration.

#include "ParsedXmlShape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

constexpr int kArchiveFlags = rapidxml::parse_non_destructive | rapidxml::parse_declaration_node;
constexpr int kDefaultFlags = 0;

TEST(XmlShape, MarkupIsReadAsTheParserReadsIt)
{
    const struct {
        const char* text;
        XmlDeclaration declaration;
        std::size_t depth;
        std::size_t nodes;
    } cases[] = {
        {"<r><!x[><a><a></a></a>]></r>", XmlDeclaration::Attributes, 3, 4},
        {"<r><x'><a/></x'></r>", XmlDeclaration::Attributes, 3, 3},
        {"<r><!DOCTYPE d [<a><a>]><a/></r>", XmlDeclaration::Attributes, 2, 2},
        {"<?xml v=\"?><r><a/></r>\"?>", XmlDeclaration::Attributes, 0, 2},
        {"<?xml v=\"?><r><a/></r>\"?>", XmlDeclaration::SkippedToEnd, 2, 2},
        {"<r a='1' b=\"2\">t<![CDATA[<a>]]><!--<a>--><?p <a>?>t</r>", XmlDeclaration::SkippedToEnd, 1, 6},
    };
    for (const auto& c : cases) {
        const XmlShape shape = MeasureXmlShape(c.text, 100, c.declaration);
        EXPECT_EQ(shape.depth, c.depth) << c.text;
        EXPECT_EQ(shape.nodes, c.nodes) << c.text;
    }
}

TEST(XmlShape, DepthAndNodesAreThoseOfTheParsedTree)
{
    // Random texts whose markup opens, closes and hides levels, some damaged
    // by a few edits. Wherever the parser reads a text whole, the measure
    // gives the depth and the node count of the tree it built.
    const char* const opening[] = {"<a>", "<c k='v'>", "<d k=\"<e>\" >", "<q'>"};
    const char* const hidden[] = {"<!--<a>-->", "<![CDATA[<a>]]>", "<?p <a>?>", "<f v='<a><a>' />", "<!x <a>",
                                  "<!y[>",      "]>",              "<?xml v='?>' ?>"};
    const char alphabet[] = "<>/='\"!?[]- tx";
    std::uint32_t seed = 1234;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    int compared[2] = {0, 0};
    for (int round = 0; round < 6000; ++round) {
        std::string text = next() % 4 == 0 ? "<?xml version='1.0' x=\"?>\" ?>" : "";
        std::size_t open = 0;
        for (std::uint32_t n = 1 + next() % 30; n > 0; --n) {
            switch (next() % 7) {
            case 0: case 1: text += opening[next() % std::size(opening)]; ++open; break;
            case 2: case 3: if (open > 0) { text += "</a>"; --open; } break;
            case 4: text += "<b/>"; break;
            case 5: text += hidden[next() % std::size(hidden)]; break;
            default: text += open > 0 ? "t" : " "; break;
            }
        }
        text += std::string(open, ' ');
        for (; open > 0; --open)
            text += "</a>";
        for (std::uint32_t edits = next() % 3; edits > 0 && !text.empty(); --edits) {
            const std::size_t pos = next() % text.size();
            const char c = alphabet[next() % (sizeof alphabet - 1)];
            switch (next() % 3) {
            case 0: text[pos] = c; break;
            case 1: text.erase(pos, 1); break;
            default: text.insert(pos, 1, c); break;
            }
        }
        if (const auto parsed = ParsedXmlShape<kArchiveFlags>(text)) {
            const XmlShape measured = MeasureXmlShape(text.c_str(), 1000, XmlDeclaration::Attributes);
            EXPECT_EQ(measured.depth, parsed->depth) << text;
            EXPECT_EQ(measured.nodes, parsed->nodes) << text;
            compared[0] += parsed->depth >= 3 ? 1 : 0;
        }
        if (const auto parsed = ParsedXmlShape<kDefaultFlags>(text)) {
            const XmlShape measured = MeasureXmlShape(text.c_str(), 1000, XmlDeclaration::SkippedToEnd);
            EXPECT_EQ(measured.depth, parsed->depth) << text;
            EXPECT_EQ(measured.nodes, parsed->nodes) << text;
            compared[1] += parsed->depth >= 3 ? 1 : 0;
        }
    }
    EXPECT_GT(compared[0], 100);
    EXPECT_GT(compared[1], 100);
}

} // namespace
