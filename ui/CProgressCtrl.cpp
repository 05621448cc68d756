/*
 * Draws its own progress bar: a one-pixel shadow frame, a window-coloured inside, and a highlight
 * fill whose width is the position's share of the range.
 */
#include "ui/CProgressCtrl.h"

#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/SystemColors.h"

#include <algorithm>

void CProgressCtrl::SetRange(int lower, int upper)
{
    m_lower = lower;
    // An upper bound below the lower one gives an empty range, and the position is clamped again
    // to fit.
    m_upper = std::max(lower, upper);
    SetPos(m_position);
}

int CProgressCtrl::SetPos(int position)
{
    const int previous = m_position;
    // The previous position is returned, and a repaint happens only when the position changes.
    m_position = std::clamp(position, m_lower, m_upper);
    if (m_position != previous && IsCreated())
        Invalidate();
    return previous;
}

bool CProgressCtrl::OnEraseBkgnd(plat::DC&)
{
    return true;
}

void CProgressCtrl::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNSHADOW));
    RECT inside{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    dc.FillSolidRect(inside, plat::GetSysColor(COLOR_WINDOW));
    const int span = m_upper - m_lower;
    if (span <= 0 || inside.right <= inside.left)
        return;
    RECT done = inside;
    // The 64-bit product avoids overflow. For example, an inside 200 pixels wide with range 0 to
    // 50 and position 10 fills 40 pixels.
    done.right = inside.left + static_cast<int>(static_cast<long long>(inside.right - inside.left) *
                                                (m_position - m_lower) / span);
    dc.FillSolidRect(done, plat::GetSysColor(COLOR_HIGHLIGHT));
}
