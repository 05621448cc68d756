/*
 * Wraps one stored signal for display. Samples come either from the stored signal or from a
 * matching signal in a linked file. A signal-type plug-in is picked from the registry by data type
 * and sub-id, and drawing, scaling and height queries are forwarded to it. A "Common" property
 * group is built in the constructor and put first into the active plug-in's property tree on
 * demand. Edits flow back through OnPropertyChanged and CommitProperties, and callers poll
 * UpdateEndTime and UpdateTimeOffset for growth and shifts.
 */
#include "signals/CSignal.h"

#include "core/CXmlArchive.h"
#include "core/LogMessage.h"
#include "ui/CBooleanProperty.h"
#include "ui/CIntProperty.h"
#include "ui/CPropertyTree.h"
#include "core/TextHelpers.h"
#include "dm/LinkIdText.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/ISignalDocumentLink.h"
#include "signals/SignalDataType.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace {

// First time stamp of a signal with absolute times.
constexpr std::int64_t kAbsoluteTimeStart = 631148400000000000LL;

// Truncates toward zero, so 0.5 s gives 500000000 ns; the callers check the range with
// IsValidTimeOffset first.
std::int64_t SecondsToNanoseconds(double seconds)
{
    return static_cast<std::int64_t>(seconds * 1e9);
}

} // namespace

CSignal::CSignal(DM::Signal* stored, CDevice* device, const PluginCreationContext* context)
    : m_stored(stored)
    , m_data(stored)
    , m_device(device)
    , m_typeAtConstruction(static_cast<std::int32_t>(stored->GetType()))
    , m_dataSourceItem({}, {}, {}, true)
    , m_dataSourceTypeItem({}, {}, {}, true)
    , m_symbolicNameItem({}, {}, {}, true)
    , m_technicalNameItem({}, {}, {}, true)
    , m_commentItem({}, {}, {}, true)
    , m_dataTypeItem({}, {}, {}, true)
    , m_timeOffsetItem({}, {}, 0.0, false)
    , m_axis(*this)
    , m_commonGroup({})
    , m_observedMin(DBL_MAX)
    , m_observedMax(-DBL_MAX)
{
    // A linked file that cannot be opened, or lacks the signal, is no error:
    // the signal then shows the samples of its stored signal.
    const std::wstring linkFile = m_stored->GetLinkFile();
    if (!linkFile.empty() && m_linkedFile.Open(linkFile, false, true) == DM::Result::Success) {
        const DM::LinkId id = DM::ParseSignalLinkId(DM::LinkId{}, m_stored->GetLinkId());
        if (DM::Signal* linked = m_linkedFile.GetTrace()->FindSignalByLinkId(id))
            m_data = linked;
    }
    // Baseline that UpdateEndTime compares later ends against.
    m_endTimeSeen = m_data->GetMaxTime();
    RefreshCommonProperties();

    // Metadata slot 0 holds view settings as XML text; a read error or a parse error skips them
    // and leaves the defaults.
    if (m_stored->HasMetaData(0)) {
        std::string text;
        if (m_stored->ReadMetaData(0, text) == 0) {
            CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
            if (reader.GetErrorCount() == 0)
                LoadViewSettings(reader, context);
        }
    }
    // Sub-id 1 is the first plug-in picked; SelectPlugin always leaves m_plugin non-null, which
    // the calls below rely on.
    SelectPlugin(1, context);
    // Passed on only when something has set both bounds; with the start values the minimum stays
    // above the maximum.
    if (m_observedMin <= m_observedMax)
        m_plugin->SetDataRange(m_observedMin, m_observedMax);
    if (CBooleanProperty* autoFormat = m_plugin->GetAutoFormatProperty()) {
        // Listening lets OnPropertyChanged notice when auto-format is switched from off to on.
        autoFormat->AddListener(this);
        if (autoFormat->GetValue())
            m_plugin->UpdateStates();
    }

    struct ItemText {
        CProperty* item;
        const wchar_t* name;
        const wchar_t* description;
    };
    const ItemText items[] = {
        {&m_dataSourceItem, L"Data Source", L"Specifies the name of the data source that was used to record this signal"},
        {&m_dataSourceTypeItem, L"Data Source Type",
         L"Specifies the type of the data source that was used to record this signal"},
        {&m_symbolicNameItem, L"Symbolic Name", L"Specifies the symbolic name of the signal"},
        {&m_technicalNameItem, L"Technical Name", L"Specifies the exact technical identifier of the signal"},
        {&m_commentItem, L"Comment", L"Holds a description of the signal"},
        {&m_dataTypeItem, L"Data Type", L"Specifies the data type of this signal"},
        {&m_timeOffsetItem, L"Time Offset", L"Specifies the offset of this signal along the timeline in seconds"},
    };
    for (const ItemText& text : items) {
        text.item->SetName(text.name);
        text.item->SetDescription(text.description);
        // Every item is read-only except the time offset; the items are members of this object, so
        // the group must not own them.
        text.item->SetReadOnly(text.item != &m_timeOffsetItem);
        text.item->SetOwnedByGroup(false);
    }
    m_timeOffsetItem.AddListener(this);
    // Only imported MDF4 data may be moved along the timeline.
    const DM::Source* source = m_stored->GetSource();
    const std::wstring typeName = source ? source->GetTypeName() : std::wstring();
    // A source type name that does not start with MDF4, or a missing source, leaves the offset
    // read-only.
    if (typeName.compare(0, 4, L"MDF4") != 0 || typeName.size() < 4)
        m_timeOffsetItem.SetReadOnly(true);

    m_commonGroup.SetName(L"Common");
    // The group is a member too, so trees that receive it must not free it.
    m_commonGroup.SetOwnedByTree(false);
    for (const ItemText& text : items)
        m_commonGroup.AddProperty(text.item);
}

