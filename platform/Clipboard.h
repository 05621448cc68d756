#pragma once
// The system clipboard's text. Text from other programs arrives as they put
// it there (any length, line breaks, NULs); only malformed UTF-16, a
// surrogate without its partner, is dropped on the way in.

#include <optional>
#include <string>

namespace plat {

class Clipboard {
public:
    // The Unicode text on the clipboard; none when it holds no text.
    static std::optional<std::wstring> GetText();
    // Replaces the clipboard's contents with the text.
    static bool SetText(const std::wstring& text);
    static void Clear();
};

} // namespace plat
