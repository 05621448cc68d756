// A trace whose signal record gives a value type a sample size that type
// does not have, as a damaged or foreign record may: the viewer shows that
// signal without values instead of reading values past the samples a block
// holds, and the other signals as they are.

#include "DocumentTestSupport.h"

#include "../../dm/TraceTestSupport.h"

#include "signals/CSignal.h"

#include <cstring>

using namespace app_test;

namespace {

class SampleSizeMismatch : public ScratchFolder {
protected:
    TestHost host;
    MessageBoxes boxes;
};

TEST_F(SampleSizeMismatch, ASignalWhoseSamplesAreTooShortForItsTypeShowsNoValues)
{
    constexpr std::int64_t Samples = 3000;
    const std::filesystem::path path = Path("short-doubles.kvtrace");
    // Both signals are stored as DOUBLE; the first with 4-byte samples.
    trace_test::WriteTrace(path, {4, 8}, Samples);
    OpenDocument document;
    ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
    document->SetPathName(path.wstring(), false);
    for (int round = 0; round < 100; ++round)
        document->UpdateSignals(false);
    const std::vector<CSignal*> signals = document->GetSignals();
    ASSERT_EQ(signals.size(), 2u);
    for (int index : {0, 1, static_cast<int>(Samples - 1)}) {
        std::wstring text;
        EXPECT_EQ(signals[0]->GetValueText(text, index, false), L"") << index;
        const trace_test::Bytes bytes = trace_test::ValueOf(1, index, 8);
        double expected = 0;
        std::memcpy(&expected, bytes.data(), sizeof expected);
        double shown = 0;
        std::int64_t time = 0;
        ASSERT_TRUE(signals[1]->GetSampleAt(index, &time, nullptr, &shown)) << index;
        EXPECT_EQ(shown, expected) << index;
    }
    document->OnCloseDocument();
}

} // namespace
