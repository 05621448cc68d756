/*
 * Brings the application up and takes it down, and holds the settings kept in the profile. Run
 * wraps InitInstance, the message loop and ExitInstance, and turns a termination signal into a
 * close of the main window in an extra loop. The menus, the document template and the main frame
 * exist only once InitInstance has built them, and ExitInstance releases them again. The helpers
 * in the anonymous namespace serve start-up: reading numbers for the default-settings copy,
 * pruning menus, filling the About entry and registering the built-in import filter. The one live
 * instance is reachable through GetKelvoraApp.
 */
#include "kelvora-app/views/PrintSettings.h"
#include "kelvora-app/views/UiSettings.h"
#include "kelvora-app/shell/CKelvoraApp.h"

#include "core/CHighPrecisionTimer.h"
#include "core/CModuleVersion.h"
#include "core/FolderMemory.h"
#include "core/LogMessage.h"
#include "core/PathHelpers.h"
#include "core/ResourceString.h"
#include "exchange/CImportManager.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "kelvora-app/importui/COptionDlg.h"
#include "ui/gfx/GraphEx.h"
#include "ui/CColorChooser.h"
#include "ui/MenuHelpers.h"
#include "kelvora-app/shell/AppViewHost.h"
#include "ui/RegistryCopy.h"
#include "ui/UiLanguage.h"
#include "dm/SignalStoreValues.h"
#include "kelvora-app/views/CChildFrame.h"
#include "kelvora-app/document/CDeviceDllInfo.h"
#include "kelvora-app/shell/CMainFrame.h"
#include "kelvora-app/shell/CrashReport.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginManager.h"
#include "signals/PresentationSettings.h"
#include "signals/VideoPluginContainer.h"
#include "platform/InstanceChannel.h"
#include "platform/Menu.h"
#include "platform/MenuResource.h"
#include "platform/MessageLoop.h"
#include "platform/Profile.h"
#include "platform/ProfileWriteBatch.h"
#include "platform/Resources.h"
#include "platform/TerminationSignals.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Set by the constructor. The destructor clears it only while it still points to that object, so
// an earlier instance being destroyed does not unset a later one.
CKelvoraApp* g_app = nullptr;
// Process-wide rather than per instance; true until SetUserInControl changes it.
bool g_userControl = true;
CKelvoraApp::DocumentFactory g_documentFactory;
const wchar_t* const kSettings = L"Settings";
constexpr UINT kCmdAbout = 57664;

// Missing means no value. Number means a DWORD, or text made only of decimal digits. OtherType
// means any value that is neither.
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
    // More than 10 characters cannot be a 32-bit number. The bound also keeps the 64-bit
    // accumulation far from overflow.
    if (read.type != plat::ProfileValue::Type::String || read.text.empty() || read.text.size() > 10)
        return DwordRead::OtherType;
    unsigned long long number = 0;
    for (wchar_t c : read.text) {
        if (c < L'0' || c > L'9')
            return DwordRead::OtherType;
        number = number * 10 + unsigned(c - L'0');
    }
    // Example: "4294967295" passes. "4294967296" has ten digits but exceeds 32 bits, so it counts
    // as another type. "007" reads as 7.
    if (number > 0xFFFFFFFFull)
        return DwordRead::OtherType;
    value = DWORD(number);
    return DwordRead::Number;
}

void RemoveCommands(plat::Menu& menu, std::initializer_list<UINT> ids)
{
    // DeleteMenu is repeated until it fails, so every item with the id is removed, not just the
    // first.
    for (UINT id : ids)
        while (menu.DeleteMenu(id, plat::MF_BYCOMMAND)) {
        }
}

// Replaces the About entry's "%s" by the program's name in both menus.
void SetAboutText(plat::Menu& frameMenu, plat::Menu& documentMenu)
{
    std::wstring text;
    // Searches the frame menu depth-first. The first About item found supplies the text, cut to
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
    // Without an About item in the frame menu, neither menu is changed, even if the document menu
    // has one.
    if (!find(frameMenu))
        return;
    std::wstring name = plat::LoadString(101);
    size_t placeholder = text.find(L"%s");
    // Only the first "%s" is replaced. Text without one is written back unchanged apart from the
    // cut.
    if (placeholder != std::wstring::npos)
        text.replace(placeholder, 2, name);
    // Unlike find, apply visits every About item in both menus.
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

// The MDF4 filter is built in, with its signal-selection dialog; the portable
// layers load their texts from the program's string table.
void RegisterBuiltinImportFilters()
{
    SetStringTableLoader(&plat::LoadString);
    SetMdf4OptionDialogRunner(&RunMdf4OptionDialog);
    CImportDllInfo* info = nullptr;
    GetBuiltinMdf4ImportDllInfo(&info, 0);
    std::vector<CDllInfo*> registered = GetImportManager().GetDlls();
    // The filter is added only if the import manager does not already list that same object, so
    // repeated calls add it once.
    if (info != nullptr && std::find(registered.begin(), registered.end(), info) == registered.end())
        GetImportManager().Add(info);
}

} // namespace

