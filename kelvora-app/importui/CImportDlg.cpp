/*
 * Runs a dialog that collects signal-data source files, pairs each with an import DLL and imports
 * them either merged into the current document or as one new trace file per source. Entries in
 * m_files carry a filter, a state, a weight and a percent. OnImport only resets the counters and
 * sets m_running. OnKickIdle then does the work from idle time, one entry at a time:
 * StartCurrentFile prepares the target and begins the import, and StepCurrentFile runs in time
 * slices until the filter is done. m_mode and m_folder mirror the radio buttons and folder edit
 * through ReadControls and WriteControls. m_current, m_next and m_newDocument carry the run's
 * state between idle calls.
 */
#include "kelvora-app/importui/CImportDlg.h"

#include "kelvora-app/importui/CImportFormatDlg.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "exchange/CImportFilter.h"
#include "exchange/CImportManager.h"
#include "exchange/ImportTargetStorage.h"
#include "core/FolderMemory.h"
#include "core/FormatString.h"
#include "core/LogMessage.h"
#include "core/PathHelpers.h"
#include "dm/Trace.h"
#include "ui/CCheckBox.h"
#include "ui/CLineEdit.h"
#include "ui/CProgressCtrl.h"
#include "ui/ControlHelpers.h"
#include "ui/FontTextExtent.h"
#include "ui/FileDialogs.h"
#include "platform/Menu.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "platform/WinMessages.h"
#include "platform/WindowFrame.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace {

// String resource IDs handed to plat::LoadString for titles, menu text and message formats.
constexpr UINT IDS_TRACE_EXTENSION = 131;
constexpr UINT IDS_IMPORT = 370;
constexpr UINT IDS_ALREADY_LISTED = 372;
constexpr UINT IDS_ALL_FORMATS = 373;
constexpr UINT IDS_ALL_IMPORTED = 375;
constexpr UINT IDS_FILES_FAILED = 376;
constexpr UINT IDS_WARNINGS = 377;
constexpr UINT IDS_ERRORS = 378;
constexpr UINT IDS_BROWSE_MENU = 379;
constexpr UINT IDS_ATTACHMENT_MISSING = 380;
constexpr UINT IDS_FILES_WARNED = 381;
constexpr UINT IDS_NO_FILE_SETTINGS = 382;
// Category passed to LogMessage when a run's duration is logged in SetRunning.
constexpr unsigned kImportLogCategory = 7;
// Row keys for ShowFileOpenDialog and GetLastFolder respectively.
constexpr int kImportDialogRow = 2;
constexpr int kFolderRow = 0;
// At most this many already-listed paths are named in the duplicate message; one "..." stands for
// the rest.
constexpr int kListedNamesShown = 8;
// Width handed to CompactPathToWidth when shortening a duplicate path for the message.
constexpr int kListedPathWidth = 600;
// Hint passed to UpdateAllDocuments, and tool box codes passed to UpdateToolBoxes, in
// NotifyDocumentsChanged.
constexpr LPARAM kHintSignalsChanged = 4;
constexpr int kToolBoxesAll = 3000;
constexpr int kToolBoxesSignals = 3005;
// Where the list sits, in dialog units; the dialog makes it itself.
constexpr RECT kListUnits{7, 7, 7 + 316, 7 + 120};

// Folds each wchar_t separately with towlower; the argument is taken by value, so the caller's
// string is untouched.
std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

// Case-insensitive ordering: keys differing only in case are one key in a set or map. Both strings
// are lowered again on every comparison.
struct LessNoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const { return Lower(a) < Lower(b); }
};

