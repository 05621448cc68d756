#pragma once
// A splitter bar between two panes. The user drags it with the left button:
// a tracking rectangle follows the pointer within the limits, and when the
// drag ends the bar moves there and tells its parent its new position.

#include "core/WinTypes.h"
#include "platform/WinMessages.h"
#include "platform/Wnd.h"

#include <cstdint>
#include <memory>

namespace plat {
class ScreenInversion;
struct CaptureLoopMessage;
enum class CaptureLoopAction;
} // namespace plat

// What the parent receives with WM_NOTIFY (wParam = the bar's id) after a
// drag: code CDivider::kPositionChanged and the bar's new position.
struct DividerNotification {
    NMHDR header;
    std::int32_t position = 0;
};

class CDivider : public plat::Wnd {
public:
    static constexpr UINT kPositionChanged = 0xF000;

    CDivider();
    ~CDivider() override;

    // A horizontal bar lies horizontally and moves up and down. With the
    // gripper it shows a two-line grip in its middle, else a raised frame.
    bool Create(DWORD style, const RECT& rect, plat::Wnd* parent, UINT id, bool horizontal, bool gripper);
    // The bar's top (horizontal) or left edge in the parent's client area.
    int GetPosition() const;
    // Smallest distances of the bar from the parent's left or top and right
    // or bottom client edge during the next drag.
    void SetMinBefore(int distance);
    void SetMinAfter(int distance);

protected:
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnSize(UINT type, int cx, int cy) override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;

private:
    void Drag(POINT screenPoint);
    plat::CaptureLoopAction OnDragMessage(const plat::CaptureLoopMessage& message);
    RECT TrackingRect() const;
    void DrawTrackingRect();
    void EraseTrackingRect(bool hide);
    void MoveToDragPosition();

    bool m_horizontal = false;
    bool m_gripper = false;
    int m_minBefore = 0;
    int m_minAfter = 0;
    int m_dragPosition = 0;
    int m_dragMinimum = 0;
    int m_dragMaximum = 0;
    int m_grabOffset = 0;
    // The screen while a drag draws by inversion; an inverted rectangle is
    // on the screen exactly while m_inverted is set.
    std::unique_ptr<plat::ScreenInversion> m_screen;
    bool m_inverted = false;
    RECT m_invertedRect{};
};
