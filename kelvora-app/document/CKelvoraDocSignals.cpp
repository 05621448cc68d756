// The document's signal array: filled from the trace and kept up to date
// once a second, the time range that follows it, and the helpers that views
// and tool boxes use on it.

#include "kelvora-app/document/CKelvoraDoc.h"

#include "core/FormatString.h"
#include "ui/CBooleanProperty.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "dm/TraceStatus.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/document/IDocumentView.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/Wnd.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>
#include <iterator>

namespace {

// A storage error, by what becomes of the file: repaired at its next open,
// put back as it was when it was opened, or left as it is (viewing mode).
constexpr UINT IDS_STORAGE_ERROR = 170;
constexpr UINT IDS_STORAGE_ERROR_PUT_BACK = 171;
constexpr UINT IDS_STORAGE_ERROR_VIEWING = 172;
// The error-code text is placed in front of the numeric result code at the end of the message.
constexpr UINT IDS_ERROR_CODE = 174;

// A writable store closes damage into a file to be repaired and anything
// else by putting the file back; a read-only one leaves it alone.
CKelvoraDoc::FileOutcome OutcomeOf(const DM::TraceStatus& status)
{
    // Read-only is tested first, so a damaged read-only store still gives Kept.
    if (status.readOnly)
        return CKelvoraDoc::FileOutcome::Kept;
    return status.damaged ? CKelvoraDoc::FileOutcome::Repaired : CKelvoraDoc::FileOutcome::PutBack;
}

// Kept, and any other value besides Repaired and PutBack, takes the viewing-mode text.
UINT StorageErrorText(CKelvoraDoc::FileOutcome outcome)
{
    switch (outcome) {
    case CKelvoraDoc::FileOutcome::Repaired: return IDS_STORAGE_ERROR;
    case CKelvoraDoc::FileOutcome::PutBack: return IDS_STORAGE_ERROR_PUT_BACK;
    default: return IDS_STORAGE_ERROR_VIEWING;
    }
}

// A signal that has no auto-format property counts as off.
bool IsAutoFormatOn(CSignal& signal)
{
    CBooleanProperty* autoFormat = signal.GetAutoFormatProperty();
    return autoFormat != nullptr && autoFormat->GetValue();
}

} // namespace

// Every view gets the hint; the tool boxes are refreshed only when a host exists.
void CKelvoraDoc::FlagListRelay::OnFlagsChanged(int hint)
{
    document.SendHint(hint);
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateToolBoxes(ToolBoxFlags);
}

// Only raises the flag. UpdateSignals clears it with exchange(0) and rescans the trace, so several
// changes between two updates cost one scan.
void CKelvoraDoc::OnSignalListChanged()
{
    m_signalsChanged.exchange(1);
}

