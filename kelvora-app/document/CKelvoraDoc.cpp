#include "kelvora-app/document/CKelvoraDoc.h"

#include "core/CHighPrecisionTimer.h"
#include "core/ErrorText.h"
#include "core/FormatString.h"
#include "core/LocalTime.h"
#include "core/LogMessage.h"
#include "core/MessageInserts.h"
#include "core/TextHelpers.h"
#include "dm/LongPath.h"
#include "dm/TraceFileProbe.h"
#include "dm/Signal.h"
#include "dm/Trace.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"
#include "signals/plugins/AutoFormatIndexSource.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <unistd.h>

namespace {

// String table ids of the messages shown while opening and closing.
constexpr UINT IDS_NEWER_VERSION = 161;
constexpr UINT IDS_READ_ONLY = 165;
constexpr UINT IDS_LEGACY_READ_ONLY = 166;
constexpr UINT IDS_NOT_A_TRACE = 167;
constexpr UINT IDS_IN_USE = 168;
constexpr UINT IDS_CANNOT_OPEN = 169;
constexpr UINT IDS_REPAIRED_NEXT_TIME = 173;
constexpr UINT IDS_CHANGES_NOT_KEPT = 175;
constexpr UINT IDS_SOURCES_IN_USE = 225;
constexpr UINT IDS_DISCONNECT_SOURCES = 226;
constexpr UINT IDS_DISCONNECT_FIRST = 227;
constexpr UINT IDS_FILE_ACCESS_ERROR = 10002;

std::uint64_t HalfThePhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 2;
}

void ShowWarning(const std::wstring& text, UINT buttons = plat::MB_OK)
{
    plat::MessageBox(nullptr, text, {}, buttons | plat::MB_ICONEXCLAMATION);
}

bool IsLegacyTrace(const std::wstring& path)
{
    return EqualsNoCase(std::filesystem::path(path).extension().wstring(), L".kv3trace");
}

bool IsDigitAt(const std::wstring& text, size_t pos)
{
    return text[pos] >= L'0' && text[pos] <= L'9';
}

// "_XXXX-XX-XX_XX-XX-XX" at the end of base.
bool EndsWithTimestamp(const std::wstring& base)
{
    static const wchar_t pattern[] = L"_####-##-##_##-##-##";
    constexpr size_t length = sizeof(pattern) / sizeof(wchar_t) - 1;
    if (base.size() <= length)
        return false;
    const size_t start = base.size() - length;
    for (size_t i = 0; i < length; ++i) {
        if (pattern[i] == L'#' ? !IsDigitAt(base, start + i) : base[start + i] != pattern[i])
            return false;
    }
    return true;
}

} // namespace

CKelvoraDoc::CKelvoraDoc()
    : m_startTime(GetPreciseTime()), m_endTime(m_startTime)
{
    if (s_memoryBudget == 0)
        s_memoryBudget = HalfThePhysicalMemory();
    // Plug-ins draw their automatic-format indexes from the document.
    static std::once_flag autoFormatSource;
    std::call_once(autoFormatSource, [] {
        plugins::SetNextAutoFormatIndexFunction(
            [](IKelvoraDocument& document) { return document.NextAutoFormatIndex(); });
    });
    ++s_openDocuments;
    if (IDocumentHost* host = GetDocumentHost()) {
        m_creationTemplate.uiThread = host->GetUiThread();
        m_creationTemplate.mainWindow = host->GetMainWindow();
    }
    m_creationTemplate.document = this;
    m_flags.SetListener(&m_flagRelay);
    m_devices = std::make_unique<CDeviceManager>(&m_trace, &m_creationTemplate, this);
    PresentationSettings& presentation = GetPresentationSettings();
    m_pluginContext.CompactGraphView = &presentation.CompactGraphView;
    m_pluginContext.AutoFormatFlags = &presentation.AutoFormatFlags;
    m_pluginContext.EnumTypes.push_back(&m_enumTypes);
}

