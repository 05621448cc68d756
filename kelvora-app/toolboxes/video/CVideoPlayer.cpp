/*
 * Drives one media session through the state kept in m_state. Open leaves it Opening, and the
 * ready topology status moves it to Ready and starts either a still frame or playing. Play, Pause
 * and Seek act according to the state, and requests made while Opening are parked in the pending
 * fields until the presentation is ready. Invoke runs on the session's thread: it signals the
 * close event directly and posts other events, packed into the registered message, to the event
 * window, whose thread hands them back to HandleEvent. Close waits up to CloseTimeoutMs for the
 * closed event before shutting the session down.
 */
#include "kelvora-app/toolboxes/video/CVideoPlayer.h"

#include "core/MessageTarget.h"
#include "platform/VideoMedia.h"
#include "platform/Wnd.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>

using plat::MediaEvent;

UINT CVideoPlayer::GetEventMessage()
{
    // Registered once on the first call; the same name yields the same id wherever it is
    // registered, so the poster and the receiving window agree.
    static const UINT message = RegisterWindowMessage(L"VideoPlayerEvent");
    return message;
}

MediaEvent CVideoPlayer::EventFromMessage(WPARAM wParam, LPARAM lParam)
{
    // This reverses the packing in Invoke: the low 32 bits become the status and the high 32 bits
    // the topology status.
    const auto bits = static_cast<std::uint64_t>(lParam);
    return MediaEvent{static_cast<DWORD>(wParam), static_cast<HRESULT>(static_cast<std::uint32_t>(bits)),
                      static_cast<DWORD>(bits >> 32)};
}

CVideoPlayer::CVideoPlayer(plat::Wnd* videoWindow, plat::Wnd* eventWindow)
    : m_videoWindow(videoWindow), m_eventWindow(eventWindow)
{
}

CVideoPlayer::~CVideoPlayer() { Shutdown(); }

HRESULT CVideoPlayer::CreateInstance(plat::Wnd* videoWindow, plat::Wnd* eventWindow,
                                     std::unique_ptr<CVideoPlayer>* player)
{
    if (player == nullptr)
        return plat::E_POINTER;
    if (!IsMediaFoundationAvailable())
        return E_FAIL;
    // The constructor is private, so this is the only way to get a player; the player starts
    // Closed with no session.
    player->reset(new CVideoPlayer(videoWindow, eventWindow));
    return S_OK;
}

void CVideoPlayer::ReleaseControls() { m_hasDisplay = m_hasRateControl = false; }

HRESULT CVideoPlayer::Open(const std::wstring& path)
{
    // Any earlier session is closed first; if that fails, the player stays Closed and no new
    // session is made.
    HRESULT hr = Close();
    if (hr < 0) {
        m_state = VideoPlayerState::Closed;
        return hr;
    }
    m_firstSampleTime = 0;
    m_duration = 0;
    hr = GraphEx_MFCreateMediaSession(m_videoWindow, this, &m_session);
    // A creator that reports success but leaves no session counts as a failure.
    if (hr >= 0 && m_session == nullptr)
        hr = E_FAIL;
    if (hr >= 0)
        hr = m_session->Open(path);
    if (hr < 0) {
        m_session.reset();
        m_state = VideoPlayerState::Closed;
        return hr;
    }
    // Pending requests from an earlier opening must not carry over to this file.
    m_playPending = false;
    m_pendingPosition = 0;
    m_pendingFromFirstFrame = false;
    // Opening lasts until HandleEvent sees the ready topology status.
    m_state = VideoPlayerState::Opening;
    return S_OK;
}

HRESULT CVideoPlayer::Close()
{
    ReleaseControls();
    HRESULT hr = S_OK;
    if (m_session != nullptr) {
        // Closing makes Invoke drop events instead of posting them, so the window does not act on
        // a session being torn down.
        m_state = VideoPlayerState::Closing;
        // Reset before Close so that a signal left over from an earlier session cannot end the
        // wait early.
        m_closed.Reset();
        hr = m_session->Close();
        // A session that does not report its closing is shut down anyway.
        if (hr >= 0)
            m_closed.WaitFor(CloseTimeoutMs);
        if (hr >= 0)
            m_session->Shutdown();
    }
    // Whatever Close answered, the session is released, the state becomes Closed and the HRESULT
    // is passed on.
    m_session.reset();
    m_state = VideoPlayerState::Closed;
    return hr;
}

HRESULT CVideoPlayer::Shutdown() { return Close(); }