// Works in passes. It drops and measures the existing signals, then rescans the trace when forced,
// changed or flagged, then widens the document range. It then notifies by the strongest change
// only: a changed list, else a changed offset, else growth and value ranges. Error reporting and
// cache sizing follow. A forced call skips the timed settings save.
void CKelvoraDoc::UpdateSignals(bool force)
{
    if (!m_trace.IsOpen())
        return;
    m_hasRelativeSignals = false;
    bool changed = false;
    bool offsetChanged = false;
    bool endGrew = false;
    bool valueRangeGrew = false;
    // These are seeds for the minimum and maximum below. The result is used only if dataStart <
    // dataEnd afterwards.
    std::int64_t dataStart = NoTime;
    std::int64_t dataEnd = 0;
    std::int64_t followTime = NoTime;

    // The header has no increment: a removal shifts the next signal into slot i, so i advances
    // only past kept signals.
    for (size_t i = 0; i < m_signals.size();) {
        CSignal* signal = m_signals[i];
        // A detached signal or one whose data type changed is dropped, and the change then forces
        // the trace rescan below.
        if (signal->IsDetached() || signal->HasDataTypeChanged()) {
            RemoveSignalAt(static_cast<int>(i));
            changed = true;
            continue;
        }
        ++i;
        dataStart = std::min(dataStart, signal->GetFirstTime());
        dataEnd = std::max(dataEnd, signal->GetEndTime());
        if (signal->HasRelativeTime())
            m_hasRelativeSignals = true;
        // A signal whose offset changed skips its end-time and value-range updates this round.
        // Unless the list changed too, this leads to HintTimeRange.
        if (signal->UpdateTimeOffset()) {
            offsetChanged = true;
            continue;
        }
        // followTime is handed to the signal to update; views receive it as the time they may
        // follow.
        if (signal->UpdateEndTime(&followTime))
            endGrew = true;
        if (signal->UpdateValueRange())
            valueRangeGrew = true;
    }

    // By short-circuit, the flag is only exchanged when neither force nor changed is set. A flag
    // raised before a forced call therefore survives it and causes one more scan next time.
    if (force || changed || m_signalsChanged.exchange(0) != 0) {
        const size_t before = m_signals.size();
        ScanTrace(dataStart, dataEnd);
        // Signals appended by the scan count as a change; ScanTrace has already widened dataStart
        // and dataEnd for them.
        changed = changed || m_signals.size() != before;
    }

    bool grown = endGrew;
    // Example: the document shows 100..200 and the data spans 50..250, so both ends widen. If the
    // document was empty (start >= end), both are replaced, and views are told it grew, following
    // from dataStart. Here the range only ever grows.
    if (dataStart < dataEnd) {
        const bool wasEmpty = m_startTime >= m_endTime;
        if (dataStart < m_startTime || wasEmpty)
            m_startTime = dataStart;
        if (dataEnd > m_endTime || wasEmpty)
            m_endTime = dataEnd;
        if (wasEmpty) {
            grown = true;
            followTime = dataStart;
        }
    }

    // Sorting runs only when the list changed, since ScanTrace appends new signals at the end.
    if (changed) {
        SortSignals();
        SendHint(HintSignalsAdded);
        SendHint(HintRefresh);
    } else if (offsetChanged) {
        SendHint(HintTimeRange);
    } else {
        if (grown) {
            // Without a host, views are told not to auto-scroll.
            IDocumentHost* host = GetDocumentHost();
            const bool autoScroll = host != nullptr && host->IsAutoScroll();
            for (IDocumentView* view : GetDocumentViews())
                view->NotifyDocumentGrown(autoScroll, followTime);
        }
        if (valueRangeGrew)
            SendHint(HintRefresh);
    }

    // Runs on every update, so an error left in the trace status is shown soon after it arises.
    ReportStorageError();
    SetCacheBudget();
    if (!force)
        SaveSettingsWhenDue();
}

// Walks every source slot and signal slot. A stored signal that already carries user data has its
// CSignal, so only new ones are wrapped. dataStart and dataEnd are widened in place for the
// caller.
void CKelvoraDoc::ScanTrace(std::int64_t& dataStart, std::int64_t& dataEnd)
{
    DM::Trace* trace = m_trace.GetTrace();
    for (std::uint32_t slot = 0; slot < trace->GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        CDevice* device = m_devices->FindDeviceBySource(source);
        for (std::uint32_t index = 0; index < source->GetSignalSlotCount(); ++index) {
            DM::Signal* stored = source->GetSignal(index);
            if (stored == nullptr || stored->GetUserData() != nullptr)
                continue;
            auto* signal = new CSignal(stored, device, &m_pluginContext);
            stored->SetUserData(signal);
            m_signals.push_back(signal);
            dataStart = std::min(dataStart, signal->GetFirstTime());
            dataEnd = std::max(dataEnd, signal->GetEndTime());
            if (signal->HasRelativeTime())
                m_hasRelativeSignals = true;
            // A stored index moves the next free index past it. Example: stored indexes 0 and 3
            // leave the next one at 4 or more. A signal without an index (-1) whose auto format is
            // on is formatted now.
            if (signal->GetAutoFormatIndex() >= m_nextAutoFormatIndex)
                m_nextAutoFormatIndex = signal->GetAutoFormatIndex() + 1;
            else if (signal->GetAutoFormatIndex() == -1 && IsAutoFormatOn(*signal))
                signal->ApplyAutoFormat(this);
        }
    }
}

// std::sort is not stable, so signals that compare as equal may change places.
void CKelvoraDoc::SortSignals()
{
    std::sort(m_signals.begin(), m_signals.end(),
              [](const CSignal* a, const CSignal* b) { return CSignal::Compare(*a, *b) < 0; });
}

