/*
 * A scroll bar over a 64-bit range that keeps its position between minimum and maximum minus page.
 * Layout derives button size, track length and thumb visibility from the client size, and thumb
 * size and offset follow from those and the range. A press either grabs the thumb, whose drag maps
 * pointer pixels to positions under mouse capture, or holds one of four parts, scrolled once at
 * once and then repeated by a timer per part; Release ends both. Every position change goes to the
 * parent as a notification with the delta, plus the overshoot past the bar's ends while dragging,
 * and a listener, when set, decides what a part scroll does.
 */
#include "kelvora-app/views/CScrollTool.h"

#include "ui/gfx/GraphExDraw.h"
#include "kelvora-app/views/HalftoneFill.h"
#include "kelvora-app/views/IMutableScroller.h"
#include "platform/DC.h"
#include "platform/SystemColors.h"

#include <absl/numeric/int128.h>

#include <algorithm>
#include <cmath>

CScrollTool::CScrollTool() = default;

CScrollTool::~CScrollTool() = default;

bool CScrollTool::Create(DWORD style, const RECT& rect, plat::Wnd* parent, UINT id, bool horizontal)
{
    m_horizontal = horizontal;
    return plat::Wnd::Create(parent, id, rect, style);
}

bool CScrollTool::SetRange(std::int64_t minimum, std::int64_t maximum, std::int64_t line, std::int64_t page,
                           bool redraw)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_line = line;
    m_page = page;
    // In 128 bits: minimum + page must not wrap around.
    if (page < 0 || line < 0 || absl::int128(minimum) + page >= absl::int128(maximum)) {
        m_thumbShown = false;
        EnableWindow(false);
        // The position is reset without a notification, and false is returned.
        m_position = minimum;
        Invalidate();
        return false;
    }
    // The old position is clamped into the new range, and the parent learns the delta.
    SetPos(m_position, false);
    // Layout must follow the new range, as thumb visibility depends on it.
    Layout();
    if (redraw)
        Invalidate();
    return true;
}

void CScrollTool::SetPos(std::int64_t position, bool redraw)
{
    const std::int64_t old = m_position;
    // Upper bound first, then lower: with 0, 100 and page 40, SetPos(80) gives 60 and SetPos(-5)
    // gives 0.
    position = std::min(position, m_maximum - m_page);
    position = std::max(position, m_minimum);
    m_position = position;
    // Sent even when the delta is 0.
    Notify(kPositionChanged, position - old);
    if (redraw)
        Invalidate();
}

void CScrollTool::SetButtonSize(int size)
{
    // A negative size returns to the automatic button size of Layout.
    m_fixedButtonSize = size;
    Layout();
    Invalidate();
}

void CScrollTool::EnableWindow(bool enable)
{
    plat::Wnd::EnableWindow(enable);
    // Disabling ends any press or drag, so capture and timers stop.
    if (!enable)
        Release();
    Invalidate();
}

void CScrollTool::Notify(UINT code, std::int64_t delta)
{
    NMSCROLLTOOL info;
    info.hdr.code = code;
    info.delta = delta;
    // Overshoot is only carried by position notifications.
    info.overshoot = code == kPositionChanged ? m_overshoot : 0;
    NotifyParent(info.hdr);
}

void CScrollTool::Scroll(int part)
{
    // A disabled bar neither scrolls nor updates its inside flags.
    if (!IsWindowEnabled())
        return;
    if (m_listener != nullptr) {
        m_listener->Scroll(*this, part);
    } else {
        switch (part) {
        case LineBackPart: SetPos(m_position - m_line, true); break;
        case PageBackPart: SetPos(m_position - m_page, true); break;
        case PageForwardPart: SetPos(m_position + m_page, true); break;
        case LineForwardPart: SetPos(m_position + m_line, true); break;
        default: break;
        }
    }
    // The thumb may have moved, so the parts under the last pointer point are found again.
    UpdateInside(m_lastPoint);
}

