/*
 * Runs the viewer application: Run calls InitInstance, then the message loop, then ExitInstance,
 * which also runs when start-up fails. InitInstance sets up crash reporting, profile, logging,
 * locale, timer, plug-in containers and the MDF4 filter, then creates the document template, whose
 * frame factory builds a CChildFrame on the main frame, reads settings and the recent-file list,
 * loads and trims both menus and opens a file named on the command line. The constructor publishes
 * the instance through GetKelvoraApp, and file-level flags serve the static accessors.
 * UpdateMenuBar shows the frame menu or the document menu and rebuilds recent-file entries only
 * when something changed.
 */
#include "kelvora-app/CKelvoraApp.h"

#include "core/CHighPrecisionTimer.h"
#include "core/CThread.h"
#include "core/CModuleVersion.h"
#include "core/FolderMemory.h"
#include "core/LogMessage.h"
#include "core/PathHelpers.h"
#include "core/gfx/GraphEx.h"
#include "core/ui/CColorChooser.h"
#include "core/ui/FileDialogs.h"
#include "core/ui/MenuHelpers.h"
#include "core/ui/RegistryCopy.h"
#include "core/ui/UiLanguage.h"
#include "dm/LongPath.h"
#include "dm/SignalStoreValues.h"
#include "kelvora-app/AppText.h"
#include "kelvora-app/CChildFrame.h"
#include "kelvora-app/CDeviceDllInfo.h"
#include "kelvora-app/CKelvoraDoc.h"
#include "kelvora-app/CMainFrame.h"
#include "kelvora-app/CrashReport.h"
#include "kelvora-app/ImportFilterRegistry.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CSignal.h"
#include "signals/CPluginManager.h"
#include "signals/PresentationSettings.h"
#include "signals/VideoPluginContainer.h"
#include "platform/InstanceChannel.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/Resources.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Set by the constructor; the destructor clears it only while it still names that instance.
CKelvoraApp* g_app = nullptr;
bool g_userControl = true;
// True only while OnFileOpen opens a file chosen through the repair command; it is reset straight
// after that call.
bool g_repairRequested = false;
// Passed to the document template in InitInstance.
CKelvoraApp::DocumentFactory g_documentFactory;

const wchar_t* const kSettings = L"Settings";

constexpr UINT kCmdAbout = 57664;
constexpr UINT kCmdNew = 57600;
constexpr UINT kCmdNewFromTemplate = 32862;
constexpr UINT kCmdOpen = 57601;
constexpr UINT kCmdRepair = 32867;
constexpr UINT kCmdQuit = 57665;
// Recent files use 16 consecutive ids; entry i has kCmdRecentFirst + i, both in the menu and in
// OnCmdMsg.
constexpr UINT kCmdRecentFirst = 57616;
constexpr UINT kCmdRecentLast = 57631;
constexpr UINT kCmdAbsoluteTime = 32896;
constexpr UINT kCmdRelativeTime = 32897;
// OpenDocumentFile passes paths of this length or more as full paths.
constexpr size_t kMaxPathLength = 260;

enum class DwordRead { Missing, Number, OtherType };

// Numbers live in the profile as their decimal text; any other text is a
// value of another type.
DwordRead ReadDword(const plat::ProfileKey& key, const std::wstring& name, DWORD& value)
{
    plat::ProfileValue read;
    if (key.QueryValue(name, read) != plat::ERROR_SUCCESS)
        return DwordRead::Missing;
    if (read.type == plat::ProfileValue::Type::Dword) {
        value = read.number;
        return DwordRead::Number;
    }
    // Only 1 to 10 characters are taken, and 10 digits hold every 32-bit value; "4294967296"
    // passes this step but fails the range check below.
    if (read.type != plat::ProfileValue::Type::String || read.text.empty() || read.text.size() > 10)
        return DwordRead::OtherType;
    unsigned long long number = 0;
    // Any sign, space or other non-digit makes the value OtherType, e.g. "12a"; ten digits cannot
    // overflow the 64-bit accumulator.
    for (wchar_t c : read.text) {
        if (c < L'0' || c > L'9')
            return DwordRead::OtherType;
        number = number * 10 + unsigned(c - L'0');
    }
    if (number > 0xFFFFFFFFull)
        return DwordRead::OtherType;
    value = DWORD(number);
    return DwordRead::Number;
}

