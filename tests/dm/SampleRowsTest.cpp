/*
 * Checks that writing runs of rows across several signals through a source reference stores the
 * same bytes, times, counts and block entries as appending one sample at a time. Layout builds
 * four signals on a source, with the first acting as a time base for the next two, and Rows makes
 * fixed times, bytes and no-value flags that both write paths read. Further tests check that a
 * signal releasing its blocks after each run still reports how much room its open block has left,
 * even after a reopen. They also check that refused runs leave every signal unchanged.
 */
#include "SignalStoreFixture.h"

#include "dm/SampleColumn.h"
#include "dm/SourceRef.h"

#include <cstring>
#include <numeric>

namespace {

using SampleRowsTest = SignalStoreFixture;

// 300 rows span many blocks under the first test's block target, for example 15 blocks of 20 base
// samples.
constexpr uint32_t kRows = 300;

// A time base of 2-byte samples with dependents of 8 and 4 bytes (the
// 4-byte one with rows without value), and a 1-byte signal with own times.
struct Layout {
    // Adds S0 to S3 with sample sizes 2, 8, 4 and 1 bytes, then ties S1 and S2 to S0's time stamps
    // while S3 keeps its own.
    explicit Layout(DM::Source& source)
    {
        const int64_t sizes[] = {2, 8, 4, 1};
        for (int i = 0; i < 4; ++i) {
            DM::Signal* s = nullptr;
            EXPECT_EQ(source.AddSignal(s, L"S" + std::to_wstring(i), 1, sizes[i], false), 0u);
            signals.push_back(s);
        }
        // S0 links to its own index to become the base that S1 and S2 then link to.
        EXPECT_EQ(signals[0]->ShareTimeWith(signals[0]->GetIndex()), 0u);
        EXPECT_EQ(signals[1]->ShareTimeWith(signals[0]->GetIndex()), 0u);
        EXPECT_EQ(signals[2]->ShareTimeWith(signals[0]->GetIndex()), 0u);
    }
    std::vector<DM::Signal*> signals;
};

struct Rows {
    Rows()
    {
        for (uint32_t r = 0; r < kRows; ++r) {
            // Stamps rise by 3 from 100, so row 299 is stamped 997.
            times.push_back(100 + 3 * int64_t{r});
            for (size_t c = 0; c < 4; ++c) {
                const uint32_t size = sizes[c];
                for (uint32_t b = 0; b < size; ++b)
                    values[c].push_back(static_cast<uint8_t>(r * 7 + c * 31 + b));
            }
            // Columns 0 and 1 leave their flag vectors empty, so every one of their rows has a
            // value; column 2 lacks values on rows 2, 7, 12 and so on.
            noValue[2].push_back(r % 5 == 2);
            // The last rows have no value: the last valued sample lies before them.
            noValue[3].push_back(r % 11 == 0 || r >= kRows - 3);
        }
    }
    // Columns are stored flat, so a row starts at row times sample size, for example column 1, row
    // 3 starts at byte 24.
    const uint8_t* Value(size_t column, uint32_t row) const { return values[column].data() + row * sizes[column]; }
    // A null pointer tells both write paths that the column has a value on every row.
    const uint8_t* NoValue(size_t column) const { return noValue[column].empty() ? nullptr : noValue[column].data(); }

