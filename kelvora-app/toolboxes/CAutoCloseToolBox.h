#pragma once
// A tool box that, while it floats, can close like a pop-up: once armed, a
// timer checks the pointer and hides the floating frame as soon as the
// pointer is well away from it. The pin in the top-right corner of the
// client area switches this off (pin down) and on (pin up).

#include "kelvora-app/toolboxes/CToolBox.h"
#include "ui/CGlyphButton.h"

class CAutoCloseToolBox : public CToolBox {
public:
    static constexpr UINT kPinId = 3050;
    static constexpr int kPinWidth = 20;
    static constexpr int kPinHeight = 14;
    static constexpr UINT kCheckTimer = 1;
    static constexpr UINT kCheckTimerMs = 200;
    // How far the pointer may stray outside the frame.
    static constexpr int kCloseDistance = 30;

    CAutoCloseToolBox();
    ~CAutoCloseToolBox() override;

    // Arming works only while the box floats.
    void EnableAutoClose(bool on);
    bool IsAutoCloseArmed() const { return m_armed; }
    CGlyphButton& GetPin() { return m_pin; }

    // The check of one tick while floating: true when the pointer is farther
    // than kCloseDistance outside the frame and the user is not moving or
    // sizing it.
    static bool ShouldClose(const RECT& frame, POINT cursor, bool moving, bool sizing);

protected:
    int OnCreate() override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;
    bool OnNotify(WPARAM id, NMHDR* header, LRESULT* result) override;
    void OnDockStateChanged() override;

    // Pops a hidden floating box up with its frame's bottom left above the
    // screen point (x, y), kept on the virtual screen, and arms it; then shows
    // the box in any case. Either coordinate -1: only shows it.
    void PopUpFloating(int x, int y);

private:
    void OnCheckTick();

    CGlyphButton m_pin;
    bool m_armed = false;
};