void RemoveCommands(plat::Menu& menu, std::initializer_list<UINT> ids)
{
    // DeleteMenu is repeated until it fails, so every item with the id goes, not just the first.
    for (UINT id : ids)
        while (menu.DeleteMenu(id, plat::MF_BYCOMMAND)) {
        }
}

// Replaces the About entry's "%s" by the program's name in both menus.
void SetAboutText(plat::Menu& frameMenu, plat::Menu& documentMenu)
{
    std::wstring text;
    // Depth-first over the frame menu only; the first About entry found supplies the text, cut to
    // 255 characters.
    std::function<bool(plat::Menu&)> find = [&](plat::Menu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            if (plat::Menu* sub = menu.GetSubMenu(i)) {
                if (find(*sub))
                    return true;
            } else if (menu.GetMenuItemID(i) == kCmdAbout) {
                text = menu.GetMenuString(i).substr(0, 255);
                return true;
            }
        }
        return false;
    };
    // With no About entry in the frame menu, neither menu is changed.
    if (!find(frameMenu))
        return;
    std::wstring name = plat::LoadString(101);
    // Only the first "%s" is replaced; text without one keeps its wording.
    size_t placeholder = text.find(L"%s");
    if (placeholder != std::wstring::npos)
        text.replace(placeholder, 2, name);
    // Every About entry in both menus, submenus included, gets the same text.
    std::function<void(plat::Menu&)> apply = [&](plat::Menu& menu) {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            if (plat::Menu* sub = menu.GetSubMenu(i)) {
                apply(*sub);
            } else if (menu.GetMenuItemID(i) == kCmdAbout) {
                plat::MenuItemInfo info;
                menu.GetMenuItemInfo(i, info);
                info.text = text;
                menu.SetMenuItemInfo(i, info);
            }
        }
    };
    apply(frameMenu);
    apply(documentMenu);
}

// Puts the recent files where the menu has its recent-file entries: "&1 path"
// and so on, or the disabled placeholder "Recent File" while the list is empty.
void ShowRecentFiles(plat::Menu& menu, const CRecentFileList& files)
{
    // Submenus are handled first, each on its own, so a recent-file block anywhere in the tree is
    // rebuilt.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (plat::Menu* sub = menu.GetSubMenu(i))
            ShowRecentFiles(*sub, files);
    int position = -1;
    // Walking backward keeps positions of unvisited items fixed while deleting; position ends at
    // the lowest deleted index, e.g. entries at 4, 5, 6 are deleted from 6 down and position is 4.
    for (int i = menu.GetMenuItemCount() - 1; i >= 0; --i) {
        UINT id = menu.GetMenuItemID(i);
        if (id >= kCmdRecentFirst && id <= kCmdRecentLast) {
            menu.DeleteMenu(UINT(i), plat::MF_BYPOSITION);
            position = i;
        }
    }
    if (position < 0)
        return;
    int inserted = 0;
    // An empty entry is skipped but still takes its index, so ids and numbers match GetEntry:
    // entries "" and "b" give "&2 b" with id kCmdRecentFirst + 1.
    for (size_t i = 0; i < files.GetSize(); ++i) {
        std::wstring path = files.GetEntry(i);
        if (path.empty())
            continue;
        plat::MenuItemInfo info;
        info.id = kCmdRecentFirst + UINT(i);
        info.text = L"&" + std::to_wstring(i + 1) + L" " + path;
        menu.InsertMenuItem(position + inserted++, info);
    }
    // The placeholder has the first recent id; OnCmdMsg also reports that id disabled while entry
    // 0 is empty.
    if (inserted == 0) {
        plat::MenuItemInfo info;
        info.id = kCmdRecentFirst;
        info.text = L"Recent File";
        info.state = plat::MFS_DISABLED;
        menu.InsertMenuItem(position, info);
    }
}