    uint32_t sizes[4] = {2, 8, 4, 1};
    std::vector<int64_t> times;
    std::vector<uint8_t> values[4];
    std::vector<uint8_t> noValue[4];
};

TEST_F(SampleRowsTest, RunsOfRowsStoreWhatSingleAppendsStore)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> calls; // rows per call, repeated
        // Zero makes the last case run with blocks that are not kept pinned.
        uint32_t pinnedLimit = 512;
    };
    const Case cases[] = {
        {"row by row", {1}},
        {"calls of 7 rows", {7}},
        {"all rows in one call", {kRows}},
        {"mixed calls", {3, 150, 1, 146}},
        {"blocks not kept pinned", {64}, 0},
    };
    // Blocks close after 5 samples of the 8-byte dependent and 20 of the base.
    DM::DataBlockTarget = 4 + 8 * 5;
    const Rows rows;
    // Each source needs its own slot, so every case takes two new ones.
    int32_t slot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DM::PinnedSignalLimit = c.pinnedLimit;
        DM::Source single(L"Single", L"CAN", 1, &context, slot++);
        DM::Source batched(L"Batched", L"CAN", 1, &context, slot++);
        const Layout expected(single), actual(batched);

        for (uint32_t r = 0; r < kRows; ++r)
            for (size_t col = 0; col < 4; ++col) {
                const uint8_t* noValue = rows.NoValue(col);
                // The single-sample path marks a row without a value by passing a null value
                // pointer, while the run path passes the flag bytes instead.
                const bool empty = noValue && noValue[r];
                ASSERT_EQ(expected.signals[col]->AddSample(empty ? nullptr : rows.Value(col, r), rows.sizes[col],
                                                           rows.times[r]),
                          0u);
            }

        DM::SourceRef ref(&batched);
        // The own-time signal first: the base must still reach its dependents first.
        const size_t order[] = {3, 1, 0, 2};
        for (uint32_t done = 0, call = 0; done < kRows; ++call) {
            // Call sizes cycle and the last one is clipped, for example calls of 7 make 42 full
            // calls and then one of 6 rows.
            const uint32_t count = std::min(c.calls[call % c.calls.size()], kRows - done);
            std::vector<DM::SampleColumn> columns;
            for (size_t col : order) {
                const uint8_t* noValue = rows.NoValue(col);
                // Values start at done times the sample size, and the flags start at done because
                // there is one flag byte per row.
                columns.push_back({actual.signals[col]->GetIndex(), rows.Value(col, done),
                                   noValue ? noValue + done : nullptr});
            }
            ASSERT_EQ(ref.AddSampleRows(columns, rows.times.data() + done, count), 0u);
            done += count;
        }

        for (size_t col = 0; col < 4; ++col) {
            SCOPED_TRACE(testing::Message() << "column " << col);
            DM::Signal* want = expected.signals[col];
            DM::Signal* got = actual.signals[col];
            EXPECT_EQ(ReadAll(got), ReadAll(want));
            EXPECT_EQ(got->GetSampleCount(), int64_t{kRows});
            EXPECT_EQ(got->GetMinTime(), want->GetMinTime());
            EXPECT_EQ(got->GetMaxTime(), want->GetMaxTime());
            EXPECT_EQ(got->GetLastValueSample(), want->GetLastValueSample());
            // Block entries must match in number, first sample and start time, so runs must close
            // blocks where single appends do.
            const auto gotEntries = Entries(got), wantEntries = Entries(want);
            ASSERT_EQ(gotEntries.size(), wantEntries.size());
            for (size_t e = 0; e < gotEntries.size(); ++e) {
                EXPECT_EQ(gotEntries[e].firstSample, wantEntries[e].firstSample) << "entry " << e;
                EXPECT_EQ(gotEntries[e].startTime, wantEntries[e].startTime) << "entry " << e;
            }
        }
        // Row 296 is the last row of column 3 with a value, because rows 297 to 299 have none and
        // 296 is not a multiple of 11.
        EXPECT_EQ(actual.signals[3]->GetLastValueSample(), int64_t{kRows} - 4);
    }
}