CKelvoraApp* GetKelvoraApp() { return g_app; }

CKelvoraApp::CKelvoraApp() : m_viewHost(std::make_unique<AppViewHost>(*this)) { g_app = this; }

CKelvoraApp::~CKelvoraApp()
{
    // The channel was given a pointer to the main frame, so it is dropped before the frame is.
    m_instanceChannel.reset();
    // Documents close before the window that holds their frames.
    m_docTemplate.reset();
    m_mainFrame.reset();
    m_viewHost.reset();
    if (g_app == this)
        g_app = nullptr;
}

bool CKelvoraApp::IsUserInControl() { return g_userControl; }
void CKelvoraApp::SetUserInControl(bool inControl) { g_userControl = inControl; }
void CKelvoraApp::SetDocumentFactory(DocumentFactory factory) { g_documentFactory = std::move(factory); }

bool CKelvoraApp::InitInstance(const std::vector<std::wstring>& arguments)
{
    std::srand(unsigned(std::time(nullptr)));
    m_buildNumber = 0;
    DWORD mostSignificant = 0;
    DWORD leastSignificant = 0;
    // Without a version the build number stays 0; otherwise it is the low 32-bit half of the file
    // version.
    if (GetProgramVersion(mostSignificant, leastSignificant))
        m_buildNumber = leastSignificant;
    // This run-time library has no invalid-parameter hook: its faults are
    // exceptions already, and those that leave a thread end in the crash report.
    InstallCrashHandler(m_buildNumber);

    plat::Profile::SetNames(L"Quenterhalm", L"KelvoraViewer");
    // Reading the value creates the section.
    plat::Profile::GetString(kSettings, L"CreateSettingsKeyForKelvora");
    // Each log setting is an integer under Settings, 0 when absent.
    ReadLogSettings([](const wchar_t* name) { return plat::Profile::GetInt(kSettings, name, 0); });
    std::setlocale(LC_ALL, "");
    CHighPrecisionTimer::Init();
    LoadLanguageDll();
    // The operating-system check has nothing to refuse here: every system
    // this program builds for is new enough.

    std::wstring commandLine;
    // The arguments are joined with single spaces only for the log; parsing uses the separate
    // arguments.
    for (const std::wstring& argument : arguments)
        commandLine += (commandLine.empty() ? L"" : L" ") + argument;
    LogMessage(3, L"%ls", commandLine.c_str());
    // Reset first, so the parse starts from default values on every call.
    m_commandLine = CKelvoraCommandLineInfo();
    ParseCommandLine(m_commandLine, arguments);
    // Time blocks are never merged in this edition, whatever was asked.
    DM::TimeMergeBudget = 0;
    CMainFrame::SetToolBoxHotKeys(plat::LoadString(142));

    GraphEx_Init();
    CPluginDllInfo* container = nullptr;
    GetBuiltinPluginDllInfo(&container);
    if (container != nullptr)
        GetPluginManager().RegisterContainer(container);
    container = nullptr;
    GetVideoPluginContainerDllInfo(&container);
    if (container != nullptr)
        GetPluginManager().RegisterContainer(container);
    RegisterBuiltinImportFilters();

    // Making a frame needs the main frame, which exists only after LoadFrame below. A document
    // opened before that gets no frame.
    m_docTemplate = std::make_unique<CDocTemplate>(
        128, g_documentFactory, [this](CDocument& document) -> std::unique_ptr<CDocFrame> {
            if (m_mainFrame == nullptr)
                return nullptr;
            auto frame = std::make_unique<CChildFrame>(*m_mainFrame, document);
            // A frame that fails to create is dropped, and no frame is returned.
            if (!frame->CreateFrame())
                return nullptr;
            return frame;
        });
    m_docTemplate->SetFilter(L"Kelvora Trace Files", L".kvtrace");
    m_docTemplate->m_addToRecentFiles = [this](const std::wstring& path) { AddToRecentFileList(path); };

    // Default settings are copied into the user profile before the recent list and the settings
    // are read.
    CopyDefaultSettings();
    m_recentFiles.ReadList();
    LoadSettings();

    m_mainFrame = std::make_unique<CMainFrame>(*this);
    // On failure the half-made frame is released, and Run then calls ExitInstance.
    if (!m_mainFrame->LoadFrame(plat::LoadString(101))) {
        m_mainFrame.reset();
        return false;
    }
    m_frameMenu = plat::LoadMenu(1);
    m_documentMenu = plat::LoadMenu(128);
    // Returns with the frame still created. Run calls ExitInstance on the false result, and that
    // releases it.
    if (m_frameMenu == nullptr || m_documentMenu == nullptr)
        return false;
    SetAboutText(*m_frameMenu, *m_documentMenu);
    TrimMenus(*m_documentMenu, *m_frameMenu);
    // This puts the recent files into both menus and shows the menu that fits the current child
    // windows.
    UpdateMenuBar();

    m_instanceChannel = std::make_unique<plat::InstanceChannel>();
    // Listening begins once the frame exists and has its menus, and before the window is shown.
    m_instanceChannel->Listen(kMainWindowClassName, m_mainFrame.get());

    m_mainFrame->ShowWindow(m_mainFrame->GetStartShowCommand());
    m_mainFrame->UpdateWindow();
    m_mainFrame->OnActivate(true);

    // ParseLast sets FileOpen only when the last argument leaves a file name and no print switch
    // was given.
    if (m_commandLine.m_nShellCommand == CCommandLineInfo::FileOpen) {
        // When m_bDelete is set, the file is not added to the recent files.
        CDocument* document = OpenDocumentFile(m_commandLine.m_strFileName, !m_commandLine.m_bDelete);
        if (document == nullptr)
            return false;
        // Folder slot 0 remembers the folder in which the command-line file lay.
        SetLastFolder(0, RemoveFileSpec(m_commandLine.m_strFileName));
        if (m_onCommandLineDocument)
            m_onCommandLineDocument(*document, m_commandLine);
    }
    return true;
}

