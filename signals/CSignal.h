#pragma once
// The document-level signal: the one object through which views, tool boxes
// and import code see a stored signal of an open trace. It owns the plug-in
// instances that show the signal (one per sub-id), the "Common" property
// group, the value axis, the time offset by which the signal is shifted
// against the others and the signal's view state, and gives locked access to
// the samples with the offset applied.

#include "core/WinTypes.h"
#include "ui/CFloatProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CStringProperty.h"
#include "ui/IPropertyChangeListener.h"
#include "dm/CSharedTraceFile.h"
#include "dm/CriticalSection.h"
#include "signals/CSignalAxis.h"
#include "signals/ISignal.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DM {
class Signal;
class Source;
}
namespace plat {
class DC;
}

class CBooleanProperty;
class CDevice;
class CEnumTypeProperty;
class CPropertyTree;
class CSignalTypePlugin;
class CXmlArchive;
class IKelvoraDocument;
struct PluginCreationContext;

class CSignal : public ISignal, public IPropertyChangeListener {
public:
    // Bit 62 of a stored time stamp marks a sample without value.
    static constexpr std::int64_t NoValueBit = 0x4000000000000000LL;
    static constexpr std::int64_t TimeMask = ~NoValueBit;
    // A search window without limit.
    static constexpr std::int64_t UnlimitedWindow = 0x3FFFFFFFFFFFFFFFLL;
    // FindNearestEdge directions.
    static constexpr int SearchBackward = 1;
    static constexpr int SearchForward = 2;
    // Check-state bit of a signal shown in the views.
    static constexpr std::uint32_t ShownFlag = 2;

