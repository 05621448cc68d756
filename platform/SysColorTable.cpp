/*
 * Copies the palette into a fixed array and lets a thread route GetSysColor through that copy.
 * Scope installs a table in a per-thread slot and puts the previous one back when it ends, so
 * scopes nest.
 */
#include "platform/SysColorTable.h"

#include "platform/SystemColors.h"

namespace plat {

namespace {

// Each thread has its own slot, so a Scope on one thread never changes what GetSysColor answers on
// another.
thread_local const SysColorTable* t_current = nullptr;

} // namespace

SysColorTable SysColorTable::Take()
{
    SysColorTable table;
    // Take reads through GetSysColor, so when it is called inside a Scope it copies that scope's
    // table.
    for (int index = 0; index < kCount; ++index)
        table.m_colours[static_cast<std::size_t>(index)] = GetSysColor(index);
    return table;
}

const SysColorTable* SysColorTable::Current() { return t_current; }

COLORREF SysColorTable::Get(int index) const
{
    // Unknown indices answer the face colour, as the live lookup does.
    if (index < 0 || index >= kCount)
        index = COLOR_BTNFACE;
    return m_colours[static_cast<std::size_t>(index)];
}

SysColorTable::Scope::Scope(const SysColorTable& table) : m_previous(t_current) { t_current = &table; }

SysColorTable::Scope::~Scope() { t_current = m_previous; }

} // namespace plat
