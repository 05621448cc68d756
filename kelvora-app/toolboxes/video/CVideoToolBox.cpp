/*
 * Ties the document's VIDEO signals to the video window. The list offers the shown video signals,
 * and the red cursor's time is looked up in the chosen signal, whose samples name a film file
 * number and a time within that film. ShowVideoAtRedCursor opens that film and seeks the player
 * there. While Play is checked, a timer moves the red cursor along with the playing film, or in
 * fixed steps while there is no picture, until the document's end. Sync refills the list from the
 * active document, and SelectVideoSignal follows the list's selection.
 */
#include "kelvora-app/toolboxes/video/CVideoToolBox.h"

#include "core/CXmlArchive.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/CView.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/toolboxes/ActiveView.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/DC.h"
#include "platform/WinMessages.h"
#include "signals/CSignal.h"
#include "signals/VideoFileList.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// Bit 62 of a stamp marks a sample without a value; Stamp masks it off to get the time.
constexpr std::int64_t kNoValueBit = std::int64_t(1) << 62;
constexpr UINT IDCANCEL = 2;

// Walks the VIDEO samples of a signal block by block, holding the lock of
// one block at a time.
class SampleWalk {
public:
    explicit SampleWalk(CSignal& signal) : m_signal(signal) {}
    ~SampleWalk() { Release(); }
    SampleWalk(const SampleWalk&) = delete;
    SampleWalk& operator=(const SampleWalk&) = delete;

    // To the sample in effect at t, [its stamp, the next stamp).
    bool SeekTo(std::int64_t t)
    {
        // This fails when no block could be locked or when t lies outside the locked block's
        // stamps.
        if (!Lock(t) || t < Stamp(0) || t >= Stamp(m_count))
            return false;
        m_index = 0;
        // A linear scan to the last sample stamped at or before t; example: stamps 0, 40, 80 with
        // t 50 stop at index 1.
        while (m_index + 1 < m_count && Stamp(m_index + 1) <= t)
            ++m_index;
        return true;
    }
    // To the following sample, in the next block when this one is used up.
    bool Next()
    {
        if (++m_index < m_count)
            return true;
        // Moves on to the block that holds this block's end, skipping samples there that are
        // stamped before that end.
        const std::int64_t end = m_blockEnd;
        if (!Lock(end))
            return false;
        m_index = 0;
        while (m_index < m_count && Stamp(m_index) < end)
            ++m_index;
        return m_index < m_count;
    }
    std::int64_t Stamp() const { return Stamp(m_index); }
    bool HasValue() const { return (m_times[m_index] & kNoValueBit) == 0; }
    std::uint16_t FileNumber() const
    {
        std::uint16_t n = 0;
        // Samples are 10 bytes each: a 16-bit file number followed by a double video time at byte
        // 2; memcpy reads them without needing alignment.
        std::memcpy(&n, Sample(), sizeof n);
        return n;
    }
    double VideoTime() const
    {
        double v = 0.0;
        std::memcpy(&v, Sample() + 2, sizeof v);
        return v;
    }

private:
    bool Lock(std::int64_t time)
    {
        Release();
        std::int64_t first = 0;
        const void* data = nullptr;
        m_count = m_signal.LockBlock(&time, &m_blockEnd, &data, &m_times, &first);
        m_data = static_cast<const BYTE*>(data);
        // A block counts as locked only when it has samples, so Release unlocks only what was
        // really locked.
        m_locked = m_count > 0;
        return m_locked && m_data != nullptr && m_times != nullptr;
    }
    void Release()
    {
        if (m_locked)
            m_signal.Unlock();
        m_locked = false;
    }
    std::int64_t Stamp(int i) const { return m_times[i] & ~kNoValueBit; }
    const BYTE* Sample() const { return m_data + std::size_t(m_index) * 10; }

    CSignal& m_signal;
    bool m_locked = false;
    int m_count = 0;
    int m_index = 0;
    std::int64_t m_blockEnd = 0;
    const BYTE* m_data = nullptr;
    const std::int64_t* m_times = nullptr;
};

} // namespace

