#pragma once
// The dialog through which a trace that was not closed properly is copied
// into a new, repaired trace: the user picks the target, the repair runs in
// slices on the modal loop's idle turn with progress (also on the main
// window's taskbar entry), can be aborted, and failures are reported. The
// source is never changed, and a file at the target is replaced only by a
// complete copy, and only when the user agreed: a file that comes at a
// target that had none is kept, and the repair fails.

#include "core/TimeSlice.h"
#include "dm/RepairRun.h"
#include "ui/CGuiFontDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CRepairDlg : public CGuiFontDialog {
public:
    static constexpr UINT IDD = 1539;
    static constexpr UINT IdPrompt = 1179;
    static constexpr UINT IdTarget = 1167;
    static constexpr UINT IdBrowse = 1158;
    static constexpr UINT IdProgressLabel = 1073;
    static constexpr UINT IdProgress = 1072;
    static constexpr UINT IdRepair = 1177;
    static constexpr UINT IdAbort = 1159;
    static constexpr unsigned SliceMilliseconds = DM::RepairRun::SliceMilliseconds;

    using Clock = MillisecondClock;
    using ProgressSink = std::function<void(const void* owner, int percent)>;
    using OpenDocumentCheck = std::function<bool(const std::wstring& path)>;

    // mode 0: found damaged while opening (the prompt tells a file that was
    // not closed from one closed but damaged); 1: the Repair command.
    CRepairDlg(int mode, std::wstring source, plat::Wnd* parent,
               std::unique_ptr<DM::IRepairEngine> engine = DM::MakeStorageRepairEngine(), Clock tick = {});

    // Where progress goes besides the bar: percent, or -1 when it stops.
    void SetProgressSink(ProgressSink sink) { m_progressSink = std::move(sink); }
    // Targets a document holds are refused.
    void SetOpenDocumentCheck(OpenDocumentCheck check) { m_isOpen = std::move(check); }

    bool IsRepaired() const { return m_repaired; }
    bool IsRepairRunning() const { return m_run.IsRunning(); }
    int GetPercent() const { return m_percent; }
    const std::wstring& GetPrompt() const { return m_prompt; }
    const std::wstring& GetTargetPath() const { return m_target; }
    void SetTargetPath(const std::wstring& path);

    void OnBrowse();
    void OnRepair();
    void OnAbort();
    bool OnKickIdle() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool LoadTemplate(UINT templateId, CDialogTemplate& layout) const override;
    bool OnInitDialogWindow() override;
    void OnDialogCommand(UINT id, UINT code) override;

private:
    void ReadControls();
    void SetRunning(bool running, int percent);
    // After a complete repair: says that nothing came back, or what the copy
    // lacks, and ends.
    void Finish();
    void ShowFailure(DM::ResultCode code);
    // False when the target is refused; existing tells whether the user
    // agreed to replace a file there.
    bool AcceptTarget(ExistingTarget& existing);

    std::wstring m_prompt;
    std::wstring m_source;
    std::wstring m_target;
    DM::RepairRun m_run;
    Clock m_tick;
    ProgressSink m_progressSink;
    OpenDocumentCheck m_isOpen;
    // What the controls show: the run going on.
    bool m_running = false;
    bool m_repaired = false;
    int m_percent = 0;
};
