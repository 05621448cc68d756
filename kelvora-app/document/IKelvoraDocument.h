#pragma once
// What import filters, data sources and signal plug-ins may do with a
// document. RequestViewUpdate may be called from any thread; everything else
// belongs to the user-interface thread.

#include "core/WinTypes.h"
#include "dm/TraceAttachments.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CSignal;
class CXmlArchive;
class EnumTypeDefinitionStore;

// Plug-in settings of one signal: "GuiSignal" element names or
// "<sub-id>/<key>" of a "Plugin", each with its text.
using SignalPluginSettings = std::map<std::string, std::string>;

class IKelvoraDocument {
public:
    virtual ~IKelvoraDocument() = default;
    virtual std::wstring GetPathName() const = 0;
    // Sends "ExternalUpdateAllViews" to the main window and waits until the
    // user-interface thread has handled it.
    virtual void RequestViewUpdate() = 0;
    virtual void AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour, bool visible,
                         const std::wstring& description, std::uint8_t kind, std::int64_t length,
                         const std::wstring& groupName, const std::wstring& groupDescription, bool transient,
                         bool rightOpen) = 0;
    // The reader is positioned where a "FlagList" element can be found.
    virtual void MergeFlagList(CXmlArchive& archive) = 0;
    virtual std::int64_t GetStartTime() const = 0;
    virtual std::pair<std::int64_t, std::int64_t> GetShownTimeRange() const = 0;
    virtual bool HasRelativeSignals() const = 0;
    virtual bool IsEmpty() const = 0;
    // A data source calls this before it starts recording; no effect here.
    virtual void BeforeRecordingStarts() = 0;
    virtual void ShowTimeRange(std::int64_t from, std::int64_t to) = 0;
    // Settings block 100 of the trace: episode UUID to data-source index.
    virtual std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() = 0;
    // Settings block 101: signal key to index-block id, keys may repeat.
    virtual std::multimap<std::string, std::int32_t> GetSignalMapping() = 0;
    // sources: data-source slots to show (empty: all); settings by index-block
    // id (empty: every signal shown); addSourceOffset moves signals of source
    // n by n × 100000 view positions.
    virtual void ApplySignalVisibility(const std::set<int>& sources,
                                       const std::map<std::int32_t, SignalPluginSettings>& settings,
                                       bool addSourceOffset) = 0;
    virtual CSignal* FindSignalByDirBlockId(std::int32_t indexBlockId) = 0;
    virtual std::int32_t NextAutoFormatIndex() = 0;
    virtual EnumTypeDefinitionStore& GetEnumTypes() = 0;
    virtual std::vector<DM::TraceAttachment>& GetAttachments() = 0;
};
