/*
 * Keeps a fixed-size, newest-first list of paths; Add and Remove shift entries without changing
 * the size, and ReadList and WriteList copy each slot to and from the profile.
 */
#include "kelvora-app/shell/CRecentFileList.h"

#include "core/TextHelpers.h"

#include "platform/Profile.h"


namespace {

const wchar_t* const kSection = L"Recent File List";

std::wstring EntryName(size_t index) { return L"File" + std::to_wstring(index + 1); }

} // namespace

CRecentFileList::CRecentFileList(size_t size) : m_entries(size) {}

std::wstring CRecentFileList::GetEntry(size_t index) const
{
    return index < m_entries.size() ? m_entries[index] : std::wstring();
}

void CRecentFileList::Add(const std::wstring& fullPath)
{
    if (m_entries.empty())
        return;
    // With four slots [a,b,c,d], Add(c) starts shifting from slot 2 to give [c,a,b,d]; Add(e)
    // starts from slot 3, so d drops and the list becomes [e,a,b,c].
    size_t position = m_entries.size() - 1;
    for (size_t i = 0; i + 1 < m_entries.size(); ++i) {
        if (EqualsNoCase(m_entries[i], fullPath)) {
            position = i;
            break;
        }
    }
    for (size_t i = position; i > 0; --i)
        m_entries[i] = m_entries[i - 1];
    m_entries[0] = fullPath;
}

void CRecentFileList::Remove(const std::wstring& fullPath)
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].empty() && EqualsNoCase(m_entries[i], fullPath)) {
            m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
            // Refills the end so the list keeps its size.
            m_entries.emplace_back();
            return;
        }
    }
}

void CRecentFileList::ReadList()
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i] = plat::Profile::GetString(kSection, EntryName(i));
}

void CRecentFileList::WriteList() const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // An empty slot deletes its key, so a path taken out by Remove is not read back at the
        // next ReadList.
        if (m_entries[i].empty())
            plat::Profile::DeleteEntry(kSection, EntryName(i));
        else
            plat::Profile::WriteString(kSection, EntryName(i), m_entries[i]);
    }
}
