#pragma once
// Moves and stretches the child controls of a window when its client area
// changes size. Each control follows the change per direction in one of three
// ways: stay (fixed), stretch (the far edge follows) or move (both edges
// follow); set explicitly per control, or chosen from the control's class
// and where it sits in the window.

#include "core/WinTypes.h"

#include <cstdint>
#include <map>
#include <string>

namespace plat {
class Wnd;
}

class CResizer {
public:
    // Horizontal rule in the low nibble, vertical in the high one; 0 chooses
    // automatically.
    static constexpr std::uint8_t kFixedX = 0x01;
    static constexpr std::uint8_t kStretchX = 0x02;
    static constexpr std::uint8_t kMoveX = 0x03;
    static constexpr std::uint8_t kFixedY = 0x10;
    static constexpr std::uint8_t kStretchY = 0x20;
    static constexpr std::uint8_t kMoveY = 0x30;

    // Starts from the parent's client size as the designed one.
    void Init(const plat::Wnd& parent);
    bool IsValid() const { return m_initial.cx != 0 && m_initial.cy != 0; }
    // Flags 0 remove the control's entry and let the automatic rules act.
    void SetControlFlags(const plat::Wnd& control, std::uint8_t flags);
    void SetDefaultFlags(std::uint8_t flags) { m_defaultFlags = flags; }
    // Lays out all children for the new client size.
    bool OnSize(plat::Wnd& parent, int cx, int cy);

    // The rule for one control of this class at this place, with explicit
    // flags (0: automatic) and the parent's width before the change.
    std::uint8_t ResolveFlags(std::uint8_t flags, const std::wstring& className, const RECT& rect,
                              int previousWidth) const;

private:
    std::map<const plat::Wnd*, std::uint8_t> m_flags;
    SIZE m_current{0, 0};
    SIZE m_initial{0, 0};
    std::uint8_t m_defaultFlags = 0;
};
