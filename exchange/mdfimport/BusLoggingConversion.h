#pragma once
// Has the test-automation server decode the chosen bus loggings of an MDF4
// file into trace files of their own beside the target document, and links
// their signals into the import's data source when the import ends.
//
// The server calls run on a below-normal worker thread while the filter
// imports the channels; the worker shares only the cancel, progress and done
// flags with the UI thread. The written paths and the messages are read
// after the worker has been joined.

#include "exchange/mdfimport/BusLoggingSettings.h"

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CMdfImportFilter;
class CXmlRpcClient;
namespace DM {
class SourceRef;
}

// The most names one bus key is given in one folder.
inline constexpr int kMaxBusTraceFileNumber = 1000;

// "<folder>/<base>_<key>_<n>.kvtrace" for the document path "<folder>/<base>.<ext>",
// with the key made valid as a file name and n the first number from 1 for
// which no file exists. Nothing when no such name can be had: the names up
// to kMaxBusTraceFileNumber are taken, or asking for one fails otherwise
// (a name too long, a folder that cannot be read).
std::optional<std::filesystem::path> MakeBusTraceFileName(const std::filesystem::path& documentPath,
                                                          const std::wstring& busKey);

class BusLoggingConversion {
public:
    BusLoggingConversion(CXmlRpcClient* client, CMdfImportFilter* filter);
    ~BusLoggingConversion();
    BusLoggingConversion(const BusLoggingConversion&) = delete;
    BusLoggingConversion& operator=(const BusLoggingConversion&) = delete;

    BusLoggingSettings& GetSettings() { return m_settings; }

    // Asks the filter for the target data source first: false when there is
    // none, also without a chosen bus. Without a chosen bus it is then done
    // at once.
    bool Start();
    // percent: buses finished of those chosen, -1 when none was chosen. True
    // while the worker runs.
    bool GetProgress(int& percent);
    // Joins the worker; unless aborted links the written traces and reports
    // the messages as warnings 2, 3, ...
    void Stop(bool aborted);

    // Adds one signal linked to each signal of the trace at path.
    void LinkConvertedTrace(const std::wstring& path);

    const std::vector<std::wstring>& GetWrittenFiles() const { return m_writtenFiles; }

private:
    // The two formats are loaded on the UI thread.
    void Convert(const std::filesystem::path& documentPath, const std::wstring& missingDeviceFormat,
                 const std::wstring& noFileNameFormat);

    BusLoggingSettings m_settings;
    CXmlRpcClient* m_client;
    CMdfImportFilter* m_filter;
    DM::SourceRef* m_targetSource = nullptr;
    std::thread m_worker;
    std::atomic<std::int32_t> m_cancel{0};
    std::atomic<std::int32_t> m_progress{0};
    std::atomic<std::int32_t> m_done{0};
    std::vector<std::wstring> m_writtenFiles;
    std::vector<std::wstring> m_messages;
};
