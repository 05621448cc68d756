// What import filters, data sources and signal plug-ins reach of a document
// through IKelvoraDocument and ISignalContainer.

#include "kelvora-app/document/CKelvoraDoc.h"

#include "core/CXmlArchive.h"
#include "dm/LinkIdText.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/Trace.h"
#include "kelvora-app/document/IDocumentHost.h"
#include "kelvora-app/document/IDocumentView.h"
#include "signals/CSignal.h"

#include <algorithm>

namespace {

// The settings blocks that hold the episode mapping and the signal mapping; ReadMapping reads each
// one as XML text.
constexpr std::uint32_t EpisodeMappingBlock = 100;
constexpr std::uint32_t SignalMappingBlock = 101;

// Reads the (key, value) children of root in settings block `block` until
// the first child that is not `child` or lacks one of its two values.
template <typename Add>
void ReadMapping(DM::Trace* trace, std::uint32_t block, const char* root, const char* child, const char* keyName,
                 const char* valueName, Add add)
{
    std::string text;
    // A missing trace, or any nonzero result from ReadMetaData, returns before anything is added,
    // so the caller gets an empty mapping rather than an error.
    if (trace == nullptr || trace->ReadMetaData(block, text) != 0)
        return;
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    if (!archive.FindElement(root, false, false))
        return;
    CXmlArchive list = archive.GetElementArchive(false);
    std::string name;
    // The loop stops at the first child with another name instead of skipping it. Entries after it
    // are never read, and those added before it stay.
    for (bool found = list.NextElement(name, false); found; found = list.NextElement(name, true)) {
        if (name != child)
            return;
        CXmlArchive entry = list.GetElementArchive(false);
        std::string key;
        std::int32_t value = 0;
        // An entry that lacks its key text or its integer value ends the whole read, not just this
        // entry. The mapping then keeps only the entries before it.
        if (!entry.FindElement(keyName, false, true) || !entry.GetText(key))
            return;
        if (!entry.FindElement(valueName, false, true) || !entry.GetInt32(value))
            return;
        add(key, value);
    }
}

} // namespace

void CKelvoraDoc::RequestViewUpdate()
{
    // wParam carries the document as the framework's CDocument*, lParam the hint.
    static const UINT message = RegisterWindowMessage(L"ExternalUpdateAllViews");
    // SendMessage returns only after the main window has handled the message, so the views are
    // updated when this call ends. The message id is registered once, on the first call.
    SendMessage(m_creationTemplate.mainWindow, message, reinterpret_cast<WPARAM>(static_cast<CDocument*>(this)),
                HintDataChanged);
}

void CKelvoraDoc::AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour, bool visible,
                          const std::wstring& description, std::uint8_t kind, std::int64_t length,
                          const std::wstring& groupName, const std::wstring& groupDescription, bool transient,
                          bool rightOpen)
{
    // No hint: the caller refreshes (RequestViewUpdate) once it added its flags.
    m_flags.AddFlag(name, time, colour, visible, description, static_cast<FlagKind>(kind), length, groupName,
                    groupDescription, transient, rightOpen);
}

void CKelvoraDoc::MergeFlagList(CXmlArchive& archive)
{
    // The signal list is brought up to date before loading, because Load receives the document and
    // may look its signals up through it.
    UpdateSignals(true);
    CFlagList imported;
    // If Load fails, nothing is merged and the document's flags stay as they were.
    if (imported.Load(this, archive))
        m_flags.TakeFlags(imported);
}

void CKelvoraDoc::ShowTimeRange(std::int64_t from, std::int64_t to)
{
    // The requested range is clamped to the document's range. For example, with start 1000 and
    // from 400, the views scroll to 1000. Every view scrolls, but only views with an active graph
    // also zoom.
    const std::int64_t start = std::max(from, m_startTime);
    const std::int64_t end = std::min(to, m_endTime);
    for (IDocumentView* view : GetDocumentViews()) {
        view->ScrollToTime(start, true);
        if (view->IsGraphActive())
            view->ZoomGraphToRange(start, end);
    }
}