// Only text wrapped in quotes at both ends changes, and then all leading and trailing quotes go:
// "\"\"a\"" gives "a", and text of quotes alone gives an empty path, which OpenDocumentFile
// refuses.
std::wstring StripQuotes(const std::wstring& path)
{
    if (path.size() < 2 || path.front() != L'"' || path.back() != L'"')
        return path;
    size_t first = path.find_first_not_of(L'"');
    if (first == std::wstring::npos)
        return {};
    size_t last = path.find_last_not_of(L'"');
    return path.substr(first, last - first + 1);
}

} // namespace

CKelvoraApp* GetKelvoraApp() { return g_app; }

CKelvoraApp::CKelvoraApp() { g_app = this; }

CKelvoraApp::~CKelvoraApp()
{
    m_instanceChannel.reset();
    // Documents close before the window that holds their frames.
    m_docTemplate.reset();
    m_mainFrame.reset();
    // A later instance's pointer is left in place.
    if (g_app == this)
        g_app = nullptr;
}

bool CKelvoraApp::IsUserInControl() { return g_userControl; }
void CKelvoraApp::SetUserInControl(bool inControl) { g_userControl = inControl; }
bool CKelvoraApp::IsRepairRequested() { return g_repairRequested; }
void CKelvoraApp::SetDocumentFactory(DocumentFactory factory) { g_documentFactory = std::move(factory); }

bool CKelvoraApp::InitInstance(const std::vector<std::wstring>& arguments)
{
    std::srand(unsigned(std::time(nullptr)));
    // The build number is the low half of the file version, zero when no version can be loaded;
    // the crash handler receives it.
    m_buildNumber = 0;
    DWORD mostSignificant = 0;
    DWORD leastSignificant = 0;
    if (GetProgramVersion(mostSignificant, leastSignificant))
        m_buildNumber = leastSignificant;
    // This run-time library has no invalid-parameter hook: its faults are
    // exceptions already, and those that leave a thread end in the crash report.
    InstallCrashHandler(m_buildNumber);

    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    // Reading the value creates the section.
    plat::Profile::GetString(kSettings, L"CreateSettingsKeyForKelvora");
    ReadLogSettings([](const wchar_t* name) { return plat::Profile::GetInt(kSettings, name, 0); });
    std::setlocale(LC_ALL, "");
    CHighPrecisionTimer::Init();
    LoadLanguageDll();
    // The operating-system check has nothing to refuse here: every system
    // this program builds for is new enough.

    std::wstring commandLine;
    // Arguments are joined with single spaces for the log only; parsing uses the vector itself.
    for (const std::wstring& argument : arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + argument;
    LogMessage(3, L"%ls", commandLine.c_str());
    m_commandLine = CKelvoraCommandLineInfo();
    ParseCommandLine(m_commandLine, arguments);
    // Time blocks are never merged in this edition, whatever was asked.
    DM::TimeMergeBudget = 0;
    CMainFrame::SetToolBoxHotKeys(plat::LoadString(142));

    GraphEx_Init();
    CPluginDllInfo* container = nullptr;
    GetBuiltinPluginDllInfo(&container);
    // Each container is registered only when its getter filled the pointer.
    if (container != nullptr)
        GetPluginManager().RegisterContainer(container);
    container = nullptr;
    GetVideoPluginContainerDllInfo(&container);
    if (container != nullptr)
        GetPluginManager().RegisterContainer(container);
    // The filter name follows the loaded string table: English when string 176 reads "Time",
    // German otherwise.
    RegisterMdf4ImportFilter(plat::LoadString(176) == L"Time" ? L"MDF4 Files" : L"MDF4-Dateien");

    m_docTemplate = std::make_unique<CDocTemplate>(
        128, g_documentFactory, [this](CDocument& document) -> std::unique_ptr<CDocFrame> {
            // Documents opened before the main frame exists get no frame; the main frame is only
            // created further down.
            if (m_mainFrame == nullptr)
                return nullptr;
            auto frame = std::make_unique<CChildFrame>(*m_mainFrame, document);
            if (!frame->CreateFrame())
                return nullptr;
            return frame;
        });
    m_docTemplate->SetFilter(L"Kelvora Trace Files", L".kvtrace");
    // The template reports opened paths back here, and adding one also refreshes the menu.
    m_docTemplate->m_addToRecentFiles = [this](const std::wstring& path) { AddToRecentFileList(path); };

    // Defaults are copied into the user profile before the recent list and settings are read, so
    // those reads see the copied values.
    CopyDefaultSettings();
    m_recentFiles.ReadList();
    LoadSettings();

    m_mainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_mainFrame->LoadFrame(plat::LoadString(101))) {
        // Run calls ExitInstance after this failure as well, so later teardown must cope with a
        // missing main frame.
        m_mainFrame.reset();
        return false;
    }
    m_frameMenu = plat::LoadMenu(1);
    m_documentMenu = plat::LoadMenu(128);
    if (m_frameMenu == nullptr || m_documentMenu == nullptr)
        return false;
    // The About text is set before trimming, and UpdateMenuBar then shows exactly one of the two
    // menus.
    SetAboutText(*m_frameMenu, *m_documentMenu);
    TrimMenus(*m_documentMenu, *m_frameMenu);
    UpdateMenuBar();

    m_instanceChannel = std::make_unique<plat::InstanceChannel>();
    m_instanceChannel->Listen(kMainWindowClassName, m_mainFrame.get());

    m_mainFrame->ShowWindow(m_mainFrame->GetStartShowCommand());
    m_mainFrame->UpdateWindow();
    m_mainFrame->OnActivate(true);

    // A file named on the command line must open, or start-up fails and Run returns 1; with
    // m_bDelete set it is kept out of the recent list.
    if (m_commandLine.m_nShellCommand == CCommandLineInfo::FileOpen) {
        CDocument* document = OpenDocumentFile(m_commandLine.m_strFileName, !m_commandLine.m_bDelete);
        if (document == nullptr)
            return false;
        // The file's folder becomes the last folder of slot 0.
        SetLastFolder(0, RemoveFileSpec(m_commandLine.m_strFileName));
        if (m_onCommandLineDocument)
            m_onCommandLineDocument(*document, m_commandLine);
    }
    return true;
}