// The host is notified first, whatever the index.
void CKelvoraDoc::RemoveSignalAt(int index)
{
    IDocumentHost* host = GetDocumentHost();
    if (host != nullptr)
        host->OnSignalRemoved(*this);
    if (index < 0 || index >= static_cast<int>(m_signals.size()))
        return;
    // The signal is kept in m_removedSignals instead of being deleted here.
    m_removedSignals.push_back(m_signals[index]);
    m_signals.erase(m_signals.begin() + index);
    // The signal now standing before the removed position loses its background flag; removing
    // index 0 leaves nothing to clear.
    if (index >= 1 && m_signals[index - 1]->IsBackground())
        m_signals[index - 1]->SetBackground(false);
}

// An errorState of 0 means there is no error. An error already reported is shown again only when
// its outcome differs from the one announced: PutBack announced after a failed write, and damage
// found later, gives Repaired.
void CKelvoraDoc::ReportStorageError()
{
    DM::TraceStatus status;
    m_trace.GetTrace()->GetStatus(status);
    if (status.errorState == 0)
        return;
    // Once, and once more when damage is found after a failed write was
    // reported: the file is then repaired instead of put back.
    if (m_storageErrorReported && OutcomeOf(status) == m_announcedOutcome)
        return;
    m_trace.GetTrace()->IgnoreStoredError();
    ShowStorageError(static_cast<DM::ResultCode>(status.errorState), status.message);
}

// Counts every call. ReportStorageError shows nothing when the trace holds no error or its outcome
// was already announced; the given code is shown only if no error was ever reported.
void CKelvoraDoc::ReportBlockReadError(DM::ResultCode code)
{
    ++m_blockReadErrors;
    // The storage keeps the failure and refuses further reads until it has
    // been reported; that report also lets the other signals read again.
    ReportStorageError();
    if (!m_storageErrorReported)
        ShowStorageError(code, {});
}

// True only for the call that made the first report. It is false if a report came earlier or if
// the trace holds no error.
bool CKelvoraDoc::ReportRefusedRead()
{
    const bool reportedBefore = m_storageErrorReported;
    ReportStorageError();
    return !reportedBefore && m_storageErrorReported;
}

// The status is read again and its outcome stored before the box opens, so ReportStorageError
// compares against what was announced. The text is the outcome line, then the trace message if
// any, then the error-code line, separated by blank lines. Without a host the box has no owner.
void CKelvoraDoc::ShowStorageError(DM::ResultCode code, const std::wstring& message)
{
    DM::TraceStatus status;
    m_trace.GetTrace()->GetStatus(status);
    m_storageErrorReported = true;
    m_announcedOutcome = OutcomeOf(status);
    std::wstring text = plat::LoadString(StorageErrorText(m_announcedOutcome)) + L"\n\n";
    if (!message.empty())
        text += message + L"\n\n";
    text += plat::LoadString(IDS_ERROR_CODE) + std::to_wstring(code);
    IDocumentHost* host = GetDocumentHost();
    plat::Wnd* owner = host != nullptr ? plat::Wnd::FromHandle(host->GetMainWindow()) : nullptr;
    plat::MessageBox(owner, text, {}, plat::MB_OK | plat::MB_ICONERROR);
}

// The budget is split over s_openDocuments + 1 with integer division and doubled for the active
// document. Example: 800 with 3 open documents gives 200, or 400 for the active one.
void CKelvoraDoc::SetCacheBudget()
{
    std::uint64_t limit = s_memoryBudget / static_cast<std::uint64_t>(s_openDocuments + 1);
    IDocumentHost* host = GetDocumentHost();
    if (host != nullptr && host->GetActiveDocument() == this)
        limit *= 2;
    m_trace.GetTrace()->SetMemoryLimit(limit);
}

std::vector<CSignal*> CKelvoraDoc::GetSelectedSignals() const
{
    std::vector<CSignal*> selected;
    for (CSignal* signal : m_signals) {
        if (signal->IsSelected())
            selected.push_back(signal);
    }
    return selected;
}

// Resets the stored index in place to -1 when it is past the end or names a hidden signal. A
// negative index passes through unchanged.
int CKelvoraDoc::ValidateShownIndex(int& index) const
{
    if (index >= static_cast<int>(m_signals.size()) || (index >= 0 && !m_signals[index]->IsShown()))
        index = -1;
    return index;
}

