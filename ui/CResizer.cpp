/*
 * Lays out a window's child controls after a size change. Init records the designed client size,
 * and explicit flags sit in a map keyed by the control's address. OnSize shifts each child by the
 * change since the previous call. It uses the child's own flags or the defaults, and ResolveFlags
 * fills any empty nibble automatically.
 */
#include "ui/CResizer.h"

#include "ui/IControlClass.h"
#include "platform/WindowFrame.h"
#include "platform/Wnd.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Names match without regard to case, over their whole length only.
bool IsClass(const std::wstring& name, const wchar_t* wanted)
{
    const std::wstring other(wanted);
    return name.size() == other.size() &&
           std::equal(name.begin(), name.end(), other.begin(),
                      [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

} // namespace

void CResizer::Init(const plat::Wnd& parent)
{
    RECT client;
    parent.GetClientRect(&client);
    // Both start equal, so the first OnSize measures from the designed size.
    m_initial = m_current = SIZE{client.Width(), client.Height()};
}

void CResizer::SetControlFlags(const plat::Wnd& control, std::uint8_t flags)
{
    if (flags != 0)
        m_flags[&control] = flags;
    else
        m_flags.erase(&control);
}

std::uint8_t CResizer::ResolveFlags(std::uint8_t flags, const std::wstring& className, const RECT& rect,
                                    int previousWidth) const
{
    // Example: with a designed width of 400, a button whose left is 120 lies past 100 and moves,
    // while one at 50 stays. A static more than 20 narrower than the previous width stays, and
    // anything else stretches.
    if ((flags & 0x0F) == 0) {
        if (IsClass(className, L"Button"))
            flags |= rect.left > m_initial.cx / 4 ? kMoveX : kFixedX;
        else if (IsClass(className, L"Static") && rect.Width() < previousWidth - 20)
            flags |= kFixedX;
        else
            flags |= kStretchX;
    }
    if ((flags & 0xF0) == 0) {
        // Controls of these classes keep their height, moving or staying by the same quarter rule
        // on top; all others stretch.
        const bool small = IsClass(className, L"Button") || IsClass(className, L"Static") ||
                           IsClass(className, L"msctls_progress32") || IsClass(className, L"Edit") ||
                           IsClass(className, L"ComboBox");
        if (small)
            flags |= rect.top > m_initial.cy / 4 ? kMoveY : kFixedY;
        else
            flags |= kStretchY;
    }
    return flags;
}

bool CResizer::OnSize(plat::Wnd& parent, int cx, int cy)
{
    const int dx = cx - m_current.cx;
    const int dy = cy - m_current.cy;
    const int previousWidth = m_current.cx;
    m_current = SIZE{cx, cy};
    // m_current is already updated, so later deltas stay right even when nothing moves.
    if (m_defaultFlags == (kFixedX | kFixedY) && m_flags.empty())
        return true;
    // All new places are worked out before the first control moves, as one
    // deferred positioning would.
    std::vector<std::pair<plat::Wnd*, RECT>> places;
    for (plat::Wnd* child : plat::GetChildWindows(parent)) {
        RECT r;
        child->GetWindowRect(&r);
        POINT topLeft{r.left, r.top};
        // Window rectangles are in screen coordinates; converting the top left corner gives the
        // child's place in the parent's client area, size kept.
        parent.ScreenToClient(&topLeft);
        r = RECT{topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height()};
        const auto explicitFlags = m_flags.find(child);
        const std::uint8_t flags = ResolveFlags(explicitFlags != m_flags.end() ? explicitFlags->second : m_defaultFlags,
                                                GetControlClassName(*child), r, previousWidth);
        // Example: dx 30 makes a moved control at 300..375 lie at 330..405, while a stretched one
        // keeps its left edge and widens by 30.
        switch (flags & 0x0F) {
        case kStretchX: r.right += dx; break;
        case kMoveX: r.left += dx; r.right += dx; break;
        default: break;
        }
        switch (flags & 0xF0) {
        case kStretchY: r.bottom += dy; break;
        case kMoveY: r.top += dy; r.bottom += dy; break;
        default: break;
        }
        places.emplace_back(child, r);
    }
    for (const auto& [child, rect] : places)
        child->MoveWindow(rect);
    return true;
}