    // The stored signal must belong to a data source of the trace.
    CSignal(DM::Signal* stored, CDevice* device, const PluginCreationContext* context);
    ~CSignal() override;
    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    // ISignal
    std::wstring GetSymbolicName() const override;
    std::wstring GetName() const override;
    std::wstring GetComment() const override;
    std::wstring GetUnit() const override;
    std::wstring GetGroup() const override;
    std::wstring GetDataSourceName() const override;
    std::wstring GetLinkIdText() const override;
    // GetName, GetSymbolicName and GetGroup at once, into strings whose
    // storage is reused.
    void GetTexts(std::wstring& name, std::wstring& symbol, std::wstring& group) const;
    // The stored signal's text revision: the same while the name, the symbol,
    // the group and the data source are.
    std::uint64_t GetTextRevision() const;
    double GetMin() const override { return m_observedMin; }
    double GetMax() const override { return m_observedMax; }
    std::int64_t GetFirstTime() const override;
    std::int64_t GetEndTime() const override;
    std::int64_t GetSampleCount() const override;
    int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const void** data, const std::int64_t** times,
                  std::int64_t* firstIndex) override;
    void Unlock() override;
    // LockBlock for a thread other than the UI thread: the offset was copied
    // when the work was set up, since the UI thread may change the property
    // meanwhile. readError: the storage's code when the block could not be read.
    int LockBlockAt(std::int64_t offset, std::int64_t* time, std::int64_t* blockEnd, const void** data,
                    const std::int64_t** times, std::int64_t* firstIndex, DM::ResultCode& readError);
    bool FindSample(std::int64_t time, std::int64_t* index, std::int64_t* sampleTime, std::wstring* text,
                    double* value) override;
    bool GetSampleAt(std::int64_t index, std::int64_t* sampleTime, std::wstring* text, double* value) override;
    std::wstring& GetValueText(std::wstring& out, int index, bool showControlCharacters) override;

    void OnPropertyChanged(CProperty* property, const void* oldValue) override;

    // Plug-in forwarding; all go to the current plug-in.
    CSignalTypePlugin* GetPlugin() const { return m_plugin; }
    // Makes the instance of the sub-id with the context when there is none.
    void SelectPlugin(std::int32_t subId, const PluginCreationContext* context);
    // The plug-in's tree with the "Common" group in front.
    CPropertyTree* GetPropertyTree();
    std::int32_t GetPlotHeight();
    void SetPlotHeight(std::int32_t height);
    std::int32_t GetMinPlotHeight();
    std::int32_t GetMaxPlotHeight();
    COLORREF GetCurveColor();
    CFloatProperty* GetMinProperty();
    CFloatProperty* GetMaxProperty();
    CBooleanProperty* GetAutoScaleProperty();
    CBooleanProperty* GetAutoFormatProperty();
    CEnumTypeProperty* GetEnumerationProperty();
    CBooleanProperty* GetHexadecimalProperty();
    bool IsFilled();
    bool ValueToPixel(const RECT& row, double value, int* y);
    bool PixelToValue(const RECT& row, int y, double* value);
    bool DrawValueLine(plat::DC& dc, const RECT& row, double value, COLORREF colour);
    // compact: the compact-view setting, read on the UI thread.
    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int rowIndex, const std::wstring& documentPath,
                            CXmlArchive* extraSettings);
    int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, const std::int64_t* times, int count);
    void FreeDrawContext(void* context);
    void UpdatePropertyStates();
    void ApplyAutoFormat(IKelvoraDocument* document);

    // Data type and source.
    std::int32_t GetDataType() const;
    bool IsFloatingPoint() const;
    bool IsVideo() const;
    bool CanStack() const;
    bool HasDataTypeChanged() const;
    DM::Source* GetDataSource() const;
    // Only for a signal with a source.
    std::int32_t GetDataSourceIndex() const;
    std::int32_t GetDataSourceTypeIndex() const;
    bool IsDetached() const;
    bool IsLinked() const;
    std::uint32_t GetDirBlockId() const;
    bool HasRelativeTime() const;
    std::int64_t GetLastValueSample() const;
    DM::Signal* GetStoredSignal() const { return m_stored; }
    CDevice* GetDevice() const { return m_device; }

    // Time offset, trunc(seconds × 1e9) nanoseconds.
    std::int64_t GetTimeOffset() const;
    // Only while the offset is editable; moves the bound flags.
    void SetTimeOffset(std::int64_t nanoseconds);
    bool IsTimeOffsetReadOnly() const;

    // View state.
    std::int32_t GetViewPosition() const { return m_viewPosition; }
    void SetViewPosition(std::int32_t position) { m_viewPosition = position; }
    static constexpr std::int32_t kDefaultColumnWidth = 100;
    std::int32_t GetColumnWidth() const { return m_columnWidth; }
    void SetColumnWidth(std::int32_t width) { m_columnWidth = width; }
    bool IsBackground() const { return m_background; }
    void SetBackground(bool background) { m_background = background; }
    std::int32_t GetStackIndex() const { return m_stackIndex; }
    void SetStackIndex(std::int32_t index) { m_stackIndex = index; }
    bool IsSelected() const { return m_selected; }
    // Answers whether the value changed.
    bool SetSelected(bool selected);
    std::int32_t GetAutoFormatIndex() const { return m_autoFormatIndex; }
    void SetAutoFormatIndex(std::int32_t index) { m_autoFormatIndex = index; }
    std::uint32_t GetStateFlags() const { return m_checkState; }
    bool TestStateFlags(std::uint32_t mask) const { return (m_checkState & mask) != 0; }
    void SetStateFlags(bool on, std::uint32_t mask);
    bool IsShown() const { return TestStateFlags(ShownFlag); }
    void SetShown(bool shown) { SetStateFlags(shown, ShownFlag); }
    CSignalAxis& GetAxis() { return m_axis; }
    bool IsAxisShown() const { return m_axis.IsVisible(); }
    void SetGroup(const std::wstring& group);
    CPropertyGroup& GetCommonGroup() { return m_commonGroup; }
    std::int64_t GetMinMaxProgress() const { return m_observedProgress; }

    // Document upkeep.
    bool UpdateEndTime(std::int64_t* earliestChange);
    bool UpdateTimeOffset();
    // One timer tick of the observed-range scan; answers whether it grew.
    bool UpdateValueRange();
    void RefreshCommonProperties();
    void CommitProperties();

    // View settings: the "GuiSignal" record in settings block 0. With
    // onlyWhenChanged a record equal to the one this signal wrote last is
    // not written again.
    void SaveViewSettings(bool onlyWhenChanged = false);
    void WriteViewSettings(CXmlArchive& writer);
    bool LoadViewSettings(CXmlArchive& reader, const PluginCreationContext* context);
    // Keys are "GuiSignal" element names or "<sub-id>/<key>" of a "Plugin".
    bool ApplyPluginSettings(const std::map<std::string, std::string>& settings);
    // A reader over settings block 1, or null when there is none.
    std::unique_ptr<CXmlArchive> ReadSettingsBlock() const;

    // Order of the document's signal array: placed signals by view position,
    // then by data-source slot and signal slot.
    static int Compare(const CSignal& a, const CSignal& b);

    // Searches for snapping; deadline is a GetTickCount value.
    bool FindNearestValueChange(std::int64_t* time, std::int64_t window, DWORD deadline);
    bool FindNearestEdge(std::int64_t* time, std::int64_t window, int flags, DWORD deadline);
    // The caller seeds minimum and maximum; true when the window was covered.
    bool GetValueRangeInTimeRange(std::int64_t from, std::int64_t to, double* minimum, double* maximum,
                                  DWORD deadline);

    // An offset the 62-bit time range can hold.
    static bool IsValidTimeOffset(double seconds);