int CKelvoraDoc::GetFocusSignalIndex()
{
    return ValidateShownIndex(m_focusIndex);
}

int CKelvoraDoc::GetAnchorSignalIndex()
{
    return ValidateShownIndex(m_anchorIndex);
}

// Null when no shown signal has the focus.
CSignal* CKelvoraDoc::GetCurrentSignal()
{
    const int index = GetFocusSignalIndex();
    return index >= 0 ? m_signals[index] : nullptr;
}

namespace {

// Keys 0 to 3 give the data type, the source index, the source type index and the time offset; any
// other key answers false.
bool SignalProperty(const CSignal& signal, int key, std::int64_t& value)
{
    switch (key) {
    case 0:
        value = signal.GetDataType();
        return true;
    case 1:
        value = signal.GetDataSourceIndex();
        return true;
    case 2:
        value = signal.GetDataSourceTypeIndex();
        return true;
    case 3:
        value = signal.GetTimeOffset();
        return true;
    default:
        return false;
    }
}

} // namespace

// The result is the value every signal shares, or -1 when values differ, a key is unknown or the
// list is empty. Example: offsets 5, 5, 5 give 5; 5, 7 give -1.
std::int64_t CKelvoraDoc::GetCommonSignalProperty(const std::vector<CSignal*>& signals, int key)
{
    std::int64_t common = -1;
    for (size_t i = 0; i < signals.size(); ++i) {
        std::int64_t value = 0;
        if (!SignalProperty(*signals[i], key, value))
            return -1;
        if (i > 0 && value != common)
            return -1;
        common = value;
    }
    return common;
}

// Hidden signals are always deselected, and keys -3 and -4 deselect every signal. Key -2 toggles
// each shown signal. Keys 0 to 3 select shown signals whose property equals value, or every shown
// one when value is -1. Any other key selects every shown signal.
bool CKelvoraDoc::SelectSignals(int key, std::int64_t value)
{
    bool anyChanged = false;
    int firstShown = -1;
    for (size_t i = 0; i < m_signals.size(); ++i) {
        CSignal* signal = m_signals[i];
        bool select = false;
        if (signal->IsShown() && key != -3 && key != -4) {
            if (firstShown < 0)
                firstShown = static_cast<int>(i);
            std::int64_t property = 0;
            if (key == -2)
                select = !signal->IsSelected();
            else if (SignalProperty(*signal, key, property))
                select = value == -1 || value == property;
            else
                select = true;
        }
        // SetSelected comes before the ||, so every signal is updated even after a change was
        // found.
        anyChanged = signal->SetSelected(select) || anyChanged;
    }
    // Key -4 also drops focus and anchor. A property key with value -1 moves the focus to the
    // first shown signal, or to -1 if none is shown.
    if (key == -4) {
        m_focusIndex = -1;
        m_anchorIndex = -1;
    } else if (key >= 0 && value == -1) {
        m_focusIndex = firstShown;
    }
    return anyChanged;
}

// With no shown signal the pair stays (NoTime, 0).
std::pair<std::int64_t, std::int64_t> CKelvoraDoc::GetShownSignalsTimeRange() const
{
    std::pair<std::int64_t, std::int64_t> range(NoTime, 0);
    for (CSignal* signal : m_signals) {
        if (!signal->IsShown())
            continue;
        range.first = std::min(range.first, signal->GetFirstTime());
        range.second = std::max(range.second, signal->GetEndTime());
    }
    return range;
}

// Selected signals give up their indexes, and the indexes held by unselected ones are collected as
// taken. NextAutoFormatIndex, restarted at 0, then steps over the collected ones.
void CKelvoraDoc::FormatAutomatically()
{
    m_usedAutoFormatIndexes.clear();
    for (CSignal* signal : m_signals) {
        if (signal->IsSelected())
            signal->SetAutoFormatIndex(-1);
        else if (signal->GetAutoFormatIndex() != -1)
            m_usedAutoFormatIndexes.insert(signal->GetAutoFormatIndex());
    }
    m_nextAutoFormatIndex = 0;
    for (CSignal* signal : m_signals) {
        // A selected signal without an auto-format property is skipped.
        CBooleanProperty* autoFormat = signal->GetAutoFormatProperty();
        if (!signal->IsSelected() || autoFormat == nullptr)
            continue;
        autoFormat->SetValue(true);
        signal->ApplyAutoFormat(this);
        signal->UpdatePropertyStates();
    }
    SendHint(HintRefresh);
}

