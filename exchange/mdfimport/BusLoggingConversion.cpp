/*
 * Has the XML-RPC server, on a worker thread, write the selected bus signals of the import source
 * into one new kvtrace file per bus, then links those files into the import's data source. Start
 * captures the target source, the document path and two message formats on the calling thread and
 * launches Convert; GetProgress polls m_progress and m_done meanwhile; Stop joins the worker and,
 * unless aborted, links each written file and posts the collected messages. Worker and caller
 * share m_progress, m_done, m_cancel, m_messages and m_writtenFiles; Stop reads the two lists only
 * after the join.
 */
#include "exchange/mdfimport/BusLoggingConversion.h"

#include "core/FormatString.h"
#include "core/OutsideText.h"
#include "core/PathHelpers.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "core/ThreadControl.h"
#include "dm/LinkIdText.h"
#include "dm/Signal.h"
#include "dm/SignalRef.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/IKelvoraDocument.h"

namespace {

constexpr UINT kNoDeviceName = 23015;
constexpr UINT kNoFileName = 23023;
// Messages are posted with codes counting up from this value, one code per message.
constexpr std::int32_t kFirstMessageCode = 2;

// A message of the server's answer, cut where it enters.
std::wstring ServerText(const std::string& text)
{
    return BoundOutsideText(std::string_view(text), kMaxOutsideTextLength, L"Conversion message");
}

} // namespace

std::optional<std::filesystem::path> MakeBusTraceFileName(const std::filesystem::path& documentPath,
                                                          const std::wstring& busKey)
{
    const std::filesystem::path folder = documentPath.parent_path();
    const std::wstring stem = documentPath.stem().wstring() + L"_" + MakeValidFileName(busKey) + L"_";
    for (int n = 1; n <= kMaxBusTraceFileNumber; ++n) {
        std::filesystem::path candidate = folder / (stem + std::to_wstring(n) + L".kvtrace");
        std::error_code error;
        const bool exists = std::filesystem::exists(candidate, error);
        // Any answer but "there is one" or "there is none" holds for every
        // number alike.
        if (error)
            return std::nullopt;
        // The first unused number is taken; the file is only checked for, not created here.
        if (!exists)
            return candidate;
    }
    // When every number up to kMaxBusTraceFileNumber is taken there is no name.
    return std::nullopt;
}

BusLoggingConversion::BusLoggingConversion(CXmlRpcClient* client, CMdfImportFilter* filter)
    : m_client(client), m_filter(filter)
{
}

BusLoggingConversion::~BusLoggingConversion()
{
    // The worker checks m_cancel only between buses, so destruction waits for a running server
    // call to end.
    m_cancel = 1;
    if (m_worker.joinable())
        m_worker.join();
}

bool BusLoggingConversion::Start()
{
    // A conversion still running is cancelled and joined before the lists and counters are reset
    // for the new one.
    if (m_worker.joinable()) {
        m_cancel = 1;
        m_worker.join();
    }
    m_writtenFiles.clear();
    m_messages.clear();
    m_progress = 0;
    CDevice* device = m_filter->AcquireDataSource();
    m_targetSource = device ? device->GetDataSource() : nullptr;
    if (!m_targetSource)
        return false;
    // With no bus to convert the run counts as done at once and Start still succeeds.
    if (m_settings.signalTrees.empty()) {
        m_done = 1;
        return true;
    }
    // m_done is cleared before the thread starts, so GetProgress reports a running conversion from
    // the first poll.
    m_done = 0;
    m_cancel = 0;
    // What the worker needs of the UI thread's objects is taken here.
    const IKelvoraDocument* document = m_filter->GetTargetDocument();
    std::filesystem::path documentPath = document ? std::filesystem::path(document->GetPathName()) : std::filesystem::path();
    // The document path and both message formats are copied into the lambda.
    m_worker = std::thread([this, documentPath = std::move(documentPath), noDevice = LoadResourceString(kNoDeviceName),
                            noFileName = LoadResourceString(kNoFileName)] {
        SetThreadPriority(GetCurrentThreadId(), THREAD_PRIORITY_BELOW_NORMAL);
        Convert(documentPath, noDevice, noFileName);
    });
    return true;
}