void CScrollTool::LineForward()
{
    // Any held press or drag ends before the single step.
    Release();
    Scroll(LineForwardPart);
}

void CScrollTool::LineBack()
{
    Release();
    Scroll(LineBackPart);
}

void CScrollTool::PageBack()
{
    Release();
    Scroll(PageBackPart);
}

void CScrollTool::PageForward()
{
    Release();
    Scroll(PageForwardPart);
}

void CScrollTool::Layout()
{
    RECT client;
    GetClientRect(&client);
    m_along = m_horizontal ? client.right - client.left : client.bottom - client.top;
    m_across = m_horizontal ? client.bottom - client.top : client.right - client.left;
    // Automatic buttons take the thickness but at most half the length: 200 by 16 gives 16, 20 by
    // 16 gives 10.
    m_buttonSize = m_fixedButtonSize >= 0 ? m_fixedButtonSize : std::min(m_across, m_along / 2);
    // Negative when fixed buttons are longer than the bar.
    m_trackLength = m_along - 2 * m_buttonSize;
    // An empty range, where the thumb size is 0, still shows the thumb when the track has room.
    m_thumbShown = GetThumbSize() < m_trackLength || (m_minimum == m_maximum && m_trackLength > 0);
}

int CScrollTool::GetThumbSize() const
{
    // Avoids dividing by a zero span.
    if (m_maximum == m_minimum)
        return 0;
    // track × page overflows 64 bits for nanosecond pages of long documents.
    const absl::int128 span = absl::int128(m_maximum) - m_minimum;
    // Track 100, page 40, span 100 give 40; track 100, page 1, span 1000 give 0, raised to
    // kMinThumb.
    const absl::int128 size = absl::int128(std::max(0, m_trackLength)) * std::max<std::int64_t>(0, m_page) / span;
    const absl::int128 clamped = std::min<absl::int128>(size, std::max(m_trackLength, kMinThumb));
    return std::max(kMinThumb, static_cast<int>(clamped));
}

int CScrollTool::GetThumbOffset() const
{
    if (!m_thumbShown)
        return 0;
    // Doubles keep the span of extreme ranges from overflowing.
    const double free = double(m_maximum) - double(m_minimum) - double(m_page);
    if (free <= 0)
        return 0;
    // Range 0 to 100, page 40, track 100, thumb 40: position 30 gives 30 × 60 / 60 = 30 pixels.
    const double offset = (double(m_position) - double(m_minimum)) * (m_trackLength - GetThumbSize()) / free;
    return static_cast<int>(offset);
}

RECT CScrollTool::AxisRect(int from, int to) const
{
    // Maps a stretch along the bar to a rect across its full thickness.
    return m_horizontal ? RECT{from, 0, to, m_across} : RECT{0, from, m_across, to};
}

RECT CScrollTool::GetThumbRect() const
{
    const int start = m_buttonSize + GetThumbOffset();
    return AxisRect(start, start + GetThumbSize());
}

RECT CScrollTool::GetPartRect(int part) const
{
    const RECT thumb = GetThumbRect();
    const int thumbStart = m_horizontal ? thumb.left : thumb.top;
    const int thumbEnd = m_horizontal ? thumb.right : thumb.bottom;
    switch (part) {
    case LineBackPart: return AxisRect(0, m_buttonSize);
    case PageBackPart: return AxisRect(m_buttonSize, thumbStart);
    case PageForwardPart: return AxisRect(thumbEnd, m_along - m_buttonSize);
    // The default is the forward arrow; the page parts lie between the buttons and the thumb.
    default: return AxisRect(m_along - m_buttonSize, m_along);
    }
}

void CScrollTool::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    Layout();
}

void CScrollTool::OnLButtonDown(UINT, POINT point) { Press(point); }

void CScrollTool::OnLButtonDblClk(UINT, POINT point) { Press(point); }

