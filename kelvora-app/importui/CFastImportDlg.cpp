/*
 * Converts an older trace through a legacy filter. OnConvert checks the target and asks before
 * replacing an existing file. It then creates the filter, releases the document's trace and tries
 * ConvertDirectly. If that fails, it opens a StagedFile as the document's trace and starts a
 * step-wise import. OnKickIdle drives the import in time slices, then commits or discards the
 * staged copy and shows the filter's messages. OnAbort and OnDialogDestroyed end a run as aborted.
 * ReadControls and WriteControls keep m_mode and m_target in step with the controls, and
 * SetRunning switches between the idle and running layouts.
 */
#include "kelvora-app/importui/CFastImportDlg.h"

#include "kelvora-app/importui/CImportErrorDlg.h"
#include "kelvora-app/document/CDeviceManager.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "exchange/ImportTargetStorage.h"
#include "core/FormatString.h"
#include "core/StagedFile.h"
#include "dm/Trace.h"
#include "ui/CCheckBox.h"
#include "ui/CLineEdit.h"
#include "ui/CProgressCtrl.h"
#include "ui/FileDialogs.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"
#include "platform/WindowFrame.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// String resource ids used for the file dialog, the message boxes and the message log's title.
constexpr UINT IDS_TRACE_FILTER = 130;
constexpr UINT IDS_TRACE_EXTENSION = 131;
constexpr UINT IDS_CANNOT_CREATE = 162;
constexpr UINT IDS_CONVERT = 368;
constexpr UINT IDS_REPLACE = 369;
constexpr UINT IDS_WARNINGS = 377;
constexpr UINT IDS_ERRORS = 378;
constexpr int kTraceDialogRow = 0;

// Both paths name the same file, whether or not it exists yet.
bool SameFile(const std::wstring& a, const std::wstring& b)
{
    std::error_code error;
    // weakly_canonical normalises even a path that does not exist yet, so "D:\t\..\x.trc" matches
    // "D:\x.trc". If either path fails to resolve, the plain strings are compared instead.
    const auto first = std::filesystem::weakly_canonical(std::filesystem::path(a), error);
    if (error)
        return a == b;
    const auto second = std::filesystem::weakly_canonical(std::filesystem::path(b), error);
    return error ? a == b : first == second;
}

} // namespace

CFastImportDlg::CFastImportDlg(std::wstring source, CKelvoraDoc& document, CImportDllInfo& info, plat::Wnd* parent,
                               Clock tick)
    : CGuiFontDialog(IDD, parent),
      m_source(std::move(source)),
      m_document(document),
      m_info(info),
      m_tick(tick ? std::move(tick) : Clock(SteadyMilliseconds))
{
    // Replaces only the last extension, or appends one: "run.v1.dat" becomes "run.v1." plus the
    // trace extension.
    m_defaultTarget = std::filesystem::path(m_source)
                          .replace_extension(L"." + plat::LoadString(IDS_TRACE_EXTENSION))
                          .wstring();
    m_target = m_defaultTarget;
}

CFastImportDlg::~CFastImportDlg() = default;

bool CFastImportDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    layout.Load(L"Convert", SIZE{300, 130},
                {
                    {static_cast<UINT>(-1), Kind::Static,
                     L"This file was created with a previous version of Kelvora and must be converted before "
                     L"opening. \nHow do you want to proceed?",
                     7, 7, 286, 20, false},
                    {IdModeDelete, Kind::RadioButton, L"Convert file and &delete original file when conversion succeeded",
                     7, 33, 286, 10, false},
                    {IdModeNewLocation, Kind::RadioButton,
                     L"Convert file and store it at a &new location (recommended)", 7, 47, 286, 10, false},
                    {IdTarget, Kind::Edit, L"", 19, 61, 206, 13, false},
                    {IdBrowse, Kind::Button, L"Bro&wse...", 231, 60, 62, 14, false},
                    {static_cast<UINT>(-1), Kind::EtchedLine, L"", 2, 84, 296, 1, false},
                    {IdProgressLabel, Kind::Static, L"Progress:", 7, 101, 37, 8, false},
                    {IdProgress, Kind::ProgressBar, L"", 45, 102, 90, 6, false},
                    {IdConvert, Kind::DefaultButton, L"&Convert", 143, 97, 48, 14, false},
                    {IdAbort, Kind::Button, L"&Abort", 195, 97, 48, 14, true},
                    {plat::IDCANCEL, Kind::Button, L"Cancel", 247, 97, 46, 14, false},
                });
    return true;
}