int CKelvoraApp::ExitInstance()
{
    WriteProfilingReport();
    // Documents and windows go before their plug-in DLLs are freed; the recent list, still held by
    // the instance, is written last.
    m_instanceChannel.reset();
    m_docTemplate.reset();
    m_mainFrame.reset();
    GetDeviceDllList().FreeDlls();
    GraphEx_Exit();
    CHighPrecisionTimer::Exit();
    m_recentFiles.WriteList();
    return 0;
}

int CKelvoraApp::Run(const std::vector<std::wstring>& arguments)
{
    // A start-up that ends early (the file of the command line could not be
    // opened) is a failure for whoever started the program.
    if (!InitInstance(arguments)) {
        ExitInstance();
        return 1;
    }
    int exitCode = plat::RunMessageLoop();
    int exitInstance = ExitInstance();
    // ExitInstance always returns 0, so the result is the message loop's code.
    return exitCode != 0 ? exitCode : exitInstance;
}

bool CKelvoraApp::GetProgramVersion(DWORD& mostSignificant, DWORD& leastSignificant)
{
    CModuleVersion version;
    if (!version.Load())
        return false;
    mostSignificant = version.dwFileVersionMS;
    leastSignificant = version.dwFileVersionLS;
    return true;
}

bool CKelvoraApp::IsUnversionedBuild()
{
    DWORD mostSignificant = 0;
    DWORD leastSignificant = 0;
    // Unversioned when no version loads or the low 16 bits of the version's low half are zero,
    // e.g. 0x00050000.
    return !GetProgramVersion(mostSignificant, leastSignificant) || (leastSignificant & 0xFFFF) == 0;
}

std::filesystem::path CKelvoraApp::GetProgramFolder() { return GetModuleFolder(); }

void CKelvoraApp::TrimMenus(plat::Menu& documentMenu, plat::Menu& frameMenu)
{
    // Position 3 is deleted first, before any removal by command can shift positions.
    documentMenu.DeleteMenu(3, plat::MF_BYPOSITION);
    RemoveCommands(documentMenu, {32862, 32894, 32817, 32871});
    RemoveCommands(frameMenu, {32817, 32871});
    RemoveCommands(documentMenu, {57600, 32867, 32864, 57607, 57606, 59392, 32857, 32805, 32855, 32844});
    RemoveCommands(frameMenu, {57600, 32867, 59392, 32857});
    // Separators are tidied only after the main removals; 32872 goes after that.
    RemoveSurplusSeparators(documentMenu);
    RemoveSurplusSeparators(frameMenu);
    RemoveCommands(documentMenu, {32872});
    RemoveCommands(frameMenu, {32872});
}

