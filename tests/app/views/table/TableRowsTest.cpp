// The table's rows around a start time: merging of the shown signals by time,
// the limits carried between signals, samples without value, flag rows,
// shading colours, clamped row steps, and walks that stop on a store that
// does not move on.

#include "AppTestSupport.h"
#include "DocumentTestSupport.h"

#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "dm/TraceStatus.h"
#include "kelvora-app/views/table/CTable.h"
#include "signals/CSignal.h"

#include <gtest/gtest.h>

#include <vector>

namespace app_test {
namespace {

constexpr std::int64_t kNoValue = CSignal::NoValueBit;

// Signals of 4-byte integers counting up from 0; a time with the no-value
// bit stores a sample without value at the masked time.
void WriteSignals(const std::filesystem::path& path, const std::vector<std::vector<std::int64_t>>& signals)
{
    DM::CSharedTraceFile file;
    ASSERT_EQ(file.Open(path, true, false), 0u);
    DM::Source* source = nullptr;
    ASSERT_EQ(file.GetTrace()->AddSource(source, L"a", L"Test", 7), 0u);
    DM::SourceRef ref(source);
    for (std::size_t i = 0; i < signals.size(); ++i) {
        DM::SignalRef* signal = nullptr;
        ASSERT_EQ(ref.AddSignal(signal, L"s" + std::to_wstring(i), 9, 4, false), 0u);
        std::int32_t value = 0;
        for (std::int64_t time : signals[i]) {
            const bool empty = (time & kNoValue) != 0;
            ASSERT_EQ(signal->AddSample(empty ? nullptr : &value, 4, time & ~kNoValue), 0u);
            ++value;
        }
    }
    ASSERT_EQ(file.Close(), 0u);
}

std::vector<std::int64_t> Times(const CTable& table)
{
    std::vector<std::int64_t> times;
    for (const auto& [time, row] : table.GetRows())
        times.push_back(time);
    return times;
}

std::vector<int> Columns(const CTable& table, std::int64_t time)
{
    std::vector<int> columns;
    auto it = table.GetRows().find(time);
    if (it != table.GetRows().end())
        for (const CTable::Cell& cell : it->second.Cells)
            columns.push_back(cell.Column);
    return columns;
}

class TableRowsTest : public ScratchFolder {
protected:
    void Open(const std::vector<std::vector<std::int64_t>>& signals, const std::string& name = "rows.kvtrace")
    {
        const std::filesystem::path path = Path(name);
        WriteSignals(path, signals);
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        ASSERT_EQ(document->GetSignals().size(), signals.size());
        for (CSignal* signal : document->GetSignals())
            ASSERT_TRUE(signal->IsShown());
    }
    CFlagList& Flags() { return document->GetFlagList(); }
    void AddShading(std::int64_t time, std::int64_t diff, COLORREF colour, bool rightOpen)
    {
        ASSERT_TRUE(Flags().AddFlag(L"shade", time, colour, true, {}, FlagKind::Shading, diff, {}, {}, false,
                                    rightOpen));
    }

