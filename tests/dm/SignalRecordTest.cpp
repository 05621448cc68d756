/*
 * Checks how a Signal is written to and loaded from its XML record. Save's element order is
 * compared as text, and a full round trip runs through the source record and Reopen. Further cases
 * cover defaults for optional elements, the refusal of records missing any required element, and
 * the forms a meta data block id element may take. Meta data is also written into blocks of its
 * own, rewritten in the same block, and read back after reopening.
 */
#include "SignalStoreFixture.h"

#include "core/CXmlArchive.h"

namespace {

using SignalRecordTest = SignalStoreFixture;

// Loads a "Signal" element given as its children's text.
std::unique_ptr<DM::Signal> LoadSignal(const std::string& children, DM::Source* source, DM::ITraceContext* trace)
{
    const std::string text = "<Signal index=\"4\">" + children + "</Signal>";
    CXmlArchive doc = CXmlArchive::FromText(text.c_str(), true);
    EXPECT_TRUE(doc.FindElement("Signal", false, true));
    CXmlArchive element = doc.GetElementArchive(false);
    // The slot 4 passed to Load becomes the signal's index, independent of the record's index
    // attribute text.
    return DM::Signal::Load(element, source, trace, 4);
}

// These are the eight elements every record needs. SampleSize and all optional elements are left
// out so their defaults can be tested.
const std::string Required = "<Name>N</Name><Type>13</Type><MinTime>5</MinTime><MaxTime>9</MaxTime>"
                             "<Samples>3</Samples><DirBlockId>7</DirBlockId><DataBlockId>8</DataBlockId>"
                             "<TimeBlockId>9</TimeBlockId>";

TEST_F(SignalRecordTest, SavesElementsInOrder)
{
    DM::Signal* s = Add(L"Speed", 8);
    s->SetUnit(L"km/h");
    s->SetLinkId("0000002a 01 0003");
    const double v = 1;
    // One sample at 1000 gives MinTime 1000 and MaxTime 1001, one past the last stamp, and
    // LastValueSample 0.
    ASSERT_EQ(s->AddSample(&v, 8, 1000), 0u);
    CXmlArchive ar(false);
    s->Save(ar);
    const std::string expected = "\n<Name>Speed</Name>\n<Type>13</Type>\n<SampleSize>8</SampleSize>"
                                 "\n<IsVaryingSize>0</IsVaryingSize>\n<IsEventStream>0</IsEventStream>"
                                 "\n<MinTime>1000</MinTime>\n<MaxTime>1001</MaxTime>\n<Samples>1</Samples>"
                                 "\n<DirBlockId>" +
                                 std::to_string(s->GetIndexBlockId()) +
                                 "</DirBlockId>\n<DataBlockId>0</DataBlockId>\n<TimeBlockId>0</TimeBlockId>"
                                 "\n<Unit>km/h</Unit>\n<LinkId>0000002a 01 0003</LinkId>"
                                 "\n<LastValueSample>0</LastValueSample>\n<TimeMergeProgress>0</TimeMergeProgress>";
    // DataBlockId and TimeBlockId name the open pair.
    std::string text = ar.GetOutput();
    const auto open = text.find("<DataBlockId>");
    ASSERT_NE(open, std::string::npos);
    // The 16 characters span "<DataBlockId>0</", so this fails only when the open data block id is
    // exactly 0.
    EXPECT_NE(text.substr(open, 16), "<DataBlockId>0</");
    // The open pair's ids depend on block allocation, so everything from DataBlockId up to Unit is
    // replaced with zeros before the whole text is compared.
    text.replace(open, text.find("<Unit>") - open,
                 "<DataBlockId>0</DataBlockId>\n<TimeBlockId>0</TimeBlockId>\n");
    EXPECT_EQ(text, expected);
}

TEST_F(SignalRecordTest, RoundTripThroughSourceRecord)
{
    // A sample size of -1 makes the signal varying size, and after reload such a signal reports
    // sample size 0.
    DM::Signal* s = Add(L"Frame", -1, 20);
    s->SetSymbol(L"sym");
    s->SetComment(L"a < b & c");
    s->SetGroup(L"G");
    s->SetLinkFile(L"/tmp/other.kvtrace");
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(s->AddSample(bytes, 3, 10), 0u);
    // A null value of size 1 at stamp 20 adds a second sample without a value. After reload
    // LastValueSample therefore stays 0, and MaxTime is 21.
    ASSERT_EQ(s->AddSample(nullptr, 1, 20), 0u);
    Reopen();
    DM::Signal* back = source->GetSignal(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), L"Frame");
    EXPECT_EQ(back->GetType(), 20u);
    EXPECT_TRUE(back->IsVaryingSize());
    EXPECT_EQ(back->GetSampleSize(), 0u);
    EXPECT_EQ(back->GetSymbol(), L"sym");
    // The comment holds < and &, so this checks that they survive the round trip through XML text.
    EXPECT_EQ(back->GetComment(), L"a < b & c");
    EXPECT_EQ(back->GetUnit(), L"");
    EXPECT_EQ(back->GetGroup(), L"G");
    EXPECT_EQ(back->GetLinkFile(), L"/tmp/other.kvtrace");
    EXPECT_EQ(back->GetSampleCount(), 2);
    EXPECT_EQ(back->GetMinTime(), 10);
    EXPECT_EQ(back->GetMaxTime(), 21);
    EXPECT_EQ(back->GetLastValueSample(), 0);
    EXPECT_EQ(back->GetIndex(), 0u);
    // The link id copied out of the reloaded signal names the signal's own index block.
    const DM::LinkId link = *back->GetLinkIdBytes();
    const uint32_t linkIndexBlock = link.indexBlockId;
    EXPECT_EQ(linkIndexBlock, back->GetIndexBlockId());
}