// A signal that may not keep its blocks pinned releases them after every
// run; the next run must still be as long as its open block allows, not a
// single sample.
TEST_F(SampleRowsTest, UnpinnedOpenBlockStillTellsWhatFits)
{
    DM::DataBlockTarget = 4 + 4 * 10; // ten 4-byte samples per block
    DM::Signal* s = Add(L"S", 4);
    const uint32_t slot = s->GetIndex();
    s->SetKeepPinned(false);
    std::vector<uint32_t> values(16);
    std::iota(values.begin(), values.end(), 1000u);
    std::vector<int64_t> times(values.size());
    std::iota(times.begin(), times.end(), int64_t{100});
    const auto append = [&](uint32_t from, uint32_t count) {
        return s->AddSamples(reinterpret_cast<const uint8_t*>(values.data() + from), count, times.data() + from,
                             nullptr);
    };

    // An empty signal reports a whole block of 10 samples.
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 10u);
    ASSERT_EQ(append(0, 3), 0u);
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 7u);
    // 3 plus 7 samples fill the block exactly, so the next one starts with all 10 free.
    ASSERT_EQ(append(3, 7), 0u); // fills and closes the first block
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 10u);
    ASSERT_EQ(append(10, 4), 0u);
    // Four samples in the second block leave 6.
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 6u);

    // The open pair of a reopened trace: its length is known once an append pinned it.
    Reopen();
    s = source->GetSignal(slot);
    ASSERT_NE(s, nullptr);
    s->SetKeepPinned(false);
    // Before an append pins the reopened open block, its free space is not known, so only one
    // sample is reported.
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 1u);
    ASSERT_EQ(append(14, 1), 0u);
    // Once pinned, the block holds 5 samples and reports 5 left, the 6 free before the reopen
    // minus the one just added.
    EXPECT_EQ(s->SamplesBeforeBlockEnds(), 5u);
    ASSERT_EQ(append(15, 1), 0u);

    const auto stored = ReadAll(s);
    ASSERT_EQ(stored.size(), values.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].stamp, times[i]);
        uint32_t value = 0;
        ASSERT_EQ(stored[i].bytes.size(), sizeof value);
        std::memcpy(&value, stored[i].bytes.data(), sizeof value);
        EXPECT_EQ(value, values[i]);
    }
    // The 16 samples fill one block of 10 and part of a second.
    EXPECT_EQ(Entries(s).size(), 2u);
}

TEST_F(SampleRowsTest, RefusedRowsStoreNothing)
{
    DM::Signal* own = Add(L"Own", 4);
    DM::Signal* base = Add(L"Base", 4);
    DM::Signal* dependent = Add(L"Dependent", 4);
    DM::Signal* varying = Add(L"Varying", -1);
    ASSERT_EQ(base->ShareTimeWith(base->GetIndex()), 0u);
    ASSERT_EQ(dependent->ShareTimeWith(base->GetIndex()), 0u);
    const uint32_t value = 5;
    // Own holds one sample stamped 50, so a later run must start after 50.
    ASSERT_EQ(own->AddSample(&value, 4, 50), 0u);

    const uint32_t values[3] = {1, 2, 3};
    DM::SourceRef ref(source.get());
    struct Case {
        const char* name;
        std::vector<DM::SampleColumn> columns;
        std::vector<int64_t> times;
        DM::ResultCode code;
    };
    // Every case is refused before anything is written, so all of the sample counts checked below
    // stay as they were.
    const Case cases[] = {
        {"stamps not rising", {{own->GetIndex(), values, nullptr}}, {60, 70, 70}, DM::Result::TimeStampOrder},
        {"stamp before the stored one", {{own->GetIndex(), values, nullptr}}, {50, 60, 70}, DM::Result::TimeStampOrder},
        {"stamp out of range", {{own->GetIndex(), values, nullptr}}, {60, 70, DM::MaxSampleTime + 1},
         DM::Result::TimeStampOrder},
        {"varying sample size", {{varying->GetIndex(), values, nullptr}}, {60, 70, 80}, DM::Result::WrongSampleSize},
        {"free slot", {{40, values, nullptr}}, {60, 70, 80}, DM::Result::BadLink},
        {"dependent without its base", {{dependent->GetIndex(), values, nullptr}}, {60, 70, 80}, DM::Result::BadLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ref.AddSampleRows(c.columns, c.times.data(), 3), c.code);
        EXPECT_EQ(own->GetSampleCount(), 1);
        EXPECT_EQ(dependent->GetSampleCount(), 0);
        EXPECT_EQ(varying->GetSampleCount(), 0);
    }
    // A run longer than its open block is refused by the signal itself.
    DM::DataBlockTarget = 4 + 4 * 2;
    const int64_t times[3] = {60, 70, 80};
    // The three-row run exceeds that room, so the whole run is refused and nothing is stored.
    EXPECT_EQ(own->AddSamples(reinterpret_cast<const uint8_t*>(values), 3, times, nullptr), DM::Result::LimitReached);
    EXPECT_EQ(own->GetSampleCount(), 1);
    EXPECT_EQ(own->SamplesBeforeBlockEnds(), 1u);
    EXPECT_EQ(ReadAll(own).size(), 1u);
}

} // namespace
