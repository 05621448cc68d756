#pragma once
// Base of every import filter: reads one foreign file (the source) into a
// trace document (the target) and collects coded warnings and errors in its
// message log. Callers drive it in this order: SetTarget, then either
// ConvertFile or Import, Step until it answers false, and Finish.

#include "exchange/CImportMessageLog.h"

#include <cstdint>
#include <string>

class IDeviceManager;
class IKelvoraDocument;
class IImportDlgSettings;
namespace DM {
struct TraceAttachment;
}

class CImportFilter {
public:
    // path may be null: such a filter only answers its file filter and its
    // acceptance test. Double quotes around the path are dropped.
    explicit CImportFilter(const wchar_t* path);
    virtual ~CImportFilter();
    CImportFilter(const CImportFilter&) = delete;
    CImportFilter& operator=(const CImportFilter&) = delete;

    // "Description|*.ext;*.ext2" as file dialogs take it; empty by default.
    virtual std::wstring GetFileFilter();
    virtual bool HasSettings();
    // The result of a modal settings dialog (2 = cancelled).
    virtual int ShowSettings();
    // Why the last ShowSettings showed no settings although the filter has
    // them, as the user can act on it (its file cannot be read, for one);
    // empty when it showed them.
    const std::wstring& GetSettingsFailure() const { return m_settingsFailure; }
    virtual void Reserved();
    // True when the filter recognises the source by itself.
    virtual bool AcceptsFile();
    // Starts the run; false when it cannot start.
    virtual bool Import();
    // One slice of work; percent runs from 0 to 100. True while work remains.
    virtual bool Step(int& percent);
    virtual void Finish(bool aborted);
    // The whole source into a new trace at target, without a document.
    virtual bool ConvertFile(const std::wstring& target, bool keepSource);

    void SetTarget(IDeviceManager* devices, IKelvoraDocument* document, IImportDlgSettings* settings);
    void SetAttachment(DM::TraceAttachment* attachment) { m_attachment = attachment; }
    CImportMessageLog* GetMessageLog() { return &m_messages; }
    void ClearMessages() { m_messages.Clear(); }

    // printf-style wide format; a null format throws std::invalid_argument.
    void AddMessage(bool isError, std::int32_t code, bool replace, const wchar_t* format, ...);
    void AddTargetWriteError();
    // The target write error followed by what failed: the trace file's name
    // and the storage's text of the cause (none when it has no text).
    void AddTargetWriteError(const std::wstring& fileName, const std::wstring& cause);
    void AddSourceLimitMessage(bool isError);
    void AddSignalLimitWarning();

    const std::wstring& GetSourcePath() const { return m_sourcePath; }

protected:
    IDeviceManager* m_targetDevices = nullptr;
    IKelvoraDocument* m_targetDocument = nullptr;
    IImportDlgSettings* m_dlgSettings = nullptr;
    std::wstring m_sourcePath;
    CImportMessageLog m_messages;
    DM::TraceAttachment* m_attachment = nullptr;
    std::wstring m_settingsFailure;
};
