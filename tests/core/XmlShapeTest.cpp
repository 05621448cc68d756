// Markup the nesting and node measure must read as the parser does, under
// both ways of reading a declaration (the random texts compared with the
// parser's own trees are in CXmlArchiveTest.cpp).

#include "core/XmlNesting.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