HRESULT CVideoPlayer::Play()
{
    // Opening only records the wish to play, which HandleEvent honours once the topology is ready;
    // any other state not listed answers MF_E_INVALIDREQUEST.
    switch (m_state.load()) {
    case VideoPlayerState::Opening:
        m_playPending = true;
        return 1; // S_FALSE: once the presentation is ready
    case VideoPlayerState::Scrubbed:
    case VideoPlayerState::Paused:
    case VideoPlayerState::Ready:
        return Start(1.0f, plat::kStartAtCurrentPosition);
    default:
        return plat::MF_E_INVALIDREQUEST;
    }
}

HRESULT CVideoPlayer::Pause()
{
    // In Opening this cancels a pending play, so the ready presentation shows a still frame; only
    // Scrubbed and Playing pause the session.
    switch (m_state.load()) {
    case VideoPlayerState::Opening:
        m_playPending = false;
        return 1;
    case VideoPlayerState::Scrubbed:
    case VideoPlayerState::Playing: {
        if (m_session == nullptr)
            return plat::E_UNEXPECTED;
        const HRESULT hr = m_session->Pause();
        if (hr >= 0)
            m_state = VideoPlayerState::Paused;
        return hr;
    }
    default:
        return plat::MF_E_INVALIDREQUEST;
    }
}

HRESULT CVideoPlayer::Start(float rate, std::int64_t position)
{
    // A direct start replaces any queued play or seek.
    m_playPending = m_seekPending = false;
    if (m_session == nullptr)
        return plat::E_UNEXPECTED;
    // A Scrubbed session was started at rate 0; it is paused before the rate is set, and a failed
    // pause ends the start here.
    if (m_state == VideoPlayerState::Scrubbed) {
        const HRESULT hr = m_session->Pause();
        if (hr < 0)
            return hr;
        m_state = VideoPlayerState::Paused;
    }
    HRESULT hr = m_session->SetRate(rate);
    if (hr < 0)
        return hr;
    hr = m_session->Start(position);
    if (hr >= 0)
        m_state = rate == 0.0f ? VideoPlayerState::Scrubbing : VideoPlayerState::Playing;
    return hr;
}

HRESULT CVideoPlayer::Seek(std::int64_t position, bool mapped, std::int64_t offset)
{
    // The first frame's stamp is known once the presentation is ready: a
    // mapped seek before that keeps its distance from the first frame.
    if (mapped && m_state == VideoPlayerState::Opening) {
        // Example: position 5000000 with offset 2000000 queues 3000000, which HandleEvent later
        // adds to the first frame's stamp; a position before the offset is queued as 0.
        const __int128 distance = std::clamp<__int128>(__int128(position) - offset, 0, INT64_MAX);
        m_pendingPosition = static_cast<std::int64_t>(distance);
        m_pendingFromFirstFrame = true;
        return 1;
    }
    // Wide enough for any mapping; the result is clamped to the film.
    __int128 wanted = position;
    if (mapped)
        wanted += __int128(m_firstSampleTime) - offset;
    wanted = std::max<__int128>(wanted, 0);
    // The duration is known once the presentation is ready; until then only
    // the start bounds the position (it is bounded again when ready).
    if (m_duration > 0)
        wanted = std::min<__int128>(wanted, m_duration);
    position = static_cast<std::int64_t>(std::min<__int128>(wanted, INT64_MAX));
    // While Opening the position is stored already in session time; while Scrubbing it waits for
    // the current scrub sample; Playing restarts at rate 1, Paused and Ready show a still frame,
    // and any other state is refused.
    switch (m_state.load()) {
    case VideoPlayerState::Opening:
        m_pendingPosition = position;
        m_pendingFromFirstFrame = false;
        return 1;
    case VideoPlayerState::Scrubbing:
        m_seekPending = true;
        m_pendingPosition = position;
        return 1;
    case VideoPlayerState::Playing:
        return Start(1.0f, position);
    case VideoPlayerState::Paused:
    case VideoPlayerState::Ready:
        return Start(0.0f, position);
    default:
        return plat::MF_E_INVALIDREQUEST;
    }
}

HRESULT CVideoPlayer::GetPosition(std::int64_t* position, bool mapped, std::int64_t offset)
{
    if (position == nullptr)
        return plat::E_POINTER;
    if (m_session == nullptr)
        return plat::MF_E_INVALIDREQUEST;
    std::int64_t time = 0;
    const HRESULT hr = m_session->GetTime(&time);
    if (hr < 0)
        return hr;
    // This reverses the mapping in Seek: session time 900 with the first frame at 400 and offset
    // 1000 reads as 1500, and the 128-bit sum is clamped so an extreme offset cannot wrap.
    const __int128 mappedTime = mapped ? __int128(time) + offset - m_firstSampleTime : __int128(time);
    *position = static_cast<std::int64_t>(std::clamp<__int128>(mappedTime, INT64_MIN, INT64_MAX));
    return S_OK;
}

