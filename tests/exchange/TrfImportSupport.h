/*
 * Sets up a scratch folder holding a trace file and a report database, opens the trace in a
 * document and runs the report import on it. Its helpers then read the document's flags back into
 * plain structs for assertions. A test calls OpenTrace first, then writes the report with
 * WriteReport or SQL, then calls Import and reads Flags and messages. SetUp installs a
 * string-table loader and TearDown closes the document before restoring that loader.
 */
#pragma once
// A document over a trace written with the storage API, a report written by
// the fixture writer, and the report import run on both; what the document
// then holds is read back for the assertions.

#include "AppTestSupport.h"
#include "DocumentTestSupport.h"
#include "TrfReportWriter.h"

#include "core/CXmlArchive.h"
#include "core/ResourceString.h"
#include "exchange/CTrfImportFilter.h"
#include "kelvora-app/flags/CFlagList.h"
#include "platform/Resources.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace trf_test {

// Ticks per second: times in this fixture are counted in units of one billionth of a second.
constexpr std::int64_t kSecond = 1000000000;
constexpr std::int64_t kRelativeBase = 315529200000000000;
// 1700000000 seconds expressed in ticks.
constexpr std::int64_t kAbsoluteStart = 1700000000 * kSecond;

// A plain copy of the flag fields the tests compare. group and groupDescription are empty for a
// flag without a group.
struct ImportedFlag {
    std::wstring name;
    std::int64_t time;
    COLORREF colour;
    FlagKind kind;
    std::int64_t diff;
    std::wstring group;
    std::wstring groupDescription;
    std::wstring description;
    bool transient;
    bool rightOpen;
};

// Settings blocks 100 (episode to source) and 101 (signal key to index block).
struct TraceMappings {
    // Episode id paired with a source index, written to block 100.
    std::vector<std::pair<std::string, int>> episodes;
    // Signal key paired with an index-block id, written to block 101.
    std::vector<std::pair<std::string, std::uint32_t>> signalKeys;
};