// The patterns after the first "|" of a filter text, split at ";".
std::vector<std::wstring> FilterPatterns(const std::wstring& filterText)
{
    // Example: "Text|*.abc;*.def" gives {"*.abc", "*.def"}. A text with no "|" gives an empty
    // list, and any later "|" stays inside a pattern.
    std::vector<std::wstring> patterns;
    const std::size_t bar = filterText.find(L'|');
    if (bar == std::wstring::npos)
        return patterns;
    std::wstring rest = filterText.substr(bar + 1);
    std::size_t start = 0;
    // When no ";" is left, find returns npos and end becomes rest.size(), so start passes the end
    // and the loop stops. Empty segments from ";;" or a trailing ";" fail end > start and are
    // dropped.
    while (start <= rest.size()) {
        const std::size_t end = std::min(rest.find(L';', start), rest.size());
        if (end > start)
            patterns.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return patterns;
}

// The separator goes only between parts, in the set's case-insensitive order. Example: {"*.b",
// "*.A"} with ";" gives "*.A;*.b".
std::wstring Join(const std::set<std::wstring, LessNoCase>& parts, const wchar_t* separator)
{
    std::wstring joined;
    for (const std::wstring& part : parts)
        joined += (joined.empty() ? L"" : separator) + part;
    return joined;
}

// The extension from the last dot of the file name, dot included.
std::wstring Extension(const std::wstring& path)
{
    // Only the file name is searched, so a dot in a folder name never counts. Examples: "x.tar.gz"
    // gives ".gz" and "README" gives an empty string.
    const std::wstring name = std::filesystem::path(path).filename().wstring();
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

} // namespace

// An empty clock falls back to SteadyMilliseconds. The clock drives both the time slices and the
// logged run duration.
CImportDlg::CImportDlg(CKelvoraDoc* document, plat::Wnd* parent, CImportManager& manager, Clock tick)
    : CResizableDialog(IDD, parent),
      m_manager(manager),
      m_document(document),
      m_tick(tick ? std::move(tick) : Clock(SteadyMilliseconds))
{
}

CImportDlg::~CImportDlg()
{
    // Torn down mid-run (the program ending): no half-written trace is left.
    if (m_newDocument)
        CloseNewDocument(true);
}

bool CImportDlg::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Layout in dialog units. The file list has no entry here because OnInitDialogWindow creates
    // it at kListUnits, and the Add drop-down is laid over the Add button at run time.
    layout.Load(L"Import Signal Data", SIZE{330, 242},
                {
                    {IdAdd, Kind::Button, L"&Add...", 7, 131, 60, 14, false},
                    {IdRemove, Kind::Button, L"&Remove", 71, 131, 60, 14, false},
                    {IdOpenAfterImport, Kind::CheckBox, L"&Open files after successful import", 140, 133, 183, 10,
                     false},
                    {IdModeMerge, Kind::RadioButton, L"Import files and &merge them into the current document", 7, 153,
                     316, 10, false},
                    {IdModeSourceFolder, Kind::RadioButton,
                     L"Import files individually into the respective &source folder", 7, 166, 316, 10, false},
                    {IdModeFolder, Kind::RadioButton, L"Import files i&ndividually into the following folder:", 7, 179,
                     316, 10, false},
                    {IdFolder, Kind::Edit, L"", 19, 192, 238, 13, false},
                    {IdBrowse, Kind::Button, L"&Browse...", 263, 191, 60, 14, false},
                    {static_cast<UINT>(-1), Kind::EtchedLine, L"", 2, 213, 326, 1, false},
                    {IdProgressLabel, Kind::Static, L"Progress:", 7, 225, 37, 8, false},
                    {IdProgress, Kind::ProgressBar, L"", 45, 226, 100, 6, false},
                    {IdImport, Kind::DefaultButton, L"&Import", 155, 221, 54, 14, false},
                    {IdAbort, Kind::Button, L"Abor&t", 213, 221, 54, 14, true},
                    {plat::IDCANCEL, Kind::Button, L"Close", 271, 221, 52, 14, false},
                });
    return true;
}

bool CImportDlg::OnInitDialogWindow()
{
    CResizer& resizer = GetResizer();
    // Bottom-area controls follow the bottom edge and the folder edit also widens. Buttons on the
    // right follow the right edge too, and the list stretches both ways.
    for (UINT id : {IdAdd, IdRemove, IdOpenAfterImport, IdModeMerge, IdModeSourceFolder, IdModeFolder})
        resizer.SetControlFlags(*GetDlgItem(id), CResizer::kFixedX | CResizer::kMoveY);
    resizer.SetControlFlags(*GetDlgItem(IdFolder), CResizer::kStretchX | CResizer::kMoveY);
    for (UINT id : {IdBrowse, IdImport, IdAbort, static_cast<UINT>(plat::IDCANCEL)})
        resizer.SetControlFlags(*GetDlgItem(id), CResizer::kMoveX | CResizer::kMoveY);
    for (UINT id : {IdProgressLabel, IdProgress})
        resizer.SetControlFlags(*GetDlgItem(id), CResizer::kFixedX | CResizer::kMoveY);

    // The list's row button is sized like the Close button.
    RECT close;
    GetDlgItem(plat::IDCANCEL)->GetWindowRect(&close);
    m_files.SetRowButtonSize(SIZE{close.Width(), close.Height()});
    m_files.SetListParent(this);
    m_files.SetListFont(&GetDialogFont());
    m_files.Create(this, IdFiles, DialogUnitsToPixels(kListUnits));
    resizer.SetControlFlags(m_files, CResizer::kStretchX | CResizer::kStretchY);

    // The drop-down takes the Add button's client rectangle exactly. Only one of the two is shown:
    // the drop-down when DetectAttachmentFormats matched at least one attachment to an import DLL,
    // otherwise the plain button.
    plat::Wnd* add = GetDlgItem(IdAdd);
    RECT addRect;
    add->GetWindowRect(&addRect);
    POINT addTopLeft{addRect.left, addRect.top};
    ScreenToClient(&addTopLeft);
    m_addDropDown.SetFont(&GetDialogFont());
    m_addDropDown.Create(this, IdAddDropDown,
                         RECT{addTopLeft.x, addTopLeft.y, addTopLeft.x + addRect.Width(), addTopLeft.y + addRect.Height()},
                         plat::WS_CHILD);
    m_addDropDown.SetWindowText(L"&Add");
    resizer.SetControlFlags(m_addDropDown, CResizer::kFixedX | CResizer::kMoveY);
    const bool attachments = DetectAttachmentFormats() > 0;
    add->ShowWindow(attachments ? SW_HIDE : SW_SHOW);
    m_addDropDown.ShowWindow(attachments ? SW_SHOWNA : SW_HIDE);

    // The folder edit starts from the last folder remembered for this row; WriteControls then
    // pushes it and the mode into the controls.
    m_folder = GetLastFolder(kFolderRow).wstring();
    SetChecked(IdOpenAfterImport, true);
    WriteControls();
    UpdateControls();
    m_files.SetFocus();
    return false;
}