CKelvoraDoc::~CKelvoraDoc()
{
    m_beingDestroyed = true;
    // Windows that show the signals let go of them before they are deleted.
    if (IDocumentHost* host = GetDocumentHost())
        host->OnDocumentDestroyed(*this);
    m_signalListRoot.reset();
    DeleteSignals();
    for (CSignal* signal : m_removedSignals)
        delete signal;
    m_removedSignals.clear();
    // The devices' source handles point into the trace: they go first.
    m_devices.reset();
    // A destructor has no one to tell; a file left unclosed is repaired
    // when it is opened next.
    if (m_trace.IsOpen())
        (void)m_trace.Close();
    --s_openDocuments;
}

void CKelvoraDoc::DeleteSignals()
{
    for (CSignal* signal : m_signals) {
        signal->GetStoredSignal()->SetUserData(nullptr);
        delete signal;
    }
    m_signals.clear();
}

bool CKelvoraDoc::OpenTrace(const std::wstring& path, bool& repaired)
{
    repaired = false;
    const bool legacy = IsLegacyTrace(path);
    IDocumentHost* host = GetDocumentHost();
    const bool repairRequested = host != nullptr && host->IsRepairRequested();
    const DM::ResultCode result =
        repairRequested ? DM::Result::Corrupt : m_trace.Open(path, false, legacy || m_openForViewing);
    switch (result) {
    case DM::Result::Success:
        if (IsReadOnly() && !m_openForViewing)
            ShowWarning(plat::LoadString(legacy ? IDS_LEGACY_READ_ONLY : IDS_READ_ONLY));
        return true;
    case DM::Result::NewerVersion:
        ShowWarning(plat::LoadString(IDS_NEWER_VERSION));
        return false;
    case DM::Result::FileError:
        ShowWarning(plat::LoadString(DM::ProbeTraceFile(path).inUse ? IDS_IN_USE : IDS_CANNOT_OPEN));
        return false;
    case DM::Result::BadHeader:
        ShowWarning(plat::LoadString(IDS_NOT_A_TRACE));
        return false;
    default:
        break;
    }
    LogMessage(0, L"CKelvoraDoc::OnOpenDocument() - Ergebnis %u, Reparatur von %s", result, path.c_str());
    std::wstring target;
    if (host == nullptr || !host->RunRepairDialog(repairRequested, path, target))
        return false;
    if (m_trace.Open(target, false, false) != DM::Result::Success) {
        // The copy was made but does not open: say so instead of ending silently.
        ShowWarning(plat::LoadString(IDS_CANNOT_OPEN));
        return false;
    }
    m_openedPath = target;
    repaired = true;
    return true;
}

bool CKelvoraDoc::OnOpenDocument(const std::wstring& path)
{
    bool repaired = false;
    if (!OpenTrace(path, repaired))
        return false;
    LoadDocumentSettings(repaired);
    return true;
}

void CKelvoraDoc::SetPathName(const std::wstring& path, bool addToRecentFiles)
{
    const std::wstring full = DM::MakeFullPath(m_openedPath.empty() ? path : m_openedPath).wstring();
    CDocument::SetPathName(full, false);
    if (addToRecentFiles && !m_deleteOnClose) {
        if (IDocumentHost* host = GetDocumentHost())
            host->AddToRecentFileList(full);
    }
}

DM::ResultCode CKelvoraDoc::CloseTraceFile(std::wstring& failureText)
{
    SaveDocumentSettings();
    if (!m_trace.IsOpen())
        return DM::Result::WrongState;
    return ReleaseTrace(&failureText);
}

DM::ResultCode CKelvoraDoc::ReleaseTrace(std::wstring* failureText)
{
    DeleteSignals();
    // The devices' source handles point into the trace: they end first.
    m_devices = std::make_unique<CDeviceManager>(&m_trace, &m_creationTemplate, this);
    return m_trace.Close(failureText);
}

