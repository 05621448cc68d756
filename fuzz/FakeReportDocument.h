#pragma once
// The document a report import writes into, without a trace behind it: it
// keeps the flags, flag lists, shown ranges and signal settings it is given,
// so that what the import hands over is used as the real document uses it.

#include "kelvora-app/document/IKelvoraDocument.h"
#include "signals/EnumTypeDefinitionStore.h"

#include <cstddef>

namespace fuzz {

class FakeReportDocument : public IKelvoraDocument {
public:
    std::wstring GetPathName() const override { return L"fuzz.kvtrace"; }
    void RequestViewUpdate() override {}
    void AddFlag(const std::wstring& name, std::int64_t time, COLORREF colour, bool visible,
                 const std::wstring& description, std::uint8_t kind, std::int64_t length, const std::wstring& groupName,
                 const std::wstring& groupDescription, bool transient, bool rightOpen) override;
    void MergeFlagList(CXmlArchive& archive) override;
    std::int64_t GetStartTime() const override { return 0; }
    std::pair<std::int64_t, std::int64_t> GetShownTimeRange() const override { return m_shown; }
    bool HasRelativeSignals() const override { return false; }
    bool IsEmpty() const override { return false; }
    void BeforeRecordingStarts() override {}
    void ShowTimeRange(std::int64_t from, std::int64_t to) override { m_shown = {from, to}; }
    std::map<std::string, std::int32_t> GetEpisodeToSourceMapping() override;
    std::multimap<std::string, std::int32_t> GetSignalMapping() override;
    void ApplySignalVisibility(const std::set<int>& sources, const std::map<std::int32_t, SignalPluginSettings>& settings,
                               bool addSourceOffset) override;
    CSignal* FindSignalByDirBlockId(std::int32_t) override { return nullptr; }
    std::int32_t NextAutoFormatIndex() override { return m_nextFormat++; }
    EnumTypeDefinitionStore& GetEnumTypes() override { return m_enumTypes; }
    std::vector<DM::TraceAttachment>& GetAttachments() override { return m_attachments; }

private:
    std::size_t m_flags = 0;
    std::size_t m_settings = 0;
    std::pair<std::int64_t, std::int64_t> m_shown{0, 0};
    std::int32_t m_nextFormat = 0;
    EnumTypeDefinitionStore m_enumTypes;
    std::vector<DM::TraceAttachment> m_attachments;
};

} // namespace fuzz