CVideoToolBox::CVideoToolBox()
    : m_label(GetDefaultFont()), m_list(GetDefaultFont()), m_playButton(0, GetDefaultFont())
{
    m_minHorzSize = {180, 160};
    m_minVertSize = {180, 140};
    m_minFloatSize = {180, 140};
}

CVideoToolBox::~CVideoToolBox() { DestroyWindow(); }

int CVideoToolBox::OnCreate()
{
    if (CToolBox::OnCreate() != 0)
        return -1;
    SetBarStyle(GetBarStyle() | 0x0010); // tool tips
    const RECT initial{0, 0, 100, 200};
    if (!m_label.Create(this, LabelId, initial, plat::WS_CHILD) ||
        !m_list.Create(this, SignalListId, initial, plat::WS_CHILD | plat::WS_TABSTOP) ||
        !m_video.Create(this, VideoWindowId, initial, plat::WS_CHILD) ||
        !m_playButton.Create(this, PlayButtonId, initial, plat::WS_CHILD | plat::WS_TABSTOP))
        return -1;
    m_label.SetWindowText(L"Signal:");
    m_playButton.SetWindowText(L"Play");
    // Layout, Sync and the play button all check this flag, so it is set before they run.
    m_controlsCreated = true;
    UpdatePlayButton(false);
    RecalcLayout();
    // A clearing sync lists none of the document's signals, so the list starts with its
    // placeholder.
    Sync(true);
    for (plat::Wnd* control : std::initializer_list<plat::Wnd*>{&m_label, &m_list, &m_video, &m_playButton})
        control->ShowWindow(SW_SHOWNOACTIVATE);
    return 0;
}

void CVideoToolBox::OnSize(UINT type, int cx, int cy)
{
    CToolBox::OnSize(type, cx, cy);
    RecalcLayout();
}

void CVideoToolBox::OnSetFocus(plat::Wnd* oldWnd)
{
    CToolBox::OnSetFocus(oldWnd);
    // Focus moves to the play button only when the button can be used.
    if (!IsMinimized() && m_controlsCreated && m_playButton.IsWindowEnabled())
        m_playButton.SetFocus();
}

void CVideoToolBox::RecalcLayout()
{
    if (!m_controlsCreated)
        return;
    RECT client;
    GetClientRect(&client);
    const int W = client.right - client.left;
    const int H = client.bottom - client.top;
    const plat::Font& font = *GetDefaultFont();
    const int h = GetFontMetrics(font).tmHeight;
    const int c = m_list.GetFieldHeight();
    // The label column is four thirds of the wider of the two words; example: widths 40 and 36
    // give 53.
    const int L = 4 * std::max(GetTextExtentIn(font, L"Signal:").cx, GetTextExtentIn(font, L"Mode:").cx) / 3;
    m_label.MoveWindow(2, 8, L, h);
    // The list reaches the right edge but is never narrower than 100 pixels, and (c − h) / 2
    // centres it on the label's line of text.
    m_list.MoveWindow(L + 2, 8 - (c - h) / 2, std::max(L + 102, W - 2) - (L + 2), c);
    const int videoTop = c + 14 - (c - h) / 2;
    // The video takes the space between the list and the button, with its height never below 0.
    m_video.MoveWindow(2, videoTop, W - 4, std::max(0, (H - h - 20) - videoTop));
    m_playButton.MoveWindow(2, H - h - 14, W - 4, h + 12);
}