int CKelvoraApp::ExitInstance()
{
    // Lives until the method returns, so it spans every profile write made below, the recent list
    // included.
    const plat::ProfileWriteBatch profileWrites;
    WriteProfilingReport();
    m_instanceChannel.reset();
    m_docTemplate.reset();
    m_mainFrame.reset();
    // Device libraries are freed only after the template and the frame are released.
    GetDeviceDllList().FreeDlls();
    GraphEx_Exit();
    CHighPrecisionTimer::Exit();
    // Written last, after the template reset has closed the documents.
    m_recentFiles.WriteList();
    return 0;
}

int CKelvoraApp::Run(const std::vector<std::wstring>& arguments)
{
    // A log-out, `kill` or Ctrl+C must not leave the open traces unclosed:
    // the request ends every loop (open dialogs as if cancelled), and the
    // main window then closes as Quit closes it, in a loop of its own.
    bool endRequested = false;
    // The handler only sets a flag and posts a quit. The closing itself happens back in Run.
    const plat::TerminationSignals endSignals([&endRequested](int) {
        endRequested = true;
        plat::PostQuitMessage(0);
    });
    // A start-up that ends early (the file of the command line could not be
    // opened) is a failure for whoever started the program.
    if (!InitInstance(arguments)) {
        ExitInstance();
        return 1;
    }
    int exitCode = plat::RunMessageLoop();
    // A WM_CLOSE may end the loop while the frame still exists. The loop repeats only if another
    // signal arrived meanwhile, and it stops once the frame is gone.
    while (endRequested && m_mainFrame != nullptr && m_mainFrame->IsCreated()) {
        endRequested = false;
        m_mainFrame->PostMessage(WM_CLOSE);
        exitCode = plat::RunMessageLoop();
    }
    int exitInstance = ExitInstance();
    // A non-zero loop code wins; otherwise the result of ExitInstance is returned.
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
    return !GetProgramVersion(mostSignificant, leastSignificant) || (leastSignificant & 0xFFFF) == 0;
}

std::filesystem::path CKelvoraApp::GetProgramFolder() { return GetModuleFolder(); }

void CKelvoraApp::TrimMenus(plat::Menu& documentMenu, plat::Menu& frameMenu)
{
    // Position 3 is removed first, before any removal by command shifts the positions.
    documentMenu.DeleteMenu(3, plat::MF_BYPOSITION);
    RemoveCommands(documentMenu, {32862, 32894, 32817, 32871});
    RemoveCommands(frameMenu, {32817, 32871});
    RemoveCommands(documentMenu, {57600, 32867, 32864, 57607, 57606, 59392, 32857, 32805, 32855, 32844});
    RemoveCommands(frameMenu, {57600, 32867, 59392, 32857});
    // Separators are pruned after the bulk removals. 32872 is removed afterwards, so the
    // separators beside it are left as they are.
    RemoveSurplusSeparators(documentMenu);
    RemoveSurplusSeparators(frameMenu);
    RemoveCommands(documentMenu, {32872});
    RemoveCommands(frameMenu, {32872});
}

