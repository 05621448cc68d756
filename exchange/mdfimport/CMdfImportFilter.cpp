/*
 * Runs the MDF4 import filter: ShowSettings opens the file only for the option dialog and closes
 * it again, while Import opens it, looks for a matching target data source and starts the channel
 * import and the bus logging conversion together. Step averages the progress of the two parts, and
 * Finish stops both, reports damage and attaches the data source to the target devices. A source
 * is reused only when its stored metadata names the same file path and modification time;
 * AcquireDataSource creates one carrying that metadata when none is set. Signal and sample counts
 * taken at the start let Finish tell whether anything arrived.
 */
#include "exchange/mdfimport/CMdfImportFilter.h"

#include "core/CXmlArchive.h"
#include "core/FormatString.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/TraceAttachments.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/IDeviceManager.h"
#include "exchange/BusTreeCache.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/IImportDlgSettings.h"

#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

namespace {

constexpr UINT kFileFilter = 23002;
constexpr UINT kNothingImported = 23010;
constexpr UINT kCannotOpen = 23011;
constexpr UINT kDamaged = 23012;
constexpr UINT kNotFinalized = 23016;
constexpr UINT kNotMdf = 23017;
constexpr UINT kOtherVersion = 23018;
constexpr UINT kHeaderDamaged = 23019;
constexpr UINT kCannotRead = 23020;
constexpr UINT kCutShort = 23021;
constexpr UINT kNothingReadable = 23022;
// The cause of a failed open follows 23011 (code 0); no run starts then, so
// nothing else of that log uses code 1.
constexpr std::int32_t kOpenCauseCode = 1;
// Between the bus loggings' messages (2 upward) and the unknown block
// formats (1000000 upward).
constexpr std::int32_t kCutShortCode = 999998;
constexpr std::int32_t kNothingReadableCode = 999999;
constexpr UINT kDescription = 23030;
constexpr int kTypeIndex = 0;
constexpr int kEntryPointCode = static_cast<int>(0xA5A51003u);

CImportFilter* MakeFilter(const wchar_t* path)
{
    return new CMdfImportFilter(path);
}

// Why Open refused the file, as the user can act on it.
std::wstring OpenFailureCause(MDF4::Result result, const MDF4::Mdf4File& file)
{
    switch (result) {
    case MDF4::FileError:
        return FormatString(LoadResourceString(kCannotRead).c_str(), file.GetErrorText().c_str());
    case MDF4::NotMdf:
        return LoadResourceString(kNotMdf);
    case MDF4::UnsupportedVersion:
        // The version splits at 100: 410 is passed as 4 and 10.
        return FormatString(LoadResourceString(kOtherVersion).c_str(), file.GetVersion() / 100, file.GetVersion() % 100);
    case MDF4::FormatError:
        // A writer marks a file it has not finished with its own identification.
        return LoadResourceString(std::memcmp(file.GetIdentification().data(), "UnFinMF ", 8) == 0 ? kNotFinalized
                                                                                                      : kHeaderDamaged);
    // Other results give no cause, and the callers fall back to the general cannot-open text.
    default:
        return {};
    }
}

std::wstring LocalDate()
{
    wchar_t text[129] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A failed conversion, or a date too long for the buffer (wcsftime then answers 0), gives an
    // empty text.
    if (!localtime_r(&now, &local) || std::wcsftime(text, 128, L"%x", &local) == 0)
        return {};
    return text;
}

} // namespace

// Without a client the one from GetXmlRpcClient is used.
CMdfImportFilter::CMdfImportFilter(const wchar_t* path, CXmlRpcClient* client)
    : CImportFilter(path),
      m_client(client ? client : &::GetXmlRpcClient()),
      m_import(m_file, this),
      m_busLogging(m_client, this)
{
}

CMdfImportFilter::~CMdfImportFilter() = default;

std::wstring CMdfImportFilter::GetFileFilter()
{
    return LoadResourceString(kFileFilter);
}

namespace {

Mdf4OptionDialogRunner& OptionDialogRunner()
{
    // One runner for the whole process, replaced through SetMdf4OptionDialogRunner; null means no
    // dialog can be shown.
    static Mdf4OptionDialogRunner runner = nullptr;
    return runner;
}

} // namespace

Mdf4OptionDialogRunner SetMdf4OptionDialogRunner(Mdf4OptionDialogRunner runner)
{
    // Answers the runner it replaces, so that a caller can put it back.
    return std::exchange(OptionDialogRunner(), runner);
}