void CVideoToolBox::Sync(bool clear)
{
    if (m_controlsCreated)
        m_list.ResetContent();
    IDocumentHost* host = GetDocumentHost();
    m_document = host != nullptr ? host->GetActiveDocument() : nullptr;
    if (m_controlsCreated) {
        // Only shown VIDEO signals are listed, and the document's current video signal is
        // selected.
        if (!clear && m_document != nullptr) {
            for (CSignal* signal : m_document->GetSignals()) {
                if (signal == nullptr || !signal->IsVideo() || !signal->IsShown())
                    continue;
                const int index = m_list.AddString(signal->GetSymbolicName());
                m_list.SetItemData(index, reinterpret_cast<std::uintptr_t>(signal));
                if (signal == m_document->GetVideoSignal())
                    m_list.SetCurSel(index);
            }
        }
        // An empty list gets a disabled placeholder entry; otherwise the first entry is selected
        // when nothing else is.
        if (m_list.GetCount() == 0) {
            m_list.SetCurSel(m_list.AddString(L"no video signals"));
            m_list.EnableWindow(false);
        } else {
            m_list.EnableWindow(true);
            if (m_list.GetCurSel() < 0)
                m_list.SetCurSel(0);
        }
    }
    const std::int64_t t = GetRedCursorTime(false);
    // The film is reloaded by force only when the red cursor moved since the last sync.
    const bool moved = t != m_lastRedCursorTime;
    m_lastRedCursorTime = t;
    SelectVideoSignal(m_controlsCreated && moved);
}

void CVideoToolBox::SelectVideoSignal(bool force)
{
    CSignal* selected =
        m_controlsCreated ? reinterpret_cast<CSignal*>(m_list.GetItemData(m_list.GetCurSel())) : nullptr;
    const bool changed = selected != m_signal;
    m_signal = selected;
    // A changed signal, or a forced call, unchecks Play, stops the timer, pauses the player and
    // shows the frame at the red cursor.
    if (changed || force) {
        if (m_document != nullptr)
            m_document->SetVideoSignal(m_signal);
        if (m_controlsCreated) {
            m_playButton.SetCheck(false);
            KillPlayTimer();
            if (Player() != nullptr)
                Player()->Pause();
            ShowVideoAtRedCursor(false);
        }
    }
    UpdatePlayButton(m_controlsCreated && m_signal != nullptr);
}

std::int64_t CVideoToolBox::GetRedCursorTime(bool fallback) const
{
    if (m_document == nullptr)
        return -1;
    if (const CFlag* cursor = m_document->GetFlagList().FindFlag(L"R"))
        return cursor->GetTime();
    // With fallback the document's start stands in for a missing cursor; without it, -1 tells
    // callers there is no time to show.
    return fallback ? m_document->GetStartTime() : -1;
}

std::wstring CVideoToolBox::GetVideoFilePath(std::uint16_t fileNumber, double* firstFrameTime) const
{
    if (m_signal == nullptr)
        return {};
    const std::unique_ptr<CXmlArchive> list = m_signal->ReadSettingsBlock();
    const std::filesystem::path trace = m_document != nullptr ? m_document->GetPathName() : std::wstring();
    // The film list is read from the signal's settings block and looked up together with the
    // document's path.
    const auto file = FindVideoFile(list.get(), fileNumber, trace);
    if (!file)
        return {};
    if (firstFrameTime != nullptr)
        *firstFrameTime = file->firstFrameTime;
    return file->path;
}

std::wstring CVideoToolBox::DescribeMissingFilm(std::uint16_t fileNumber, const std::wstring& path) const
{
    std::error_code error;
    // A film that exists needs no note, and the empty string lets it be tried.
    if (!path.empty())
        return std::filesystem::exists(path, error) ? std::wstring()
                                                    : L"Film \"" + BareVideoFileName(path) + L"\" was not found.";
    const std::unique_ptr<CXmlArchive> list = m_signal != nullptr ? m_signal->ReadSettingsBlock() : nullptr;
    // Listed without a path: the recorder had not finished the file.
    if (FindVideoFile(list.get(), fileNumber, {}))
        return L"This film was not finished by the recorder.";
    return L"No film is listed for this sample.";
}

void CVideoToolBox::UpdatePlayButton(bool enable)
{
    if (!m_controlsCreated)
        return;
    // Without the media layer, or when not enabled, the button is also unchecked, so it reads
    // Play.
    if (!IsMediaFoundationAvailable() || !enable) {
        m_playButton.SetCheck(false);
        m_playButton.EnableWindow(false);
    } else {
        m_playButton.EnableWindow(true);
    }
    m_playButton.SetWindowText(m_playButton.GetCheck() ? L"Stop" : L"Play");
}