TEST_F(SignalRecordTest, OptionalElementsDefault)
{
    auto s = LoadSignal(Required, source.get(), &context);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLastValueSample(), 2); // Samples − 1
    EXPECT_EQ(s->GetSampleSize(), 0u);
    EXPECT_FALSE(s->IsVaryingSize());
    EXPECT_FALSE(s->IsEventStream());
    EXPECT_EQ(s->GetTimeMergeProgress(), 0u);
    // DirBlockId becomes the index block id.
    EXPECT_EQ(s->GetIndexBlockId(), 7u);
    EXPECT_EQ(s->GetIndex(), 4u);
    EXPECT_TRUE(s->IsRelativeTime()); // a first stamp of 5 ns is a relative time

    // An explicit LastValueSample of 0 overrides the Samples − 1 default.
    s = LoadSignal(Required + "<LastValueSample>0</LastValueSample><Type>1</Type>", source.get(), &context);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetLastValueSample(), 0);
    EXPECT_EQ(s->GetType(), 13u); // the first element of a name counts
}

TEST_F(SignalRecordTest, MissingRequiredElementFailsTheLoad)
{
    for (const char* name : {"Name", "Type", "MinTime", "MaxTime", "Samples", "DirBlockId", "DataBlockId",
                             "TimeBlockId"}) {
        std::string children = Required;
        const auto begin = children.find(std::string("<") + name + ">");
        // The closing tag is the name's length plus 3 characters for "</" and ">", so the erase
        // removes the whole element.
        const auto end = children.find(std::string("</") + name + ">") + std::string(name).size() + 3;
        children.erase(begin, end - begin);
        // Removing any one of the eight elements makes Load return null.
        EXPECT_EQ(LoadSignal(children, source.get(), &context), nullptr) << name;
    }
}

