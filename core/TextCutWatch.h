#pragma once
// Tells which texts were shortened to fit their room on the calling thread:
// a layout check draws a window inside a watch and asks what it had to cut.
// The shortening helpers report to the innermost watch of their thread.

#include <string>
#include <string_view>
#include <vector>

class TextCutWatch {
public:
    struct Cut {
        std::wstring original;
        std::wstring shown;
    };

    TextCutWatch();
    ~TextCutWatch();
    TextCutWatch(const TextCutWatch&) = delete;
    TextCutWatch& operator=(const TextCutWatch&) = delete;

    const std::vector<Cut>& GetCuts() const { return m_cuts; }
    void Clear() { m_cuts.clear(); }

    // Called by whatever shortens a text for its room.
    static void Report(std::wstring_view original, std::wstring_view shown);

private:
    TextCutWatch* m_outer;
    std::vector<Cut> m_cuts;
};