int CMdfImportFilter::ShowSettings()
{
    m_settingsFailure.clear();
    Mdf4OptionDialogRunner runner = OptionDialogRunner();
    // Without a runner the file is not even opened and 0 is answered.
    if (runner == nullptr)
        return 0;
    const MDF4::Result opened = m_file.Open(GetSourcePath(), false);
    if (opened != MDF4::Ok) {
        const std::wstring cause = OpenFailureCause(opened, m_file);
        m_settingsFailure = cause.empty() ? LoadResourceString(kCannotOpen) : cause;
        return 0;
    }
    CDevice* source = FindDataSource();
    // The dialog gets the trace of the matching existing source, or null when none matches.
    const int result = runner(*this, source != nullptr ? source->GetDataSource() : nullptr);
    // The dialog may have scanned the file; the import does not scan again.
    m_scanRanPastEnd = m_scanRanPastEnd || m_file.RanPastEnd();
    // The bus tree cache and the open file last only as long as the dialog; Import opens the file
    // again.
    ClearBusTreeCache();
    m_file.Close();
    return result;
}

bool CMdfImportFilter::Import()
{
    const MDF4::Result opened = m_file.Open(GetSourcePath(), false);
    if (opened != MDF4::Ok) {
        AddMessage(true, 0, false, LoadResourceString(kCannotOpen).c_str());
        const std::wstring cause = OpenFailureCause(opened, m_file);
        if (!cause.empty())
            AddMessage(true, kOpenCauseCode, false, L"%s", cause.c_str());
        return false;
    }
    m_dataSource = FindDataSource();
    // The handle stays null when no existing source matched.
    m_sourceHandle = m_dataSource ? m_dataSource->GetDataSource() : nullptr;
    // These baselines let Finish tell new signals and samples from those a reused source already
    // held.
    m_signalCountAtStart = CountSignals(m_dataSource);
    m_sampleCountAtStart = CountSamples(m_dataSource);
    m_started = true;
    // The bus conversion starts only when the channel import did.
    return m_import.StartImport() && m_busLogging.Start();
}

bool CMdfImportFilter::Step(int& percent)
{
    // -1 marks a part that reports no progress; only values of 0 or more are averaged, so 40 and
    // -1 give 40, and 40 and 60 give 50.
    int p = -1;
    int q = -1;
    const bool a = m_import.ImportStep(p);
    const bool b = m_busLogging.GetProgress(q);
    int sum = 0;
    int count = 0;
    for (int value : {p, q}) {
        if (value >= 0) {
            sum += value;
            ++count;
        }
    }
    percent = count ? sum / count : 0;
    // The import goes on while either part still runs.
    return a || b;
}

void CMdfImportFilter::Finish(bool aborted)
{
    // Both parts are stopped first, so the bus logging's linked traces and warnings are in before
    // the counts below are taken.
    m_import.FinishImport();
    m_busLogging.Stop(aborted);
    // Damage is reported only for a run that started and was not aborted.
    if (m_started && !aborted)
        ReportDamage();
    // The nothing-imported warning depends only on the signal count not having risen, aborted or
    // not.
    if (m_started && CountSignals(m_dataSource) == m_signalCountAtStart)
        AddMessage(false, 0, false, LoadResourceString(kNothingImported).c_str());
    m_started = false;
    // The source is attached even after an abort; the pointers are then dropped for the next run.
    if (m_dataSource && m_targetDevices)
        m_targetDevices->AttachDevice(m_dataSource);
    m_dataSource = nullptr;
    m_sourceHandle = nullptr;
}

CDevice* CMdfImportFilter::FindDataSource()
{
    // Reuse is looked for only in target mode 0, with target devices and dialog settings present.
    if (!m_targetDevices || !m_dlgSettings || m_dlgSettings->GetTargetMode() != 0)
        return nullptr;
    const std::int64_t modified = m_file.GetModificationTime();
    for (CDevice* device : m_targetDevices->GetDevicesByType(kTypeIndex)) {
        std::string text;
        // Sources without a trace or with unreadable metadata are skipped.
        if (!device->GetDataSource() || device->GetDataSource()->ReadMetaData(0, text) != 0)
            continue;
        CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
        CXmlArchive element(false);
        if (!archive.FindElement("Mdf4Import", false, false) || !archive.EnterElement(element, true))
            continue;
        std::string sourceFile;
        std::int64_t lastModified = 0;
        if (element.FindElement("SourceFile", false, true))
            element.GetText(sourceFile);
        if (element.FindElement("LastModified", false, true))
            element.GetInt64(lastModified);
        // Any parse error rules the source out instead of matching on partial data.
        if (archive.GetErrorCount() != 0 || element.GetErrorCount() != 0)
            continue;
        // Path and modification time must both match, so a changed file matches no existing
        // source.
        if (sourceFile == WideToUtf8(GetSourcePath()) && lastModified == modified)
            return device;
    }
    return nullptr;
}

