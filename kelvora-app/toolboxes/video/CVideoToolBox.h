#pragma once
// The "Video" tool window: lists the shown VIDEO signals of the active
// document, shows the frame that belongs to its red cursor "R", and plays
// the film while it moves the red cursor along, so that the views follow.

#include "kelvora-app/toolboxes/CToolBox.h"
#include "kelvora-app/toolboxes/video/CVideoStatic.h"
#include "ui/CCheckBox.h"
#include "ui/CComboBox.h"
#include "ui/CStaticCtrl.h"

#include <cstdint>
#include <limits>
#include <string>

class CKelvoraDoc;
class CSignal;

class CVideoToolBox : public CToolBox {
public:
    static constexpr UINT LabelId = 3200;
    static constexpr UINT SignalListId = 3201;
    static constexpr UINT VideoWindowId = 3202;
    static constexpr UINT PlayButtonId = 3206;
    static constexpr UINT PlayTimerId = 1;
    static constexpr UINT PlayTimerMs = 100;
    // The cursor's step while there is no picture to follow: 0.1 s.
    static constexpr std::int64_t NoPictureStep = 100000000;

    CVideoToolBox();
    ~CVideoToolBox() override;

    // Re-reads the active document and refills the list; clear empties it.
    void Sync(bool clear);
    void SelectVideoSignal(bool force);
    void ShowVideoAtRedCursor(bool play);
    // ns; -1 without a document or, unless fallback, without a red cursor.
    std::int64_t GetRedCursorTime(bool fallback) const;
    // The selected signal's video file of the number; empty when there is none.
    std::wstring GetVideoFilePath(std::uint16_t fileNumber, double* firstFrameTime) const;
    // Why the film of the number at that path cannot be shown, in one line;
    // empty when its file is there.
    std::wstring DescribeMissingFilm(std::uint16_t fileNumber, const std::wstring& path) const;
    // The note while the red cursor stands where the signal has no film.
    static std::wstring NoFilmNote() { return L"No film at this time."; }
    void UpdatePlayButton(bool enable);
    void RecalcLayout();
    void StopAndClose();
    void KillPlayTimer();

    // Inspection.
    CComboBox& GetSignalList() { return m_list; }
    CCheckBox& GetPlayButton() { return m_playButton; }
    CVideoStatic& GetVideoWindow() { return m_video; }
    CSignal* GetSelectedSignal() const { return m_signal; }
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    const std::wstring& GetPendingPath() const { return m_pendingPath; }
    bool IsPlayTimerRunning() const { return m_playTimer != 0; }

    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT id) override;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(plat::Wnd* oldWnd) override;

private:
    CVideoPlayer* Player() const { return m_video.GetPlayer(); }
    void OnPlayClicked();
    // Moves or makes the red cursor "R" of the document.
    void MoveRedCursor(std::int64_t time);
    // The red cursor's next time while the film plays to video time v.
    std::int64_t FollowVideo(std::int64_t t, double v) const;

    CStaticCtrl m_label;
    CComboBox m_list;
    CVideoStatic m_video;
    std::wstring m_currentPath;
    std::wstring m_pendingPath;
    CCheckBox m_playButton;
    CKelvoraDoc* m_document = nullptr;
    CSignal* m_signal = nullptr;
    bool m_controlsCreated = false;
    std::int64_t m_lastRedCursorTime = -1;
    UINT m_playTimer = 0;
    double m_firstFrameTime = std::numeric_limits<double>::quiet_NaN();
};