HRESULT CVideoPlayer::Repaint()
{
    // The renderer keeps its last frame, so a repaint only draws it again.
    if (!m_hasDisplay || m_session == nullptr)
        return S_OK;
    return m_session->RepaintVideo();
}

void CVideoPlayer::ResizeVideo(int cx, int cy)
{
    // Without a video display the call is dropped.
    if (m_hasDisplay && m_session != nullptr)
        m_session->SetVideoSize(cx, cy);
}

void CVideoPlayer::PaintVideo(plat::DC& dc, const RECT& area)
{
    if (m_hasDisplay && m_session != nullptr)
        m_session->PaintVideo(dc, area);
}

HRESULT CVideoPlayer::HandleEvent(const MediaEvent& event)
{
    // A failed event is answered with its own status and changes no state.
    if (event.status < 0)
        return event.status;
    switch (event.type) {
    case plat::MESessionScrubSampleComplete:
        // Only an awaited scrub counts: a seek queued meanwhile is started now, and the state
        // becomes Scrubbed only when a scrub sample arrives with nothing queued.
        if (m_state == VideoPlayerState::Scrubbing) {
            if (m_seekPending)
                return Start(0.0f, m_pendingPosition);
            m_state = VideoPlayerState::Scrubbed;
        }
        return S_OK;
    case plat::MESessionTopologyStatus: {
        // Other topology statuses are ignored; only READY ends the opening.
        if (event.topologyStatus != plat::MF_TOPOSTATUS_READY || m_session == nullptr)
            return S_OK;
        ReleaseControls();
        m_hasDisplay = m_session->GetVideoDisplay() >= 0;
        m_hasRateControl = m_hasDisplay && m_session->GetRateControl() >= 0;
        // Both the video display and the rate control are required; without either the player goes
        // to Failed, which the video window shows as a note.
        if (!m_hasDisplay || !m_hasRateControl) {
            ReleaseControls();
            m_state = VideoPlayerState::Failed;
            return S_OK;
        }
        // The duration and first frame are known once the presentation is.
        m_firstSampleTime = m_session->GetFirstSampleTime();
        // The end is kept in session time, so positions are clamped to [0, first frame + length].
        m_duration = m_session->GetDuration() + m_firstSampleTime;
        // A queued mapped distance becomes session time by adding the first frame's stamp; if that
        // overflows, it is moved to the end.
        if (m_pendingFromFirstFrame && __builtin_add_overflow(m_pendingPosition, m_firstSampleTime, &m_pendingPosition))
            m_pendingPosition = m_duration;
        m_pendingFromFirstFrame = false;
        m_pendingPosition = std::clamp<std::int64_t>(m_pendingPosition, 0, m_duration);
        m_state = VideoPlayerState::Ready;
        // The queued play picks the rate: 1 plays, 0 shows a still frame at the queued position.
        return Start(m_playPending ? 1.0f : 0.0f, m_pendingPosition);
    }
    case plat::MEEndOfPresentation:
        // After the end of the presentation, Ready lets Play and Seek start the session again.
        m_state = VideoPlayerState::Ready;
        return S_OK;
    default:
        return S_OK;
    }
}

void CVideoPlayer::Invoke(const MediaEvent& event)
{
    // The closed event goes straight to the waiting Close on the other thread rather than through
    // the window, whose thread may be the one blocked in that wait.
    if (event.type == plat::MESessionClosed) {
        m_closed.Set();
        return;
    }
    MediaEvent passed = event;
    if (m_state == VideoPlayerState::Scrubbing && event.type == plat::MEEndOfPresentation) {
        // A scrub to the very end is a still frame, not the end of playing.
        if (m_session != nullptr)
            m_session->Pause();
        passed.type = plat::MESessionScrubSampleComplete;
    }
    // Events from a closing session, or with no window to receive them, are dropped.
    if (m_state == VideoPlayerState::Closing || m_eventWindow == nullptr)
        return;
    const std::uint64_t bits = static_cast<std::uint32_t>(passed.status) |
                               (static_cast<std::uint64_t>(passed.topologyStatus) << 32);
    m_eventWindow->PostMessage(GetEventMessage(), passed.type, static_cast<LPARAM>(bits));
}
