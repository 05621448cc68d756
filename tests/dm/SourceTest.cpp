/*
 * Tests a Source as the owner of signal slots. AddSignal places each new signal in a free slot and
 * notifies the registered listeners on the calling thread, while a full source or a read-only
 * store refuses new signals. LoadRecord accepts or rejects crafted source records by their signal
 * indexes and index blocks. SourceRef and SignalRef wrap a source and its signals, keeping one
 * cached handle per slot.
 */
#include "SignalStoreFixture.h"

#include "core/CXmlArchive.h"
#include "dm/ISignalListChangeListener.h"
#include "dm/SignalRef.h"
#include "dm/SourceRef.h"

#include <thread>

namespace {

using SourceTest = SignalStoreFixture;

// Counts notifications and records the thread that sent the most recent one.
class CountingListener : public DM::ISignalListChangeListener {
public:
    void OnSignalListChanged() override
    {
        ++calls;
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    std::thread::id thread;
};

// Builds a minimal signal record with no samples. indexBlock sets DirBlockId, so tests can give
// two signals the same index block or different ones.
std::string SignalElement(const std::string& attributes, int indexBlock = 2)
{
    return "<Signal" + attributes +
           "><Name>S</Name><Type>1</Type><MinTime>0</MinTime><MaxTime>0</MaxTime><Samples>0</Samples>"
           "<DirBlockId>" + std::to_string(indexBlock) +
           "</DirBlockId><DataBlockId>0</DataBlockId><TimeBlockId>0</TimeBlockId></Signal>";
}

std::string SourceText(const std::string& signals)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Source><Name>Bus</Name><TypeName>CAN</TypeName>"
           "<TypeIndex>3</TypeIndex>" +
           signals + "</Source>";
}

TEST_F(SourceTest, SlotsFillInOrderUntilFull)
{
    CountingListener listener;
    source->AddListener(&listener);
    // A new source offers 512 slots, and each AddSignal here takes the next slot and notifies the
    // listener once.
    EXPECT_EQ(source->GetSignalSlotCount(), 512u);
    DM::Signal* s = nullptr;
    for (uint32_t i = 0; i < 512; ++i) {
        s = nullptr;
        ASSERT_EQ(source->AddSignal(s, L"S", 1, 1, false), 0u);
        ASSERT_EQ(s->GetIndex(), i);
    }
    EXPECT_EQ(listener.calls, 512);
    EXPECT_EQ(listener.thread, std::this_thread::get_id());
    s = nullptr;
    // The 513th signal fails with code 9, leaves the out pointer null and sends no notification.
    EXPECT_EQ(source->AddSignal(s, L"S", 1, 1, false), 9u);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(listener.calls, 512);
    // An out argument already set is refused.
    DM::Signal* set = source->GetSignal(0);
    EXPECT_EQ(source->AddSignal(set, L"S", 1, 1, false), 11u);
}

TEST_F(SourceTest, RemovedListenersAreNotToldAnyMore)
{
    CountingListener kept, removed;
    source->AddListener(&kept);
    source->AddListener(&removed);
    source->RemoveListener(&removed);
    DM::Signal* s = nullptr;
    ASSERT_EQ(source->AddSignal(s, L"S", 1, 1, false), 0u);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(removed.calls, 0);
}

TEST_F(SourceTest, RecordRoundTrip)
{
    source->SetDescription(L"front axle");
    Add(L"A", 8);
    Add(L"B", -1);
    Reopen();
    EXPECT_EQ(source->GetName(), L"Bus");
    EXPECT_EQ(source->GetTypeName(), L"CAN");
    // The type index reads back as 1, the value the fixture passed when it created the source.
    EXPECT_EQ(source->GetTypeIndex(), 1);
    EXPECT_EQ(source->GetDescription(), L"front axle");
    ASSERT_NE(source->GetSignal(0), nullptr);
    ASSERT_NE(source->GetSignal(1), nullptr);
    EXPECT_EQ(source->GetSignal(1)->GetName(), L"B");
    EXPECT_TRUE(source->GetSignal(1)->IsVaryingSize());
    EXPECT_EQ(source->GetSignal(2), nullptr);
    EXPECT_EQ(source->GetSignalCount(), 2);

    // An empty description is left out of the written record entirely.
    source->SetDescription(L"");
    CXmlArchive ar(true);
    source->WriteRecord(ar);
    EXPECT_EQ(ar.GetOutput().find("Description"), std::string::npos);
}

TEST_F(SourceTest, CraftedRecords)
{
    struct Case {
        const char* what;
        std::string text;
        bool loads;
    };
    // Signal indexes up to 65535 load. A record fails to load if any signal has an index of 65536
    // or more, a negative or missing index, or no Name, or if two signals share one slot or one
    // index block.
    const Case cases[] = {
        {"no Description", SourceText(""), true},
        {"duplicate index", SourceText(SignalElement(" index=\"1\"", 2) + SignalElement(" index=\"1\"", 3)), false},
        // One signal named twice: two signals would write one index block.
        {"one index block in two slots", SourceText(SignalElement(" index=\"1\"") + SignalElement(" index=\"4\"")),
         false},
        {"two slots with index blocks of their own",
         SourceText(SignalElement(" index=\"1\"", 2) + SignalElement(" index=\"4\"", 3)), true},
        {"missing index", SourceText(SignalElement("")), false},
        {"empty Signal", SourceText("<Signal index=\"2\" />"), false},
        {"index 65535", SourceText(SignalElement(" index=\"65535\"")), true},
        {"index 65536", SourceText(SignalElement(" index=\"65536\"")), false},
        {"index 4000000000", SourceText(SignalElement(" index=\"4000000000\"")), false},
        {"negative index", SourceText(SignalElement(" index=\"-1\"")), false},
        {"signal without Name", SourceText("<Signal index=\"0\"><Type>1</Type></Signal>"), false},
        {"no Source", "<Trace />", false},
        {"no TypeIndex", "<Source><Name>Bus</Name><TypeName>CAN</TypeName></Source>", false},
    };
    // The last argument is the source's own slot, which is accepted up to 255 and refused at 256.
    EXPECT_NE(DM::Source::LoadRecord(SourceText(""), 5, &context, 255), nullptr);
    EXPECT_EQ(DM::Source::LoadRecord(SourceText(""), 5, &context, 256), nullptr);
    for (const auto& c : cases) {
        // Every case loads as block 5 in source slot 2, and any record that loads has an empty
        // description.
        auto loaded = DM::Source::LoadRecord(c.text, 5, &context, 2);
        EXPECT_EQ(loaded != nullptr, c.loads) << c.what;
        if (loaded) {
            EXPECT_EQ(loaded->GetDescription(), L"") << c.what;
            EXPECT_EQ(loaded->GetBlockId(), 5u) << c.what;
        }
    }
}

TEST_F(SourceTest, HighSlotsGrowTheSlotVectorAndNewSignalsWrapToZero)
{
    auto loaded =
        DM::Source::LoadRecord(SourceText(SignalElement(" index=\"3\"", 2) + SignalElement(" index=\"700\"", 3)), 5, &context, 2);
    ASSERT_NE(loaded, nullptr);
    // A signal at index 700 grows the slot count to 701, and its link id carries source slot 2 and
    // signal slot 700.
    EXPECT_EQ(loaded->GetSignalSlotCount(), 701u);
    EXPECT_EQ(loaded->GetSignalCount(), 2);
    ASSERT_NE(loaded->GetSignal(700), nullptr);
    const DM::LinkId link = *loaded->GetSignal(700)->GetLinkIdBytes();
    EXPECT_EQ(link.sourceSlot, 2u);
    EXPECT_EQ(static_cast<uint16_t>(link.signalSlot), 700u);
    DM::Signal* s = nullptr;
    // Slots 0 to 2 are free, and the new signal takes slot 0.
    ASSERT_EQ(loaded->AddSignal(s, L"New", 1, 1, false), 0u);
    EXPECT_EQ(s->GetIndex(), 0u);
}

TEST_F(SourceTest, HandlesAreCachedPerSlot)
{
    DM::SourceRef ref(source.get());
    DM::SignalRef* a = nullptr;
    ASSERT_EQ(ref.AddSignal(a, L"A", 13, 8, false), 0u);
    ASSERT_NE(a, nullptr);
    DM::SignalRef* again = a;
    EXPECT_EQ(ref.AddSignal(again, L"B", 13, 8, false), 11u);
    // The handle is cached per slot, so GetSignal(0) returns the same pointer that AddSignal gave
    // out.
    EXPECT_EQ(ref.GetSignal(0), a);
    EXPECT_EQ(ref.GetSignal(1), nullptr);
    EXPECT_EQ(ref.GetSignal(100000), nullptr);
    EXPECT_EQ(a->GetName(), L"A");

    const double v = 2.5;
    EXPECT_EQ(a->AddSample(&v, 8, 10), 0u);
    // A size of 4 for an 8-byte signal fails with code 14 and adds no sample.
    EXPECT_EQ(a->AddSample(&v, 4, 11), 14u);
    EXPECT_EQ(source->GetSignal(0)->GetSampleCount(), 1);
    a->SetComment(L"c");
    EXPECT_EQ(source->GetSignal(0)->GetComment(), L"c");
    ref.ClearSignalRefs();
    // After the cache is cleared, GetSignal still returns a handle for the occupied slot.
    EXPECT_NE(ref.GetSignal(0), nullptr);
}

TEST_F(SourceTest, ReadOnlyStoreRefusesNewSignals)
{
    Add(L"A", 1);
    Reopen();
    // The block file is reopened read-only, after which AddSignal fails with 11 and slot 1 stays
    // empty.
    ASSERT_EQ(blocks->Reopen(true), 0u);
    DM::Signal* s = nullptr;
    EXPECT_EQ(source->AddSignal(s, L"B", 1, 1, false), 11u);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(source->GetSignal(1), nullptr);
}

} // namespace