CDevice* CMdfImportFilter::AcquireDataSource()
{
    if (!m_dataSource && m_targetDevices) {
        // The new device takes the file name, and its type name is the filter text before the
        // first '|', so "Name|*.ext" gives "Name".
        const std::wstring name = std::filesystem::path(GetSourcePath()).filename().wstring();
        const std::wstring filter = GetFileFilter();
        const std::wstring typeName = filter.substr(0, filter.find(L'|'));
        m_dataSource = m_targetDevices->AddDevice(name, typeName.c_str(), kTypeIndex);
        if (m_dataSource) {
            m_sourceHandle = m_dataSource->GetDataSource();
            CXmlArchive archive(true);
            archive.BeginElement("Mdf4Import", true);
            archive.AddElementWide("SourceFile", GetSourcePath().c_str());
            archive.AddElementInt64("LastModified", m_file.GetModificationTime());
            archive.EndElement(true);
            // A failed write stays in the trace's error state, which the
            // document reports as a storage error.
            (void)m_sourceHandle->WriteMetaData(0, archive);
        } else {
            AddSourceLimitMessage(true);
        }
    }
    // The description is set on each call, for a reused or a new source, with the current local
    // date and the source path.
    if (m_dataSource && m_dataSource->GetDataSource()) {
        m_dataSource->GetDataSource()->SetDescription(
            FormatString(LoadResourceString(kDescription).c_str(), LocalDate().c_str(), GetSourcePath().c_str()));
    }
    return m_dataSource;
}

void CMdfImportFilter::ReportDamage()
{
    // A run past the end during the dialog's scan counts as well, since the import does not scan
    // again.
    const bool cutShort = m_file.RanPastEnd() || m_scanRanPastEnd;
    bool damaged = cutShort;
    const std::wstring damagedText = LoadResourceString(kDamaged);
    // Earlier messages also mark damage: one with code 0 whose text equals the damaged-file text.
    for (const auto& [code, message] : m_messages)
        damaged = damaged || (code == 0 && message.text == damagedText);
    if (cutShort)
        AddMessage(false, kCutShortCode, false, LoadResourceString(kCutShort).c_str());
    // Signals without a single sample are no result: the import fails, so
    // that no empty trace is left that looks like one.
    if (damaged && CountSamples(m_dataSource) == m_sampleCountAtStart)
        AddMessage(true, kNothingReadableCode, false, LoadResourceString(kNothingReadable).c_str());
}

std::int64_t CMdfImportFilter::CountSamples(CDevice* dataSource)
{
    DM::Source* source = dataSource ? dataSource->GetSource() : nullptr;
    if (!source)
        return 0;
    std::int64_t count = 0;
    // Empty slots are skipped.
    for (std::uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot) {
        if (const DM::Signal* signal = source->GetSignal(slot))
            count += signal->GetSampleCount();
    }
    return count;
}

int CMdfImportFilter::CountSignals(CDevice* dataSource)
{
    DM::SourceRef* source = dataSource ? dataSource->GetDataSource() : nullptr;
    if (!source)
        return 0;
    int count = 0;
    for (std::uint32_t slot = 0; slot < source->GetSignalSlotCount(); ++slot)
        count += source->GetSignal(slot) ? 1 : 0;
    return count;
}

double CMdfImportFilter::GetAttachmentTimeOffset() const
{
    // 0 without an attachment.
    return m_attachment ? m_attachment->deltaT : 0;
}

std::wstring CMdfImportFilter::GetAttachmentFormatDetails() const
{
    return m_attachment ? m_attachment->formatDetails : std::wstring();
}

int GetBuiltinMdf4ImportDllInfo(CImportDllInfo** info, int index)
{
    // With a null info nothing is written, but the code is still returned.
    if (info) {
        if (index == 0) {
            // Built once, so every call for index 0 hands out the same descriptor; any other index
            // gets null.
            static CImportDllInfo descriptor(nullptr, nullptr, &MakeFilter);
            *info = &descriptor;
        } else {
            *info = nullptr;
        }
    }
    return kEntryPointCode;
}