// Members go in reverse order: the plug-ins (whose trees do not own the
// "Common" group) before the group, the axis and the items.
CSignal::~CSignal() = default;

std::wstring CSignal::GetSymbolicName() const
{
    return m_stored->GetSymbol();
}

std::wstring CSignal::GetName() const
{
    return m_stored->GetName();
}

std::wstring CSignal::GetComment() const
{
    return m_stored->GetComment();
}

std::wstring CSignal::GetUnit() const
{
    return m_stored->GetUnit();
}

std::wstring CSignal::GetGroup() const
{
    return m_stored->GetGroup();
}

void CSignal::GetTexts(std::wstring& name, std::wstring& symbol, std::wstring& group) const
{
    m_stored->GetTexts(name, symbol, group);
}

std::uint64_t CSignal::GetTextRevision() const
{
    return m_stored->GetTextRevision();
}

std::wstring CSignal::GetDataSourceName() const
{
    const DM::Source* source = m_stored->GetSource();
    return source ? source->GetName() : std::wstring();
}

std::wstring CSignal::GetLinkIdText() const
{
    // The link id bytes are formatted as UTF-8 text and widened for display.
    return Utf8ToWide(DM::FormatSignalLinkId(*m_stored->GetLinkIdBytes()));
}

std::int64_t CSignal::GetFirstTime() const
{
    // Data times shifted by the offset; an out-of-range offset counts as 0.
    return m_data->GetMinTime() + GetTimeOffset();
}

std::int64_t CSignal::GetEndTime() const
{
    return m_data->GetMaxTime() + GetTimeOffset();
}

std::int64_t CSignal::GetSampleCount() const
{
    return m_data->GetSampleCount();
}

void CSignal::OnPropertyChanged(CProperty* property, const void* oldValue)
{
    CBooleanProperty* autoFormat = m_plugin ? m_plugin->GetAutoFormatProperty() : nullptr;
    if (autoFormat && property == autoFormat) {
        // Here oldValue points to the previous bool; only the off-to-on change marks auto-format
        // pending, and CommitProperties applies it.
        if (autoFormat->GetValue() && !*static_cast<const bool*>(oldValue))
            m_autoFormatPending = true;
        return;
    }
    if (property != &m_timeOffsetItem)
        return;
    // For the time offset item, oldValue points to the previous double.
    const double before = *static_cast<const double*>(oldValue);
    const double after = m_timeOffsetItem.GetValue();
    if (!IsValidTimeOffset(after)) {
        // Infinite, NaN or far offsets have no nanosecond form: keep the old one.
        if (!m_restoringOffset) {
            // If SetValue reports back to this listener, the nested call sees the flag and does
            // not restore a second time.
            m_restoringOffset = true;
            m_timeOffsetItem.SetValue(IsValidTimeOffset(before) ? before : 0.0);
            m_restoringOffset = false;
        }
        return;
    }
    // An equal value, or an old value that was itself out of range, shifts nothing.
    if (!IsValidTimeOffset(before) || before == after)
        return;
    if (ISignalDocumentLink* link = GetSignalDocumentLink())
        link->ShiftSignalFlags(*this, SecondsToNanoseconds(after) - SecondsToNanoseconds(before));
}

