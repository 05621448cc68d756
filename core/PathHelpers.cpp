/*
 * Path and file-name helpers: splitting the folder off a slash-separated path, finding the files
 * of loaded modules, cleaning and numbering file names, shortening text to a pixel width and
 * building file-dialog filters. CompactPathToWidth measures through an ITextExtent, so it works
 * with any font metric, and it removes surrogate pairs whole. All path work here treats '/' as the
 * only separator.
 */
#include "core/PathHelpers.h"

#include "core/TextCutWatch.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <dlfcn.h>
#include <link.h>
#include <system_error>

namespace {

void TrimRight(std::wstring& text)
{
    while (!text.empty() && std::iswspace(static_cast<wint_t>(text.back())))
        text.pop_back();
}

bool IsInvalidFileNameChar(wchar_t c)
{
    return c < 32 || std::wstring_view(L"\"*/:<>?\\|").find(c) != std::wstring_view::npos;
}

bool IsLowHalfOfPair(const std::wstring& text, std::size_t pos)
{
    return pos > 0 && IsSurrogatePairAt(text, pos - 1);
}

SIZE Measure(const ITextExtent& extent, const std::wstring& a, const std::wstring& b, const std::wstring& c)
{
    return extent.GetTextExtent(a + b + c);
}

} // namespace

std::filesystem::path RemoveFileSpec(const std::filesystem::path& path)
{
    const std::string& text = path.native();
    const std::size_t slash = text.rfind('/');
    // A name without a slash has no folder part. "/x" keeps the root "/", and "a/b/c" gives "a/b".
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : text.substr(0, slash);
}

std::filesystem::path GetPathFolder(const std::filesystem::path& path)
{
    const std::filesystem::path folder = RemoveFileSpec(path);
    if (folder.empty())
        return {};
    std::string normal = folder.lexically_normal().native();
    // lexically_normal leaves a trailing slash after a dropped ".." ("a/b/.." becomes "a/"); it is
    // removed everywhere except on the root itself.
    if (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::filesystem::path GetModuleFilePath(HMODULE module)
{
    if (!module) {
        std::error_code error;
        // For the program itself, the kernel's link to the running executable gives the path; the
        // result is empty when the link cannot be read.
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : self;
    }
    link_map* map = nullptr;
    // For any other handle, the loader's link-map entry names the file; the result is empty when
    // the look-up fails.
    if (dlinfo(reinterpret_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

std::filesystem::path GetModuleFolder(HMODULE module)
{
    return GetPathFolder(GetModuleFilePath(module));
}

std::wstring MakeValidFileName(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    bool inInvalidRun = false;
    for (const wchar_t c : text) {
        if (IsInvalidFileNameChar(c)) {
            // A run of invalid characters becomes one underscore: "a<>b" gives "a_b".
            if (!inInvalidRun)
                result += L'_';
            inInvalidRun = true;
        } else {
            result += c;
            inInvalidRun = false;
        }
    }
    return result;
}

void SetNumberSuffix(std::wstring& name, int n)
{
    TrimRight(name);
    const std::size_t open = name.rfind(L'(');
    // Removes an existing suffix with at least one digit in parentheses. With n = 4, "Report (3)"
    // becomes "Report (4)", while "Report ()" keeps its parentheses and gets " (4)" appended.
    if (open != std::wstring::npos && name.size() - open > 2 && name.back() == L')'
        && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(open) + 1, name.end() - 1,
                       [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
        name.erase(open);
        TrimRight(name);
    }
    wchar_t suffix[24];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L" (%i)", n);
    name += suffix;
}

int CompactPathToWidth(std::wstring& text, const ITextExtent& extent, int maxWidth, bool pathMode, bool keepEnd)
{
    int width = extent.GetTextExtent(text).cx;
    std::wstring prefix;
    std::wstring middle = text;
    std::wstring suffix;
    // Splits at the first and last slash: prefix before the first, middle between them, suffix
    // from the last on. With fewer than two slashes the whole text is the middle.
    if (pathMode) {
        const std::size_t first = text.find(L'/');
        const std::size_t last = text.rfind(L'/');
        if (first != std::wstring::npos && first < last) {
            prefix = text.substr(0, first);
            middle = text.substr(first, last - first);
            suffix = text.substr(last);
        }
    }

    if (middle.size() > 1) {
        std::size_t n = middle.size();
        for (;;) {
            const SIZE size = Measure(extent, prefix, middle, suffix);
            width = size.cx;
            if (width <= maxWidth)
                break;
            // Dividing by the text height drops only a few characters per
            // round, so the text approaches the width from above.
            const int height = std::max(size.cy, 1);
            // Width 300, maxWidth 200 and height 16 give 100 / 16 = 6, halved to 3 characters
            // dropped; at least 1 and at most n - 1.
            const std::size_t d = static_cast<std::size_t>(((width - maxWidth) / height) / 2);
            const std::size_t target = n - (d < 1 ? 1 : std::min(d, n - 1));
            while (n > target && n > 0) {
                const std::size_t at = keepEnd ? middle.size() - n : n - 1;
                // keepEnd drops from the front of the kept tail, otherwise from the end of the
                // kept head; a surrogate pair goes as a whole.
                const bool pair = keepEnd ? IsSurrogatePairAt(middle, at) : IsLowHalfOfPair(middle, at);
                n -= pair ? std::min<std::size_t>(2, n) : 1;
            }
            if (n == 0)
                break;
            middle = keepEnd ? L"..." + middle.substr(middle.size() - n) : middle.substr(0, n) + L"...";
            if (n < 2)
                break;
        }
    }

    if (suffix.size() > 2) {
        std::size_t k = suffix.size();
        for (;;) {
            width = Measure(extent, prefix, middle, suffix).cx;
            if (width <= maxWidth)
                break;
            // The suffix is cut from its end, so its leading slash stays; the loop stops before
            // that slash would go.
            k -= IsLowHalfOfPair(suffix, k - 1) ? 2 : 1;
            if (k <= 1)
                break;
            suffix = suffix.substr(0, k) + L"...";
            if (k < 3)
                break;
        }
    }

    const std::wstring shown = prefix + middle + suffix;
    TextCutWatch::Report(text, shown);
    text = shown;
    return width;
}

void GetDocumentFileFilter(const std::vector<DocumentTypeFilter>& types, std::wstring& filter,
                           std::wstring& defaultExt)
{
    filter.clear();
    defaultExt.clear();
    for (const DocumentTypeFilter& type : types)
        filter += type.filterName + L"|*" + type.filterExt + L"|";
    // The default extension is the first type's extension without its first character: ".txt"
    // gives "txt".
    if (!types.empty() && !types.front().filterExt.empty())
        defaultExt = types.front().filterExt.substr(1);
}
