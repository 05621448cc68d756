/*
 * Tests the free functions that group signals into stacks, find shown neighbours, move selected
 * signals to a drop index and count print pages. All of them work on the document's own signal
 * array. Each test opens a fresh trace of two-sample signals named s0, s1 and so on. It sets flags
 * from one state string per signal and renumbers the stacks, then reads the result back as names,
 * with "+" marking a signal stacked with the next.
 */
#include "DocumentTestSupport.h"

#include "kelvora-app/views/SignalStacks.h"
#include "core/TextHelpers.h"

#include <string>
#include <vector>

using namespace app_test;

namespace {

// Documents of n signals; a state string sets them up, one letter a signal:
// "b" background (stacked with the next shown one), "s" selected, "h"
// hidden, "-" plain; letters may combine within brackets, e.g. "[bs]".
class SignalStacksTest : public ScratchFolder {
protected:
    // The document's own array, which the stack operations re-order in place.
    std::vector<CSignal*>& Open(OpenDocument& into, int count)
    {
        // Every signal gets the same two samples; only the count matters here.
        std::vector<std::vector<std::int64_t>> signals(std::size_t(count), std::vector<std::int64_t>{10, 20});
        // The counter gives each open call its own file, so several documents can be open in one
        // test.
        const auto path = Path("stacks" + std::to_string(++opened) + ".kvtrace");
        WriteTrace(path, {{L"a", signals}});
        EXPECT_TRUE(into->OnOpenDocument(path.wstring()));
        // The array is handed out writable because the stack functions reorder it in place.
        return const_cast<std::vector<CSignal*>&>(into->GetSignals());
    }
    std::vector<CSignal*>& Open(int count) { return Open(document, count); }
    static void Apply(const std::vector<CSignal*>& signals, const std::vector<std::string>& states)
    {
        // states must have an entry for every signal.
        for (std::size_t i = 0; i < signals.size(); ++i) {
            const std::string& state = states[i];
            signals[i]->SetBackground(state.find('b') != std::string::npos);
            signals[i]->SetSelected(state.find('s') != std::string::npos);
            signals[i]->SetShown(state.find('h') == std::string::npos);
        }
        NumberStacks(signals);
    }
    // Names in order, a "+" after each signal stacked with the next.
    static std::string Order(const std::vector<CSignal*>& signals)
    {
        std::string text;
        for (CSignal* signal : signals) {
            const std::wstring name = signal->GetName();
            text += WideToUtf8(name) + (signal->IsBackground() ? "+" : " ");
        }
        return text;
    }

