/*
 * Reads one entry of a VIDEO signal's "VideoFileList" record from an XML archive and turns its
 * recorded path into one the program can open. FindVideoFile steps to the n-th "File" element and
 * reads its attributes, using ParseSeconds for "firstFrameTime". For a finished file it then
 * resolves the element's text against the trace file's folder with IsAbsoluteVideoPath,
 * WithSlashes and BareVideoFileName. VideoSecondsToHundredNanoseconds turns such seconds into
 * 100-ns units.
 */
#include "signals/VideoFileList.h"

#include "core/CXmlArchive.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

// A number with "," or "." as the decimal point and nothing else around it
// but white space.
std::optional<double> ParseSeconds(std::string text)
{
    // from_chars accepts no leading or trailing blanks, so " 1.5 " would fail without this trim.
    const auto first = text.find_first_not_of(" \t\r\n");
    const auto last = text.find_last_not_of(" \t\r\n");
    // An empty or all-blank text leaves first at npos; last is then npos too and must not be used.
    if (first == std::string::npos)
        return std::nullopt;
    text = text.substr(first, last - first + 1);
    // from_chars reads only '.', so "1,5" becomes "1.5" and parses as 1.5.
    for (char& c : text)
        if (c == ',')
            c = '.';
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing text is refused: "1.5s" stops before 's' and gives nothing.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

std::wstring WithSlashes(std::wstring path)
{
    // A relative path recorded as "sub\a.mp4" becomes "sub/a.mp4", so the folder join below treats
    // it as parts wherever only '/' separates.
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

} // namespace

bool VideoSecondsToHundredNanoseconds(double seconds, std::int64_t* units)
{
    // For example, 1.5 s gives 15,000,000 units.
    const double value = seconds * 10000000.0;
    // 9.2e18 stays under the int64 limit of about 9.22e18, so the cast below cannot overflow; NaN
    // and infinities fail isfinite.
    if (!std::isfinite(value) || std::abs(value) >= 9.2e18)
        return false;
    *units = static_cast<std::int64_t>(value);
    return true;
}

bool IsAbsoluteVideoPath(const std::wstring& path)
{
    if (path.empty())
        return false;
    // A leading slash or backslash counts, which covers "\\host\share" paths.
    if (path[0] == L'/' || path[0] == L'\\')
        return true;
    // A drive letter and colon, as in "D:\rec", count as absolute; "D:a.mp4" does too.
    return path.size() >= 2 && path[1] == L':' && ((path[0] >= L'A' && path[0] <= L'Z') ||
                                                     (path[0] >= L'a' && path[0] <= L'z'));
}

std::wstring BareVideoFileName(const std::wstring& path)
{
    // Both separators are searched: "D:\rec\a.mp4" gives "a.mp4", and a name without one is
    // returned whole.
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::optional<VideoFileEntry> FindVideoFile(CXmlArchive* list, std::uint16_t number,
                                            const std::filesystem::path& tracePath)
{
    if (list == nullptr || number == 0)
        return std::nullopt;
    // Errors the archive records during this lookup make it fail at the end, even when each call
    // seemed to succeed.
    const unsigned errorsBefore = list->GetErrorCount();
    if (!list->FindElement("VideoFileList", false, false))
        return std::nullopt;
    CXmlArchive files = list->GetElementArchive(false);
    // Number 3 makes three calls, the first with false and the later ones with true; a failing
    // call means the list has fewer files.
    for (unsigned i = 1; i <= number; ++i)
        if (!files.FindElement("File", i > 1, false))
            return std::nullopt;
    // NaN stands for "no firstFrameTime" until the attribute is found.
    VideoFileEntry entry{{}, std::numeric_limits<double>::quiet_NaN()};
    std::string name, value;
    bool writing = false;
    for (bool next = false; files.NextAttribute(name, value, next); next = true) {
        if (name == "writing") {
            writing = true;
        } else if (name == "firstFrameTime") {
            // One malformed time discards the whole entry, not only its time.
            const auto seconds = ParseSeconds(value);
            if (!seconds)
                return std::nullopt;
            entry.firstFrameTime = *seconds;
        }
    }
    // A file still being written returns an empty path and skips the text and error checks.
    if (writing)
        return entry;
    std::wstring text;
    if (!files.GetWString(text) || text.empty() || list->GetErrorCount() != errorsBefore)
        return std::nullopt;
    const std::filesystem::path folder = tracePath.parent_path();
    // An absolute path is taken as recorded; a relative one is joined to the trace file's folder.
    std::filesystem::path path = IsAbsoluteVideoPath(text) ? std::filesystem::path(text)
                                                           : folder / std::filesystem::path(WithSlashes(text));
    std::error_code error;
    // The error_code overload keeps a failing check from throwing; any failure counts as missing.
    // "sub\a.mp4" not found becomes folder/"a.mp4", which is not checked again.
    if (!std::filesystem::exists(path, error))
        path = folder / BareVideoFileName(text);
    entry.path = path.wstring();
    return entry;
}
