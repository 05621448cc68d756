#pragma once
// One open trace file. The document holds its share of the stored trace, the
// time range, the flags, one CSignal per stored signal in display order, the
// data sources and the settings parts kept inside the trace. It decides how
// each result of opening the file is handled (viewing mode, a message or the
// repair dialog), follows the growing trace once a second, and writes its
// settings back into the trace when it closes.

#include "core/TimeStamp.h"
#include "dm/CSharedTraceFile.h"
#include "dm/ISignalListChangeListener.h"
#include "dm/TraceAttachments.h"
#include "kelvora-app/document/CDeviceManager.h"
#include "kelvora-app/document/CDocument.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/document/CFileSplitSettings.h"
#include "kelvora-app/document/CScriptSettings.h"
#include "kelvora-app/document/CSignalListCtrlSettings.h"
#include "kelvora-app/document/DeviceCreateInfo.h"
#include "kelvora-app/document/IKelvoraDocument.h"
#include "kelvora-app/flags/ISignalContainer.h"
#include "signals/EnumTypeDefinitionStore.h"
#include "signals/PluginCreationContext.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSignal;
class CSignalListCtrlContext;
class IDocumentView;

class CKelvoraDoc : public CDocument,
                    public IKelvoraDocument,
                    public DM::ISignalListChangeListener,
                    public ISignalContainer {
public:
    // Update hints sent to the views.
    enum Hint : LPARAM {
        HintRefresh = 0,
        HintOpened = 1,
        HintDataChanged = 2,
        HintSignalsAdded = 3,
        HintDisplaySettings = 5,
        HintTimeRange = 6,
        HintSignalRows = 7,
    };
    // Tool-box kinds: flags or cursors changed; the signal set or selection changed.
    static constexpr int ToolBoxFlags = 3000;
    static constexpr int ToolBoxSignals = 3005;
    // The fixed base of relative signals' times.
    static constexpr std::int64_t RelativeTimeBase = 315529200000000000LL;
    static constexpr std::int64_t NoTime = 0x3FFFFFFFFFFFFFFFLL;

    CKelvoraDoc();
    ~CKelvoraDoc() override;

    // Framework.
    bool OnNewDocument() override { return false; }
    bool OnOpenDocument(const std::wstring& path) override;
    void SetPathName(const std::wstring& path, bool addToRecentFiles = true) override;
    bool SaveModified() override;
    void OnCloseDocument() override;

    // Viewing mode: the trace is read-only and nothing is written back.
    bool IsReadOnly() const { return m_trace.IsReadOnly(); }
    // Asks the next open for viewing mode; no warning then, since the
    // caller chose it.
    void SetOpenForViewing(bool on) { m_openForViewing = on; }
    void SetDeleteOnClose(bool on) { m_deleteOnClose = on; }
    // Only once the split was posted successfully.
    void SetRenameOnClose(bool on) { m_renameOnClose = on; }
    bool IsDeleteOnClose() const { return m_deleteOnClose; }
    bool IsRenameOnClose() const { return m_renameOnClose; }
    // path with "_YYYY-MM-DD_hh-mm-ss" of the local time of seconds before its
    // extension, replacing such a suffix it already has.
    static std::wstring MakeTimestampedName(const std::wstring& path, std::time_t seconds);

    // Writes the "Document" record, the signals' records and saves the trace.
    void SaveDocumentSettings();
    // Writes the settings and closes the trace now, answering the storage's
    // verdict: an import learns so whether its new trace reached the disk.
    // A failure's cause goes to failureText. Only the close may follow.
    DM::ResultCode CloseTraceFile(std::wstring& failureText);
    // Writes the records whose text changed since they were last written.
    void SaveChangedSettings();
    // The same at most once per settings interval (longer for a document
    // whose check takes long), so that a crash loses no more than the last
    // seconds of work. The one-second update calls it.
    void SaveSettingsWhenDue();
    static void SetSettingsInterval(std::chrono::milliseconds interval) { s_settingsInterval = interval; }

    // Signals.
    void UpdateSignals(bool force);
    void RemoveSignalAt(int index);
    const std::vector<CSignal*>& GetSignals() const { return m_signals; }
    std::vector<CSignal*> GetSelectedSignals() const;
    int GetFocusSignalIndex();
    int GetAnchorSignalIndex();
    void SetFocusSignalIndex(int index) { m_focusIndex = index; }
    void SetAnchorSignalIndex(int index) { m_anchorIndex = index; }
    CSignal* GetCurrentSignal();
    // Keys: 0 data type, 1 data-source index, 2 data-source type index, 3
    // time offset. -1 for none, differing values or another key.
    static std::int64_t GetCommonSignalProperty(const std::vector<CSignal*>& signals, int key);
    // key -4 none, -3 none keeping the focus, -2 invert, -1 all shown, 0..3 by
    // the property of GetCommonSignalProperty (value -1: any).
    bool SelectSignals(int key, std::int64_t value);
    std::pair<std::int64_t, std::int64_t> GetShownSignalsTimeRange() const;
    void FormatAutomatically();
    void RefreshSignals();
    void ClearTrailingBackground();
    std::int64_t GetEndTime() const { return m_endTime; }
    TimeStamp GetDuration() const;
    bool ShowsRelativeTime() const;
    std::wstring FormatTime(const TimeStamp& time, int flags) const;
    std::wstring FormatTimeStamp(const TimeStamp& span, int flags) const;
    std::int64_t ParseTime(const std::wstring& text, const TimeStamp& defaultTime) const;
    CFlagList& GetFlagList() { return m_flags; }
    CDeviceManager& GetDeviceManager() { return *m_devices; }
    DM::CSharedTraceFile& GetTraceFile() { return m_trace; }
    std::wstring GetSignalFilterText() const { return m_filterText; }
    void SetSignalFilterText(const wchar_t* text) { m_filterText = text != nullptr ? text : L""; }
    std::shared_ptr<CSignalListCtrlContext> GetSignalListRoot() const { return m_signalListRoot; }
    void SetSignalListRoot(std::shared_ptr<CSignalListCtrlContext> root) { m_signalListRoot = std::move(root); }
    CSignalListCtrlSettings& GetSignalListSettings() { return m_signalListSettings; }
    // True from the start of the destructor: nothing may be built from or
    // stored into the document any more.
    bool IsBeingDestroyed() const { return m_beingDestroyed; }
    CSignal* GetVideoSignal() const { return m_videoSignal; }
    void SetVideoSignal(CSignal* signal) { m_videoSignal = signal; }
    bool IsRecording() { return m_devices->IsAnyRecording(); }

    // Commands: "Data Source Manager..." and "Update Document Range".
    void OnDataSourceManager();
    void OnUpdateDocumentRange();

    // IKelvoraDocument
    std::wstring GetPathName() const override { return CDocument::GetPathName(); }
    void RequestViewUpdate() override;
    void AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour, bool visible,
                 const std::wstring& description, std::uint8_t kind, std::int64_t length,
                 const std::wstring& groupName, const std::wstring& groupDescription, bool transient,
                 bool rightOpen) override;
    void MergeFlagList(CXmlArchive& archive) override;
    std::int64_t GetStartTime() const override { return m_startTime; }
    std::pair<std::int64_t, std::int64_t> GetShownTimeRange() const override { return GetShownSignalsTimeRange(); }
    bool HasRelativeSignals() const override { return m_hasRelativeSignals; }
    bool IsEmpty() const override { return m_startTime >= m_endTime; }
    void BeforeRecordingStarts() override {}
    void ShowTimeRange(std::int64_t from, std::int64_t to) override;
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override;
    std::multimap<std::string, std::int32_t> GetSignalMapping() override;
    void ApplySignalVisibility(const std::set<int>& sources,
                               const std::map<std::int32_t, SignalPluginSettings>& settings,
                               bool addSourceOffset) override;
    CSignal* FindSignalByDirBlockId(std::int32_t indexBlockId) override;
    std::int32_t NextAutoFormatIndex() override;
    EnumTypeDefinitionStore& GetEnumTypes() override { return m_enumTypes; }
    std::vector<DM::TraceAttachment>& GetAttachments() override { return m_attachments; }
    CScriptSettings& GetScriptSettings() { return m_scriptSettings; }
    CFileSplitSettings& GetFileSplitSettings() { return m_fileSplitSettings; }

    // DM::ISignalListChangeListener: any thread.
    void OnSignalListChanged() override;
    // ISignalContainer
    CSignal* GetSignalByLinkId(const std::wstring& linkId) override;

    // What becomes of the file at its close after a storage error, as the
    // user was told: left as it is (viewing mode), put back as it was when
    // it was opened, or marked to be repaired at its next open.
    enum class FileOutcome { None, Kept, PutBack, Repaired };

    // A block that a drawing job could not read: counted, and reported like a
    // stored storage error (once per document). UI thread.
    void ReportBlockReadError(DM::ResultCode code);
    int GetBlockReadErrorCount() const { return m_blockReadErrors; }
    // A drawing job's read was refused because a failure waits to be
    // reported: reports it now. True when that let reads go on again.
    // UI thread.
    bool ReportRefusedRead();

    // Bytes of block cache shared by all open documents: half the physical memory.
    static std::uint64_t GetMemoryBudget() { return s_memoryBudget; }
    // Replaces the budget for documents opened from now on (measurements
    // that must see the cache's bound on a machine with much memory).
    static void SetMemoryBudget(std::uint64_t bytes) { s_memoryBudget = bytes; }
    static int GetOpenDocumentCount() { return s_openDocuments; }

