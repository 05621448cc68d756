/*
 * Drives the repair of a trace. The constructor picks the prompt and proposes a target. OnRepair
 * checks the target and starts m_run, and OnKickIdle then advances the run in slices of
 * SliceMilliseconds until it finishes, fails or is aborted. SetRunning is the one place that
 * switches the controls between the idle and running layouts and reports progress to the optional
 * sink. While m_run is running, Browse, Repair, Cancel and WM_CLOSE are ignored and only Abort
 * acts. After a finished repair the dialog closes itself by posting WM_CLOSE.
 */
#include "kelvora-app/dialogs/CRepairDlg.h"

#include "core/FormatString.h"
#include "dm/RepairTarget.h"
#include "dm/TraceFileProbe.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"
#include "ui/CLineEdit.h"
#include "ui/CProgressCtrl.h"
#include "ui/CStaticCtrl.h"
#include "ui/FileDialogs.h"

#include <filesystem>
#include <system_error>

using DM::RepairTargetProblem;

namespace {

constexpr UINT IDS_REPAIR = 400;
constexpr UINT IDS_PROMPT_FOUND = 401;
constexpr UINT IDS_PROMPT_COMMAND = 402;
constexpr UINT IDS_REPLACE = 403;
constexpr UINT IDS_WRITE_FAILED = 406;
constexpr UINT IDS_TARGET_IS_SOURCE = 407;
constexpr UINT IDS_TARGET_EMPTY = 408;
constexpr UINT IDS_PROMPT_DAMAGED = 409;
constexpr UINT IDS_TRACE_FILTER = 130;
constexpr UINT IDS_TRACE_EXTENSION = 131;

// A file found damaged while opening: one that was closed properly has
// damage inside, one that was not was left by a writer that ended early.
UINT FoundPrompt(int mode, const std::wstring& source)
{
    // Mode 1, the Repair command, always uses the command prompt; only mode 0 probes the source
    // file to tell the two causes apart.
    if (mode != 0)
        return IDS_PROMPT_COMMAND;
    return DM::ProbeTraceFile(source).condition == DM::TraceFileCondition::Closed ? IDS_PROMPT_DAMAGED
                                                                                   : IDS_PROMPT_FOUND;
}

} // namespace

CRepairDlg::CRepairDlg(int mode, std::wstring source, plat::Wnd* parent, std::unique_ptr<DM::IRepairEngine> engine,
                       Clock tick)
    : CGuiFontDialog(IDD, parent),
      m_prompt(plat::LoadString(FoundPrompt(mode, source))),
      m_source(std::move(source)),
      m_target(DM::ProposeRepairTarget(m_source)),
      m_run(std::move(engine)),
      m_tick(tick ? std::move(tick) : Clock(SteadyMilliseconds))
{
}

bool CRepairDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(plat::LoadString(IDS_REPAIR), SIZE{358, 87},
                {
                    {IdPrompt, Kind::Static, L"", 45, 9, 306, 20, false},
                    {IdTarget, Kind::Edit, L"", 45, 36, 234, 13, false},
                    {IdBrowse, Kind::Button, L"&Browse...", 287, 35, 62, 14, false},
                    {static_cast<UINT>(-1), Kind::EtchedLine, L"", 2, 59, 355, 1, false},
                    {IdProgressLabel, Kind::Static, L"Progress:", 7, 71, 37, 8, false},
                    {IdProgress, Kind::ProgressBar, L"", 45, 72, 79, 6, false},
                    {IdRepair, Kind::DefaultButton, L"&Repair", 147, 67, 62, 14, false},
                    {IdAbort, Kind::Button, L"&Abort", 217, 67, 62, 14, true},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 287, 67, 62, 14, false},
                });
    return true;
}

bool CRepairDlg::OnInitDialogWindow()
{
    if (plat::Wnd* prompt = GetDlgItem(IdPrompt))
        prompt->SetWindowText(m_prompt);
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdTarget)))
        edit->SetText(m_target);
    // The progress row starts hidden and disabled; SetRunning shows it only while a run is active.
    for (UINT id : {IdProgressLabel, IdProgress})
        if (plat::Wnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_HIDE);
            control->EnableWindow(false);
        }
    if (plat::Wnd* edit = GetDlgItem(IdTarget))
        edit->SetFocus();
    return false;
}

void CRepairDlg::SetTargetPath(const std::wstring& path)
{
    m_target = path;
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdTarget)))
        edit->SetText(path);
}

void CRepairDlg::ReadControls()
{
    // Taken exactly as typed.
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdTarget)))
        m_target = edit->GetEditText();
}

void CRepairDlg::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdBrowse:
        if (!IsRepairRunning())
            OnBrowse();
        return;
    case plat::IDOK:  // Enter: Repair is the default button
    case IdRepair:
        if (!IsRepairRunning())
            OnRepair();
        return;
    case IdAbort:
        if (IsRepairRunning())
            OnAbort();
        return;
    case plat::IDCANCEL:
        if (!IsRepairRunning())
            EndDialog(plat::IDCANCEL);
        return;
    default:
        CGuiFontDialog::OnDialogCommand(id, code);
    }
}

LRESULT CRepairDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While the repair runs the dialog cannot be closed, only aborted.
    if (message == WM_CLOSE && m_run.IsRunning())
        return 0;
    return CGuiFontDialog::WindowProc(message, wParam, lParam);
}