void CKelvoraApp::CopyDefaultSettings()
{
    // The user root is both the target of the copy and the source of the user's revision, for
    // either scope.
    plat::ProfileKey user = plat::Profile::GetRoot(plat::ProfileScope::User);
    for (plat::ProfileScope scope : {plat::ProfileScope::Machine, plat::ProfileScope::User}) {
        plat::ProfileKey root = plat::Profile::GetRoot(scope);
        plat::ProfileKey defaults;
        // A scope with no DefaultSettings key, or a missing user root, is skipped.
        if (!root.IsValid() || root.OpenSubKey(L"DefaultSettings", defaults) != plat::ERROR_SUCCESS ||
            !user.IsValid())
            continue;
        DWORD defaultRevision = 0;
        if (ReadDword(defaults, L"DefaultSettingsRevision", defaultRevision) != DwordRead::Number)
            continue;
        DWORD userRevision = 0;
        DwordRead userRead = ReadDword(user, L"DefaultSettingsRevision", userRevision);
        // Example: defaults at revision 5 are copied over a user at revision 3 or with no
        // revision, but not over 5 or 6. A user revision of another type blocks the copy. The user
        // scope's check runs after the machine copy and reads the user revision as it stands then.
        if (userRead == DwordRead::OtherType || (userRead == DwordRead::Number && userRevision >= defaultRevision))
            continue;
        CopyRegistryKey(user, defaults);
    }
}

void CKelvoraApp::LoadSettings()
{
    LoadViewSettings();
    // When HOME is set it becomes default folder 0; without it the default is left as it is.
    if (const char* home = std::getenv("HOME"))
        SetDefaultFolder(0, std::filesystem::path(home));
    m_settings.initialTabBarWidth = plat::Profile::GetInt(kSettings, L"InitialTabBarWidth", 200);
    m_settings.autoScroll = plat::Profile::GetInt(kSettings, L"AutoScroll", 1) != 0;
    m_settings.printOptions = plat::Profile::GetInt(kSettings, L"PrintOptions", 119);
    m_settings.tablePrintOptions = plat::Profile::GetInt(kSettings, L"TablePrintOptions", 121);
    // The print dialogs and printing read the masks where the views keep them.
    SetGraphPrintOptions(m_settings.printOptions);
    SetTablePrintOptions(m_settings.tablePrintOptions);
    m_settings.flagAlignment = plat::Profile::GetInt(kSettings, L"FlagAlignment", 7);
    m_settings.valueColumn = plat::Profile::GetInt(kSettings, L"ValueColumn", 1) != 0;
    LoadUiSettings();
    std::vector<BYTE> colours;
    // A stored block shorter than the colour table fills only its start; a longer one is cut to
    // the table's size.
    if (plat::Profile::GetBinary(kSettings, L"CustomColors", colours))
        std::memcpy(CColorChooser::GetCustomColors(), colours.data(),
                    std::min(colours.size(), CColorChooser::GetCustomColorsSize()));
}

void CKelvoraApp::WriteSettings()
{
    // The colour table is written as raw bytes at its full size, which is what LoadSettings copies
    // back.
    const auto* colours = reinterpret_cast<const BYTE*>(CColorChooser::GetCustomColors());
    plat::Profile::WriteBinary(kSettings, L"CustomColors",
                               std::vector<BYTE>(colours, colours + CColorChooser::GetCustomColorsSize()));
    plat::Profile::WriteInt(kSettings, L"InitialTabBarWidth", m_settings.initialTabBarWidth);
    plat::Profile::WriteInt(kSettings, L"AutoScroll", m_settings.autoScroll ? 1 : 0);
    // The masks are fetched back from the views first, because the print dialogs may have changed
    // them there since start-up.
    m_settings.printOptions = GetGraphPrintOptions();
    m_settings.tablePrintOptions = GetTablePrintOptions();
    plat::Profile::WriteInt(kSettings, L"PrintOptions", m_settings.printOptions);
    plat::Profile::WriteInt(kSettings, L"TablePrintOptions", m_settings.tablePrintOptions);
    plat::Profile::WriteInt(kSettings, L"FlagAlignment", m_settings.flagAlignment);
    plat::Profile::WriteInt(kSettings, L"ValueColumn", m_settings.valueColumn ? 1 : 0);
}