private:
    // Passes the flag list's changes on to the views and the tool boxes.
    struct FlagListRelay : IFlagListListener {
        explicit FlagListRelay(CKelvoraDoc& owner) : document(owner) {}
        void OnFlagsChanged(int hint) override;
        CKelvoraDoc& document;
    };

    // Opens the file and maps the result; false after a message or a cancelled repair.
    bool OpenTrace(const std::wstring& path, bool& repaired);
    void LoadDocumentSettings(bool repaired);
    void WriteDocumentRecord(CXmlArchive& writer);
    void WriteSettingsRecords(bool onlyChanged);
    IDocumentView* GetFirstView() const;
    std::vector<IDocumentView*> GetDocumentViews() const;
    void SendHint(LPARAM hint) { UpdateAllViews(nullptr, hint, nullptr); }
    void ScanTrace(std::int64_t& dataStart, std::int64_t& dataEnd);
    void SortSignals();
    // Resets an index past the end or of a hidden signal to -1 and answers it.
    int ValidateShownIndex(int& index) const;
    void ReportStorageError();
    void ShowStorageError(DM::ResultCode code, const std::wstring& message);
    void SetCacheBudget();
    void DeleteSignals();
    // Closes the trace after the signals and sources that point into it.
    DM::ResultCode ReleaseTrace(std::wstring* failureText);
    // Tells the user what became of a file whose close failed.
    void ReportFailedClose(const std::wstring& path, const std::wstring& cause);

    bool m_renameOnClose = false;
    bool m_deleteOnClose = false;
    bool m_openForViewing = false;
    std::int64_t m_startTime;
    std::int64_t m_endTime;
    bool m_hasRelativeSignals = false;
    CFlagList m_flags;
    FlagListRelay m_flagRelay{*this};
    std::vector<CSignal*> m_signals;
    std::wstring m_filterText;
    std::shared_ptr<CSignalListCtrlContext> m_signalListRoot;
    CSignalListCtrlSettings m_signalListSettings{true, true};
    bool m_beingDestroyed = false;
    std::vector<CSignal*> m_removedSignals;
    CSignal* m_videoSignal = nullptr;
    std::atomic<std::int32_t> m_signalsChanged{1};
    DeviceCreateInfo m_creationTemplate;
    std::unique_ptr<CDeviceManager> m_devices;
    DM::CSharedTraceFile m_trace;
    bool m_storageErrorReported = false;
    FileOutcome m_announcedOutcome = FileOutcome::None;
    int m_blockReadErrors = 0;
    CFileSplitSettings m_fileSplitSettings;
    CScriptSettings m_scriptSettings;
    EnumTypeDefinitionStore m_enumTypes;
    PluginCreationContext m_pluginContext;
    std::set<std::int32_t> m_usedAutoFormatIndexes;
    std::int32_t m_nextAutoFormatIndex = 0;
    std::vector<DM::TraceAttachment> m_attachments;
    std::wstring m_openedPath;
    int m_focusIndex = -1;
    int m_anchorIndex = -1;
    // The settings as last written; checked for changes only once loaded.
    bool m_settingsLoaded = false;
    std::string m_writtenDocumentRecord;
    std::chrono::steady_clock::time_point m_settingsCheckedAt{};
    std::chrono::steady_clock::duration m_settingsCheckCost{};

    static inline std::chrono::milliseconds s_settingsInterval{2000};
    static inline std::uint64_t s_memoryBudget = 0;
    static inline int s_openDocuments = 0;
};
