#pragma once
// The XML parser descends one call per element level, so a text nested deep
// enough exhausts the thread's stack. Every text is measured before it is
// parsed, and one nested deeper than MaxXmlNesting is refused.

#include <cstddef>

// The records the program writes (documents with their views, plug-in and
// stored settings, enumeration tables) nest six levels at most; 256 leaves
// room for texts written by later versions and needs well under a megabyte
// of stack even in an instrumented build.
inline constexpr std::size_t MaxXmlNesting = 256;

// How the parser reads a declaration "<?xml ...?>": with its attributes, as
// the archive's parse flags have it, or passed over up to the first "?>", as
// the parser's default flags have it.
enum class XmlDeclaration { Attributes, SkippedToEnd };

// What the parser makes of a zero-terminated text, up to where it ends or
// meets its first syntax error: how deep it nests elements (a top-level
// element is depth 1) and how many nodes it allocates (elements, attributes,
// data and CDATA sections, the declaration when it has attributes).
struct XmlShape {
    std::size_t depth = 0;
    std::size_t nodes = 0;
};

// One pass over the text that follows the parser's own grammar, so comments,
// CDATA, processing instructions, the document type, attribute values and
// any other "<!" markup open no level. Measuring stops once the depth
// reaches depthLimit + 1.
XmlShape MeasureXmlShape(const char* text, std::size_t depthLimit, XmlDeclaration declaration);

// The depth of MeasureXmlShape for the archive's grammar.
std::size_t MeasureXmlNesting(const char* text, std::size_t limit);