void CScrollTool::Press(POINT point)
{
    if (!IsWindowEnabled())
        return;
    m_lastPoint = point;
    // The thumb has priority over the page parts under it.
    if (m_thumbShown && GetThumbRect().Contains(point)) {
        m_positionAtDragStart = m_position;
        // Pointer distance from the thumb start, kept through the drag so the thumb does not jump.
        m_grabOffset = Along(point) - Along(POINT{GetThumbRect().left, GetThumbRect().top});
        m_thumbDragging = true;
        SetCapture();
        Notify(kThumbPressed, 0);
        m_overshoot = 0;
        return;
    }
    for (int part = 0; part < PartCount; ++part) {
        const bool pagePart = part == PageBackPart || part == PageForwardPart;
        // Page parts are skipped without a thumb, as their rects are measured from it.
        if ((pagePart && !m_thumbShown) || !GetPartRect(part).Contains(point))
            continue;
        m_pressed[part] = true;
        m_inside[part] = true;
        m_pagePressed = pagePart;
        m_repeatTicks[part] = 0;
        // Timer ids are part + 1, so OnTimer can map them back; the first step follows at once.
        SetTimer(UINT(part + 1), kRepeatMs);
        Scroll(part);
        SetCapture();
        Invalidate();
        return;
    }
}

void CScrollTool::OnTimer(UINT id)
{
    // Ids outside the part timers belong to the base.
    if (id < 1 || id > UINT(PartCount)) {
        plat::Wnd::OnTimer(id);
        return;
    }
    const int part = int(id) - 1;
    // A tick that was on its way when the press ended.
    if (!m_pressed[part])
        return;
    // The first kRepeatDelayTicks ticks only count, giving a delay before repeating starts.
    if (m_repeatTicks[part] < kRepeatDelayTicks) {
        ++m_repeatTicks[part];
        return;
    }
    if (m_pagePressed) {
        // The first repeat ends the page part's forced highlight; from then on it is inverted only
        // while the pointer is inside.
        m_pagePressed = false;
        Invalidate();
    }
    // Leaving the held part pauses repeating without releasing it.
    if (m_inside[part])
        Scroll(part);
}

void CScrollTool::OnMouseMove(UINT, POINT point)
{
    if (m_thumbDragging) {
        const int along = Along(point);
        const int across = Across(point);
        // Where the thumb start would lie, measured from the track start.
        const int d = along - m_grabOffset - m_buttonSize;
        const bool inBand = across >= -kDragBand && across < m_across + kDragBand;
        // Along 210 on a bar 200 long gives 10; along -5 gives -5.
        m_overshoot = along > m_along ? along - m_along : (along < 0 ? along : 0);
        std::int64_t position = m_positionAtDragStart;
        const int free = m_trackLength - GetThumbSize();
        // More than kDragBand pixels beside the bar, the position returns to where the drag
        // started.
        if (inBand && free > 0) {
            const double low = double(m_minimum);
            const double high = double(m_maximum) - double(m_page);
            // With range 0 to 100, page 40, track 100 and thumb 40, d = 30 gives 60 × 30 / 60 =
            // 30.
            const double wanted = (high - low) * d / free + low;
            // Clamped before the conversion: a pointer far outside would not fit 64 bits.
            position = wanted <= low ? m_minimum : (wanted >= high ? m_maximum - m_page : std::int64_t(wanted));
        }
        SetPos(position, true);
    }
    UpdateInside(point);
}

void CScrollTool::UpdateInside(POINT point)
{
    m_lastPoint = point;
    bool changed = false;
    for (int part = 0; part < PartCount; ++part) {
        const bool inside = GetPartRect(part).Contains(point);
        changed = changed || inside != m_inside[part];
        m_inside[part] = inside;
    }
    if (changed)
        Invalidate();
}

void CScrollTool::OnLButtonUp(UINT, POINT point)
{
    m_lastPoint = point;
    Release();
}

