/*
 * Builds a Menu from line-based text in which each non-blank line not starting with # is POPUP
 * "title", END, SEPARATOR or ITEM id "text". Popups nest on a stack and are appended to the
 * enclosing menu when their END is read. Any unknown line, bad item or unbalanced END yields no
 * menu at all.
 */
#include "platform/MenuResource.h"

#include "core/TextHelpers.h"
#include "platform/Resources.h"

#include <sstream>
#include <vector>

namespace plat {

namespace {

// The text between the first and the last double quote, with \t and \\ resolved.
bool QuotedText(const std::string& line, std::wstring& text)
{
    // Quotes inside the text survive, because only the outermost pair delimits it. A backslash
    // takes the next character literally, except that \t becomes a tab, and a trailing lone
    // backslash stays.
    size_t first = line.find('"');
    size_t last = line.rfind('"');
    if (first == std::string::npos || last == first)
        return false;
    std::string raw = line.substr(first + 1, last - first - 1);
    std::string resolved;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            ++i;
            resolved += raw[i] == 't' ? '\t' : raw[i];
            continue;
        }
        resolved += raw[i];
    }
    text = Utf8ToWide(resolved);
    return true;
}

} // namespace

std::unique_ptr<Menu> ParseMenuText(const std::string& text)
{
    auto root = std::make_unique<Menu>();
    root->CreateMenu();
    // Open popups with the texts they will be appended under.
    std::vector<std::pair<std::unique_ptr<Menu>, std::wstring>> open;
    // The innermost open popup, or the root when none is open.
    auto current = [&]() -> Menu& { return open.empty() ? *root : *open.back().first; };
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string body = line.substr(start);
        if (body.rfind("POPUP", 0) == 0) {
            std::wstring title;
            if (!QuotedText(body, title))
                return nullptr;
            auto popup = std::make_unique<Menu>();
            popup->CreatePopupMenu();
            open.emplace_back(std::move(popup), title);
        } else if (body.rfind("END", 0) == 0) {
            if (open.empty())
                return nullptr;
            // A popup is attached only once it is closed, so all of its items are already in
            // place.
            auto [popup, title] = std::move(open.back());
            open.pop_back();
            current().AppendPopup(std::move(popup), title);
        } else if (body.rfind("SEPARATOR", 0) == 0) {
            current().AppendMenu(MF_SEPARATOR);
        } else if (body.rfind("ITEM", 0) == 0) {
            std::wstring itemText;
            unsigned long id = 0;
            try {
                // stoul skips leading spaces and stops at the first non-digit, so ITEM 101 "Open"
                // gives 101; with no digits it throws.
                id = std::stoul(body.substr(4));
            } catch (const std::exception&) {
                return nullptr;
            }
            // An id outside 1 to 0xFFFF rejects the whole text.
            if (id == 0 || id > 0xFFFF || !QuotedText(body, itemText))
                return nullptr;
            current().AppendMenu(MF_STRING, UINT(id), itemText);
        } else {
            return nullptr;
        }
    }
    // A POPUP left without its END also rejects the text.
    if (!open.empty())
        return nullptr;
    return root;
}

std::unique_ptr<Menu> LoadMenu(UINT id)
{
    std::vector<unsigned char> data;
    // The resource bytes are read as UTF-8 text in the same format.
    if (!LoadResourceData(id, L"MENU", data))
        return nullptr;
    return ParseMenuText(std::string(data.begin(), data.end()));
}

} // namespace plat