class TrfImportTest : public app_test::ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        // Keeps what SetStringTableLoader returns, so TearDown can hand it back.
        m_strings = SetStringTableLoader(&plat::LoadString);
        report = Path("report.trf");
    }
    void TearDown() override
    {
        // Closes an opened document before the loader is restored and the folder is removed.
        if (document.document)
            document->OnCloseDocument();
        SetStringTableLoader(m_strings);
        ScratchFolder::TearDown();
    }

    // A trace of the given sources (signals of samples at start + 0 s, 150 s
    // and 300 s, values 0, 1, 2), opened in the document.
    // mappings: the settings blocks to write, from the index-block ids of
    // the signals ("source/signal").
    using MakeMappings = std::function<TraceMappings(const std::map<std::wstring, std::uint32_t>& ids)>;
    void OpenTrace(std::int64_t start, std::vector<app_test::SourceSpec> sources = {},
                   const MakeMappings& mappings = {})
    {
        // The default is one source "a" with a single signal sampled at 0, 150 and 300 seconds.
        if (sources.empty())
            sources = {{L"a", {{0, 150 * kSecond, 300 * kSecond}}}};
        // Shifts every sample time by start, so with kAbsoluteStart the first sample lies
        // 1700000000 seconds in.
        for (auto& source : sources)
            for (auto& times : source.signals)
                for (auto& time : times)
                    time += start;
        const auto path = Path("trace.kvtrace");
        app_test::WriteTrace(path, sources);
        // Mappings need the signals' index-block ids, which exist only once the trace has been
        // written.
        if (mappings)
            WriteMappings(path, mappings(IndexBlockIds(path)));
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        // Cleared, so tests can see whether the import set the view up again.
        document.view.zooms.clear();
    }

    // Maps "source/signal" names to index-block ids. Empty slots are skipped.
    static std::map<std::wstring, std::uint32_t> IndexBlockIds(const std::filesystem::path& path)
    {
        std::map<std::wstring, std::uint32_t> ids;
        DM::CSharedTraceFile file;
        EXPECT_EQ(file.Open(path, false, true), 0u);
        DM::Trace* trace = file.GetTrace();
        for (std::uint32_t slot = 0; trace != nullptr && slot < trace->GetSourceSlotCount(); ++slot) {
            DM::Source* source = trace->GetSource(slot);
            for (std::uint32_t i = 0; source != nullptr && i < source->GetSignalSlotCount(); ++i) {
                if (DM::Signal* signal = source->GetSignal(i))
                    ids[source->GetName() + L"/" + signal->GetName()] = signal->GetIndexBlockId();
            }
        }
        return ids;
    }

    static void WriteMappings(const std::filesystem::path& path, const TraceMappings& mappings)
    {
        // With both lists empty nothing is written. Otherwise both blocks are written, even if one
        // list is empty.
        if (mappings.episodes.empty() && mappings.signalKeys.empty())
            return;
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, false, false), 0u);
        std::string episodes = "<EpisodeToSourceMapping>";
        for (const auto& [uuid, index] : mappings.episodes)
            episodes += "<Episode><UUID>" + uuid + "</UUID><SourceIndex>" + std::to_string(index) +
                        "</SourceIndex></Episode>";
        std::string keys = "<SignalMapping>";
        for (const auto& [key, id] : mappings.signalKeys)
            keys += "<Signal><Key>" + key + "</Key><DirBlockId>" + std::to_string(id) + "</DirBlockId></Signal>";
        for (const auto& [block, text] :
             {std::pair{100u, episodes + "</EpisodeToSourceMapping>"}, std::pair{101u, keys + "</SignalMapping>"}}) {
            // Each XML text is parsed and then appended into a fresh archive, which is what
            // WriteMetaData stores.
            CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
            CXmlArchive writer(true);
            writer.AppendArchive(archive, false);
            ASSERT_EQ(file.GetTrace()->WriteMetaData(block, writer), 0u);
        }
    }

    // Runs the import as the command line does; configure sets the ids.
    bool Import(const std::function<void(CTrfImportFilter&)>& configure = {})
    {
        CTrfImportFilter filter(report.wstring().c_str());
        // The document is the only target given; the first and third arguments are null.
        filter.SetTarget(nullptr, document.document.get(), nullptr);
        if (configure)
            configure(filter);
        const bool result = filter.Import();
        // Filled again on every call, so messages only ever holds the last import's log, as "E" or
        // "W", the code, a space and the text.
        messages.clear();
        for (const auto& [code, message] : *filter.GetMessageLog())
            messages.push_back((message.isError ? L"E" : L"W") + std::to_wstring(code) + L" " + message.text);
        return result;
    }

    bool WriteReport(const std::string& metadata, const std::string& entityId = "500")
    {
        // Writes a report with one entity, under report item "11", holding the given metadata.
        return trf_fixture::WriteReport(report, {{}, {{entityId, "11", metadata}}});
    }

    std::vector<ImportedFlag> Flags()
    {
        std::vector<ImportedFlag> flags;
        for (const CFlag* flag : document->GetFlagList()) {
            // Cursor flags are skipped, so the counts cover imported flags only.
            if (flag->IsCursor())
                continue;
            const CFlagGroup* group = flag->GetGroup();
            flags.push_back({flag->GetName(), flag->GetTime(), flag->GetColor(), flag->GetKind(), flag->GetDiff(),
                             group ? group->GetName() : L"", group ? group->GetDescription() : L"",
                             flag->GetDescription(), flag->IsTransient(), flag->IsRightOpen()});
        }
        return flags;
    }

    std::vector<std::wstring> FlagNames()
    {
        std::vector<std::wstring> names;
        for (const ImportedFlag& flag : Flags())
            names.push_back(flag.name);
        return names;
    }

    app_test::TestHost host;
    app_test::OpenDocument document;
    std::filesystem::path report;
    std::vector<std::wstring> messages;

private:
    StringTableLoader m_strings = nullptr;
};

} // namespace trf_test
