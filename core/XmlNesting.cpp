/*
 * Measures how deeply the elements of an XML text nest, and how many nodes it holds, by stepping
 * through it without building a tree. MeasureXmlShape runs one NestingScanner over a
 * NUL-terminated text. Measure loops over nodes while counting open elements, and each private
 * Skip helper consumes one construct and reports failure. The scan ends at the end of the text, at
 * the first failing construct, or once the depth passes the limit, and the shape gathered by then
 * is the result.
 */
#include "core/XmlNesting.h"

#include <cstring>

namespace {

// The parser's character classes.
bool IsWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsNameChar(char c)
{
    return c != '\0' && !IsWhitespace(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameChar(char c)
{
    return IsNameChar(c) && c != '<' && c != '=' && c != '!';
}

// Walks the text as the parser does, without building anything. Every step
// fails where the parser would stop with an error: nothing after that point
// is ever parsed, so nothing after it counts.
class NestingScanner {
public:
    NestingScanner(const char* text, XmlDeclaration declaration) : m_p(text), m_declaration(declaration) {}

    XmlShape Measure(std::size_t limit)
    {
        // A UTF-8 byte order mark is passed over; strncmp stops at a terminating NUL, so a shorter
        // text is not overrun.
        if (std::strncmp(m_p, "\xEF\xBB\xBF", 3) == 0)
            m_p += 3;
        std::size_t depth = 0;
        for (;;) {
            SkipWhitespace();
            if (*m_p == '\0')
                return m_shape;
            if (*m_p != '<') {
                // Text between nodes: data inside an element, an error outside.
                if (depth == 0)
                    return m_shape;
                // Each run of text counts as one node.
                ++m_shape.nodes;
                while (*m_p != '<' && *m_p != '\0')
                    ++m_p;
                continue;
            }
            // Only the depth is kept, so an end tag closes the innermost level without its name
            // being compared. At depth 0, "</" goes to SkipNode and fails on the empty name.
            if (depth > 0 && m_p[1] == '/') {
                if (!SkipEndTag())
                    return m_shape;
                --depth;
                continue;
            }
            ++m_p;
            const Node node = SkipNode();
            if (node == Node::Failed)
                return m_shape;
            // Elements raise the depth even when empty, markup never does: "<a><b/></a>" measures
            // 2. The scan stops once past the limit, so the result is at most limit + 1.
            if (node != Node::Markup && depth + 1 > m_shape.depth) {
                m_shape.depth = depth + 1;
                if (m_shape.depth > limit)
                    return m_shape;
            }
            if (node == Node::OpenElement)
                ++depth;
        }
    }

private:
    void SkipWhitespace()
    {
        while (IsWhitespace(*m_p))
            ++m_p;
    }

    // Moves past the next occurrence of terminator; an unterminated construct fails.
    bool SkipPast(const char* terminator)
    {
        const char* end = std::strstr(m_p, terminator);
        if (end == nullptr)
            return false;
        m_p = end + std::strlen(terminator);
        return true;
    }

    bool SkipEndTag()
    {
        m_p += 2;
        while (IsNameChar(*m_p))
            ++m_p;
        SkipWhitespace();
        if (*m_p != '>')
            return false;
        ++m_p;
        return true;
    }

    enum class Node { Failed, Markup, EmptyElement, OpenElement };

    // A node after its "<"; an open element's content follows.
    Node SkipNode()
    {
        if (*m_p == '?')
            return SkipDeclarationOrInstruction() ? Node::Markup : Node::Failed;
        if (*m_p == '!')
            return SkipMarkup() ? Node::Markup : Node::Failed;
        const char* name = m_p;
        while (IsNameChar(*m_p))
            ++m_p;
        // An element needs a name of at least one character, so "< a" and "<>" fail.
        if (m_p == name)
            return Node::Failed;
        // The element counts before its attributes, and each attribute then counts as one more
        // node.
        ++m_shape.nodes;
        SkipWhitespace();
        if (!SkipAttributes())
            return Node::Failed;
        if (*m_p == '>') {
            ++m_p;
            return Node::OpenElement;
        }
        if (m_p[0] == '/' && m_p[1] == '>') {
            m_p += 2;
            return Node::EmptyElement;
        }
        return Node::Failed;
    }

    bool SkipAttributes()
    {
        // Each attribute needs "=" and a value quoted to the same kind of quote: a="1" and b='x'
        // pass, while c=1 or a bare d fails.
        while (IsAttributeNameChar(*m_p)) {
            ++m_shape.nodes;
            ++m_p;
            while (IsAttributeNameChar(*m_p))
                ++m_p;
            SkipWhitespace();
            if (*m_p != '=')
                return false;
            ++m_p;
            SkipWhitespace();
            const char quote = *m_p;
            if (quote != '\'' && quote != '"')
                return false;
            ++m_p;
            while (*m_p != quote && *m_p != '\0')
                ++m_p;
            if (*m_p != quote)
                return false;
            ++m_p;
            SkipWhitespace();
        }
        return true;
    }

    // A "<?xml " declaration carries attributes when the parser makes a node
    // of it; any other instruction runs to "?>".
    bool SkipDeclarationOrInstruction()
    {
        ++m_p;
        // Matches "xml" in any case followed by whitespace; "<?xml?>" and "<?xml-stylesheet" are
        // ordinary instructions.
        const bool declaration = (m_p[0] == 'x' || m_p[0] == 'X') && (m_p[1] == 'm' || m_p[1] == 'M') &&
                                 (m_p[2] == 'l' || m_p[2] == 'L') && IsWhitespace(m_p[3]);
        if (!declaration || m_declaration == XmlDeclaration::SkippedToEnd)
            return SkipPast("?>");
        m_p += 4;
        ++m_shape.nodes;
        SkipWhitespace();
        if (!SkipAttributes() || m_p[0] != '?' || m_p[1] != '>')
            return false;
        m_p += 2;
        return true;
    }

    // Comments, CDATA, the document type and other "<!" markup.
    bool SkipMarkup()
    {
        // Comments are skipped without counting, and CDATA counts as one node. "<!DOCTYPE" needs
        // whitespace after it, and any other "<!" runs to the next ">".
        if (std::strncmp(m_p, "!--", 3) == 0) {
            m_p += 3;
            return SkipPast("-->");
        }
        if (std::strncmp(m_p, "![CDATA[", 8) == 0) {
            m_p += 8;
            ++m_shape.nodes;
            return SkipPast("]]>");
        }
        if (std::strncmp(m_p, "!DOCTYPE", 8) == 0 && IsWhitespace(m_p[8])) {
            m_p += 9;
            return SkipDocumentType();
        }
        ++m_p;
        return SkipPast(">");
    }

    // Runs to the ">" outside square brackets, which may nest.
    bool SkipDocumentType()
    {
        // A ">" inside brackets does not end it: in <!DOCTYPE d [<!ENTITY e "x">]> only the final
        // ">" does.
        while (*m_p != '>') {
            if (*m_p == '\0')
                return false;
            if (*m_p++ != '[')
                continue;
            // The loop's increment also steps past the "]" that brings the count to zero.
            for (std::size_t brackets = 1; brackets > 0; ++m_p) {
                if (*m_p == '\0')
                    return false;
                if (*m_p == '[')
                    ++brackets;
                else if (*m_p == ']')
                    --brackets;
            }
        }
        ++m_p;
        return true;
    }

    // Read position in the NUL-terminated text, only ever moved forward.
    const char* m_p;
    const XmlDeclaration m_declaration;
    // Counts gathered so far; Measure returns them as they stand on every exit.
    XmlShape m_shape;
};

} // namespace

XmlShape MeasureXmlShape(const char* text, std::size_t depthLimit, XmlDeclaration declaration)
{
    return NestingScanner(text, declaration).Measure(depthLimit);
}

std::size_t MeasureXmlNesting(const char* text, std::size_t limit)
{
    return MeasureXmlShape(text, limit, XmlDeclaration::Attributes).depth;
}