std::map<std::string, std::int32_t> CKelvoraDoc::GetEpisodeToSourceMapping()
{
    std::map<std::string, std::int32_t> mapping;
    // With duplicate UUIDs the map keeps the last SourceIndex read, while GetSignalMapping's
    // multimap keeps every DirBlockId.
    ReadMapping(m_trace.GetTrace(), EpisodeMappingBlock, "EpisodeToSourceMapping", "Episode", "UUID", "SourceIndex",
                [&](const std::string& key, std::int32_t value) { mapping[key] = value; });
    return mapping;
}

std::multimap<std::string, std::int32_t> CKelvoraDoc::GetSignalMapping()
{
    std::multimap<std::string, std::int32_t> mapping;
    ReadMapping(m_trace.GetTrace(), SignalMappingBlock, "SignalMapping", "Signal", "Key", "DirBlockId",
                [&](const std::string& key, std::int32_t value) { mapping.emplace(key, value); });
    return mapping;
}

void CKelvoraDoc::ApplySignalVisibility(const std::set<int>& sources,
                                        const std::map<std::int32_t, SignalPluginSettings>& settings,
                                        bool addSourceOffset)
{
    DM::Trace* trace = m_trace.GetTrace();
    if (trace == nullptr)
        return;
    // Empty source slots, empty signal slots and stored signals with no CSignal in their user data
    // are skipped.
    for (std::uint32_t slot = 0; slot < trace->GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace->GetSource(slot);
        if (source == nullptr)
            continue;
        for (std::uint32_t index = 0; index < source->GetSignalSlotCount(); ++index) {
            DM::Signal* stored = source->GetSignal(index);
            auto* signal = stored != nullptr ? static_cast<CSignal*>(stored->GetUserData()) : nullptr;
            if (signal == nullptr)
                continue;
            // Each visited signal first loses its background mark. A nonempty sources set then
            // hides signals of other slots. An empty settings map shows all the rest. Otherwise a
            // signal is shown only when its index block id has an entry, and it takes that entry's
            // plug-in settings.
            signal->SetBackground(false);
            if (!sources.empty() && sources.count(static_cast<int>(slot)) == 0) {
                signal->SetShown(false);
                continue;
            }
            if (settings.empty()) {
                signal->SetShown(true);
                continue;
            }
            const auto entry = settings.find(static_cast<std::int32_t>(stored->GetLinkIdBytes()->indexBlockId));
            signal->SetShown(entry != settings.end());
            if (entry != settings.end())
                signal->ApplyPluginSettings(entry->second);
            // The offset is added even to signals just hidden for lacking an entry. A view
            // position of 3 on data source index 2 becomes 200003.
            if (addSourceOffset)
                signal->SetViewPosition(signal->GetViewPosition() + signal->GetDataSourceIndex() * 100000);
        }
    }
    // Signals are sorted after their positions change, and only then are the tool boxes and views
    // told.
    SortSignals();
    if (IDocumentHost* host = GetDocumentHost())
        host->UpdateToolBoxes(ToolBoxSignals);
    SendHint(HintSignalRows);
}

CSignal* CKelvoraDoc::FindSignalByDirBlockId(std::int32_t indexBlockId)
{
    // This is a linear search in display order, and the first match wins. A negative id is cast to
    // unsigned before comparing, so it matches only the same bit pattern.
    const auto found = std::find_if(m_signals.begin(), m_signals.end(), [&](const CSignal* signal) {
        return signal->GetDirBlockId() == static_cast<std::uint32_t>(indexBlockId);
    });
    return found != m_signals.end() ? *found : nullptr;
}

CSignal* CKelvoraDoc::GetSignalByLinkId(const std::wstring& linkId)
{
    DM::Trace* trace = m_trace.GetTrace();
    if (trace == nullptr)
        return nullptr;
    // The text is parsed onto an empty LinkId. A stored signal without a CSignal in its user data
    // returns null, just as a missing one does.
    const DM::LinkId id = DM::ParseSignalLinkIdW(DM::LinkId{}, linkId.c_str());
    DM::Signal* stored = trace->FindSignalByLinkId(id);
    return stored != nullptr ? static_cast<CSignal*>(stored->GetUserData()) : nullptr;
}
