/*
 * Parses the compiled-in tab-separated string tables into maps from id to wide text, and builds
 * each language's map once, on first use. ParseStringTable splits the text into lines, drops
 * comments and lines without a numeric id, and unescapes the rest. EnglishStrings and
 * GermanStrings keep their map in a function-local static, so later calls share it.
 * LoadEnglishString looks ids up in the English map.
 */
#include "core/StringTable.h"

#include "core/TextCodec.h"

#include <charconv>

// The tables' text, generated from resources/strings at configure time.
extern const char kEnglishStringTableText[];
extern const char kGermanStringTableText[];

namespace {

std::wstring Unescape(std::string_view utf8)
{
    std::wstring in;
    (void)textcodec::DecodeUtf8(utf8, in, true);
    std::wstring out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != L'\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        switch (in[++i]) {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        default: out += in[i]; break;
        }
    }
    return out;
}

} // namespace

StringTable ParseStringTable(std::string_view text)
{
    StringTable table;
    while (!text.empty()) {
        // find answers npos on a last line without a newline, and min turns that into the text's
        // end.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
            continue;
        UINT id = 0;
        // The id must fill everything before the tab, so "12x<TAB>text" or an empty id drops the
        // line. A repeated id keeps the later line's text.
        const auto [next, error] = std::from_chars(line.data(), line.data() + tab, id);
        if (error == std::errc() && next == line.data() + tab)
            table[id] = Unescape(line.substr(tab + 1));
    }
    return table;
}

const StringTable& EnglishStrings()
{
    static const StringTable table = ParseStringTable(kEnglishStringTableText);
    return table;
}

const StringTable& GermanStrings()
{
    static const StringTable table = ParseStringTable(kGermanStringTableText);
    return table;
}

std::wstring LoadEnglishString(UINT id)
{
    const auto it = EnglishStrings().find(id);
    return it != EnglishStrings().end() ? it->second : std::wstring();
}