bool CImportDlg::IsChecked(UINT id) const
{
    // A missing control or one that is not a CCheckBox reads as unchecked.
    const auto* box = dynamic_cast<const CCheckBox*>(GetDlgItem(id));
    return box != nullptr && box->GetCheck();
}

void CImportDlg::SetChecked(UINT id, bool checked)
{
    if (auto* box = dynamic_cast<CCheckBox*>(GetDlgItem(id)))
        box->SetCheck(checked);
}

void CImportDlg::ReadControls()
{
    // Before the window exists this does nothing, so SetTargetMode and SetTargetFolder called
    // earlier only change the members.
    if (!IsCreated())
        return;
    // If no radio button is checked, m_mode keeps its previous value.
    if (IsChecked(IdModeMerge))
        m_mode = 0;
    else if (IsChecked(IdModeSourceFolder))
        m_mode = 1;
    else if (IsChecked(IdModeFolder))
        m_mode = 2;
    if (const auto* edit = dynamic_cast<const CLineEdit*>(GetDlgItem(IdFolder)))
        m_folder = edit->GetEditText();
}

void CImportDlg::WriteControls()
{
    if (!IsCreated())
        return;
    SetChecked(IdModeMerge, m_mode == 0);
    SetChecked(IdModeSourceFolder, m_mode == 1);
    SetChecked(IdModeFolder, m_mode == 2);
    // The edit is only rewritten when its text differs from m_folder, so an unchanged value causes
    // no SetText.
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdFolder)); edit != nullptr && edit->GetEditText() != m_folder)
        edit->SetText(m_folder);
}

void CImportDlg::SetTargetMode(int mode)
{
    // Out-of-range modes are pinned, for example 5 becomes 2 and -1 becomes 0.
    m_mode = std::clamp(mode, 0, 2);
    WriteControls();
    UpdateControls();
}

void CImportDlg::SetTargetFolder(const std::wstring& folder)
{
    m_folder = folder;
    WriteControls();
}

