/*
 * Gives the default behaviour of an import filter, which a filter overrides as it needs, and
 * funnels every warning and error into the filter's message log. The canned messages use reserved
 * negative codes with replace set, so each code holds one message. The target write error and the
 * source limit message share one code and so displace each other under the log's rules.
 */
#include "exchange/CImportFilter.h"

#include "core/FormatString.h"
#include "core/ResourceString.h"

#include <chrono>
#include <cstdarg>
#include <stdexcept>
#include <thread>

namespace {

// Canned codes sort before every code a filter picks (they are negative).
constexpr std::int32_t kLimitCode = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kSignalLimitCode = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kWriteCauseCode = static_cast<std::int32_t>(0x80000002u);
constexpr UINT kWriteCause = 10067;

// Drops every leading and trailing double quote, not just one pair, and keeps quotes inside; e.g.
// ""C:\a.trf" gives C:\a.trf. A null path or one made only of quotes gives an empty text.
std::wstring TrimQuotes(const wchar_t* path)
{
    if (!path)
        return {};
    std::wstring text(path);
    const std::size_t first = text.find_first_not_of(L'"');
    if (first == std::wstring::npos)
        return {};
    return text.substr(first, text.find_last_not_of(L'"') - first + 1);
}

} // namespace

CImportFilter::CImportFilter(const wchar_t* path) : m_sourcePath(TrimQuotes(path)) {}

CImportFilter::~CImportFilter() = default;

std::wstring CImportFilter::GetFileFilter()
{
    return {};
}

bool CImportFilter::HasSettings()
{
    return false;
}

int CImportFilter::ShowSettings()
{
    return 0;
}

void CImportFilter::Reserved() {}

bool CImportFilter::AcceptsFile()
{
    return false;
}

bool CImportFilter::Import()
{
    return true;
}

// Waits 10 ms a slice and adds one; from 0 the default run answers true 99 times and false when
// percent reaches 100, about one second in all.
bool CImportFilter::Step(int& percent)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ++percent;
    return percent < 100;
}

void CImportFilter::Finish(bool) {}

bool CImportFilter::ConvertFile(const std::wstring&, bool)
{
    return false;
}

// The filter only keeps the pointers; its defaulted destructor deletes none of them.
void CImportFilter::SetTarget(IDeviceManager* devices, IKelvoraDocument* document, IImportDlgSettings* settings)
{
    m_targetDevices = devices;
    m_targetDocument = document;
    m_dlgSettings = settings;
}

void CImportFilter::AddMessage(bool isError, std::int32_t code, bool replace, const wchar_t* format, ...)
{
    if (!format)
        throw std::invalid_argument("CImportFilter::AddMessage: null format");
    va_list args;
    va_start(args, format);
    // The arguments are formatted once here; the log then only decides whether the text is kept.
    std::wstring text = FormatStringV(format, args);
    va_end(args);
    m_messages.Add(isError, code, replace, std::move(text));
}

void CImportFilter::AddTargetWriteError()
{
    // An error with replace, so it overwrites whatever the limit code holds, a source limit
    // message included.
    m_messages.Add(true, kLimitCode, true, LoadResourceString(10064));
}

void CImportFilter::AddTargetWriteError(const std::wstring& fileName, const std::wstring& cause)
{
    AddTargetWriteError();
    // The cause line comes only when the storage gave a text; it has its own code, so it sits
    // beside the general error.
    if (!cause.empty())
        m_messages.Add(true, kWriteCauseCode, true,
                       FormatString(LoadResourceString(kWriteCause).c_str(), fileName.c_str(), cause.c_str()));
}

void CImportFilter::AddSourceLimitMessage(bool isError)
{
    // Shares the code of the target write error: as a warning it cannot displace that error, as an
    // error it does.
    m_messages.Add(isError, kLimitCode, true, LoadResourceString(10065));
}

void CImportFilter::AddSignalLimitWarning()
{
    // Always a warning with replace under its own code, so repeated calls keep one entry.
    m_messages.Add(false, kSignalLimitCode, true, LoadResourceString(10066));
}
