#pragma once
// The video window: owns the player, hands it the session events posted to
// it, lets the player's renderer paint the picture, and paints the window
// itself while there is none (with a note when video is not available).

#include "kelvora-app/toolboxes/video/CVideoPlayer.h"
#include "platform/Wnd.h"

#include <memory>

class CVideoStatic : public plat::Wnd {
public:
    CVideoStatic() = default;
    ~CVideoStatic() override;

    // Null while video is not available.
    CVideoPlayer* GetPlayer() const { return m_player.get(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::unique_ptr<CVideoPlayer> m_player;
};