void CKelvoraApp::CopyDefaultSettings()
{
    plat::ProfileKey user = plat::Profile::GetRoot(plat::ProfileScope::User);
    // Machine defaults come first, then user defaults; the user revision is read anew in each
    // round.
    for (plat::ProfileScope scope : {plat::ProfileScope::Machine, plat::ProfileScope::User}) {
        plat::ProfileKey root = plat::Profile::GetRoot(scope);
        plat::ProfileKey defaults;
        if (!root.IsValid() || root.OpenSubKey(L"DefaultSettings", defaults) != plat::ERROR_SUCCESS ||
            !user.IsValid())
            continue;
        DWORD defaultRevision = 0;
        if (ReadDword(defaults, L"DefaultSettingsRevision", defaultRevision) != DwordRead::Number)
            continue;
        DWORD userRevision = 0;
        DwordRead userRead = ReadDword(user, L"DefaultSettingsRevision", userRevision);
        // A missing user revision copies; a non-numeric one never does. With default revision 3,
        // user 2 is copied over and user 3 is skipped.
        if (userRead == DwordRead::OtherType || (userRead == DwordRead::Number && userRevision >= defaultRevision))
            continue;
        CopyRegistryKey(user, defaults);
    }
}

void CKelvoraApp::LoadSettings()
{
    LoadViewSettings();
    // Slot 0's default folder is set only when HOME exists.
    if (const char* home = std::getenv("HOME"))
        SetDefaultFolder(0, std::filesystem::path(home));
    m_settings.initialTabBarWidth = plat::Profile::GetInt(kSettings, L"InitialTabBarWidth", 200);
    m_settings.autoScroll = plat::Profile::GetInt(kSettings, L"AutoScroll", 1) != 0;
    m_settings.printOptions = plat::Profile::GetInt(kSettings, L"PrintOptions", 119);
    m_settings.tablePrintOptions = plat::Profile::GetInt(kSettings, L"TablePrintOptions", 121);
    m_settings.flagAlignment = plat::Profile::GetInt(kSettings, L"FlagAlignment", 7);
    m_settings.valueColumn = plat::Profile::GetInt(kSettings, L"ValueColumn", 1) != 0;
    std::vector<BYTE> colours;
    // At most the buffer's size is copied; a shorter stored value leaves the remaining colours
    // unchanged.
    if (plat::Profile::GetBinary(kSettings, L"CustomColors", colours))
        std::memcpy(CColorChooser::GetCustomColors(), colours.data(),
                    std::min(colours.size(), CColorChooser::GetCustomColorsSize()));
}

// Writes the same keys LoadSettings reads, apart from the default folder.
void CKelvoraApp::WriteSettings()
{
    const auto* colours = reinterpret_cast<const BYTE*>(CColorChooser::GetCustomColors());
    plat::Profile::WriteBinary(kSettings, L"CustomColors",
                               std::vector<BYTE>(colours, colours + CColorChooser::GetCustomColorsSize()));
    plat::Profile::WriteInt(kSettings, L"InitialTabBarWidth", m_settings.initialTabBarWidth);
    plat::Profile::WriteInt(kSettings, L"AutoScroll", m_settings.autoScroll ? 1 : 0);
    plat::Profile::WriteInt(kSettings, L"PrintOptions", m_settings.printOptions);
    plat::Profile::WriteInt(kSettings, L"TablePrintOptions", m_settings.tablePrintOptions);
    plat::Profile::WriteInt(kSettings, L"FlagAlignment", m_settings.flagAlignment);
    plat::Profile::WriteInt(kSettings, L"ValueColumn", m_settings.valueColumn ? 1 : 0);
}