void CImportDlg::UpdateControls()
{
    if (!IsCreated())
        return;
    // The controls are read first so the user's current choice is the one checked, and
    // WriteControls at the end shows any forced mode change.
    ReadControls();
    // Merging needs a writable current document; otherwise mode 0 falls back to mode 1 (the source
    // folder).
    const bool canMerge = m_document != nullptr && !m_document->IsReadOnly();
    if (!canMerge && m_mode == 0)
        m_mode = 1;
    // pending is true when any entry is not Imported, so Import is disabled for an empty list or
    // once every entry is imported.
    bool pending = false;
    for (int i = 0; i < m_files.GetCount(); ++i)
        pending = pending || m_files.GetEntry(i)->state != SImportFileEntry::Imported;
    const auto enable = [this](UINT id, bool on) {
        if (plat::Wnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(IdModeMerge, canMerge && !m_running);
    enable(IdFolder, m_mode == 2 && !m_running);
    enable(IdBrowse, m_mode == 2 && !m_running);
    // Opening the results applies only to the individual-file modes, since merging produces no new
    // file.
    enable(IdOpenAfterImport, m_mode != 0 && !m_running);
    enable(IdRemove, m_files.GetSelCount() > 0 && !m_running);
    enable(IdImport, !m_running && pending);
    enable(IdAbort, m_running);
    enable(plat::IDCANCEL, !m_running);
    // The progress label and bar are both enabled and visible only while a run is active.
    for (UINT id : {IdProgressLabel, IdProgress}) {
        enable(id, m_running);
        GetDlgItem(id)->ShowWindow(m_running ? SW_SHOW : SW_HIDE);
    }
    m_files.UpdateRowButton();
    WriteControls();
}

CImportDllInfo* CImportDlg::FindImportDllInfo(const std::wstring& path, const std::wstring& hint) const
{
    // Every DLL from the manager is treated as a CImportDllInfo.
    std::vector<CImportDllInfo*> all;
    for (CDllInfo* dll : m_manager.GetDlls())
        all.push_back(static_cast<CImportDllInfo*>(dll));
    // First stage: DLLs whose internal name begins the hint. Exactly one such DLL is returned at
    // once without looking at the file.
    std::vector<CImportDllInfo*> named;
    for (CImportDllInfo* info : all)
        if (hint.starts_with(info->m_internalName))
            named.push_back(info);
    if (named.size() == 1)
        return named.front();

    // Second stage: over the named DLLs, or all DLLs when none is named, each pattern minus its
    // first character is compared case-insensitively with the extension. Example: "*.CSV" becomes
    // ".csv" and matches "data.csv".
    const std::wstring extension = Lower(Extension(path));
    for (CImportDllInfo* info : named.empty() ? all : named) {
        // A filter is created per DLL for this path and freed at the end of the iteration; a DLL
        // that yields none is skipped.
        std::unique_ptr<CImportFilter> filter(info->CreateFilter(path.c_str()));
        if (!filter)
            continue;
        for (const std::wstring& pattern : FilterPatterns(filter->GetFileFilter()))
            if (!pattern.empty() && Lower(pattern.substr(1)) == extension)
                return info;
    }
    // Third stage, only when the hint named no DLL: the first filter that accepts the file's
    // content wins. With several named DLLs and no extension match, the result is nullptr.
    if (named.empty()) {
        for (CImportDllInfo* info : all) {
            std::unique_ptr<CImportFilter> filter(info->CreateFilter(path.c_str()));
            if (filter && filter->AcceptsFile())
                return info;
        }
    }
    return nullptr;
}

std::wstring CImportDlg::BuildFileTypeFilter() const
{
    // Patterns are grouped by internal name, so DLLs sharing a name (ignoring case) form one
    // entry, and everything collects each distinct pattern once.
    std::map<std::wstring, std::set<std::wstring, LessNoCase>, LessNoCase> byName;
    std::set<std::wstring, LessNoCase> everything;
    for (CDllInfo* dll : m_manager.GetDlls()) {
        auto* info = static_cast<CImportDllInfo*>(dll);
        std::unique_ptr<CImportFilter> filter(info->CreateFilter(nullptr));
        if (!filter)
            continue;
        auto& patterns = byName[info->m_internalName];
        for (const std::wstring& pattern : FilterPatterns(filter->GetFileFilter())) {
            patterns.insert(pattern);
            everything.insert(pattern);
        }
    }
    // Example with A giving "*.x" and B giving "*.y;*.z": all-formats text + "|*.x;*.y;*.z|A
    // (*.x)|*.x|B (*.y; *.z)|*.y;*.z|".
    std::wstring text = plat::LoadString(IDS_ALL_FORMATS) + L"|" + Join(everything, L";") + L"|";
    for (const auto& [name, patterns] : byName)
        text += name + L" (" + Join(patterns, L"; ") + L")|" + Join(patterns, L";") + L"|";
    return text;
}

std::wstring CImportDlg::BuildTargetPath(const std::wstring& source, const std::wstring& folder)
{
    // The target name is the source's stem plus "." and the trace extension resource, inside
    // folder. A "/" is added to a non-empty folder that lacks one; an empty folder leaves a bare
    // relative name.
    std::wstring name = std::filesystem::path(source).stem().wstring();
    std::wstring base = folder;
    if (!base.empty() && base.back() != L'/')
        base += L'/';
    const std::wstring extension = L"." + plat::LoadString(IDS_TRACE_EXTENSION);
    std::wstring target = base + name + extension;
    std::error_code error;
    // Numbered names are tried from 2 upward while the candidate exists. The error_code overload
    // of exists returns false on error, so a failing check ends the loop with the current
    // candidate.
    for (int n = 2; std::filesystem::exists(std::filesystem::path(target), error); ++n) {
        SetNumberSuffix(name, n);
        target = base + name + extension;
    }
    return target;
}

int CImportDlg::FindFile(const std::wstring& path) const
{
    // Paths are compared exactly: names differing in case are two files here.
    for (int i = 0; i < m_files.GetCount(); ++i)
        if (m_files.GetEntry(i)->sourcePath == path)
            return i;
    return -1;
}

void CImportDlg::DeselectAll()
{
    for (int i = 0; i < m_files.GetCount(); ++i)
        m_files.SetSel(i, false);
}

void CImportDlg::AddFile(const std::wstring& path, CImportDllInfo* info, DM::TraceAttachment* attachment)
{
    // The entry is listed even when no filter could be made, but it then gets no target or
    // attachment.
    SImportFileEntry* entry = m_files.AddEntry(path, info);
    if (!entry->filter)
        return;
    // Only in merge mode is the target set now; the individual-file modes get their target when
    // StartCurrentFile creates the new document.
    if (m_mode == 0 && m_document != nullptr)
        entry->filter->SetTarget(&m_document->GetDeviceManager(), m_document, this);
    entry->filter->SetAttachment(attachment);
}

void CImportDlg::OnAdd()
{
    std::filesystem::path fileName;
    std::vector<std::filesystem::path> chosen;
    std::wstring hint;
    // Only the multi-selection list and the hint are used. Cancelling leaves the list unchanged.
    if (!ShowFileOpenDialog(kImportDialogRow, this, plat::LoadString(IDS_IMPORT), TextOrId(BuildFileTypeFilter()), L"",
                            fileName, false, &chosen, &hint))
        return;
    std::vector<std::wstring> paths;
    for (const std::filesystem::path& path : chosen)
        paths.push_back(path.wstring());
    AddChosenFiles(paths, hint);
}

void CImportDlg::AddChosenFiles(const std::vector<std::wstring>& paths, const std::wstring& hint)
{
    // The mode must be current because AddFile sets a merge target depending on it.
    ReadControls();
    std::wstring listed;
    int listedCount = 0;
    CImportDllInfo* remembered = nullptr;
    {
        // The wait cursor is scoped so that it ends before the duplicate message box appears.
        plat::WaitCursor wait;
        DeselectAll();
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const std::wstring& path = paths[i];
            // Duplicates are not added again; they are collected and reported together after the
            // loop.
            if (FindFile(path) >= 0) {
                ++listedCount;
                if (listedCount <= kListedNamesShown) {
                    std::wstring shortened = path;
                    CompactPathToWidth(shortened, FontTextExtent(GetDialogFont()), kListedPathWidth, true, false);
                    listed += shortened + L"   \n";
                } else if (listedCount == kListedNamesShown + 1) {
                    listed += L"...";
                }
                continue;
            }
            CImportDllInfo* info = FindImportDllInfo(path, hint);
            // A format chosen earlier with "apply to all" is reused for every later file no DLL
            // was found for.
            if (info == nullptr && remembered != nullptr)
                info = remembered;
            if (info == nullptr) {
                // The fourth argument tells the format dialog that more files follow this one.
                CImportFormatDlg format(this, hint, std::filesystem::path(path).filename().wstring(),
                                        i + 1 < paths.size(), m_manager);
                const int answer = format.DoModal();
                // Skip drops only this file. Any other non-OK answer stops the rest of the list,
                // while files already added stay listed.
                if (answer == CImportFormatDlg::ResultSkip)
                    continue;
                if (answer != plat::IDOK)
                    break;
                bool applyToAll = false;
                info = format.GetResult(applyToAll);
                if (applyToAll)
                    remembered = info;
                // A confirmed choice without a DLL also skips the file.
                if (info == nullptr)
                    continue;
            }
            AddFile(path, info, nullptr);
        }
    }
    UpdateControls();
    if (listedCount > 0)
        plat::MessageBox(this, FormatString(plat::LoadString(IDS_ALREADY_LISTED).c_str(), listed.c_str()),
                         plat::LoadString(IDS_IMPORT), plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

int CImportDlg::DetectAttachmentFormats()
{
    // m_attachments is rebuilt each call and holds pointers into the document's attachment list.
    m_attachments.clear();
    if (m_document == nullptr)
        return 0;
    int found = 0;
    for (DM::TraceAttachment& attachment : m_document->GetAttachments()) {
        // Attachments whose path ends in exactly ".tcf" (case-sensitive) are left out. Every other
        // attachment is recorded, even without a matching DLL, but only matches are counted.
        if (attachment.path.size() >= 4 && attachment.path.compare(attachment.path.size() - 4, 4, L".tcf") == 0)
            continue;
        CImportDllInfo* info = FindImportDllInfo(attachment.path, L"");
        m_attachments.push_back(Attachment{&attachment, info});
        found += info != nullptr;
    }
    return found;
}

void CImportDlg::OnAddDropDown()
{
    std::vector<Attachment> offered;
    for (const Attachment& attachment : m_attachments)
        if (attachment.info != nullptr)
            offered.push_back(attachment);
    // Menu IDs: 0 is a dismissed menu, 1 is Browse, and i + 2 is offered[i].
    plat::Menu menu;
    menu.CreatePopupMenu();
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const std::wstring& path = offered[i].attachment->path;
        const std::wstring name = std::filesystem::path(path).filename().wstring();
        // The full path is shown only when another offered attachment has the same file name, so
        // the entries stay distinguishable.
        const auto sameName = std::count_if(offered.begin(), offered.end(), [&](const Attachment& other) {
            return std::filesystem::path(other.attachment->path).filename().wstring() == name;
        });
        menu.AppendMenu(plat::MF_STRING, static_cast<UINT>(i + 2), sameName > 1 ? path : name);
    }
    menu.AppendMenu(plat::MF_SEPARATOR);
    menu.AppendMenu(plat::MF_STRING, 1, plat::LoadString(IDS_BROWSE_MENU));
    RECT button;
    m_addDropDown.GetWindowRect(&button);
    const UINT choice = plat::TrackPopupMenu(menu, POINT{button.left, button.bottom}, nullptr);
    if (choice == 0)
        return;
    if (choice == 1) {
        OnAdd();
        return;
    }
    const Attachment& picked = offered[choice - 2];
    std::filesystem::path path = picked.attachment->path;
    // A relative attachment path is resolved against the folder of the current document's file.
    if (path.is_relative() && m_document != nullptr)
        path = std::filesystem::path(m_document->GetPathName()).parent_path() / path;
    ReadControls();
    DeselectAll();
    const int listed = FindFile(path.wstring());
    std::error_code error;
    // An already listed file is only selected. A missing path or a directory is reported, and
    // otherwise the file is added with its attachment.
    if (listed >= 0) {
        m_files.SetSel(listed, true);
    } else if (!std::filesystem::exists(path, error) || std::filesystem::is_directory(path, error)) {
        plat::MessageBox(this, FormatString(plat::LoadString(IDS_ATTACHMENT_MISSING).c_str(), path.wstring().c_str()),
                         plat::LoadString(IDS_IMPORT), plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else {
        AddFile(path.wstring(), picked.info, picked.attachment);
    }
    UpdateControls();
    // The settings dialog opens only when exactly one row is selected. Cancel there removes the
    // selected rows, which also applies when the picked file was already listed; after the
    // missing-file message nothing is selected, so nothing is removed.
    if (ShowFileSettings() == plat::IDCANCEL)
        OnRemove();
}

int CImportDlg::ShowFileSettings()
{
    ReadControls();
    const std::vector<int> selected = m_files.GetSelItems();
    // Returns 0 when not exactly one row is selected or the filter has no settings, so callers
    // never see IDCANCEL in that case.
    if (selected.size() != 1)
        return 0;
    SImportFileEntry* entry = m_files.GetEntry(selected.front());
    if (!entry->filter || !entry->filter->HasSettings())
        return 0;
    // In merge mode the settings can see the current document; otherwise the target is cleared so
    // no stale document is used.
    if (m_mode == 0 && m_document != nullptr)
        entry->filter->SetTarget(&m_document->GetDeviceManager(), m_document, this);
    else
        entry->filter->SetTarget(nullptr, nullptr, this);
    const int result = entry->filter->ShowSettings();
    // A filter that has settings but could not show them for this file says why.
    const std::wstring& failure = entry->filter->GetSettingsFailure();
    if (!failure.empty())
        plat::MessageBox(this,
                         FormatString(plat::LoadString(IDS_NO_FILE_SETTINGS).c_str(),
                                      std::filesystem::path(entry->sourcePath).filename().wstring().c_str(),
                                      failure.c_str()),
                         plat::LoadString(IDS_IMPORT), plat::MB_OK | plat::MB_ICONEXCLAMATION);
    return result;
}

void CImportDlg::OnRemove()
{
    const std::vector<int> selected = m_files.GetSelItems();
    if (selected.empty())
        return;
    {
        plat::WaitCursor wait;
        // Deleting from the highest index down keeps the remaining indices valid. Example:
        // selection {1, 4} deletes 4 first, then 1.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            m_files.DeleteEntry(*it);
    }
    m_files.HideRowButton();
    m_files.Invalidate();
    UpdateControls();
}

void CImportDlg::OnBrowseFolder()
{
    ReadControls();
    // The browse dialog starts at the folder currently typed; m_folder changes only when a folder
    // is confirmed.
    std::filesystem::path folder = m_folder;
    if (BrowseForFolder(this, folder))
        SetTargetFolder(folder.wstring());
}

void CImportDlg::OnImport()
{
    ReadControls();
    DeselectAll();
    // Only entries not yet Imported count toward the total, matching m_currentCounts in
    // OnKickIdle. Failed and warned entries from an earlier run are imported again.
    m_totalWeight = 0;
    for (int i = 0; i < m_files.GetCount(); ++i)
        if (m_files.GetEntry(i)->state != SImportFileEntry::Imported)
            m_totalWeight += m_files.GetEntry(i)->weight;
    m_weightDone = 0;
    m_failed = 0;
    m_warned = 0;
    m_next = 0;
    m_current = nullptr;
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetPos(0);
    // The run itself happens in OnKickIdle; this only resets the counters and switches the dialog
    // into running state.
    if (!m_running)
        SetRunning(true, 0);
}

bool CImportDlg::OnKickIdle()
{
    // Returning true asks for further idle calls; false ends them.
    if (!m_running)
        return false;
    bool finished = false;
    if (m_current != nullptr) {
        // The current file is stepped repeatedly for one slice; RunTimeSlice returning false is
        // taken as the file being done.
        finished = !RunTimeSlice(m_tick, SliceMilliseconds, [this] { return StepCurrentFile(); });
    } else {
        // After the last entry, m_document is taken from the host's active document because
        // StartCurrentFile clears it in the individual-file modes. Then views are refreshed,
        // running stops and the summary is shown.
        if (m_next >= m_files.GetCount()) {
            if (IDocumentHost* host = GetDocumentHost())
                m_document = host->GetActiveDocument();
            NotifyDocumentsChanged();
            SetRunning(false, 0);
            ShowRunSummary();
            return false;
        }
        m_files.EnsureVisible(m_next);
        m_current = m_files.GetEntry(m_next);
        // An entry already Imported when reached adds no weight, so progress stays consistent with
        // m_totalWeight.
        m_currentCounts = m_current->state != SImportFileEntry::Imported;
        finished = !StartCurrentFile();
    }
    m_files.RedrawEntry(m_next);
    const int rowPercent = finished ? 100 : std::clamp(m_current->percent, 0, 100);
    // Example: 30 weight done, current weight 50 at 40 %, total 100 gives (40*50 + 30*100) / 100 =
    // 50 %. The floor of 1 avoids division by zero when the total weight is zero.
    const std::int64_t total = std::max<std::int64_t>(m_totalWeight, 1);
    SetRunning(true, static_cast<int>((rowPercent * m_current->weight + m_weightDone * 100) / total));
    if (finished) {
        // -1 marks the row as no longer in progress.
        m_current->percent = -1;
        if (m_currentCounts)
            m_weightDone += m_current->weight;
        m_current = nullptr;
        ++m_next;
    }
    return true;
}

int CImportDlg::GetProgressPercent() const
{
    const auto* bar = dynamic_cast<const CProgressCtrl*>(GetDlgItem(IdProgress));
    return bar != nullptr ? bar->GetPos() : 0;
}

bool CImportDlg::MakeTargetDocument(const std::wstring& path)
{
    {
        // An empty trace file is created and closed first so the document can open it. A nonzero
        // result from Open or Close is a failure.
        DM::Trace trace;
        if (trace.Open(std::filesystem::path(path), true, false) != 0)
            return false;
        if (trace.Close() != 0)
            return false;
    }
    auto document = std::make_unique<CKelvoraDoc>();
    // The dialog owns the document through m_newDocument, so auto-delete is turned off.
    document->m_bAutoDelete = false;
    if (!document->OnOpenDocument(path)) {
        document.reset();
        std::error_code error;
        // If the document cannot open, the just-created file is removed; removal errors are
        // ignored.
        std::filesystem::remove(std::filesystem::path(path), error);
        return false;
    }
    document->SetPathName(path, false);
    document->GetTraceFile().GetTrace()->SetMemoryLimit(TargetCacheLimit);
    m_newDocument = std::move(document);
    return true;
}

void CImportDlg::CloseNewDocument(bool deleteFile)
{
    // Precondition: m_newDocument is set. Ownership is moved out so the member is null afterwards,
    // and the path is read before the document is closed.
    std::unique_ptr<CKelvoraDoc> document = std::move(m_newDocument);
    const std::wstring path = document->GetPathName();
    if (deleteFile)
        document->SetDeleteOnClose(true);
    document->OnCloseDocument();
    document.reset();
    // With deleteFile the document is marked to delete on close and the path is removed as well,
    // with any removal error ignored.
    if (deleteFile) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(path), error);
    }
}

bool CImportDlg::StartCurrentFile()
{
    SImportFileEntry& entry = *m_current;
    // true means work remains for StepCurrentFile and false means the entry is finished now. An
    // already Imported entry finishes at once without being counted.
    if (entry.state == SImportFileEntry::Imported)
        return false;
    CImportFilter* filter = entry.filter.get();
    if (filter != nullptr)
        filter->ClearMessages();
    entry.hasMessages = false;
    CKelvoraDoc* target = m_document;
    // In the individual-file modes m_document is cleared for the rest of the run. The folder is
    // either the source's own folder plus "/" (mode 1) or m_folder (mode 2).
    if (filter != nullptr && m_mode != 0) {
        m_document = nullptr;
        const std::wstring folder =
            m_mode == 1 ? std::filesystem::path(entry.sourcePath).parent_path().wstring() + L"/" : m_folder;
        entry.targetPath = BuildTargetPath(entry.sourcePath, folder);
        // A direct conversion marks the entry Imported and still returns true, so StepCurrentFile
        // skips the stepping and only does the finishing work.
        if (filter->ConvertFile(entry.targetPath, true)) {
            entry.state = SImportFileEntry::Imported;
            return true;
        }
        target = MakeTargetDocument(entry.targetPath) ? m_newDocument.get() : nullptr;
    }
    // No filter, or no target document, counts as a failure. Messages are flagged only when a
    // filter exists to hold them.
    if (filter == nullptr || target == nullptr) {
        ++m_failed;
        if (filter != nullptr)
            filter->AddTargetWriteError();
        entry.state = SImportFileEntry::Failed;
        entry.statusText = plat::LoadString(IDS_ERRORS);
        entry.hasMessages = filter != nullptr;
        return false;
    }
    filter->SetTarget(&target->GetDeviceManager(), target, this);
    // The storage status is recorded before importing so ReportTargetStorageFailure can compare
    // against it later.
    m_targetStatusBefore = GetTargetStorageStatus(*target);
    entry.percent = 0;
    if (filter->Import())
        return true;
    // When Import fails to start, the filter is finished unsuccessfully and a new target file is
    // closed and deleted.
    ++m_failed;
    filter->Finish(false);
    DiscardTarget();
    entry.state = SImportFileEntry::Failed;
    entry.statusText = plat::LoadString(IDS_ERRORS);
    entry.hasMessages = true;
    return false;
}

bool CImportDlg::StepCurrentFile()
{
    SImportFileEntry& entry = *m_current;
    CImportFilter& filter = *entry.filter;
    // true keeps the time slice going. Step advances entry.percent, and its false result means the
    // filter has no more work.
    if (entry.state != SImportFileEntry::Imported) {
        if (filter.Step(entry.percent))
            return true;
        filter.Finish(false);
        NotifyDocumentsChanged();
        // The samples are safe only once the trace has stored them.
        if (CKelvoraDoc* target = m_newDocument ? m_newDocument.get() : m_document)
            ReportTargetStorageFailure(filter, *target, m_targetStatusBefore);
        // The new target is closed through CloseImportTarget only when the log has no errors.
        if (m_newDocument && !filter.GetMessageLog()->HasErrors())
            CloseImportTarget(filter, *m_newDocument);
    }
    const CImportMessageLog& log = *filter.GetMessageLog();
    // Errors discard the new file. Otherwise an individual-file result is closed and optionally
    // opened in the host, or the merged document refreshes its signals and range.
    if (log.HasErrors()) {
        entry.state = SImportFileEntry::Failed;
        DiscardTarget();
    } else {
        if (m_mode != 0) {
            if (m_newDocument)
                CloseNewDocument(false);
            if (IsChecked(IdOpenAfterImport))
                if (IDocumentHost* host = GetDocumentHost())
                    host->OpenDocumentFile(entry.targetPath);
        } else if (m_document != nullptr) {
            m_document->UpdateSignals(false);
            m_document->OnUpdateDocumentRange();
        }
        entry.state = log.HasWarnings() ? SImportFileEntry::ImportedWithWarnings : SImportFileEntry::Imported;
    }
    entry.percent = -1;
    // Only a clean import releases the filter and selects its row, so at the end of a run the
    // selected rows are the imported ones. Entries with warnings or errors keep their filter and
    // its message log.
    if (entry.state == SImportFileEntry::Imported) {
        entry.statusText = FilterDescription(filter.GetFileFilter());
        entry.filter.reset();
        m_files.SetSel(m_next, true);
    } else {
        if (log.HasErrors())
            ++m_failed;
        else
            ++m_warned;
        entry.statusText = plat::LoadString(log.HasErrors() ? IDS_ERRORS : IDS_WARNINGS);
        entry.hasMessages = true;
    }
    return false;
}

void CImportDlg::ShowRunSummary()
{
    // One information box when nothing failed or warned; otherwise one line per nonzero count.
    if (m_failed == 0 && m_warned == 0) {
        plat::MessageBox(this, plat::LoadString(IDS_ALL_IMPORTED), plat::LoadString(IDS_IMPORT),
                         plat::MB_OK | plat::MB_ICONINFORMATION);
        return;
    }
    std::wstring text;
    if (m_failed != 0)
        text = FormatString(plat::LoadString(IDS_FILES_FAILED).c_str(), m_failed);
    if (m_warned != 0)
        text += (text.empty() ? L"" : L"\n") + FormatString(plat::LoadString(IDS_FILES_WARNED).c_str(), m_warned);
    plat::MessageBox(this, text, plat::LoadString(IDS_IMPORT), plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

void CImportDlg::DiscardTarget()
{
    // Only a new file from an individual-file mode is closed and deleted; in merge mode the
    // current document is left as the import made it.
    if (m_mode != 0 && m_newDocument)
        CloseNewDocument(true);
}

void CImportDlg::OnAbort()
{
    if (!m_running)
        return;
    // The current filter is finished with the abort flag and its new target discarded. Entries not
    // yet reached keep their state, and m_next is reset only by the next OnImport. No summary is
    // shown.
    if (m_current != nullptr) {
        if (m_current->filter)
            m_current->filter->Finish(true);
        DiscardTarget();
        NotifyDocumentsChanged();
        m_current->percent = -1;
        m_current = nullptr;
        m_files.Invalidate();
    }
    SetRunning(false, 0);
}

void CImportDlg::NotifyDocumentsChanged()
{
    // Without a document host nothing is notified.
    if (IDocumentHost* host = GetDocumentHost()) {
        host->UpdateAllDocuments(kHintSignalsChanged);
        host->UpdateToolBoxes(kToolBoxesAll);
        host->UpdateToolBoxes(kToolBoxesSignals);
    }
}

void CImportDlg::EnableChildren(bool enable)
{
    // Disables every child, including the file list and the Add controls that UpdateControls never
    // touches, so they stay disabled for the whole run.
    for (plat::Wnd* child : plat::GetChildWindows(*this))
        child->EnableWindow(enable);
}

void CImportDlg::SetRunning(bool running, int percent)
{
    // The start time is taken only on a false-to-true change, and the duration is logged only on a
    // true-to-false change.
    if (running && !m_running)
        m_startTick = m_tick();
    if (!running && m_running)
        LogMessage(kImportLogCategory, L"Import brauchte %u ms", static_cast<unsigned>(m_tick() - m_startTick));
    if (auto* bar = dynamic_cast<CProgressCtrl*>(GetDlgItem(IdProgress)))
        bar->SetPos(percent);
    // EnableChildren runs before UpdateControls so that Abort and the progress controls get
    // re-enabled by UpdateControls' own rules.
    if (running != m_running) {
        m_running = running;
        EnableChildren(!running);
        UpdateControls();
    }
}

void CImportDlg::OnDialogCommand(UINT id, UINT code)
{
    // While running, every command except Abort and the mode radio buttons is ignored.
    switch (id) {
    case IdAdd:
        if (!m_running)
            OnAdd();
        return;
    case IdAddDropDown:
        if (!m_running)
            OnAddDropDown();
        return;
    case IdRemove:
        if (!m_running)
            OnRemove();
        return;
    case plat::IDOK:  // Enter: Import is the default button
    case IdImport:
        if (!m_running)
            OnImport();
        return;
    case IdAbort: OnAbort(); return;
    case IdBrowse:
        if (!m_running)
            OnBrowseFolder();
        return;
    case IdModeMerge:
    case IdModeSourceFolder:
    case IdModeFolder: UpdateControls(); return;
    case plat::IDCANCEL:
        if (!m_running)
            EndDialog(plat::IDCANCEL);
        return;
    default: CResizableDialog::OnDialogCommand(id, code);
    }
}

LRESULT CImportDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // While files are imported the dialog cannot be closed, only aborted.
    if (message == WM_CLOSE && m_running)
        return 0;
    return CResizableDialog::WindowProc(message, wParam, lParam);
}