TEST_F(SignalRecordTest, MetaDataBlockIdForms)
{
    auto s = LoadSignal(Required + "<MetaDataBlockId key=\"5\">50</MetaDataBlockId>"
                                   "<MetaDataBlockId>40</MetaDataBlockId>"
                                   "<MetaDataBlockId_1>11</MetaDataBlockId_1>"
                                   "<MetaDataBlockId_2>12</MetaDataBlockId_2>"
                                   "<MetaDataBlockId key=\"-1\">99</MetaDataBlockId>"
                                   "<MetaDataBlockId key=\"5\">55</MetaDataBlockId>"
                                   "<OtherBlockId key=\"6\">66</OtherBlockId>",
                        source.get(), &context);
    ASSERT_NE(s, nullptr);
    // An element without a key counts as key 0, and a _1 or _2 suffix as key 1 or 2. A negative
    // key is dropped, the later of the two key 5 entries wins with 55, and OtherBlockId is
    // ignored.
    const std::map<uint32_t, uint32_t> expected{{0, 40}, {1, 11}, {2, 12}, {5, 55}};
    EXPECT_EQ(s->GetMetaDataBlocks(), expected);

    CXmlArchive ar(false);
    s->WriteMetaDataIds(ar);
    // Written back, each id takes the key attribute form, in ascending key order.
    EXPECT_EQ(ar.GetOutput(), "\n<MetaDataBlockId key=\"0\">40</MetaDataBlockId>"
                              "\n<MetaDataBlockId key=\"1\">11</MetaDataBlockId>"
                              "\n<MetaDataBlockId key=\"2\">12</MetaDataBlockId>"
                              "\n<MetaDataBlockId key=\"5\">55</MetaDataBlockId>");
}

TEST_F(SignalRecordTest, MetaDataBlocksWriteAndRead)
{
    DM::Signal* s = Add(L"A", 1);
    std::string text;
    EXPECT_FALSE(s->HasMetaData(3));
    // Reading a key that has no block fails with code 11.
    EXPECT_EQ(s->ReadMetaData(3, text), 11u);

    CXmlArchive first(true);
    first.AddElementInt64("View", 1);
    ASSERT_EQ(s->WriteMetaData(3, first), 0u);
    const uint32_t id = s->GetMetaDataBlocks().at(3);
    CXmlArchive second(true);
    second.AddElementUtf8("View", "two");
    ASSERT_EQ(s->WriteMetaData(3, second), 0u);
    EXPECT_EQ(s->GetMetaDataBlocks().at(3), id); // rewritten in place

    Reopen();
    s = source->GetSignal(0);
    ASSERT_TRUE(s->HasMetaData(3));
    // After reopening, the text read back is the second archive's, holding View "two".
    ASSERT_EQ(s->ReadMetaData(3, text), 0u);
    CXmlArchive reader = CXmlArchive::FromText(text.c_str(), true);
    std::string value;
    ASSERT_TRUE(reader.FindElement("View", false, true));
    ASSERT_TRUE(reader.GetText(value));
    EXPECT_EQ(value, "two");
}

TEST_F(SignalRecordTest, MetaDataIdNamingAnotherBlockLeavesThatBlockAlone)
{
    DM::Signal* s = Add(L"A", 4);
    const int32_t v = 7;
    ASSERT_EQ(s->AddSample(&v, 4, 1), 0u);
    const std::string children = "<Name>A</Name><Type>1</Type><SampleSize>4</SampleSize><MinTime>1</MinTime>"
                                 "<MaxTime>2</MaxTime><Samples>1</Samples><DirBlockId>" +
                                 std::to_string(s->GetIndexBlockId()) +
                                 "</DirBlockId><DataBlockId>0</DataBlockId><TimeBlockId>0</TimeBlockId>"
                                 "<MetaDataBlockId key=\"1\">" +
                                 std::to_string(s->GetIndexBlockId()) + "</MetaDataBlockId>";
    // The crafted record shares s's index block and points meta data key 1 at that same block.
    auto crafted = LoadSignal(children, source.get(), &context);
    ASSERT_NE(crafted, nullptr);
    CXmlArchive meta(true);
    meta.AddElementInt64("View", 1);
    ASSERT_EQ(crafted->WriteMetaData(1, meta), 0u);
    // The write goes to a different block than the one the id named, and s still reads back its
    // one sample at stamp 1.
    EXPECT_NE(crafted->GetMetaDataBlocks().at(1), s->GetIndexBlockId());
    const auto all = ReadAll(s);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].stamp, 1);
}

} // namespace
