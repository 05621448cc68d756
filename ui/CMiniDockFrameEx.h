#pragma once
// The floating frame of a tool box. It remembers whether the user has begun
// to move it (a press on its caption) or to size it (a press on an edge), so
// that a tool box that closes by itself does not close under the user's
// hands; the next move or size change ends that. Activated, it has every
// window inside it repainted.

#include "platform/PaneFrameObserver.h"

namespace plat {
class Wnd;
}

class CMiniDockFrameEx : public plat::PaneFrameObserver {
public:
    // The window the frame holds; its descendants repaint on activation.
    explicit CMiniDockFrameEx(plat::Wnd* content = nullptr) : m_content(content) {}
    void SetContent(plat::Wnd* content) { m_content = content; }

    bool IsMoving() const { return m_moving; }
    bool IsSizing() const { return m_sizing; }

    void OnFrameButtonDown(UINT hitCode) override;
    void OnFrameMoved() override;
    void OnFrameSized() override;
    void OnFrameActivated(bool active) override;

private:
    plat::Wnd* m_content;
    bool m_moving = false;
    bool m_sizing = false;
};
