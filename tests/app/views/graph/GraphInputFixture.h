#pragma once
// A graph window over a three-hour document of three integer ramps and one
// binary signal, with a view host and answered message boxes, for the tests
// of the graph's commands and input.

#include "AppTestSupport.h"
#include "DocumentTestSupport.h"
#include "GraphExSuite.h"
#include "ViewHostStub.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Bitmap.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "signals/SignalDataType.h"
#include "ui/gfx/GraphEx.h"

#include <gtest/gtest.h>

namespace app_test {

// 2026-01-15 08:00:00 UTC.
constexpr std::int64_t kGraphStart = 1'768'464'000'000'000'000;
constexpr std::int64_t kSec = 1'000'000'000;
constexpr std::int64_t kGraphSpan = 3 * 3600 * kSec;
// The binary signal changes every 100 s, starting at 0.
constexpr std::int64_t kPulse = 100 * kSec;

// The graph, with the context menus it would show kept instead.
class InputGraph : public CVisGraph {
public:
    using CVisGraph::BeginSplitterTrack;
    using CVisGraph::CVisGraph;
    using CVisGraph::DrawSplitterTracker;
    using CVisGraph::EndSplitterTrack;

    // The first command of each menu shown and its item count.
    std::vector<std::pair<UINT, int>> menus;

protected:
    void ShowContextMenu(const plat::Menu& menu, POINT) override
    {
        menus.push_back({menu.GetMenuItemID(0), menu.GetMenuItemCount()});
    }
};

class GraphInputFixture : public app_test::GraphExSuite<ScratchFolder> {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        const std::filesystem::path path = Path("input.kvtrace");
        WriteDocument(path);
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), 4u);
        ASSERT_TRUE(graph.Create(nullptr, 0, RECT{0, 0, 1200, 1000}, plat::WS_POPUP | plat::WS_VISIBLE));
        Paint();
    }

    void TearDown() override
    {
        if (graph.IsCreated())
            graph.DestroyWindow();
    }

    // Three ramps sampled every 10 s and a binary signal that toggles every
    // 100 s, all over three hours.
    static void WriteDocument(const std::filesystem::path& path)
    {
        DM::CSharedTraceFile file;
        ASSERT_EQ(file.Open(path, true, false), 0u);
        DM::Source* source = nullptr;
        // Imported data: its signals' time offsets may be changed.
        ASSERT_EQ(file.GetTrace()->AddSource(source, L"a", L"MDF4", 7), 0u);
        DM::SourceRef ref(source);
        for (int s = 0; s < 3; ++s) {
            DM::SignalRef* signal = nullptr;
            ASSERT_EQ(ref.AddSignal(signal, L"ramp" + std::to_wstring(s), 9, 4, false), 0u);
            for (std::int32_t i = 0; i <= kGraphSpan / (10 * kSec); ++i)
                ASSERT_EQ(signal->AddSample(&i, 4, kGraphStart + i * 10 * kSec), 0u);
        }
        DM::SignalRef* binary = nullptr;
        ASSERT_EQ(ref.AddSignal(binary, L"pulse", SDT_BOOL, 1, false), 0u);
        for (std::int64_t i = 0; i <= kGraphSpan / kPulse; ++i) {
            const std::uint8_t value = i % 2;
            ASSERT_EQ(binary->AddSample(&value, 1, kGraphStart + i * kPulse), 0u);
        }
        ASSERT_EQ(file.Close(), 0u);
    }

    // Paints once, so that the plot's left edge takes the scroller's time.
    void Paint()
    {
        plat::Bitmap shot;
        ASSERT_TRUE(graph.PrintClient(shot));
    }

    CSignal* Signal(int index) { return document->GetSignals()[std::size_t(index)]; }
    int IndexOfType(int dataType)
    {
        for (std::size_t i = 0; i < document->GetSignals().size(); ++i)
            if (document->GetSignals()[i]->GetDataType() == dataType)
                return int(i);
        return -1;
    }
    // The middle of a signal's line, and the row's extent.
    GraphRowVisit Row(int index)
    {
        GraphRowVisit found;
        graph.MakeRows().ForEachPlotRow([&](const GraphRowVisit& visit) {
            if (visit.Index == index)
                found = visit;
            return visit.Index != index;
        });
        return found;
    }
    POINT At(std::int64_t time, int row) { return POINT{graph.XAtTime(time), (Row(row).LineTop + Row(row).LineBottom) / 2}; }
    CFlagList& Flags() { return document->GetFlagList(); }
    // Runs a command as the menu or tool bar would, and answers its state before.
    plat::CommandState State(UINT id)
    {
        plat::CommandState state;
        EXPECT_TRUE(graph.OnCmdMsg(id, &state)) << id;
        return state;
    }
    void Run(UINT id) { EXPECT_TRUE(graph.OnCmdMsg(id, nullptr)) << id; }

    TestHost host;
    ViewHostStub viewHost;
    MessageBoxes boxes;
    OpenDocument document;
    InputGraph graph{document.document.get()};
};

} // namespace app_test