// Each taken index is erased as it is stepped over. Example: taken {0, 2} with next at 0 gives 1,
// then 3, then 4.
std::int32_t CKelvoraDoc::NextAutoFormatIndex()
{
    while (m_usedAutoFormatIndexes.erase(m_nextAutoFormatIndex) != 0)
        ++m_nextAutoFormatIndex;
    return m_nextAutoFormatIndex++;
}

void CKelvoraDoc::RefreshSignals()
{
    for (CSignal* signal : m_signals)
        signal->RefreshCommonProperties();
}

// Only the last shown signal is checked; hidden signals after it keep their flag.
void CKelvoraDoc::ClearTrailingBackground()
{
    for (auto it = m_signals.rbegin(); it != m_signals.rend(); ++it) {
        if ((*it)->IsShown()) {
            if ((*it)->IsBackground())
                (*it)->SetBackground(false);
            return;
        }
    }
}

// An empty document has a duration of 0.
TimeStamp CKelvoraDoc::GetDuration() const
{
    return TimeStamp().FromNanoseconds(IsEmpty() ? 0 : m_endTime - m_startTime);
}

bool CKelvoraDoc::ShowsRelativeTime() const
{
    return GetPresentationSettings().RelativeTimeDisplay || m_hasRelativeSignals;
}

// Signals with relative time use RelativeTimeBase. Otherwise the relative-display setting uses the
// document start, and otherwise time is absolute with base 0. Relative time sets bit 8; with bit
// 0x10 also set, the result is empty. Bit 1 is passed on to Format.
std::wstring CKelvoraDoc::FormatTime(const TimeStamp& time, int flags) const
{
    std::int64_t base = 0;
    bool relative = true;
    if (m_hasRelativeSignals)
        base = RelativeTimeBase;
    else if (GetPresentationSettings().RelativeTimeDisplay)
        base = m_startTime;
    else
        relative = false;
    if (relative)
        flags |= 8;
    if ((flags & 0x10) != 0 && (flags & 8) != 0)
        return {};
    return time.Format(GetAbsoluteTimeFormatPattern(flags), base, (flags & 1) != 0, relative);
}

// Only bits 1 and 2 of flags are used, and the pattern is chosen with the span itself.
std::wstring CKelvoraDoc::FormatTimeStamp(const TimeStamp& span, int flags) const
{
    return span.FormatDuration(GetDurationFormatPattern(&span, flags & 2), (flags & 1) != 0);
}

// The base is chosen exactly as in FormatTime, and parsing starts from defaultTime.
std::int64_t CKelvoraDoc::ParseTime(const std::wstring& text, const TimeStamp& defaultTime) const
{
    std::int64_t base = 0;
    if (m_hasRelativeSignals)
        base = RelativeTimeBase;
    else if (GetPresentationSettings().RelativeTimeDisplay)
        base = m_startTime;
    TimeStamp time = defaultTime;
    time.Parse(text, GetAbsoluteTimeFormatPattern(4), base);
    return time.ToNanoseconds();
}

// The full settings are saved once the manager returns.
void CKelvoraDoc::OnDataSourceManager()
{
    m_devices->ShowManager();
    SendHint(HintDataChanged);
    SaveDocumentSettings();
}

// Unlike UpdateSignals, this may shrink the range. It recomputes the range from the flags at both
// ends of m_flags and every signal's span. Nothing changes unless the result has start < end.
void CKelvoraDoc::OnUpdateDocumentRange()
{
    std::int64_t start = NoTime;
    std::int64_t end = 0;
    if (!m_flags.empty()) {
        start = (*m_flags.begin())->GetTime();
        end = (*std::prev(m_flags.end()))->GetTime();
    }
    for (CSignal* signal : m_signals) {
        start = std::min(start, signal->GetFirstTime());
        end = std::max(end, signal->GetEndTime());
    }
    if (start < end) {
        m_startTime = start;
        m_endTime = end;
        SendHint(HintTimeRange);
    }
}