bool CFastImportDlg::OnInitDialogWindow()
{
    // The bar runs from 0 to 100, the percent values the filter's Step reports. Bar and label stay
    // hidden and disabled until SetRunning(true).
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetRange(0, 100);
    for (UINT id : {IdProgressLabel, IdProgress}) {
        GetDlgItem(id)->ShowWindow(SW_HIDE);
        GetDlgItem(id)->EnableWindow(false);
    }
    // Must come before OnModeChanged, which begins with ReadControls. Read from fresh controls,
    // m_target would be overwritten with the empty edit text.
    WriteControls();
    OnModeChanged();
    return true;
}

bool CFastImportDlg::IsChecked(UINT id) const
{
    const auto* box = dynamic_cast<const CCheckBox*>(GetDlgItem(id));
    return box != nullptr && box->GetCheck();
}

void CFastImportDlg::ReadControls()
{
    if (!IsCreated())
        return;
    // With neither button checked, m_mode keeps its value.
    if (IsChecked(IdModeDelete))
        m_mode = 0;
    else if (IsChecked(IdModeNewLocation))
        m_mode = 1;
    if (const auto* edit = dynamic_cast<const CLineEdit*>(GetDlgItem(IdTarget)))
        m_target = edit->GetEditText();
}

void CFastImportDlg::WriteControls()
{
    if (!IsCreated())
        return;
    if (auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(IdModeDelete)))
        box->SetCheck(m_mode == 0);
    if (auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(IdModeNewLocation)))
        box->SetCheck(m_mode == 1);
    // The edit's text is written only when it differs from m_target.
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdTarget)); edit != nullptr && edit->GetEditText() != m_target)
        edit->SetText(m_target);
}

void CFastImportDlg::SetMode(int mode)
{
    // Out-of-range values are pinned: 5 becomes 1, and -2 becomes 0.
    m_mode = std::clamp(mode, 0, 1);
    WriteControls();
    OnModeChanged();
}

void CFastImportDlg::SetTargetPath(const std::wstring& path)
{
    m_target = path;
    WriteControls();
    OnModeChanged();
}

void CFastImportDlg::OnModeChanged()
{
    ReadControls();
    // Mode 0 needs no typed target because OnConvert replaces it with the default. Mode 1 needs a
    // non-empty path.
    GetDlgItem(IdConvert)->EnableWindow(m_mode == 0 || !m_target.empty());
    GetDlgItem(IdTarget)->EnableWindow(m_mode == 1);
    GetDlgItem(IdBrowse)->EnableWindow(m_mode == 1);
}

void CFastImportDlg::OnBrowse()
{
    ReadControls();
    std::filesystem::path chosen = m_target;
    // The dialog opens at the current target. If it is cancelled, target and controls stay as they
    // were.
    if (ShowFileSaveDialog(kTraceDialogRow, this, plat::LoadString(IDS_CONVERT), TextOrId(IDS_TRACE_FILTER),
                           plat::LoadString(IDS_TRACE_EXTENSION), chosen, false, false))
        SetTargetPath(chosen.wstring());
}

void CFastImportDlg::ReleaseStorage()
{
    // Whatever trace the handle held is let go; a handle already closed answers 11.
    const DM::ResultCode closed = m_document.GetTraceFile().Close();
    static_cast<void>(closed);
}