void CVideoToolBox::StopAndClose()
{
    if (Player() != nullptr)
        Player()->Close();
    m_currentPath.clear();
    m_pendingPath.clear();
}

void CVideoToolBox::KillPlayTimer()
{
    if (m_playTimer != 0)
        KillTimer(m_playTimer);
    m_playTimer = 0;
}

void CVideoToolBox::ShowVideoAtRedCursor(bool play)
{
    CVideoPlayer* player = Player();
    if (player == nullptr)
        return;
    // A pending path becomes the current one only once the player shows a picture.
    if (!m_pendingPath.empty() && player->HasVideoDisplay()) {
        m_currentPath = m_pendingPath;
        m_pendingPath.clear();
    }
    const std::int64_t t = GetRedCursorTime(false);
    bool found = false;
    std::uint16_t fileNumber = 0;
    double v = 0.0;
    // Only a sample with a value at the cursor's time names a film; a gap or a missing sample
    // gives no film.
    if (m_signal != nullptr && t != -1) {
        SampleWalk walk(*m_signal);
        if (walk.SeekTo(t) && walk.HasValue()) {
            found = true;
            fileNumber = walk.FileNumber();
            v = walk.VideoTime();
        }
    }
    // When no file is found f stays NaN, and the seek is then in the film's own time, unmapped.
    double f = std::numeric_limits<double>::quiet_NaN();
    std::wstring path;
    if (found)
        path = GetVideoFilePath(fileNumber, &f);
    // A time that leaves 64 bits names no frame: as on a gap.
    std::int64_t position = 0;
    std::int64_t offset = 0;
    const bool mapped = !std::isnan(f);
    if (!found || !VideoSecondsToHundredNanoseconds(v, &position) ||
        (mapped && !VideoSecondsToHundredNanoseconds(f, &offset))) {
        player->Close();
        m_currentPath.clear();
        m_pendingPath.clear();
        // Between two films, or before the first: the grey window says so.
        m_video.SetNote(m_signal != nullptr && t != -1 ? NoFilmNote() : std::wstring());
        m_video.Invalidate(true);
        return;
    }
    m_firstFrameTime = f;
    // A film that cannot be shown leaves the window grey: it says why.
    std::wstring note = DescribeMissingFilm(fileNumber, path);
    m_video.SetFilmName(BareVideoFileName(path));
    // A new film is opened only when it is not already current and no opening is under way; the
    // seek below is queued by the player while it is Opening.
    if (path != m_currentPath && player->GetState() != VideoPlayerState::Opening) {
        // An opening that fails with no other reason known gives the cannot-play note.
        if (player->Open(path) < 0 && note.empty())
            note = m_video.CannotPlayNote();
        m_pendingPath = path;
        m_currentPath.clear();
        // The player holds the play until the film is ready.
        if (play)
            player->Play();
    }
    m_video.SetNote(note);
    // Seeking happens every time, so the same film simply moves to the new position.
    player->Seek(position, mapped, offset);
    m_video.Invalidate(true);
}

// Finds where the signal catches up with video time v in the same film: the stamp of the first
// later sample that has no value, another file number, or a time not below v; example: stamps 0,
// 40, 80 with times 0, 0.04, 0.08, t 0 and v 0.05 give 80. If the sample at t already reaches v,
// or the walk runs out, t comes back unchanged.
std::int64_t CVideoToolBox::FollowVideo(std::int64_t t, double v) const
{
    if (m_signal == nullptr)
        return t;
    SampleWalk walk(*m_signal);
    if (!walk.SeekTo(t) || !walk.HasValue() || !(walk.VideoTime() < v))
        return t;
    const std::uint16_t file = walk.FileNumber();
    while (walk.Next()) {
        if (!walk.HasValue() || !(walk.VideoTime() < v) || walk.FileNumber() != file)
            return walk.Stamp();
    }
    return t;
}

