// A closed trace one of whose data blocks still passes its checksum but
// whose content is damaged, through a whole session: the damage is reported
// as what it is, the close leaves the file to be repaired, the next open
// offers the repair, and the repaired copy holds every block that still
// reads and the session's flags.

#include "DamagedTrace.h"
#include "DocumentTestSupport.h"

#include "dm/TraceFileProbe.h"
#include "kelvora-app/flags/CFlag.h"
#include "platform/Resources.h"

#include <map>

using namespace app_test;
using blockfile_test::Bytes;
using trace_test::Sample;

namespace {

constexpr UINT kStorageErrorText = 170;
constexpr UINT kStaysAsItIsText = 172;
constexpr std::int64_t kSamples = kDamagedTraceSamples;
constexpr std::uint32_t kSize = kDamagedTraceSampleSize;
constexpr std::uint32_t kDamagedSignal = 1;
constexpr std::size_t kDamagedEntry = 5;

// A damaged trace, viewed once before its damage (it holds the document's
// settings). Answers the samples of the damaged block, [first, end).
std::pair<std::int64_t, std::int64_t> WriteDamagedTrace(const std::filesystem::path& path, Damage damage)
{
    WriteTwoSignalTrace(path, damage);
    {
        // While an error is stored no block can be made, so a first session
        // that met the damage before it stored its settings could not keep them.
        OpenDocument viewed;
        EXPECT_TRUE(viewed->OnOpenDocument(path.wstring()));
        viewed->SetPathName(path.wstring(), false);
        viewed->OnCloseDocument();
    }
    return DamageDataBlock(path, kDamagedSignal, kDamagedEntry, damage);
}

// Reads every block of every stored signal as the views do: a block that
// fails is reported by the document's next update, which lets reading go on.
void ReadEverySignal(CKelvoraDoc& document)
{
    DM::Source* source = document.GetTraceFile().GetTrace()->GetSource(0);
    for (std::uint32_t s = 0; s < 2; ++s) {
        DM::Signal* signal = source->GetSignal(s);
        for (std::int64_t next = 0; next < kSamples;) {
            std::int64_t first = next, count = 0;
            const std::uint8_t* data = nullptr;
            std::uint32_t length = 0;
            DM::StampView stamps;
            if (signal->FindBlockBySample(first, data, length, stamps, count) == 0 && count > 0) {
                next = first + count;
            } else {
                document.UpdateSignals(false);
                ++next;
            }
        }
        (void)signal->ReleaseReadBlocks();  // nothing held is no failure here
    }
}

class DamagedBlockSession : public ScratchFolder, public ::testing::WithParamInterface<Damage> {
protected:
    // The program never merges time blocks; merging while the session runs
    // would make the file's layout depend on the machine's pace.
    void SetUp() override
    {
        ScratchFolder::SetUp();
        m_mergeBudget = DM::TimeMergeBudget;
        DM::TimeMergeBudget = 0;
    }
    void TearDown() override
    {
        DM::TimeMergeBudget = m_mergeBudget;
        ScratchFolder::TearDown();
    }

    // Opens, reads every signal, adds a flag and closes, as a user's session does.
    void RunSession(const std::filesystem::path& path, bool viewing)
    {
        OpenDocument document;
        document->SetOpenForViewing(viewing);
        ASSERT_TRUE(document->OnOpenDocument(path.wstring()));
        document->SetPathName(path.wstring(), false);
        ReadEverySignal(*document.document);
        ASSERT_TRUE(document->GetFlagList().AddFlag(L"session flag", trace_test::StartTime + 100 * trace_test::Period));
        document->OnCloseDocument();
    }

    TestHost host;
    MessageBoxes boxes;

private:
    std::uint32_t m_mergeBudget = 0;
};

TEST_P(DamagedBlockSession, IsRepairedAtTheNextOpenAndTheCopyHoldsEveryBlockThatReads)
{
    const std::filesystem::path path = Path("damaged.kvtrace");
    const auto [lostFirst, lostEnd] = WriteDamagedTrace(path, GetParam());
    ASSERT_NO_FATAL_FAILURE(RunSession(path, false));

    // One message, the storage error, which says what happens: the file is
    // repaired when it is opened next; the close does not say otherwise.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind(plat::LoadString(kStorageErrorText), 0), 0u) << boxes.shown[0].text;
    EXPECT_EQ(DM::ProbeTraceFile(path).condition, DM::TraceFileCondition::NotClosed);

    // The next open offers the repair (declined here: no document, no message).
    boxes.shown.clear();
    {
        OpenDocument document;
        EXPECT_FALSE(document->OnOpenDocument(path.wstring()));
    }
    EXPECT_EQ(host.repairs, std::vector<std::wstring>{path.wstring()});
    EXPECT_TRUE(boxes.shown.empty());

    // The copy holds every sample outside the damaged block; of that block
    // it holds what still reads, no sample with a wrong value, and the rest
    // at most without values. It keeps the session's flag.
    const std::filesystem::path repaired = Path("repaired.kvtrace");
    ASSERT_NO_FATAL_FAILURE(trace_test::RepairToTheEnd(path, repaired));

    DM::Trace copy;
    ASSERT_EQ(copy.Open(repaired, false, true), 0u);
    for (std::uint32_t s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        std::map<std::int64_t, Bytes> read;
        for (const Sample& sample : trace_test::ReadSamples(copy.GetSource(0)->GetSignal(s)))
            if ((sample.stamp & DM::NoValueFlag) == 0)
                read[sample.stamp] = sample.bytes;
        for (std::int64_t k = 0; k < kSamples; ++k) {
            const auto found = read.find(trace_test::RegularStamp(k));
            const bool lost = s == kDamagedSignal && k >= lostFirst && k < lostEnd;
            if (found != read.end())
                ASSERT_EQ(found->second, trace_test::ValueOf(s, k, kSize)) << "sample " << k;
            else
                ASSERT_TRUE(lost) << "sample " << k << " is missing";
            read.erase(trace_test::RegularStamp(k));
        }
        EXPECT_TRUE(read.empty()) << read.size() << " samples the trace never held";
    }
    std::string record;
    ASSERT_EQ(copy.ReadMetaData(0, record), 0u);
    EXPECT_NE(record.find("session flag"), std::string::npos);
    EXPECT_EQ(copy.Close(), 0u);
}

// In viewing mode nothing can be marked: the message says that the file
// stays as it is, and it does.
TEST_P(DamagedBlockSession, InViewingModeStaysAsItIsAndSaysSo)
{
    const std::filesystem::path path = Path("viewed.kvtrace");
    WriteDamagedTrace(path, GetParam());
    const Bytes before = blockfile_test::ReadAll(path);
    ASSERT_NO_FATAL_FAILURE(RunSession(path, true));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind(plat::LoadString(kStaysAsItIsText), 0), 0u) << boxes.shown[0].text;
    EXPECT_EQ(blockfile_test::ReadAll(path), before);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedBlockSession, ::testing::Values(Damage::Undecodable, Damage::TooShort),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return info.param == Damage::Undecodable ? std::string("Undecodable")
                                                                      : std::string("TooShort");
                         });

} // namespace
