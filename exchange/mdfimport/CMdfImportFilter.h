#pragma once
// The built-in import filter for MDF4 files. It joins the MDF4 reader, the
// channel scan and signal import, and the bus-logging conversion, and decides
// which data source of the target receives the signals: the one an earlier
// import of the same, unchanged file made when merging into the current
// document, else a new one named after the file.

#include "exchange/CImportDllInfo.h"
#include "exchange/CImportFilter.h"
#include "exchange/mdfimport/BusLoggingConversion.h"
#include "exchange/mdfimport/InterpretedSignalImport.h"
#include "exchange/mdfimport/Mdf4File.h"

#include <cstdint>

class CDevice;
class CXmlRpcClient;
namespace DM {
class SourceRef;
}

class CMdfImportFilter : public CImportFilter {
public:
    // The bus loggings are converted through client, the process-wide one
    // when none is given.
    explicit CMdfImportFilter(const wchar_t* path, CXmlRpcClient* client = nullptr);
    ~CMdfImportFilter() override;

    std::wstring GetFileFilter() override;
    bool HasSettings() override { return true; }
    int ShowSettings() override;
    void Reserved() override {}
    bool AcceptsFile() override { return false; }
    bool Import() override;
    bool Step(int& percent) override;
    void Finish(bool aborted) override;
    bool ConvertFile(const std::wstring&, bool) override { return false; }

    CDevice* FindDataSource();
    CDevice* AcquireDataSource();
    static int CountSignals(CDevice* dataSource);
    static std::int64_t CountSamples(CDevice* dataSource);
    double GetAttachmentTimeOffset() const;
    std::wstring GetAttachmentFormatDetails() const;
    const IKelvoraDocument* GetTargetDocument() const { return m_targetDocument; }
    IKelvoraDocument* GetTargetDocument() { return m_targetDocument; }
    MDF4::InterpretedSignalImport& GetImport() { return m_import; }
    MDF4::Mdf4File& GetFile() { return m_file; }
    BusLoggingConversion& GetBusLogging() { return m_busLogging; }
    CXmlRpcClient* GetXmlRpcClient() const { return m_client; }

private:
    // A damaged or cut-short file says so; one that gave no sample at all
    // fails the import.
    void ReportDamage();

    CDevice* m_dataSource = nullptr;
    DM::SourceRef* m_sourceHandle = nullptr;
    CXmlRpcClient* m_client;
    MDF4::Mdf4File m_file;
    MDF4::InterpretedSignalImport m_import;
    BusLoggingConversion m_busLogging;
    std::int32_t m_signalCountAtStart = 0;
    std::int64_t m_sampleCountAtStart = 0;
    // The option dialog's scan ran into the end of the file.
    bool m_scanRanPastEnd = false;
    // Import opened the file and started; only such a run can report that
    // it imported nothing.
    bool m_started = false;
};

// Opens the signal-selection dialog for the filter, whose file is open, with
// the data source an earlier import of the file made (or null); answers the
// dialog's result. The dialog lives above this layer, which installs it.
using Mdf4OptionDialogRunner = int (*)(CMdfImportFilter& filter, DM::SourceRef* target);
// Answers the previous runner; null leaves ShowSettings without a dialog.
Mdf4OptionDialogRunner SetMdf4OptionDialogRunner(Mdf4OptionDialogRunner runner);

// The descriptor of the built-in MDF4 filter for index 0, none for any other;
// always answers 0xA5A51003.
int GetBuiltinMdf4ImportDllInfo(CImportDllInfo** info, int index);