void CVideoToolBox::OnTimer(UINT id)
{
    if (id != PlayTimerId)
        return CToolBox::OnTimer(id);
    CVideoPlayer* player = Player();
    if (!m_controlsCreated || m_document == nullptr || player == nullptr)
        return;
    std::int64_t t = GetRedCursorTime(true);
    // While the film plays, the cursor follows the player's position, with p in 100 ns units so
    // 1e-7 converts it to seconds; otherwise the cursor steps by NoPictureStep and the film at the
    // cursor's current time is opened and played.
    if (player->HasVideoDisplay() && player->GetState() == VideoPlayerState::Playing) {
        std::int64_t offset = 0;
        const bool mapped =
            !std::isnan(m_firstFrameTime) && VideoSecondsToHundredNanoseconds(m_firstFrameTime, &offset);
        std::int64_t p = 0;
        if (player->GetPosition(&p, mapped, offset) >= 0)
            t = FollowVideo(GetRedCursorTime(true), double(p) * 1e-7);
    } else {
        t += NoPictureStep;
        ShowVideoAtRedCursor(true);
    }
    const std::int64_t end = m_document->GetEndTime();
    // Reaching the end, or the tool box being hidden, stops the timer. When hidden before the end
    // it only pauses and forgets the cursor time, so the next Sync forces a reload; at the end the
    // film is closed and the cursor is parked on the end.
    if (t >= end || !IsWindowVisible()) {
        m_playButton.SetCheck(false);
        UpdatePlayButton(true);
        KillPlayTimer();
        if (t < end) {
            player->Pause();
            m_lastRedCursorTime = -1;
            return;
        }
        StopAndClose();
        t = end;
    }
    // Recorded so that a later Sync with the cursor here finds it unmoved.
    m_lastRedCursorTime = t;
    MoveRedCursor(t);
    m_document->UpdateAllViews(nullptr, 4, nullptr);
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(3000, this, false);
}

void CVideoToolBox::MoveRedCursor(std::int64_t time)
{
    CFlagList& flags = m_document->GetFlagList();
    if (CFlag* cursor = flags.FindFlag(L"R")) {
        CFlagGroup* group = nullptr;
        // The list is ordered by time: the cursor moves outside it.
        if (flags.RemoveFlag(cursor, &group) == nullptr)
            return;
        cursor->SetTime(time);
        cursor->SetVisible(true);
        flags.AddFlag(cursor);
        return;
    }
    // With no red cursor yet, a new one is placed at time.
    flags.AddFlag(new CFlag(L"R", time, 0x0000FF, FlagKind::Flag, true, L"(red cursor)"));
}

void CVideoToolBox::OnPlayClicked()
{
    if (!m_playButton.IsWindowEnabled() || !m_controlsCreated || m_signal == nullptr)
        return;
    // Called first so the button's text follows the new check state.
    UpdatePlayButton(true);
    if (m_playButton.GetCheck()) {
        // Only one timer runs, however often Play is clicked.
        if (m_playTimer == 0) {
            SetTimer(PlayTimerId, PlayTimerMs);
            m_playTimer = PlayTimerId;
        }
        if (Player() != nullptr)
            Player()->Play();
    } else {
        KillPlayTimer();
        if (Player() != nullptr)
            Player()->Pause();
    }
}

bool CVideoToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control id and the high word the notification code.
    const UINT id = UINT(wParam & 0xFFFF);
    const UINT code = UINT((wParam >> 16) & 0xFFFF);
    if (id == IDCANCEL && lParam == 0) {
        // Escape gives the focus back to the document's view, or to the
        // main window when no document is active.
        if (auto* view = dynamic_cast<plat::Wnd*>(GetActiveToolBoxView()))
            view->SetFocus();
        else if (IViewHost* host = GetViewHost(); host != nullptr && host->GetMainWindow() != nullptr)
            host->GetMainWindow()->SetFocus();
        return true;
    }
    if (id == SignalListId && code == CComboBox::CBN_SELCHANGE) {
        SelectVideoSignal(false);
        return true;
    }
    if (id == PlayButtonId && code == CCheckBox::BN_CLICKED) {
        OnPlayClicked();
        return true;
    }
    return CToolBox::OnCommand(wParam, lParam);
}