void BusLoggingConversion::Convert(const std::filesystem::path& documentPath, const std::wstring& missingDeviceFormat,
                                   const std::wstring& noFileNameFormat)
{
    m_progress = 0;
    const std::string sourcePath = WideToUtf8(m_filter->GetSourcePath());
    for (const auto& [busKey, root] : m_settings.signalTrees) {
        if (m_cancel)
            return;
        const std::optional<std::filesystem::path> name = MakeBusTraceFileName(documentPath, busKey);
        // A bus without a free file name is only reported, yet counted for progress.
        if (!name) {
            m_messages.push_back(FormatString(noFileNameFormat.c_str(), busKey.c_str()));
            ++m_progress;
            continue;
        }
        const std::filesystem::path& target = *name;
        // The file is recorded before the call, so Stop tries to link it whatever the call
        // answers; a file that cannot be opened there is passed over.
        m_writtenFiles.push_back(target.wstring());
        std::string mapping;
        const auto device = m_settings.deviceMap.find(busKey);
        // The mapping reads "device=busKey", e.g. "Dev1=CAN1"; a bus without a device name gets an
        // empty mapping and a message but is still converted.
        if (device != m_settings.deviceMap.end() && !device->second.empty())
            mapping = WideToUtf8(device->second + L"=" + busKey);
        else
            m_messages.push_back(FormatString(missingDeviceFormat.c_str(), busKey.c_str()));
        std::vector<std::string> paths = root ? root->CollectSelectedLeafPaths() : std::vector<std::string>();
        // Without any selected leaf no call is made, though the bus still counts for progress.
        if (!paths.empty()) {
            const XmlRpcResult result = m_client->Call(
                "WriteBusSignalsToKvtrace", {sourcePath, target.string(), mapping, std::move(paths)});
            if (result.ok) {
                // Empty texts in the answer are dropped; on a fault only a text value is kept.
                if (const auto* texts = std::get_if<std::vector<std::string>>(&result.value))
                    for (const std::string& text : *texts)
                        if (!text.empty())
                            m_messages.push_back(ServerText(text));
            } else if (const auto* fault = std::get_if<std::string>(&result.value)) {
                m_messages.push_back(ServerText(*fault));
            }
        }
        ++m_progress;
    }
    m_done = 1;
}

bool BusLoggingConversion::GetProgress(int& percent)
{
    const auto buses = static_cast<int>(m_settings.signalTrees.size());
    // Progress is the share of buses handled: 2 of 3 gives 200 / 3 = 66, and -1 means there is no
    // bus; the answer is true while the worker runs.
    percent = buses == 0 ? -1 : m_progress * 100 / buses;
    return m_done == 0;
}

void BusLoggingConversion::Stop(bool aborted)
{
    if (m_worker.joinable()) {
        m_cancel = 1;
        m_worker.join();
    }
    // An aborted run links no file and posts no message.
    if (aborted)
        return;
    for (const std::wstring& path : m_writtenFiles)
        LinkConvertedTrace(path);
    std::int32_t code = kFirstMessageCode;
    for (const std::wstring& message : m_messages)
        m_filter->AddMessage(false, code++, false, L"%s", message.c_str());
}

void BusLoggingConversion::LinkConvertedTrace(const std::wstring& path)
{
    if (!m_targetSource)
        return;
    DM::Trace trace;
    if (trace.Open(path, false, true) != 0)
        return;
    // full stops linking the whole file once the target source refuses a signal, so the warning is
    // given once per file.
    bool full = false;
    for (std::uint32_t s = 0; s < trace.GetSourceSlotCount() && !full; ++s) {
        DM::Source* source = trace.GetSource(s);
        for (std::uint32_t slot = 0; source && slot < source->GetSignalSlotCount(); ++slot) {
            DM::Signal* signal = source->GetSignal(slot);
            if (!signal)
                continue;
            DM::SignalRef* linked = nullptr;
            // A signal of varying sample size is added with size -1.
            const std::int64_t sampleSize = signal->IsVaryingSize() ? -1 : signal->GetSampleSize();
            if (m_targetSource->AddSignal(linked, signal->GetName(), signal->GetType(), sampleSize,
                                          signal->IsEventStream()) != 0 ||
                !linked) {
                m_filter->AddSignalLimitWarning();
                full = true;
                break;
            }
            // The added signal refers back to the kvtrace: its symbol, the file path and a link id
            // formatted from the source signal's link-id bytes.
            linked->SetSymbol(signal->GetSymbol());
            linked->SetLinkFile(path);
            linked->SetLinkId(DM::FormatSignalLinkId(*signal->GetLinkIdBytes()));
        }
    }
    (void)trace.Close();
}