    TestHost host;
    OpenDocument document;
};

TEST_F(TableRowsTest, MergesSignalsByTimeWithinTheLimitsOfEarlierSignals)
{
    // s0 bounds the span to 2..40; s1's sample at 20 joins s0's row, its 45
    // lies beyond the span and its 1 before it.
    Open({{2, 10, 20, 30, 40, 50}, {1, 20, 25, 45}});
    const CTable table(document.document.get(), 20, 3, false);
    EXPECT_EQ(Times(table), (std::vector<std::int64_t>{2, 10, 20, 25, 30, 40}));
    EXPECT_EQ(Columns(table, 20), (std::vector<int>{1, 0}));
    EXPECT_EQ(table.GetRows().at(20).Cells.back().Text, L"2");
    EXPECT_EQ(table.GetRows().at(25).Cells.front().Text, L"2");
}

TEST_F(TableRowsTest, EdgeCasesOfTheWalks)
{
    struct Case {
        const char* name;
        std::vector<std::vector<std::int64_t>> signals;
        std::int64_t start;
        int count;
        std::vector<std::int64_t> rows;
        std::int64_t rowTime0;
    };
    const Case cases[] = {
        // No cell and no row for a sample without value.
        {"no value", {{10, 20 | kNoValue, 30, 40}}, 20, 2, {10, 30, 40}, 30},
        {"start after every sample", {{10, 20, 30}}, 100, 3, {20, 30}, 30},
        {"one row at the end", {{10, 20, 30}}, 31, 1, {30}, 30},
        {"zero rows", {{10, 20, 30}}, 20, 0, {}, 20},
        {"from the first sample", {{10, 20, 30}}, 0, 2, {10, 20}, 10},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path path = Path("rows" + std::to_string(++file) + ".kvtrace");
        WriteSignals(path, c.signals);
        OpenDocument one;
        ASSERT_TRUE(one->OnOpenDocument(path.wstring()));
        const CTable table(one.document.get(), c.start, c.count, true);
        EXPECT_EQ(Times(table), c.rows);
        EXPECT_EQ(table.GetRowTime(0), c.rowTime0);
    }
}

TEST_F(TableRowsTest, SamplesWithoutValueCompareByTheirMaskedTime)
{
    // s1's value-less 15 lies before the start once masked; unmasked it would
    // lie beyond every limit and end s1's walk before its 25.
    Open({{10, 20, 30}, {15 | kNoValue, 25}});
    const CTable table(document.document.get(), 20, 2, false);
    EXPECT_EQ(Times(table), (std::vector<std::int64_t>{10, 20, 25, 30}));
}

TEST_F(TableRowsTest, FarFlagsGetRowsOnlyWhileTheTableIsNotFull)
{
    Open({{10, 20, 30, 40, 50}});
    ASSERT_TRUE(Flags().AddFlag(L"far", 1000, 0x00FF00));
    // 5 samples cannot fill 2 x 4 - 1 rows.
    EXPECT_EQ(Columns(CTable(document.document.get(), 30, 4, true), 1000), std::vector<int>{1});
    // 3 rows around 30 fill 2 x 2 - 1: the flag lies outside the span.
    const CTable full(document.document.get(), 30, 2, true);
    EXPECT_EQ(Times(full), (std::vector<std::int64_t>{20, 30, 40}));
    // A hidden flag never gets a row.
    Flags().FindFlag(L"far")->SetVisible(false);
    EXPECT_EQ(Times(CTable(document.document.get(), 30, 4, true)).size(), 5u);
}

TEST_F(TableRowsTest, ShadingRangesAndColours)
{
    Open({{10, 20, 30, 40}});
    struct Case {
        const char* name;
        std::vector<std::tuple<std::int64_t, std::int64_t, COLORREF, bool>> shadings;
        std::int64_t row;
        int colour; // -1: not shaded
    };
    const Case cases[] = {
        {"closed range includes its end", {{20, 10, 0x0000FF, false}}, 30, 0x0000FF},
        {"right-open range excludes its end", {{20, 10, 0x0000FF, true}}, 30, -1},
        {"before the flag", {{20, 10, 0x0000FF, false}}, 10, -1},
        {"top byte 0 is opaque", {{10, 30, 0x00123456, true}}, 20, 0x123456},
        // Red then blue at alpha 128, from white: (255,127,127), then (127,63,191).
        {"alpha blends in list order", {{10, 30, 0x800000FF, true}, {20, 30, 0x80FF0000, true}}, 30, 0xBF3F7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (!Flags().empty())
            Flags().DeleteFlag(*Flags().begin());
        for (const auto& [time, diff, colour, open] : c.shadings)
            AddShading(time, diff, colour, open);
        const CTable table(document.document.get(), 10, 4, true);
        const CTable::Row& row = table.GetRows().at(c.row);
        if (c.colour < 0) {
            EXPECT_FALSE(table.IsFlagRow(row));
        } else {
            ASSERT_TRUE(table.IsFlagRow(row));
            EXPECT_EQ(row.Cells.front().Text, L"");
            EXPECT_EQ(row.Colour, static_cast<COLORREF>(c.colour));
        }
    }
}

TEST_F(TableRowsTest, FlagRowsAreNotShadedAndKeepTheLastFlagsColour)
{
    Open({{10, 20, 30, 40}});
    AddShading(10, 100, 0x0000FF, false);
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(Flags().AddFlag(L"f" + std::to_wstring(i), 20, COLORREF(0x010101 * (i + 1))));
    const CTable table(document.document.get(), 10, 4, true);
    const CTable::Row& row = table.GetRows().at(20);
    // 12 flag cells and the sample; no shading marker.
    ASSERT_EQ(row.Cells.size(), 13u);
    EXPECT_EQ(row.Cells.front().Text, L"f11");
    EXPECT_EQ(row.Colour, COLORREF(0x0C0C0C));
    EXPECT_EQ(table.GetRows().at(30).Colour, COLORREF(0x0000FF));
}

TEST_F(TableRowsTest, RowTimesAreClampedToTheTable)
{
    Open({{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}});
    const CTable table(document.document.get(), 60, 6, false);
    ASSERT_EQ(Times(table).size(), 11u);
    EXPECT_EQ(table.GetRowTime(-100), 10);
    EXPECT_EQ(table.GetRowTime(100), 110);
    EXPECT_EQ(table.GetRowTime(-1), 50);
    EXPECT_EQ(table.GetRowTime(2), 80);
    EXPECT_EQ(CTable(nullptr, 7, 3, true).GetRowTime(5), 7);
}

// A store that hands out the same block at every lookup.
class StuckSignal : public ISignal {
public:
    std::wstring GetSymbolicName() const override { return {}; }
    std::wstring GetName() const override { return {}; }
    std::wstring GetComment() const override { return {}; }
    std::wstring GetUnit() const override { return {}; }
    std::wstring GetGroup() const override { return {}; }
    std::wstring GetDataSourceName() const override { return {}; }
    std::wstring GetLinkIdText() const override { return {}; }
    double GetMin() const override { return 0; }
    double GetMax() const override { return 0; }
    std::int64_t GetFirstTime() const override { return 10; }
    std::int64_t GetEndTime() const override { return 1000; }
    std::int64_t GetSampleCount() const override { return 2; }
    int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const void**, const std::int64_t** times,
                  std::int64_t* firstIndex) override
    {
        if (++locks > 100)
            return 0;
        ++held;
        *time = m_times[0];
        *blockEnd = m_times[2];
        *times = m_times;
        *firstIndex = 0;
        return 2;
    }
    void Unlock() override { --held; }
    bool FindSample(std::int64_t, std::int64_t*, std::int64_t*, std::wstring*, double*) override { return false; }
    bool GetSampleAt(std::int64_t, std::int64_t*, std::wstring*, double*) override { return false; }
    std::wstring& GetValueText(std::wstring& out, int index, bool) override
    {
        return out = std::to_wstring(index);
    }

    int locks = 0;
    int held = 0;

private:
    // The span's end lies inside the block itself.
    std::int64_t m_times[3] = {10, 20, 15};
};

TEST(TableWalkTest, AStoreThatDoesNotMoveOnEndsBothWalks)
{
    StuckSignal signal;
    CTable table(0);
    EXPECT_EQ(table.InsertFollowingCells(signal, 0, 0, CTable::kUpperLimit, 50), CTable::kUpperLimit);
    EXPECT_EQ(signal.locks, 2);
    EXPECT_EQ(signal.held, 0);
    signal.locks = 0;
    CTable before(500);
    EXPECT_EQ(before.InsertPrecedingCells(signal, 0, 500, 0, 50), 0);
    EXPECT_EQ(signal.locks, 2);
    EXPECT_EQ(signal.held, 0);
    EXPECT_EQ(Times(before), (std::vector<std::int64_t>{10, 20}));
}

// Counts the blocks a walk locks, forwarding to the real signal.
class CountingSignal : public StuckSignal {
public:
    explicit CountingSignal(CSignal& signal) : m_signal(signal) {}
    std::int64_t GetEndTime() const override { return m_signal.GetEndTime(); }
    int LockBlock(std::int64_t* time, std::int64_t* blockEnd, const void** data, const std::int64_t** times,
                  std::int64_t* firstIndex) override
    {
        ++locks;
        return m_signal.LockBlock(time, blockEnd, data, times, firstIndex);
    }
    void Unlock() override { m_signal.Unlock(); }
    std::wstring& GetValueText(std::wstring& out, int index, bool controls) override
    {
        return m_signal.GetValueText(out, index, controls);
    }

private:
    CSignal& m_signal;
};

TEST_F(TableRowsTest, APageAtTheEndOfALongSignalLocksOnlyTheBlocksAroundIt)
{
    std::vector<std::int64_t> times(1'000'000);
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = 1000 + static_cast<std::int64_t>(i) * 10;
    Open({times});
    CountingSignal signal(*document->GetSignals()[0]);
    CTable table(times.back());
    table.InsertFollowingCells(signal, 0, times.back() - 400, CTable::kUpperLimit, 50);
    table.InsertPrecedingCells(signal, 0, times.back() - 400, 0, 49);
    EXPECT_EQ(table.GetRows().size(), 90u);
    EXPECT_LE(signal.locks, 4);
    EXPECT_EQ(table.GetRows().rbegin()->second.Cells.front().Text, L"999999");
}

// Blocks the document's store has read from the file so far.
std::uint64_t BlocksLoaded(CKelvoraDoc& document)
{
    DM::TraceStatus status;
    document.GetTraceFile().GetTrace()->GetStatus(status);
    return status.blocksLoaded;
}

// Every shown signal's blocks that hold samples in [from, to], locked one
// after the other as the graph reads them.
void LockBlocksOf(CKelvoraDoc& document, std::int64_t from, std::int64_t to)
{
    for (CSignal* signal : document.GetSignals()) {
        std::int64_t time = from;
        while (time <= to) {
            std::int64_t end = 0;
            const void* data = nullptr;
            const std::int64_t* times = nullptr;
            std::int64_t first = 0;
            const std::int64_t start = time;
            const int count = signal->LockBlock(&time, &end, &data, &times, &first);
            signal->Unlock();
            if (count <= 0 || end <= start)
                break;
            time = end;
        }
    }
}

// A fresh page in the middle of long signals reads from the file just the
// blocks that hold its rows, into the cache every other reader uses: the
// rows' blocks read directly in another fresh document are as many, and
// afterwards neither those reads nor the next page, which shares the
// blocks, read any block again.
TEST_F(TableRowsTest, AFreshPageReadsOnlyTheBlocksOfItsRowsAndOnlyOnce)
{
    std::vector<std::int64_t> fast(1'000'000);
    std::vector<std::int64_t> slow(700'000);
    for (std::size_t i = 0; i < fast.size(); ++i)
        fast[i] = 1000 + static_cast<std::int64_t>(i) * 10;
    for (std::size_t i = 0; i < slow.size(); ++i)
        slow[i] = 1003 + static_cast<std::int64_t>(i) * 14;
    Open({fast, slow});
    const std::int64_t middle = fast[fast.size() / 2];
    constexpr int kRows = 50;

    const std::uint64_t beforePage = BlocksLoaded(*document.document);
    const CTable page(document.document.get(), middle, kRows, false);
    const std::uint64_t pageBlocks = BlocksLoaded(*document.document) - beforePage;
    const std::int64_t firstRow = page.GetRows().begin()->first;
    const std::int64_t lastRow = page.GetRowTime(kRows - 1);
    ASSERT_LT(firstRow, middle);
    ASSERT_GT(lastRow, middle);
    // At least a time and a value block per signal.
    EXPECT_GE(pageBlocks, 4u);

    // A copy of its own: documents of one file share their store.
    WriteSignals(Path("direct.kvtrace"), {fast, slow});
    OpenDocument direct;
    ASSERT_TRUE(direct->OnOpenDocument(Path("direct.kvtrace").wstring()));
    const std::uint64_t beforeDirect = BlocksLoaded(*direct.document);
    LockBlocksOf(*direct.document, firstRow, lastRow);
    EXPECT_EQ(BlocksLoaded(*direct.document) - beforeDirect, pageBlocks);

    const std::uint64_t afterPage = BlocksLoaded(*document.document);
    LockBlocksOf(*document.document, firstRow, lastRow);
    const CTable next(document.document.get(), page.GetRowTime(kRows / 2), kRows, false);
    EXPECT_EQ(next.GetRowTime(0), page.GetRowTime(kRows / 2));
    EXPECT_EQ(BlocksLoaded(*document.document), afterPage);
}

} // namespace
} // namespace app_test
