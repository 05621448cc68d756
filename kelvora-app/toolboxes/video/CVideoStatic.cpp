/*
 * Hosts the video player for the video area. It creates the player when the window is created, if
 * the media layer is available, routes the registered event message back into it on the UI thread,
 * and shuts it down on destroy or destruction. While the player has a display, its renderer paints
 * the client area; otherwise the window erases to the button-shadow grey and centres the note
 * chosen by GetShownNote.
 */
#include "kelvora-app/toolboxes/video/CVideoStatic.h"

#include "platform/DC.h"
#include "platform/SystemColors.h"
#include "platform/VideoMedia.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExColors.h"

CVideoStatic::~CVideoStatic()
{
    if (m_player != nullptr)
        m_player->Shutdown();
}

int CVideoStatic::OnCreate()
{
    if (plat::Wnd::OnCreate() != 0)
        return -1;
    // Registered before the first event can be posted.
    CVideoPlayer::GetEventMessage();
    // A failed creation leaves no player, and the window then only shows notes.
    if (IsMediaFoundationAvailable() && CVideoPlayer::CreateInstance(this, this, &m_player) < 0)
        m_player.reset();
    return 0;
}

void CVideoStatic::OnDestroy()
{
    // The player posts its events to this window, so it is shut down while the window still
    // exists.
    if (m_player != nullptr) {
        m_player->Shutdown();
        m_player.reset();
    }
    plat::Wnd::OnDestroy();
}

bool CVideoStatic::OnEraseBkgnd(plat::DC& dc)
{
    if (m_player == nullptr || !m_player->HasVideoDisplay()) {
        RECT client;
        GetClientRect(&client);
        dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNSHADOW));
    }
    return true;
}

void CVideoStatic::SetNote(const std::wstring& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Invalidate(true);
}

void CVideoStatic::SetFilmName(const std::wstring& name) { m_filmName = name; }

std::wstring CVideoStatic::GetShownNote() const
{
    // Order of precedence: a picture shows no note, then a missing media layer, then the caller's
    // note, and last the failure of the named film.
    if (m_player != nullptr && m_player->HasVideoDisplay())
        return {};
    if (!IsMediaFoundationAvailable())
        return plat::GetVideoBackendProblem();
    if (!m_note.empty())
        return m_note;
    // The cannot-play note needs both a Failed player and a known film name.
    if (m_player != nullptr && m_player->GetState() == VideoPlayerState::Failed && !m_filmName.empty())
        return CannotPlayNote();
    return {};
}

void CVideoStatic::OnPaint(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    if (m_player != nullptr && m_player->HasVideoDisplay()) {
        m_player->PaintVideo(dc, client);
        return;
    }
    // Why there is no video, centred in the window.
    const std::wstring text = GetShownNote();
    if (text.empty())
        return;
    // The text keeps an 8-pixel margin from each edge.
    RECT inset{client.left + 8, client.top + 8, client.right - 8, client.bottom - 8};
    const plat::Font oldFont = dc.SelectObject(*GetDefaultFont());
    dc.SetBkMode(TRANSPARENT);
    // Black or white, whichever reads on the grey the background was erased with.
    dc.SetTextColor(ContrastColor(plat::GetSysColor(COLOR_BTNSHADOW)));
    RECT measured = inset;
    // DT_CALCRECT only measures: it sets the width and height of the wrapped text within the
    // inset's width without drawing anything.
    dc.DrawText(text, &measured, DT_WORDBREAK | DT_CALCRECT);
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    RECT centred;
    // Example: a 200-pixel-wide inset and 120-pixel-wide text put the text 40 pixels in from the
    // inset's left edge.
    centred.left = inset.left + (inset.right - inset.left - width) / 2;
    centred.top = inset.top + (inset.bottom - inset.top - height) / 2;
    centred.right = centred.left + width;
    centred.bottom = centred.top + height;
    dc.DrawText(text, &centred, DT_WORDBREAK);
    dc.SelectObject(oldFont);
}

void CVideoStatic::OnSize(UINT type, int cx, int cy)
{
    plat::Wnd::OnSize(type, cx, cy);
    // The renderer follows the window's size.
    if (m_player != nullptr)
        m_player->ResizeVideo(cx, cy);
    Invalidate(true);
}

LRESULT CVideoStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message id is registered at run time, so it is compared here rather than in a message
    // switch.
    if (message == CVideoPlayer::GetEventMessage()) {
        if (m_player != nullptr) {
            const VideoPlayerState before = m_player->GetState();
            m_player->HandleEvent(CVideoPlayer::EventFromMessage(wParam, lParam));
            // A film that turned out unplayable gets its note.
            if (m_player->GetState() == VideoPlayerState::Failed && before != VideoPlayerState::Failed)
                Invalidate(true);
        }
        // The event message is consumed even when there is no player.
        return 0;
    }
    return plat::Wnd::WindowProc(message, wParam, lParam);
}
