#pragma once
// The video window: owns the player, hands it the session events posted to
// it, lets the player's renderer paint the picture, and paints the window
// itself while there is none, with a note saying why when there is a reason
// (video not available, no film at the red cursor's time, a film that is
// missing or cannot be played).

#include "kelvora-app/toolboxes/video/CVideoPlayer.h"
#include "platform/Wnd.h"

#include <memory>
#include <string>

class CVideoStatic : public plat::Wnd {
public:
    CVideoStatic() = default;
    ~CVideoStatic() override;

    // Null while video is not available.
    CVideoPlayer* GetPlayer() const { return m_player.get(); }
    // Why the window shows no picture; empty when there is nothing to say
    // (a film opening, or no video signal to follow).
    void SetNote(const std::wstring& note);
    // The film being opened: if the player cannot play it, the window says so.
    void SetFilmName(const std::wstring& name);
    // The note the window shows now (empty while it shows a picture or nothing).
    std::wstring GetShownNote() const;
    // The note for the named film when the player cannot play it.
    std::wstring CannotPlayNote() const { return L"Film \"" + m_filmName + L"\" cannot be played."; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreate() override;
    void OnDestroy() override;
    bool OnEraseBkgnd(plat::DC& dc) override;
    void OnPaint(plat::DC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    std::unique_ptr<CVideoPlayer> m_player;
    std::wstring m_note;
    std::wstring m_filmName;
};