// Instances are cached per sub-id, so switching back to a sub-id reuses the same instance with its
// settings.
void CSignal::SelectPlugin(std::int32_t subId, const PluginCreationContext* context)
{
    auto it = m_plugins.find(subId);
    if (it == m_plugins.end()) {
        std::unique_ptr<CSignalTypePlugin> plugin;
        // A sample size that does not fit the data type skips the registry and leaves the generic
        // plug-in.
        if (SampleSizeFitsDataType()) {
            // FindPluginInfo never answers null; pairs that nobody registered get the default
            // record.
            const CPluginInfo* info = GetPluginManager().FindPluginInfo(GetDataType(), subId);
            plugin.reset(info->CreatePlugin(context));
        }
        // A factory of a module that makes nothing leaves the generic plug-in.
        if (!plugin)
            plugin = std::make_unique<CSignalTypePlugin>();
        it = m_plugins.emplace(subId, std::move(plugin)).first;
    }
    m_plugin = it->second.get();
}

bool CSignal::SampleSizeFitsDataType()
{
    // A record that gives a value type a sample size other than its own (a
    // damaged or foreign file) would have the type's plug-in read values past
    // the samples a block holds: such a signal shows no values.
    const std::uint32_t typeSize = GetDataTypeSize(GetDataType());
    // A type size of 0 accepts any samples; otherwise a type of 4 bytes fits only fixed samples of
    // 4, and samples of 8 or of varying size fail.
    if (typeSize == 0 || (!m_data->IsVaryingSize() && m_data->GetSampleSize() == typeSize))
        return true;
    // std::exchange sets the flag and returns its old value, so only the first mismatch is logged.
    if (std::exchange(m_sampleSizeMismatchLogged, true))
        return false;
    LogMessage(0, L"Signal \"%ls\": %ls samples stored with %ls bytes where the type has %u; its values are not shown",
               m_stored->GetName().c_str(), GetDataTypeShortName(GetDataType()).c_str(),
               m_data->IsVaryingSize() ? L"varying" : std::to_wstring(m_data->GetSampleSize()).c_str(), typeSize);
    return false;
}

CPropertyTree* CSignal::GetPropertyTree()
{
    CPropertyTree* tree = m_plugin->GetPropertyTree();
    // The group is added once per tree, since being first marks a tree already set up; the axis
    // properties join the value range group in that same step.
    if (tree->GetFirstGroup() != &m_commonGroup) {
        tree->AddGroupFirst(&m_commonGroup);
        if (m_axis.HasRange())
            m_axis.AddProperties(m_plugin->GetValueRangeGroup());
    }
    return tree;
}

std::int32_t CSignal::GetPlotHeight()
{
    if (CIntProperty* height = m_plugin->GetHeightProperty())
        return static_cast<std::int32_t>(height->GetValue());
    const std::int32_t min = m_plugin->GetMinHeight();
    const std::int32_t max = m_plugin->GetMaxHeight();
    // Without a height property, the generic row height is clamped to the plug-in's bounds; a
    // minimum above it wins, and so does a maximum below it.
    if (min > CSignalTypePlugin::GenericRowHeight)
        return min;
    if (max < CSignalTypePlugin::GenericRowHeight)
        return max;
    return CSignalTypePlugin::GenericRowHeight;
}

void CSignal::SetPlotHeight(std::int32_t height)
{
    CIntProperty* property = m_plugin->GetHeightProperty();
    if (!property)
        return;
    const std::int32_t min = m_plugin->GetMinHeight();
    const std::int32_t max = m_plugin->GetMaxHeight();
    // Clamped to the bounds: with a minimum of 20 and a maximum of 200, a height of 500 stores 200
    // and a height of 5 stores 20. Plug-ins without a height property ignore the call.
    property->SetValue(min > height ? min : (max < height ? max : height));
}

std::int32_t CSignal::GetMinPlotHeight()
{
    return m_plugin->GetMinHeight();
}

std::int32_t CSignal::GetMaxPlotHeight()
{
    return m_plugin->GetMaxHeight();
}

COLORREF CSignal::GetCurveColor()
{
    return m_plugin->GetCurveColor();
}

CFloatProperty* CSignal::GetMinProperty()
{
    return m_plugin ? m_plugin->GetMinProperty() : nullptr;
}

CFloatProperty* CSignal::GetMaxProperty()
{
    return m_plugin ? m_plugin->GetMaxProperty() : nullptr;
}

CBooleanProperty* CSignal::GetAutoScaleProperty()
{
    return m_plugin->GetAutoScaleProperty();
}

CBooleanProperty* CSignal::GetAutoFormatProperty()
{
    return m_plugin->GetAutoFormatProperty();
}

CEnumTypeProperty* CSignal::GetEnumerationProperty()
{
    return m_plugin ? m_plugin->GetEnumerationProperty() : nullptr;
}

