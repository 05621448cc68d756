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

// How deep the parser nests elements while it reads this zero-terminated text
// (a top-level element is depth 1), up to where it ends or meets its first
// syntax error. Counting stops at limit + 1. One pass over the text that
// follows the parser's own grammar, so comments, CDATA, processing
// instructions, the document type and attribute values open no level.
std::size_t MeasureXmlNesting(const char* text, std::size_t limit);
