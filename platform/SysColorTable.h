#pragma once
// The system colours of one moment. The palette belongs to the UI thread and
// may change there at any time (a theme switch), so a thread that draws
// elsewhere is handed a table taken on the UI thread and draws with it: while
// a Scope lives on a thread, GetSysColor there answers from its table.

#include "core/WinTypes.h"

#include <array>

namespace plat {

class SysColorTable {
public:
    // Indices COLOR_SCROLLBAR .. COLOR_MENUBAR.
    static constexpr int kCount = 31;

    // The colours GetSysColor answers now, on this thread.
    static SysColorTable Take();
    // The table of the innermost Scope on this thread, or null.
    static const SysColorTable* Current();

    COLORREF Get(int index) const;

    class Scope {
    public:
        explicit Scope(const SysColorTable& table);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const SysColorTable* m_previous;
    };

private:
    std::array<COLORREF, kCount> m_colours{};
};

} // namespace plat