CBooleanProperty* CSignal::GetHexadecimalProperty()
{
    return m_plugin->GetHexadecimalProperty();
}

bool CSignal::IsFilled()
{
    const CBooleanProperty* fill = m_plugin->GetFillProperty();
    return fill && fill->GetValue();
}

bool CSignal::ValueToPixel(const RECT& row, double value, int* y)
{
    return m_plugin->ValueToPixel(row, value, y);
}

bool CSignal::PixelToValue(const RECT& row, int y, double* value)
{
    return m_plugin->PixelToValue(row, y, value);
}

bool CSignal::DrawValueLine(plat::DC& dc, const RECT& row, double value, COLORREF colour)
{
    return m_plugin->DrawValueLine(dc, row, value, colour);
}

void* CSignal::CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                                 bool compact, int rowIndex, const std::wstring& documentPath,
                                 CXmlArchive* extraSettings)
{
    return m_plugin->CreateDrawContext(dc, row, xOrigin, originTime, scale, compact, rowIndex, documentPath,
                                       extraSettings);
}

int CSignal::DrawChunk(plat::DC& dc, void* context, int pass, const void* data, const std::int64_t* times, int count)
{
    // The data is the block that LockBlockAt holds locked for this thread.
    const std::size_t size = data != nullptr && data == m_cachedData ? m_cachedLength : 0;
    return m_plugin->DrawChunk(dc, context, pass, data, size, times, count);
}

void CSignal::FreeDrawContext(void* context)
{
    m_plugin->FreeDrawContext(context);
}

void CSignal::UpdatePropertyStates()
{
    m_plugin->UpdateStates();
}

void CSignal::ApplyAutoFormat(IKelvoraDocument* document)
{
    m_plugin->ApplyAutoFormat(&m_autoFormatIndex, document);
}

std::int32_t CSignal::GetDataType() const
{
    return static_cast<std::int32_t>(m_stored->GetType());
}

bool CSignal::IsFloatingPoint() const
{
    const std::int32_t type = GetDataType();
    // Only the two floating-point types count.
    return type == SDT_REAL || type == SDT_DOUBLE;
}

bool CSignal::IsVideo() const
{
    return GetDataType() == SDT_VIDEO;
}

bool CSignal::CanStack() const
{
    // Character, string and video types cannot be stacked; every other type can.
    switch (GetDataType()) {
    case SDT_CHAR:
    case SDT_WCHAR:
    case SDT_VIDEO:
    case SDT_STR8:
    case SDT_STR16:
    case SDT_STR32:
        return false;
    default:
        return true;
    }
}

bool CSignal::HasDataTypeChanged() const
{
    // Compared against the type read at construction, the type the first plug-in was chosen for.
    return GetDataType() != m_typeAtConstruction;
}

DM::Source* CSignal::GetDataSource() const
{
    return m_stored->GetSource();
}

std::int32_t CSignal::GetDataSourceIndex() const
{
    return m_stored->GetSource()->GetIndex();
}

std::int32_t CSignal::GetDataSourceTypeIndex() const
{
    return m_stored->GetSource()->GetTypeIndex();
}

bool CSignal::IsDetached() const
{
    return m_stored->IsDetached();
}

bool CSignal::IsLinked() const
{
    return !m_stored->GetLinkFile().empty();
}

std::uint32_t CSignal::GetDirBlockId() const
{
    return m_stored->GetLinkIdBytes()->indexBlockId;
}

bool CSignal::HasRelativeTime() const
{
    // A first sample time below the absolute start counts as relative; the time offset is not
    // applied here.
    return m_data->GetMinTime() < kAbsoluteTimeStart;
}

std::int64_t CSignal::GetLastValueSample() const
{
    return m_data->GetLastValueSample();
}

bool CSignal::IsValidTimeOffset(double seconds)
{
    // Bounds of the 62-bit time range; the comparisons also refuse NaN.
    constexpr double kLimit = 4611686018427387903.0 / 1e9;
    // Example: 1e12 s lies past the bound and is refused; NaN fails both comparisons.
    return seconds >= -kLimit && seconds <= kLimit;
}

std::int64_t CSignal::GetTimeOffset() const
{
    const double seconds = m_timeOffsetItem.GetValue();
    // Out-of-range offsets count as 0 instead of overflowing the conversion.
    return IsValidTimeOffset(seconds) ? SecondsToNanoseconds(seconds) : 0;
}