CDocument* CKelvoraApp::OpenDocumentFile(const std::wstring& requested, bool addToRecentFiles)
{
    if (m_docTemplate == nullptr)
        return nullptr;
    std::wstring path = StripQuotes(requested);
    if (path.empty())
        return nullptr;
    // A document that is already open is brought to the front instead.
    std::wstring fullPath = DM::MakeFullPath(path).wstring();
    for (CDocument* document : m_docTemplate->GetDocuments()) {
        if (!EqualsNoCase(DM::MakeFullPath(document->GetPathName()).wstring(), fullPath))
            continue;
        std::vector<CDocFrame*> frames = m_docTemplate->GetFrames(document);
        // The first frame of the matching document is activated.
        if (!frames.empty())
            frames.front()->ActivateFrame();
        return document;
    }
    CDocument* document =
        m_docTemplate->OpenDocumentFile(path.size() >= kMaxPathLength ? fullPath : path, addToRecentFiles);
    // A newly opened document may add the first child, so the menu is checked again.
    UpdateMenuBar();
    return document;
}

void CKelvoraApp::AddToRecentFileList(const std::wstring& path)
{
    // Entries are always stored as full paths.
    m_recentFiles.Add(DM::MakeFullPath(path).wstring());
    UpdateMenuBar();
}

void CKelvoraApp::RemoveFromRecentFileList(const std::wstring& path)
{
    m_recentFiles.Remove(DM::MakeFullPath(path).wstring());
    UpdateMenuBar();
}

// A copy of the list, used by UpdateMenuBar to detect changes.
std::vector<std::wstring> CKelvoraApp::RecentFileEntries() const
{
    std::vector<std::wstring> entries;
    for (size_t i = 0; i < m_recentFiles.GetSize(); ++i)
        entries.push_back(m_recentFiles.GetEntry(i));
    return entries;
}

std::wstring CKelvoraApp::GetRecentFile(size_t index) const { return m_recentFiles.GetEntry(index); }

void CKelvoraApp::UpdateAllDocuments(LPARAM hint)
{
    if (m_docTemplate == nullptr)
        return;
    for (CDocument* document : m_docTemplate->GetDocuments()) {
        document->UpdateAllViews(nullptr, hint, nullptr);
        // Display settings changed: every plug-in shows its properties anew.
        if (auto* trace = dynamic_cast<CKelvoraDoc*>(document); trace != nullptr && hint == 5)
            for (CSignal* signal : trace->GetSignals())
                signal->UpdatePropertyStates();
    }
}

bool CKelvoraApp::SplitFile()
{
    auto* document = dynamic_cast<CKelvoraDoc*>(GetActiveDocument());
    // Needs an active trace document and the main frame; otherwise nothing happens.
    if (document == nullptr || m_mainFrame == nullptr)
        return false;
    // The framework's New, which makes no document in this edition.
    m_docTemplate->OpenNewDocument();
    // The old document is closed later, by the posted command, after this command has returned.
    document->SetRenameOnClose(true);
    auto* command = new CCloseDocCmd(*this, document);
    if (!PostThreadCommand(m_mainFrame->GetSafeHwnd(), command)) {
        // A command that cannot be posted is deleted here and false returned; the rename mark
        // stays set.
        delete command;
        return false;
    }
    return true;
}

CKelvoraApp::CCloseDocCmd::CCloseDocCmd(CKelvoraApp& app, CDocument* document) : m_app(app), m_document(document) {}

void CKelvoraApp::CCloseDocCmd::Execute()
{
    // The user may have closed the document before the command came round.
    std::vector<CDocument*> open = m_app.GetDocTemplate()->GetDocuments();
    // Compares pointers only, against the documents open when the command runs.
    if (std::find(open.begin(), open.end(), m_document) != open.end())
        m_document->OnCloseDocument();
}

CDocFrame* CKelvoraApp::GetActiveChildFrame() const
{
    if (m_mainFrame == nullptr)
        return nullptr;
    // A child that is no CDocFrame counts as no active frame.
    return dynamic_cast<CDocFrame*>(m_mainFrame->GetActiveMdiChild());
}

CDocument* CKelvoraApp::GetActiveDocument() const
{
    CDocFrame* frame = GetActiveChildFrame();
    return frame != nullptr ? frame->GetDocument() : nullptr;
}

