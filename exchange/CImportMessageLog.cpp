/*
 * Keeps one message per code and decides, when a code comes again, whether the new message wins.
 */
#include "exchange/CImportMessageLog.h"

#include <algorithm>
#include <utility>

void CImportMessageLog::Add(bool isError, std::int32_t code, bool replace, std::wstring text)
{
    const auto found = m_messages.find(code);
    if (found == m_messages.end()) {
        m_messages.emplace(code, SImportMessage{isError, code, std::move(text)});
        return;
    }
    // E.g. an error without replace over a stored warning wins; a warning with replace over a
    // warning wins; a warning without replace leaves the first one; an error without replace
    // leaves a stored error.
    SImportMessage& stored = found->second;
    // A warning never displaces an error, replace or not: the run failed.
    if (isError ? (replace || !stored.isError) : (replace && !stored.isError))
        stored = SImportMessage{isError, code, std::move(text)};
}

bool CImportMessageLog::HasErrors() const
{
    // Both scan the whole map, since it is ordered by code, not by kind.
    return std::any_of(m_messages.begin(), m_messages.end(), [](const auto& m) { return m.second.isError; });
}

bool CImportMessageLog::HasWarnings() const
{
    return std::any_of(m_messages.begin(), m_messages.end(), [](const auto& m) { return !m.second.isError; });
}