void CSignal::SetTimeOffset(std::int64_t nanoseconds)
{
    // Ignored while read-only; the value goes through double, so 1500000000 ns becomes 1.5 s.
    if (!m_timeOffsetItem.IsReadOnly())
        m_timeOffsetItem.SetValue(static_cast<double>(nanoseconds) * 1e-9);
}

bool CSignal::IsTimeOffsetReadOnly() const
{
    return m_timeOffsetItem.IsReadOnly();
}

bool CSignal::SetSelected(bool selected)
{
    // Returns whether the selection actually changed.
    const bool changed = m_selected != selected;
    m_selected = selected;
    return changed;
}

void CSignal::SetStateFlags(bool on, std::uint32_t mask)
{
    // Sets or clears the mask bits: state 0x1 with mask 0x4 on gives 0x5, and off again gives 0x1.
    m_checkState = on ? (m_checkState | mask) : (m_checkState & ~mask);
}

void CSignal::SetGroup(const std::wstring& group)
{
    m_stored->SetGroup(group);
}

bool CSignal::UpdateEndTime(std::int64_t* earliestChange)
{
    const std::int64_t end = m_data->GetMaxTime();
    // Only growth is reported; an equal or shorter end returns false and changes nothing.
    if (end <= m_endTimeSeen)
        return false;
    // earliestChange must point to a valid value and is only lowered: with an old end of 100, a
    // new end of 150 and earliestChange at 200, it becomes 100 and the seen end becomes 150.
    if (m_endTimeSeen < *earliestChange)
        *earliestChange = m_endTimeSeen;
    m_endTimeSeen = end;
    return true;
}

bool CSignal::UpdateTimeOffset()
{
    const std::int64_t offset = GetTimeOffset();
    // True once per change of offset, then false until the offset changes again.
    if (offset == m_offsetSeen)
        return false;
    m_offsetSeen = offset;
    return true;
}

void CSignal::RefreshCommonProperties()
{
    // Copies the stored signal's texts into the items and its unit into the axis; a missing source
    // gives empty source texts.
    const DM::Source* source = m_stored->GetSource();
    m_dataSourceItem.SetValue(source ? source->GetName() : std::wstring());
    m_dataSourceTypeItem.SetValue(source ? source->GetTypeName() : std::wstring());
    m_technicalNameItem.SetValue(m_stored->GetName());
    m_symbolicNameItem.SetValue(m_stored->GetSymbol());
    m_commentItem.SetValue(m_stored->GetComment());
    m_dataTypeItem.SetValue(GetDataTypeName(GetDataType()));
    m_axis.SetUnit(m_stored->GetUnit());
}

void CSignal::CommitProperties()
{
    // Applies the auto-format that OnPropertyChanged marked, with the active document when a
    // document link exists.
    if (m_autoFormatPending) {
        ISignalDocumentLink* link = GetSignalDocumentLink();
        m_plugin->ApplyAutoFormat(&m_autoFormatIndex, link ? link->GetActiveDocument() : nullptr);
        m_autoFormatPending = false;
    }
    m_plugin->UpdateStates();
    // Writes the symbol, the comment and the axis unit back to the stored signal.
    m_stored->SetSymbol(m_symbolicNameItem.GetValue());
    m_stored->SetComment(m_commentItem.GetValue());
    m_stored->SetUnit(m_axis.GetUnit());
}

std::unique_ptr<CXmlArchive> CSignal::ReadSettingsBlock() const
{
    std::string text;
    // Metadata slot 1; a missing block or a read error gives null, and parse errors are not
    // checked here.
    if (!m_stored->HasMetaData(1) || m_stored->ReadMetaData(1, text) != 0)
        return nullptr;
    return std::unique_ptr<CXmlArchive>(new CXmlArchive(CXmlArchive::FromText(text.c_str(), true)));
}

int CSignal::Compare(const CSignal& a, const CSignal& b)
{
    // Signals with a view position come first, in ascending order; -1 means none and sorts after
    // all others. Example: positions -1 and 3 give 1, which places the first after the second.
    if (a.m_viewPosition != b.m_viewPosition) {
        if (a.m_viewPosition == -1)
            return 1;
        if (b.m_viewPosition == -1)
            return -1;
        return a.m_viewPosition - b.m_viewPosition;
    }
    const DM::Source* sa = a.m_stored->GetSource();
    const DM::Source* sb = b.m_stored->GetSource();
    // Source indices are compared only when both sources exist; otherwise the signal index
    // decides.
    if (sa && sb && sa->GetIndex() != sb->GetIndex())
        return sa->GetIndex() - sb->GetIndex();
    return static_cast<int>(a.m_stored->GetIndex()) - static_cast<int>(b.m_stored->GetIndex());
}