void CFastImportDlg::OnConvert()
{
    ReadControls();
    // Mode 0 always converts to the default target, whatever the edit shows. The path is written
    // back so the edit shows it.
    if (m_mode == 0) {
        m_target = m_defaultTarget;
        WriteControls();
    }
    // A target naming the source would be truncated as the new trace (and a
    // clean run would then delete it as the source): refused before anything
    // is released.
    if (SameFile(m_target, m_source)) {
        plat::MessageBox(this, plat::LoadString(IDS_CANNOT_CREATE), plat::LoadString(IDS_CONVERT),
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    // Only a file the user agreed to replace is replaced: one that comes at
    // a target that had none is kept, and the conversion fails.
    m_existing = ExistingTarget::Keep;
    std::error_code error;
    // With the error_code overload, a failed check counts as "not there" instead of throwing.
    if (std::filesystem::exists(std::filesystem::path(m_target), error)) {
        const std::wstring question = FormatString(plat::LoadString(IDS_REPLACE).c_str(), m_target.c_str());
        if (plat::MessageBox(this, question, plat::LoadString(IDS_CONVERT), plat::MB_YESNO | plat::MB_ICONEXCLAMATION) !=
            plat::IDYES)
            return;
        m_existing = ExistingTarget::Replace;
    }
    m_filter.reset(m_info.CreateFilter(m_source.c_str()));
    // Without a filter, nothing has been released yet and the dialog stays as it was.
    if (!m_filter)
        return;
    m_filter->SetTarget(&m_document.GetDeviceManager(), &m_document, nullptr);
    // The document's trace is closed before either path writes, so the staged file or the target
    // can be opened as the document's trace afterwards.
    ReleaseStorage();
    // The posted WM_CLOSE passes WindowProc because m_running is still false.
    if (ConvertDirectly()) {
        m_converted = true;
        m_convertedDirectly = true;
        PostMessage(WM_CLOSE);
        return;
    }
    // The step-wise run writes beside the target as well, until it is complete.
    m_staged =
        std::make_unique<StagedFile>(std::filesystem::path(m_target), m_existing, std::filesystem::path(m_source));
    // On failure the staged copy is dropped and the dialog stays open for another try.
    if (!m_staged->IsCreated() || m_document.GetTraceFile().Open(m_staged->GetPath(), true, false) != 0) {
        m_staged.reset();
        plat::MessageBox(this, plat::LoadString(IDS_CANNOT_CREATE), plat::LoadString(IDS_CONVERT),
                         plat::MB_OK | plat::MB_ICONERROR);
        return;
    }
    // 0x6400000 is 104857600, that is 100 × 1024 × 1024.
    m_document.GetTraceFile().GetTrace()->SetMemoryLimit(TargetCacheLimit);
    // True starts the idle-driven run. False ends the filter as not aborted and removes the staged
    // copy.
    if (m_filter->Import()) {
        SetRunning(true, 0);
        return;
    }
    m_filter->Finish(false);
    DiscardTarget();
}

bool CFastImportDlg::ConvertDirectly()
{
    // The filter writes beside the target: a file already there keeps its
    // bytes unless the whole conversion succeeds. It keeps the source, which
    // goes only once the new trace has replaced the target on disk.
    StagedFile staged{std::filesystem::path(m_target), m_existing, std::filesystem::path(m_source)};
    // Every false return makes OnConvert fall back to the step-wise run with a new StagedFile. A
    // copy that was never committed is left to this StagedFile's destruction.
    if (!staged.IsCreated() || !m_filter->ConvertFile(staged.GetPath().wstring(), true))
        return false;
    // Only a file that opens as a trace takes the target's place.
    DM::Trace written;
    // Opened and closed once to prove that the written file reads as a trace.
    if (written.Open(staged.GetPath(), false, false) != 0 || written.Close() != 0)
        return false;
    if (!staged.Commit() || m_document.GetTraceFile().Open(std::filesystem::path(m_target), false, false) != 0)
        return false;
    // Mode 0 deletes the source only here, after the committed target has opened.
    if (m_mode == 0)
        DeleteSource();
    return true;
}

bool CFastImportDlg::OnKickIdle()
{
    if (!m_running)
        return false;
    auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress));
    // Starts from the bar's position. percent, captured by reference in the lambda, is what the
    // bar shows afterwards.
    int percent = bar != nullptr ? bar->GetPos() : 0;
    // The filter steps until it reports no more work or SliceMilliseconds pass on m_tick. A clock
    // given to the constructor replaces SteadyMilliseconds.
    const bool more = RunTimeSlice(m_tick, SliceMilliseconds, [&] { return m_filter->Step(percent); });
    SetRunning(more, percent);
    // True asks for another idle turn while the import still has work.
    if (more)
        return true;
    m_filter->Finish(false);
    // Runs before the log is read, so that anything it adds is seen by the checks below.
    ReportTargetStorageFailure(*m_filter, m_document, DM::TraceStatus());
    const CImportMessageLog& log = *m_filter->GetMessageLog();
    if (!log.HasErrors())
        MoveTargetInPlace();
    // Checked again because MoveTargetInPlace may add a write error. A staged copy that could not
    // take the target's place is then discarded.
    if (log.HasErrors()) {
        DiscardTarget();
    } else {
        // Warnings keep the source even in mode 0.
        if (!log.HasWarnings() && m_mode == 0)
            DeleteSource();
        m_converted = true;
        PostMessage(WM_CLOSE);
    }
    if (log.HasMessages()) {
        // The title is IDS_ERRORS if there are any errors; if there are only warnings, it is
        // IDS_WARNINGS.
        CImportErrorDlg messages(this, &log, plat::LoadString(log.HasErrors() ? IDS_ERRORS : IDS_WARNINGS));
        messages.DoModal();
    }
    return false;
}