void CScrollTool::Release()
{
    for (int part = 0; part < PartCount; ++part) {
        if (!m_pressed[part])
            continue;
        // Capture is released and the timer killed for each held part.
        ReleaseCapture();
        KillTimer(UINT(part + 1));
        m_pressed[part] = false;
        m_pagePressed = false;
        Invalidate();
    }
    if (m_thumbDragging) {
        m_thumbDragging = false;
        ReleaseCapture();
        // The parent learns the drag ended after the capture is gone.
        Notify(kThumbReleased, 0);
    }
}

bool CScrollTool::OnMouseWheel(UINT, short delta, POINT)
{
    const int lines = plat::GetWheelScrollLines();
    // Each wheel event steps the system's line count once per line, whatever its size; a positive
    // delta goes back, and each step notifies.
    for (int i = 0; i < lines; ++i)
        Scroll(delta > 0 ? LineBackPart : LineForwardPart);
    return true;
}

void CScrollTool::OnDestroy()
{
    // Timers of held parts are killed before the window goes.
    for (int part = 0; part < PartCount; ++part)
        if (m_pressed[part])
            KillTimer(UINT(part + 1));
    plat::Wnd::OnDestroy();
}

void CScrollTool::DrawArrow(plat::DC& dc, int part)
{
    RECT rect = GetPartRect(part);
    UINT state = part == LineBackPart ? (m_horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP)
                                      : (m_horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN);
    // Drawn pushed only while held with the pointer over it, and inactive when disabled and not
    // held.
    if (m_pressed[part] && m_inside[part])
        state |= DFCS_PUSHED;
    if (!IsWindowEnabled() && !m_pressed[part])
        state |= DFCS_INACTIVE;
    dc.DrawFrameControl(&rect, DFC_SCROLL, state);
}

void CScrollTool::OnPaint(plat::DC& dc)
{
    DrawArrow(dc, LineBackPart);
    DrawArrow(dc, LineForwardPart);
    const RECT track = AxisRect(m_buttonSize, m_along - m_buttonSize);
    // Without a thumb or when disabled the whole track is halftone and no thumb is drawn.
    if (!m_thumbShown || !IsWindowEnabled()) {
        FillHalftone(dc, track, plat::GetSysColor(COLOR_BTNFACE), plat::GetSysColor(COLOR_WINDOW));
        return;
    }
    for (int part : {PageBackPart, PageForwardPart}) {
        const RECT rect = GetPartRect(part);
        FillHalftoneBackground(dc, rect, true);
        // Inverted while held with the pointer inside, or before the first repeat.
        if (m_pressed[part] && (m_inside[part] || m_pagePressed))
            dc.InvertRect(rect);
    }
    RECT thumb = GetThumbRect();
    RECT face = thumb;
    dc.DrawEdge(&face, EDGE_RAISED, BF_RECT);
    // The face lies 2 pixels inside the raised edge.
    face = RECT{thumb.left + 2, thumb.top + 2, thumb.right - 2, thumb.bottom - 2};
    dc.FillSolidRect(face, plat::GetSysColor(COLOR_BTNFACE));
    // Embossed grip dots: every fourth pixel on every second row, staggered.
    const RECT grip{face.left + 2, face.top + 1, face.right - 2, face.bottom - 1};
    const COLORREF light = plat::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = plat::GetSysColor(COLOR_BTNSHADOW);
    // Row pairs alternate their start by 2 pixels (0, 2, 0…), and each light dot gets a shadow
    // pixel down and right.
    for (int y = grip.top; y + 1 < grip.bottom; y += 2)
        for (int x = grip.left + (((y - grip.top) / 2) % 2) * 2; x + 1 < grip.right; x += 4) {
            dc.SetPixel(x, y, light);
            dc.SetPixel(x + 1, y + 1, shadow);
        }
}