bool CKelvoraDoc::SaveModified()
{
    std::wstring names;
    bool canDisconnect = true;
    m_devices->GetSourcesInUse(names, canDisconnect);
    if (names.empty())
        return true;
    const std::wstring text =
        FormatString(plat::LoadString(IDS_SOURCES_IN_USE).c_str(), GetTitle().c_str(), names.c_str(),
                     plat::LoadString(canDisconnect ? IDS_DISCONNECT_SOURCES : IDS_DISCONNECT_FIRST).c_str());
    const int answer = plat::MessageBox(nullptr, text, {},
                                        (canDisconnect ? plat::MB_YESNO : plat::MB_OK) | plat::MB_ICONEXCLAMATION);
    // A program that ends without its user closes all the same: nobody is
    // there to disconnect, and its data sources end with it.
    if ((!canDisconnect || answer != plat::IDYES) && !plat::IsEndingUnattended())
        return false;
    if (IDocumentHost* host = GetDocumentHost())
        host->DrainThreadCommands();
    return true;
}

void CKelvoraDoc::OnCloseDocument()
{
    SaveDocumentSettings();
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    CDocument::OnCloseDocument();

    const std::wstring path = CDocument::GetPathName();
    if (m_trace.IsOpen() && !path.empty()) {
        plat::WaitCursor wait;
        std::int32_t pending = 0;
        while (m_trace.GetTrace()->DisposeDeletedSignal(pending) == 0 && pending > 0) {
        }
        std::wstring cause;
        if (ReleaseTrace(&cause) != DM::Result::Success && !m_deleteOnClose)
            ReportFailedClose(path, cause);
        std::error_code error;
        if (m_deleteOnClose) {
            std::filesystem::remove(path, error);
        } else if (m_renameOnClose) {
            const std::wstring renamed = MakeTimestampedName(path, TimeStamp().FromNanoseconds(m_startTime).GetSeconds());
            std::filesystem::rename(path, renamed, error);
            if (error) {
                // The file keeps its name; the close goes on, so no document
                // is left half closed.
                ShowWarning(FormatMessageInserts(plat::LoadString(IDS_FILE_ACCESS_ERROR),
                                                 {path, GetErrorText(static_cast<DWORD>(error.value()))}));
            } else if (IDocumentHost* host = GetDocumentHost()) {
                host->RemoveFromRecentFileList(path);
                host->AddToRecentFileList(renamed);
            }
        }
    }
    if (autoDelete)
        delete this;
}

void CKelvoraDoc::ReportFailedClose(const std::wstring& path, const std::wstring& cause)
{
    // The file says what became of it: one left marked as not closed (its
    // blocks were found damaged, or putting it back failed) is repaired at
    // its next open; any other is as it was when it was opened, and this
    // session's changes are lost. What the user was told already is not
    // told again.
    const bool repairNext = DM::ProbeTraceFile(path).condition == DM::TraceFileCondition::NotClosed;
    if (m_announcedOutcome == (repairNext ? FileOutcome::Repaired : FileOutcome::PutBack))
        return;
    const UINT id = repairNext ? IDS_REPAIRED_NEXT_TIME : IDS_CHANGES_NOT_KEPT;
    ShowWarning(FormatString(plat::LoadString(id).c_str(), path.c_str()) + (cause.empty() ? L"" : L"\n\n" + cause));
}

std::wstring CKelvoraDoc::MakeTimestampedName(const std::wstring& path, std::time_t seconds)
{
    // Only the last path component can hold the extension: a dot in a
    // folder's name must not move the file elsewhere.
    size_t nameStart = path.find_last_of(L"/\\");
    nameStart = nameStart == std::wstring::npos ? 0 : nameStart + 1;
    const size_t dot = path.rfind(L'.');
    const bool hasExtension = dot != std::wstring::npos && dot >= nameStart;
    std::wstring base = hasExtension ? path.substr(0, dot) : path;
    const std::wstring extension = hasExtension ? path.substr(dot) : std::wstring();
    if (EndsWithTimestamp(base))
        base.resize(base.size() - 20);
    tm local{};
    localtime64::ToLocal(seconds, local);
    return base + localtime64::FormatTime(L"_%Y-%m-%d_%H-%M-%S", local) + extension;
}