void CFastImportDlg::OnAbort()
{
    if (!m_running)
        return;
    // Finish(true) ends the filter as aborted. SetRunning(false) brings the idle controls back
    // before the staged copy goes.
    m_filter->Finish(true);
    SetRunning(false, 0);
    DiscardTarget();
}

void CFastImportDlg::MoveTargetInPlace()
{
    // The samples reach the file as the trace closes: only a trace closed
    // cleanly replaces the target, and the document then holds it there.
    if (!CloseImportTarget(*m_filter, m_document))
        return;
    // The write error makes OnKickIdle's second HasErrors check true, so the staged copy is
    // discarded.
    if (!m_staged->Commit() ||
        m_document.GetTraceFile().Open(std::filesystem::path(m_target), false, false) != 0) {
        m_filter->AddTargetWriteError(std::filesystem::path(m_target).filename().wstring(), {});
        return;
    }
    // Once committed, the staged copy no longer has a file to remove. The device manager reloads
    // from the trace now open at the target.
    m_staged.reset();
    m_document.GetDeviceManager().LoadDevices();
}

void CFastImportDlg::DeleteSource()
{
    // A source that cannot be deleted stays; the conversion stands.
    std::error_code error;
    // The error_code overload reports a failure instead of throwing.
    std::filesystem::remove(std::filesystem::path(m_source), error);
}

void CFastImportDlg::DiscardTarget()
{
    // Closing first means the staged file is no longer open in the document's trace when its
    // StagedFile goes.
    ReleaseStorage();
    // Only the unfinished copy goes: a file at the target stays as it was.
    m_staged.reset();
}

void CFastImportDlg::SetRunning(bool running, int percent)
{
    // The position is set even when the state does not change, so each slice moves the bar.
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetPos(percent);
    if (running == m_running)
        return;
    // Starting a run disables every child. Stopping enables them all, and OnModeChanged below then
    // disables the target, Browse and Convert again as the mode requires.
    for (plat::Wnd* child : plat::GetChildWindows(*this))
        child->EnableWindow(!running);
    GetDlgItem(IdConvert)->EnableWindow(!running);
    GetDlgItem(plat::IDCANCEL)->EnableWindow(!running);
    GetDlgItem(IdAbort)->EnableWindow(running);
    for (UINT id : {IdProgressLabel, IdProgress}) {
        GetDlgItem(id)->ShowWindow(running ? SW_SHOW : SW_HIDE);
        GetDlgItem(id)->EnableWindow(running);
    }
    m_running = running;
    if (!running)
        OnModeChanged();
}

void CFastImportDlg::OnDialogCommand(UINT id, UINT code)
{
    switch (id) {
    case IdModeDelete:
    // Radio clicks re-read the controls and refresh which controls are enabled.
    case IdModeNewLocation: OnModeChanged(); return;
    case IdTarget:
        if (code == CLineEdit::EN_CHANGE)
            OnModeChanged();
        return;
    case IdBrowse:
        if (!m_running)
            OnBrowse();
        return;
    // Enter arrives as IDOK. The enabled check keeps it from bypassing the empty-target rule of
    // mode 1.
    case plat::IDOK:  // Enter: Convert is the default button
    case IdConvert:
        if (!m_running && GetDlgItem(IdConvert)->IsWindowEnabled())
            OnConvert();
        return;
    case IdAbort: OnAbort(); return;
    case plat::IDCANCEL:
        // Cancel is ignored while a conversion runs. Only Abort ends it.
        if (!m_running)
            EndDialog(plat::IDCANCEL);
        return;
    default: CGuiFontDialog::OnDialogCommand(id, code);
    }
}

LRESULT CFastImportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While the conversion runs the dialog cannot be closed, only aborted.
    if (message == WM_CLOSE && m_running)
        return 0;
    // OnKickIdle posts WM_CLOSE only after SetRunning(false), so its close passes here.
    return CGuiFontDialog::WindowProc(message, wParam, lParam);
}

void CFastImportDlg::OnDialogDestroyed()
{
    // A conversion that the program's end cut short leaves nothing behind.
    if (m_running) {
        // Cleared first, so the controls are not touched while the window goes away. The filter is
        // then ended as aborted and the staged copy removed.
        m_running = false;
        m_filter->Finish(true);
        DiscardTarget();
    }
    // The filter is released on every destruction, whether or not a run took place.
    m_filter.reset();
}
