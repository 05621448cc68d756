/*
 * Finds a tag's end, ignoring ">" inside a quote that is opened and closed by the same quote
 * character.
 */
#include "core/XmlTagEnd.h"

std::size_t PastXmlTagEnd(std::string_view text, std::size_t pos)
{
    char quote = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return pos + 1;
        }
    }
    // Also reached when a quote is left unclosed.
    return text.size();
}
