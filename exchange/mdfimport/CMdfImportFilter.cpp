#include "exchange/mdfimport/CMdfImportFilter.h"

#include "core/CXmlArchive.h"
#include "core/FormatString.h"
#include "core/ResourceString.h"
#include "core/TextHelpers.h"
#include "dm/SourceRef.h"
#include "dm/TraceAttachments.h"
#include "kelvora-app/document/CDevice.h"
#include "kelvora-app/document/IDeviceManager.h"
#include "exchange/BusTreeCache.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/IImportDlgSettings.h"

#include <ctime>
#include <filesystem>
#include <utility>

namespace {

constexpr UINT kFileFilter = 23002;
constexpr UINT kNothingImported = 23010;
constexpr UINT kCannotOpen = 23011;
constexpr UINT kDescription = 23030;
constexpr int kTypeIndex = 0;
constexpr int kEntryPointCode = static_cast<int>(0xA5A51003u);

CImportFilter* MakeFilter(const wchar_t* path)
{
    return new CMdfImportFilter(path);
}

std::wstring LocalDate()
{
    wchar_t text[129] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local) || std::wcsftime(text, 128, L"%x", &local) == 0)
        return {};
    return text;
}

} // namespace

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
    static Mdf4OptionDialogRunner runner = nullptr;
    return runner;
}

} // namespace

Mdf4OptionDialogRunner SetMdf4OptionDialogRunner(Mdf4OptionDialogRunner runner)
{
    return std::exchange(OptionDialogRunner(), runner);
}

int CMdfImportFilter::ShowSettings()
{
    Mdf4OptionDialogRunner runner = OptionDialogRunner();
    if (runner == nullptr || m_file.Open(GetSourcePath(), false) != MDF4::Ok)
        return 0;
    CDevice* source = FindDataSource();
    const int result = runner(*this, source != nullptr ? source->GetDataSource() : nullptr);
    ClearBusTreeCache();
    m_file.Close();
    return result;
}

bool CMdfImportFilter::Import()
{
    if (m_file.Open(GetSourcePath(), false) != MDF4::Ok) {
        AddMessage(true, 0, false, LoadResourceString(kCannotOpen).c_str());
        return false;
    }
    m_dataSource = FindDataSource();
    m_sourceHandle = m_dataSource ? m_dataSource->GetDataSource() : nullptr;
    m_signalCountAtStart = CountSignals(m_dataSource);
    m_started = true;
    return m_import.StartImport() && m_busLogging.Start();
}

bool CMdfImportFilter::Step(int& percent)
{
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
    return a || b;
}

void CMdfImportFilter::Finish(bool aborted)
{
    m_import.FinishImport();
    m_busLogging.Stop(aborted);
    if (m_started && CountSignals(m_dataSource) == m_signalCountAtStart)
        AddMessage(false, 0, false, LoadResourceString(kNothingImported).c_str());
    m_started = false;
    if (m_dataSource && m_targetDevices)
        m_targetDevices->AttachDevice(m_dataSource);
    m_dataSource = nullptr;
    m_sourceHandle = nullptr;
}

CDevice* CMdfImportFilter::FindDataSource()
{
    if (!m_targetDevices || !m_dlgSettings || m_dlgSettings->GetTargetMode() != 0)
        return nullptr;
    const std::int64_t modified = m_file.GetModificationTime();
    for (CDevice* device : m_targetDevices->GetDevicesByType(kTypeIndex)) {
        std::string text;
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
        if (archive.GetErrorCount() != 0 || element.GetErrorCount() != 0)
            continue;
        if (sourceFile == WideToUtf8(GetSourcePath()) && lastModified == modified)
            return device;
    }
    return nullptr;
}

CDevice* CMdfImportFilter::AcquireDataSource()
{
    if (!m_dataSource && m_targetDevices) {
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
    if (m_dataSource && m_dataSource->GetDataSource()) {
        m_dataSource->GetDataSource()->SetDescription(
            FormatString(LoadResourceString(kDescription).c_str(), LocalDate().c_str(), GetSourcePath().c_str()));
    }
    return m_dataSource;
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
    return m_attachment ? m_attachment->deltaT : 0;
}

std::wstring CMdfImportFilter::GetAttachmentFormatDetails() const
{
    return m_attachment ? m_attachment->formatDetails : std::wstring();
}

int GetBuiltinMdf4ImportDllInfo(CImportDllInfo** info, int index)
{
    if (info) {
        if (index == 0) {
            static CImportDllInfo descriptor(nullptr, nullptr, &MakeFilter);
            *info = &descriptor;
        } else {
            *info = nullptr;
        }
    }
    return kEntryPointCode;
}