    TestHost host;
    MessageBoxes boxes;
    OpenDocument document;
    int opened = 0;
};

TEST_F(SignalStacksTest, StacksAreNumberedFromTheirFlagsAndShownNeighboursFound)
{
    std::vector<CSignal*>& signals = Open(5);
    Apply(signals, {"b", "s", "-", "bs", "-"});
    // "b" on s0 stacks it with s1, and "bs" on s3 stacks it with s4, giving stacks 0 and 1. s2
    // belongs to no stack and gets −1. The first and last selected signals are s1 and s3.
    const StackNumbering numbering = NumberStacks(signals);
    EXPECT_EQ(numbering.Stacks, 2);
    EXPECT_EQ(numbering.FirstSelected, signals[1]);
    EXPECT_EQ(numbering.LastSelected, signals[3]);
    const int expected[] = {0, 0, -1, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(signals[std::size_t(i)]->GetStackIndex(), expected[i]) << i;

    // Stepping off either end returns −1, and a hidden signal is skipped in both directions.
    EXPECT_EQ(NextShownSignal(signals, 0, -1), -1);
    EXPECT_EQ(NextShownSignal(signals, 4, 1), -1);
    signals[1]->SetShown(false);
    EXPECT_EQ(NextShownSignal(signals, 0, 1), 2);
    EXPECT_EQ(NextShownSignal(signals, 2, -1), 0);
}

TEST_F(SignalStacksTest, DropBehindAStackedSignalJoinsItsStackBehindItsLastDoesNot)
{
    struct Case {
        int dropIndex;
        const char* order;
    };
    const Case cases[] = {
        {1, "s0+s3+s4+s1 s2 "},
        {2, "s0+s1 s3 s4 s2 "},
        {0, "s3 s4 s0+s1 s2 "},
        {99, "s0+s1 s2 s3 s4 "},
    };
    for (const Case& c : cases) {
        OpenDocument fresh;
        std::vector<CSignal*>& signals = Open(fresh, 5);
        Apply(signals, {"b", "-", "-", "s", "s"});
        CSignal* focused = signals[4];
        const int focus = DropSelectedSignals(signals, c.dropIndex, focused);
        EXPECT_EQ(Order(signals), c.order) << c.dropIndex;
        ASSERT_GE(focus, 0);
        // The returned index is where the focused signal ended up.
        EXPECT_EQ(signals[std::size_t(focus)], focused);
    }
}

TEST_F(SignalStacksTest, HiddenSignalsKeepTheirPlaceBeforeTheDropPoint)
{
    std::vector<CSignal*>& signals = Open(4);
    Apply(signals, {"-", "h", "-", "s"});
    // With no focused signal the result is −1. Dropping at 2 leaves the order as it was, while
    // dropping at 1 puts s3 ahead of the hidden s1.
    EXPECT_EQ(DropSelectedSignals(signals, 2, nullptr), -1);
    EXPECT_EQ(Order(signals), "s0 s1 s2 s3 ");
    Apply(signals, {"-", "h", "-", "s"});
    DropSelectedSignals(signals, 1, nullptr);
    EXPECT_EQ(Order(signals), "s0 s3 s1 s2 ");
}

TEST_F(SignalStacksTest, PagesCountStacksAsOneEntryAndBreakOnlyAfterAnEntry)
{
    std::vector<CSignal*>& signals = Open(3);
    for (CSignal* signal : signals) {
        signal->SetPlotHeight(40);
        signal->SetColumnWidth(100);
    }
    ASSERT_EQ(signals[0]->GetPlotHeight(), 40);
    Apply(signals, {"h", "h", "h"});
    // With every signal hidden the count is 1, and both the −1 call and the 10-with-20 call give
    // 0.
    EXPECT_EQ(CountSignalPages(signals, 100, 100, 0, 5, false, 1.0), 1) << "nothing shown";
    EXPECT_EQ(CountSignalPages(signals, -1, 100, 0, 5, false, 1.0), 0);
    EXPECT_EQ(CountSignalPages(signals, 100, 10, 20, 5, false, 1.0), 0);

    Apply(signals, {"-", "-", "-"});
    EXPECT_EQ(CountSignalPages(signals, 30, 30, 0, 0, false, 1.0), 3) << "each entry larger than a page";
    // Each entry takes its 40 pixels plus 5, so two entries fill the first page of 100 and the
    // third needs a second page.
    EXPECT_EQ(CountSignalPages(signals, 100, 100, 0, 5, false, 1.0), 2) << "45 + 45, then 40";
    // With columns of width 100, three entries need two pages at scale 1.0 but fit on one at scale
    // 0.5.
    EXPECT_EQ(CountSignalPages(signals, 250, 250, 0, 0, true, 1.0), 2) << "columns of 100";
    EXPECT_EQ(CountSignalPages(signals, 250, 250, 0, 0, true, 0.5), 1);

    // A stack of three: 15 + 15 + 40 = 70, one entry.
    Apply(signals, {"b", "b", "-"});
    // The three stacked signals count as one entry of 70 pixels. A page of exactly 70 gives one
    // page, and the fourth argument of 10 adds none.
    EXPECT_EQ(CountSignalPages(signals, 70, 70, 0, 0, false, 1.0), 1);
    EXPECT_EQ(CountSignalPages(signals, 70, 70, 10, 0, false, 1.0), 1)
        << "no extra page for room after a lone entry";
}

} // namespace