private:
    // Logs a mismatch the first time only: each plug-in made asks again.
    bool SampleSizeFitsDataType();
    struct Sample {
        bool found = false;
        std::int64_t time = 0;
        double value = 0.0;
    };

    void ResetObservedRange();
    void ResetBlockCache();
    // Caches a block the storage just handed out.
    void CacheBlock(const std::uint8_t* data, std::uint32_t length, std::int64_t count);
    // Enters one more level of the sample lock.
    void EnterSampleLock();
    static void ClearSampleOutputs(std::wstring* text, double* value);
    // The outputs of sample i of the cached block (text and value only when
    // it has a value).
    void ReadCachedSample(int i, std::int64_t stamp, std::int64_t offset, std::int64_t* sampleTime,
                          std::wstring* text, double* value);
    // A stored stamp as it leaves the signal: offset added, bit 62 kept.
    static std::int64_t ShiftOut(std::int64_t stamp, std::int64_t offset);
    Sample SampleAt(std::int64_t index);
    bool WithinWindow(std::int64_t origin, std::int64_t result, std::int64_t window) const;
    void LoadElements(CXmlArchive& record, const PluginCreationContext* context);

    // Closed last: the data signal may live in it.
    DM::CSharedTraceFile m_linkedFile;
    DM::Signal* m_stored;
    // Where samples come from: the signal a linked file holds, else the stored one.
    DM::Signal* m_data;
    CDevice* m_device;
    std::int32_t m_typeAtConstruction;

    CStringProperty m_dataSourceItem;
    CStringProperty m_dataSourceTypeItem;
    CStringProperty m_symbolicNameItem;
    CStringProperty m_technicalNameItem;
    CStringProperty m_commentItem;
    CStringProperty m_dataTypeItem;
    CFloatProperty m_timeOffsetItem;

    DM::CriticalSection m_sampleLock;
    int m_lockDepth = 0;
    const std::uint8_t* m_cachedData = nullptr;
    std::uint32_t m_cachedLength = 0;
    std::int64_t m_cachedCount = 0;
    std::vector<std::uint32_t> m_sampleLengths;
    std::vector<std::uint32_t> m_sampleOffsets;
    // The locked block's stamps with the offset applied, count + 1 of them;
    // kept between locks so that locking allocates only when a block grows,
    // and copied again only when another block (or offset) is locked.
    std::vector<std::int64_t> m_times;
    struct TimesKey {
        const std::uint8_t* stamps = nullptr;
        std::int64_t first = -1;
        std::int64_t count = 0;
        std::int64_t end = 0;
        std::int64_t offset = 0;
        bool operator==(const TimesKey&) const = default;
    };
    TimesKey m_timesKey;

    CSignalAxis m_axis;
    std::int64_t m_endTimeSeen = 0;
    std::int64_t m_offsetSeen = 0;
    std::int32_t m_viewPosition = -1;
    std::int32_t m_columnWidth = kDefaultColumnWidth;
    bool m_background = false;
    bool m_selected = false;
    std::int32_t m_stackIndex = -1;
    CPropertyGroup m_commonGroup;
    std::map<std::int32_t, std::unique_ptr<CSignalTypePlugin>> m_plugins;
    CSignalTypePlugin* m_plugin = nullptr;
    std::int64_t m_observedProgress = 0;
    double m_observedMin;
    double m_observedMax;
    std::uint32_t m_checkState = 0xFFFFFFFFu;
    std::int32_t m_autoFormatIndex = -1;
    bool m_autoFormatPending = false;
    bool m_restoringOffset = false;
    bool m_sampleSizeMismatchLogged = false;
    std::string m_writtenViewSettings;
};
