/*
 * Tests how CPluginManager registers plug-in containers and looks records up by data type and
 * sub-id. After the built-in and video containers register, every data type has a sub-id-1 record,
 * and unknown pairs fall back to one shared default record. A container registered later takes
 * over only the pairs it offers, while plug-in instances made earlier keep working. Test
 * containers are CPluginDllInfo objects built from a count and a record function that may return
 * null to leave a gap. The built-in container's records are also checked by index.
 */
#include "core/CDllList.h"
#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"
#include "signals/VideoPluginContainer.h"

#include "signals/plugins/CVideoGraph.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>

namespace {

class MarkedPlugin : public CSignalTypePlugin {
public:
    // The distinct minimum height tells instances from the second container apart from the
    // built-in ones.
    std::int32_t GetMinHeight() override { return 77; }
};

CSignalTypePlugin* MakeMarked(const PluginCreationContext*)
{
    return new MarkedPlugin;
}

// One BOOL record, a gap and one WORD record of sub-id 3.
CPluginInfo* SecondContainerRecord(int index, CPluginDllInfo* container)
{
    // Index 1 yields null, so a container of count 3 contributes two records.
    if (index == 0)
        return new CPluginInfo(container, L"Second", L"BOOL", 1, SDT_BOOL, &MakeMarked);
    if (index == 2)
        return new CPluginInfo(container, L"Second", L"WORD", 3, SDT_WORD, &MakeMarked);
    return nullptr;
}

// As the start-up does: the built-in container, then the video container.
void RegisterAtStartUp(CPluginManager& manager)
{
    CPluginDllInfo* builtin = nullptr;
    GetBuiltinPluginDllInfo(&builtin);
    // RegisterContainer answers how many records it registered.
    EXPECT_EQ(manager.RegisterContainer(builtin), BuiltinPluginCount);
    CPluginDllInfo* video = nullptr;
    EXPECT_EQ(GetVideoPluginContainerDllInfo(&video), kPluginContainerDllInterface);
    EXPECT_EQ(manager.RegisterContainer(video), 1);
}

} // namespace

TEST(PluginRegistry, EveryDataTypeHasOneSubId1RecordAfterStartUp)
{
    CPluginManager manager;
    RegisterAtStartUp(manager);
    // 24 matches the 23 built-in records plus the video container's one.
    ASSERT_EQ(manager.GetTypeMap().size(), 24u);
    for (std::int32_t type = 0; type < SignalDataTypeCount; ++type) {
        const CPluginInfo* info = manager.FindPluginInfo(type, 1);
        EXPECT_EQ(info->GetDataTypeId(), type);
        EXPECT_EQ(info->GetSubId(), 1);
        EXPECT_EQ(info->GetPluginName(), L"Curve representation");
        EXPECT_EQ(info->GetDataTypeName(), GetDataTypeShortName(type));
        EXPECT_NE(info->GetContainer(), nullptr);
        // A null creation context is enough for every sub-id-1 plug-in made here.
        const std::unique_ptr<CSignalTypePlugin> plugin(info->CreatePlugin(nullptr));
        ASSERT_NE(plugin, nullptr);
        // No data type is drawn by the generic plug-in; VIDEO has its own.
        const CSignalTypePlugin& made = *plugin;
        EXPECT_NE(typeid(made), typeid(CSignalTypePlugin)) << type;
        EXPECT_EQ(typeid(made) == typeid(plugins::CVideoGraph), type == SDT_VIDEO) << type;
    }
}