void CKelvoraApp::UpdateMenuBar()
{
    // Nothing happens until the main frame and both menus exist.
    if (m_mainFrame == nullptr || m_frameMenu == nullptr || m_documentMenu == nullptr)
        return;
    // The document menu is shown while any child frame exists, the frame menu otherwise.
    bool documentMenu = !m_mainFrame->GetMdiChildren().empty();
    // Skipped when a menu is already shown, of the same kind, with the same recent entries.
    if (m_menuShown && documentMenu == m_showingDocumentMenu && m_shownRecentFiles == RecentFileEntries())
        return;
    m_shownRecentFiles = RecentFileEntries();
    ShowRecentFiles(*m_frameMenu, m_recentFiles);
    ShowRecentFiles(*m_documentMenu, m_recentFiles);
    m_mainFrame->SetMenu(documentMenu ? m_documentMenu.get() : m_frameMenu.get());
    m_showingDocumentMenu = documentMenu;
    m_menuShown = true;
}

void CKelvoraApp::OnFileOpen(bool repair)
{
    // The repair flag is set only around the open call; a cancelled dialog leaves it false.
    g_repairRequested = false;
    std::wstring filter;
    std::wstring defaultExt;
    GetDocumentFileFilter({{m_docTemplate->GetFilterName(), m_docTemplate->GetFilterExt()}}, filter, defaultExt);
    std::filesystem::path chosen;
    // Strings 400 and 61440 title the dialog for repair and plain open.
    if (!ShowFileOpenDialog(0, m_mainFrame.get(), plat::LoadString(repair ? 400 : 61440), TextOrId(filter),
                            defaultExt, chosen, !repair))
        return;
    g_repairRequested = repair;
    OpenDocumentFile(chosen.wstring(), true);
    g_repairRequested = false;
}

void CKelvoraApp::OnAppAbout()
{
    // The about window with its licence pages belongs to the dialogs; until
    // then the program names itself and its build.
    plat::MessageBox(m_mainFrame.get(), plat::LoadString(101) + L"\nBuild " + std::to_wstring(m_buildNumber & 0xFFFF),
                     plat::LoadString(101), plat::MB_OK | plat::MB_ICONINFORMATION);
}

bool CKelvoraApp::OnCmdMsg(UINT id, plat::CommandState* state)
{
    // A state means the command is queried; none means it is executed, throughout this method. An
    // empty recent entry is disabled and does nothing.
    if (id >= kCmdRecentFirst && id <= kCmdRecentLast) {
        std::wstring path = m_recentFiles.GetEntry(id - kCmdRecentFirst);
        if (state != nullptr)
            state->enabled = !path.empty();
        else if (!path.empty())
            OpenDocumentFile(path, true);
        return true;
    }
    switch (id) {
    case kCmdAbout:
        if (state == nullptr)
            OnAppAbout();
        return true;
    case kCmdNew:
    case kCmdNewFromTemplate:
        if (state != nullptr)
            state->enabled = id == kCmdNew || GetActiveDocument() != nullptr;
        else if (m_docTemplate != nullptr)
            m_docTemplate->OpenNewDocument();
        return true;
    case kCmdOpen:
    case kCmdRepair:
        if (state == nullptr)
            OnFileOpen(id == kCmdRepair);
        return true;
    case kCmdQuit:
        // Quit posts WM_CLOSE to the main frame rather than closing it at once.
        if (state == nullptr && m_mainFrame != nullptr)
            m_mainFrame->PostMessage(WM_CLOSE);
        return true;
    case kCmdAbsoluteTime:
    case kCmdRelativeTime: {
        // Without an active document both time commands stay unhandled.
        if (GetActiveDocument() == nullptr)
            return false;
        bool relative = id == kCmdRelativeTime;
        if (state != nullptr) {
            state->radio = GetPresentationSettings().RelativeTimeDisplay == relative;
            return true;
        }
        // Format 1 is relative time and 0 absolute; every document is then updated with hint 5 and
        // the toolboxes refreshed.
        SetTimeFormat(relative ? 1 : 0);
        UpdateAllDocuments(5);
        if (m_mainFrame != nullptr)
            m_mainFrame->UpdateToolBoxes(3000, nullptr, false);
        return true;
    }
    default:
        return false;
    }
}