void CRepairDlg::OnBrowse()
{
    ReadControls();
    std::filesystem::path chosen = m_target;
    if (ShowFileSaveDialog(0, this, plat::LoadString(IDS_REPAIR), TextOrId(IDS_TRACE_FILTER),
                           plat::LoadString(IDS_TRACE_EXTENSION), chosen, false, false))
        SetTargetPath(chosen.wstring());
}

bool CRepairDlg::AcceptTarget(ExistingTarget& existing)
{
    // existing is set to Keep first, so every refusal path leaves it at Keep.
    existing = ExistingTarget::Keep;
    UINT message = 0;
    switch (DM::CheckRepairTarget(m_source, m_target, m_isOpen)) {
    case RepairTargetProblem::None: break;
    case RepairTargetProblem::Empty: message = IDS_TARGET_EMPTY; break;
    case RepairTargetProblem::IsSource: message = IDS_TARGET_IS_SOURCE; break;
    // A folder, a missing folder and a target held by an open document all share the write-failed
    // message.
    case RepairTargetProblem::Folder:
    case RepairTargetProblem::MissingFolder:
    case RepairTargetProblem::OpenDocument: message = IDS_WRITE_FAILED; break;
    }
    if (message != 0) {
        plat::MessageBox(this, plat::LoadString(message), plat::LoadString(IDS_REPAIR), plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return false;
    }
    std::error_code error;
    // When exists fails, for example on an unreadable path, it yields false, so the run goes ahead
    // with Keep.
    if (!std::filesystem::exists(std::filesystem::path(m_target), error))
        return true;
    const std::wstring question = FormatString(plat::LoadString(IDS_REPLACE).c_str(), m_target.c_str());
    if (plat::MessageBox(this, question, plat::LoadString(IDS_REPAIR), plat::MB_YESNO | plat::MB_ICONEXCLAMATION) !=
        plat::IDYES)
        return false;
    existing = ExistingTarget::Replace;
    return true;
}

void CRepairDlg::OnRepair()
{
    ReadControls();
    ExistingTarget existing = ExistingTarget::Keep;
    if (!AcceptTarget(existing))
        return;
    // A zero result from Begin means the run started. Progress is then shown at 0%, and the slices
    // run from OnKickIdle.
    const DM::ResultCode result = m_run.Begin(m_source, m_target, existing);
    if (result == 0)
        SetRunning(true, 0);
    else
        ShowFailure(result);
}

bool CRepairDlg::OnKickIdle()
{
    if (!m_run.IsRunning())
        return false;
    int percent = m_percent;
    // Each slice starts from the last percent that was shown.
    const DM::ResultCode result = m_run.RunSlice(m_tick, SliceMilliseconds, percent);
    // Any nonzero result, RepairFinished included, switches the controls back to idle and gives
    // the sink -1 before the report or failure box appears.
    SetRunning(result == 0, percent);
    if (result == DM::Result::RepairFinished)
        Finish();
    else if (result != 0)
        ShowFailure(result);
    // Returns true while the run continues, asking the idle loop for another turn; false lets it
    // wait for messages.
    return m_run.IsRunning();
}

void CRepairDlg::Finish()
{
    const std::wstring report = m_run.GetReportText();
    // IsKept chooses the icon: exclamation for a kept copy, error otherwise. An empty report shows
    // no box at all.
    m_repaired = m_run.IsKept();
    if (!report.empty())
        plat::MessageBox(this, report, plat::LoadString(IDS_REPAIR),
                         plat::MB_OK | (m_repaired ? plat::MB_ICONEXCLAMATION : plat::MB_ICONERROR));
    // Posted, not sent, so the close is handled after this idle turn returns; WindowProc lets it
    // through only when m_run no longer reports running.
    PostMessage(WM_CLOSE);
}

void CRepairDlg::OnAbort()
{
    // Percent 0 with running false sends -1 to the sink and empties the bar.
    m_run.Abort();
    SetRunning(false, 0);
}

void CRepairDlg::SetRunning(bool running, int percent)
{
    if (m_progressSink)
        m_progressSink(this, running ? percent : -1);
    m_percent = percent;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetPos(percent);
    // The bar and the sink are updated on every call. The controls change only when the running
    // state flips, so repeated slices do not keep moving focus back to Abort.
    if (running == m_running)
        return;
    for (UINT id : {IdTarget, IdBrowse})
        if (plat::Wnd* control = GetDlgItem(id))
            control->EnableWindow(!running);
    if (plat::Wnd* repair = GetDlgItem(IdRepair))
        repair->EnableWindow(!running);
    if (plat::Wnd* abort = GetDlgItem(IdAbort))
        abort->EnableWindow(running);
    if (plat::Wnd* cancel = GetDlgItem(plat::IDCANCEL))
        cancel->EnableWindow(!running);
    for (UINT id : {IdProgressLabel, IdProgress})
        if (plat::Wnd* control = GetDlgItem(id)) {
            control->ShowWindow(running ? SW_SHOW : SW_HIDE);
            control->EnableWindow(running);
        }
    if (running) {
        if (plat::Wnd* abort = GetDlgItem(IdAbort))
            abort->SetFocus();
    }
    m_running = running;
}

void CRepairDlg::ShowFailure(DM::ResultCode code)
{
    plat::MessageBox(this, DM::RepairFailureText(code), plat::LoadString(IDS_REPAIR), plat::MB_OK | plat::MB_ICONERROR);
}