TEST(PluginRegistry, UnknownPairsGetTheDefaultRecord)
{
    CPluginManager manager;
    RegisterAtStartUp(manager);
    const CPluginInfo* fallback = manager.FindPluginInfo(SDT_BOOL, 2);
    // BOOL has no sub-id 2, so the lookup yields the default record: type −1, sub-id 0 and no
    // container.
    EXPECT_EQ(fallback->GetDataTypeId(), -1);
    EXPECT_EQ(fallback->GetSubId(), 0);
    EXPECT_EQ(fallback->GetContainer(), nullptr);
    // The out-of-range type 24 and the default's own pair (−1, 0) both return that very same
    // object.
    EXPECT_EQ(manager.FindPluginInfo(24, 1), fallback);
    EXPECT_EQ(manager.FindPluginInfo(-1, 0), fallback);
    const std::unique_ptr<CSignalTypePlugin> plugin(fallback->CreatePlugin(nullptr));
    EXPECT_EQ(plugin->GetMinHeight(), 50);
    EXPECT_EQ(plugin->GetMaxHeight(), 50);
}

TEST(PluginRegistry, TheContainerRegisteredLastWinsAndGapsAreSkipped)
{
    CPluginManager manager;
    RegisterAtStartUp(manager);
    // This plug-in is made before the second container registers, to show that later registrations
    // leave existing instances alone.
    const std::unique_ptr<CSignalTypePlugin> before(manager.FindPluginInfo(SDT_BOOL, 1)->CreatePlugin(nullptr));

    CPluginDllInfo second(nullptr, nullptr, 3, &SecondContainerRecord);
    // A count of 3 with a null record at index 1 registers two records, and the BOOL sub-id-1 pair
    // now points at the second container.
    EXPECT_EQ(manager.RegisterContainer(&second), 2);
    const CPluginInfo* info = manager.FindPluginInfo(SDT_BOOL, 1);
    EXPECT_EQ(info->GetContainer(), &second);
    const std::unique_ptr<CSignalTypePlugin> after(info->CreatePlugin(nullptr));
    EXPECT_EQ(after->GetMinHeight(), 77);
    EXPECT_EQ(before->GetMinHeight(), 15); // instances made earlier live on
    EXPECT_EQ(manager.FindPluginInfo(SDT_WORD, 3)->GetContainer(), &second);
    // Only the pairs the second container offers change hands, so WORD sub-id 1 keeps its earlier
    // record.
    EXPECT_NE(manager.FindPluginInfo(SDT_WORD, 1)->GetContainer(), &second);

    CPluginDllInfo empty(nullptr, nullptr, 0, &SecondContainerRecord);
    // A count of 0 registers nothing.
    EXPECT_EQ(manager.RegisterContainer(&empty), 0);
}

TEST(BuiltinPluginContainer, RecordsByIndex)
{
    CPluginDllInfo* first = nullptr;
    CPluginDllInfo* again = nullptr;
    EXPECT_EQ(GetBuiltinPluginDllInfo(&first), kPluginContainerDllInterface);
    GetBuiltinPluginDllInfo(&again);
    // Repeated calls hand out the same descriptor.
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->GetCount(), 23);
    EXPECT_EQ(first->GetKindCode(), 0xA5B1AC10u);

    // Indices outside 0 to 22 give null.
    EXPECT_EQ(CreateBuiltinSignalTypePlugin(23, first), nullptr);
    EXPECT_EQ(CreateBuiltinSignalTypePlugin(-1, first), nullptr);
    const std::unique_ptr<CPluginInfo> bcd(CreateBuiltinSignalTypePlugin(3, first));
    EXPECT_EQ(bcd->GetDataTypeName(), L"WORD (BCD)");
    EXPECT_EQ(bcd->GetDataTypeId(), SDT_WORD_BCD);
    EXPECT_EQ(bcd->GetContainer(), first);

    // Each plain type beside its BCD twin; every type but VIDEO once.
    const std::int32_t expected[] = {0, 1, 3, 2, 7, 6, 5, 4, 9, 8, 12, 11, 10, 13, 15, 14, 16, 17, 19, 21, 22, 23, 20};
    for (int index = 0; index < 23; ++index) {
        const std::unique_ptr<CPluginInfo> info(first->GetPluginInfo(index));
        EXPECT_EQ(info->GetDataTypeId(), expected[index]) << index;
        EXPECT_EQ(info->GetSubId(), 1);
    }
}
