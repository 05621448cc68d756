// The channel scan: folders, structures, arrays, companions, masters, the
// percent, and what it logs.

#include "Mdf4Fixture.h"
#include "Mdf4TestSupport.h"
#include "../core/LogCapture.h"

#include "core/LogMessage.h"
#include "exchange/mdfimport/InterpretedSignalImport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace mdf4_test;
using MDF4::InterpretedSignalImport;

// Names of the tree, one line per node, indented by depth.
void Dump(const CNamespaceNode& node, int depth, std::wstring& out)
{
    // Goes depth first, writing each child before its own children, so a folder's contents follow
    // it two spaces further in; the root itself is never written, so its children start at column
    // zero.
    for (const auto& child : node.GetChildren()) {
        out += std::wstring(2 * depth, L' ') + child->GetName() + (child->IsHidden() ? L" (hidden)" : L"") + L"\n";
        Dump(*child, depth + 1, out);
    }
}

// Scans to the end with the import's limit unless told otherwise.
struct Scan {
    // Asks the import for one data group at a time until ScanNextDataGroup returns false, and
    // sorts the folders only after the whole scan, so Tree shows the sorted order.
    explicit Scan(const Bytes& bytes, std::uint32_t limit = InterpretedSignalImport::kNoLimit) : file(bytes)
    {
        EXPECT_EQ(mdf.Open(file.Path(), false), MDF4::Ok);
        while (import.ScanNextDataGroup(1, limit)) {
        }
        import.SortFolders(*import.GetRoot());
    }
    std::wstring Tree() const
    {
        std::wstring out;
        Dump(*import.GetRoot(), 0, out);
        return out;
    }
    // Members are built in declaration order: the file exists before Open runs in the body, and
    // mdf exists before import is constructed from it, so this order must be kept.
    ScratchFile file;
    MDF4::Mdf4File mdf;
    InterpretedSignalImport import{mdf, nullptr};
};

TEST(Mdf4Scan, ChannelsAreFiledBySourceAndAcquisitionWithStructuresArraysAndCompanions)
{
    Mdf4Writer w;
    const std::uint64_t ecu = AddSi(w, "ECU", "Bus/ECU");
    const std::uint64_t named = AddSi(w, "a-source", "");
    Cn onEcu{"Speed", 0, 0, 0, 0, 8, 8};
    onEcu.source = ecu;
    Cn maskOnEcu{"Frame.Speed.$MASK", 0, 0, 0, 0, 9, 8};
    maskOnEcu.source = ecu;
    Cn onNamed{"Bus.Rpm", 0, 0, 0, 0, 10, 8};
    onNamed.source = named;
    Cn array{"Arr", 0, 0, 0, 0, 11, 8};
    // Two by three elements; the check below puts Arr[0][2] at byte 11 + 4, element index 0 + 2·2
    // = 4 with one byte per element, so the first index runs fastest.
    array.composition = AddCa(w, {2, 3}, 1, 0x40);
    Cn structure{"S", 0, 0, 0, 0, 0, 8};
    structure.composition = AddCn(w, {"x", 0, 0, 0, 0, 17, 8});
    // A rational conversion takes six values; with five the channel gets no decoder, which is why
    // the scan skips Rat5 and logs it.
    const std::uint64_t rational5 = w.Add("CC", {0, 0, 0, 0}, CcData(2, {1, 2, 3, 4, 5}));
    Cn skipped{"Rat5", 0, 0, 0, 0, 8, 8, rational5};
    Cg acquired{0, 0, 18};
    acquired.acquisitionName = w.AddText("TX", "CAN1", 1);
    const std::uint64_t cg = AddCg(w, acquired, AddCnChain(w, {Master(), onEcu, maskOnEcu, onNamed, array, structure, skipped}));
    ChainDataGroups(w, {AddDg(w, cg, 0)});

    // The capture is set up before the scan so every message logged while scanning is recorded for
    // the checks below.
    const LogCapture log(GetLogCategoryMask() | (1u << 7));
    Scan scan(w.GetBytes());
    // Folders of folders sort by code unit ("Bus/ECU" before "a-source" before
    // "device"); channels keep the file's order.
    EXPECT_EQ(scan.Tree(), L"Bus/ECU\n"
                           L"  CAN1\n"
                           L"    Speed\n"
                           L"    Speed.$MASK (hidden)\n"
                           L"a-source\n"
                           L"  CAN1\n"
                           L"    Rpm\n"
                           L"device\n"
                           L"  CAN1\n"
                           L"    Arr\n"
                           L"      Arr[0][0]\n      Arr[0][1]\n      Arr[0][2]\n      Arr[1][0]\n      Arr[1][1]\n"
                           L"      Arr[1][2]\n"
                           L"    S\n"
                           L"      x\n");
    // With the inverse layout, [0][2] is the fifth element in the record.
    const auto& arr = scan.import.GetRoot()->FindChild(L"device")->FindChild(L"CAN1")->FindChild(L"Arr");
    const auto element = std::dynamic_pointer_cast<CChannelInfo>(arr->FindChild(L"Arr[0][2]"));
    ASSERT_TRUE(element);
    EXPECT_EQ(element->GetByteOffset(), 11u + 4u);
    // Ten signals: Speed, its mask, Rpm, six array elements and x; the master, the Arr and S
    // containers and the skipped Rat5 are not counted.
    EXPECT_EQ(scan.import.GetChannelCount(), 10);
    EXPECT_FALSE(scan.import.ScanMetDamage());
    EXPECT_NE(log.Bytes().find("was skipped due to an unsupported type or conversion"), std::string::npos);

    // The plan: the companion goes first and is no signal of its own; a
    // structure names its members, folders and arrays do not.
    scan.import.GetRoot()->CountLeaves();
    ASSERT_TRUE(scan.import.BuildImportPlan());
    ASSERT_EQ(scan.import.GetPlanCount(), 1);
    std::vector<std::wstring> names;
    for (const auto& entry : scan.import.GetPlan(0).groups.at(0).entries)
        names.push_back(entry->IsHidden() ? L"(" + entry->GetName() + L")" : entry->GetSignalName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"(Speed.$MASK)", L"Speed", L"Rpm", L"Arr[0][0]", L"Arr[0][1]",
                                                L"Arr[0][2]", L"Arr[1][0]", L"Arr[1][1]", L"Arr[1][2]", L"S.x"}));
    EXPECT_FALSE(scan.import.GetPlan(0).groups.at(0).sharesTime);
    EXPECT_FALSE(scan.import.BuildImportPlan());
}

TEST(Mdf4Scan, GroupsWithoutATimeChannelOfferNothingAndSayWhy)
{
    Mdf4Writer w;
    Cn angle = Master();
    // The only master here has sync type 2, so the group counts as lacking a time channel and A
    // never reaches the tree.
    angle.sync = 2;
    const std::uint64_t dg1 = AddDg(w, AddCg(w, {0, 0, 9}, AddCnChain(w, {angle, {"A", 0, 0, 0, 0, 8, 8}})), 0);
    // A remote master must lie in this or an earlier data group.
    Cg remote{0, 0, 1, 0, 8};
    const std::uint64_t cg2 = AddCg(w, remote, AddCnChain(w, {{"B", 0, 0, 0, 0, 0, 8}}));
    const std::uint64_t dg2 = AddDg(w, cg2, 0);
    const std::uint64_t cg3 = AddCg(w, {0, 0, 9}, AddCnChain(w, {Master(), {"C", 0, 0, 0, 0, 8, 8}}));
    const std::uint64_t dg3 = AddDg(w, cg3, 0);
    // Link 6 of cg2 is aimed at cg3, which lies in the later data group 3; the import reports it
    // as an invalid remote master, so B is dropped too.
    w.SetLink(cg2, 6, cg3);
    const std::uint64_t dg4 = AddDg(w, 0, 0);
    ChainDataGroups(w, {dg1, dg2, dg3, dg4});

    const LogCapture log(GetLogCategoryMask() | (1u << 7));
    ScratchFile file(w.GetBytes());
    MDF4::Mdf4File mdf;
    ASSERT_EQ(mdf.Open(file.Path(), false), MDF4::Ok);
    InterpretedSignalImport import(mdf, nullptr);
    std::vector<int> percents;
    // The percent is read after each successful step: four data groups give five readings,
    // starting at 0 and rising by 100 / 4 = 25.
    while (import.ScanNextDataGroup(1, InterpretedSignalImport::kNoLimit))
        percents.push_back(import.GetScanPercent());
    EXPECT_EQ(percents, (std::vector<int>{0, 25, 50, 75, 100}));
    std::wstring tree;
    Dump(*import.GetRoot(), 0, tree);
    EXPECT_EQ(tree, L"device\n  C\n");
    const std::string text = log.Bytes();
    EXPECT_NE(text.find("No time channel was found in Channel Group 1 in Data Group 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Channel Group 1 in Data Group 2 had an invalid remote master link"), std::string::npos);
    EXPECT_NE(text.find("dg_cg_first f\xC3\xBCr Data Group 4 ist NULL."), std::string::npos) << text;
}

TEST(Mdf4Scan, AnUnreadableFirstDataGroupGivesAnEmptyTreeAndMarksDamage)
{
    Mdf4Writer w;
    // Link 0 of the header is aimed at offset 4096, well past the end of a file that holds only
    // the identification and the header, so the first data group cannot be read.
    w.SetLink(Mdf4Writer::kHeader, 0, 4096);
    Scan scan(w.GetBytes());
    EXPECT_TRUE(scan.import.GetRoot()->GetChildren().empty());
    EXPECT_EQ(scan.import.GetScanPercent(), 0);
    EXPECT_TRUE(scan.import.ScanMetDamage());
}

TEST(Mdf4Scan, TheImportLimitStopsTheScanAfterTheDataGroupThatReachedIt)
{
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;
    for (int g = 0; g < 3; ++g) {
        std::vector<Cn> channels{Master()};
        for (int i = 0; i < 300; ++i)
            channels.push_back({"V" + std::to_string(g) + "_" + std::to_string(i), 0, 0, 0, 0, 8, 8});
        groups.push_back(AddDg(w, AddCg(w, {0, 0, 9}, AddCnChain(w, channels)), 0));
    }
    ChainDataGroups(w, groups);
    // Each group adds 300 signals: after the first the count is 300, under 513; after the second
    // it is 600, past the limit, so the third group is never scanned.
    Scan scan(w.GetBytes(), 513);
    EXPECT_EQ(scan.import.GetChannelCount(), 600);
}

TEST(Mdf4Scan, NamesLongerThanAnySensibleOneAreCutWithALineInTheLog)
{
    Mdf4Writer w;
    const std::string longName(5000, 'x');
    ChainDataGroups(w, {AddDg(w, AddCg(w, {0, 0, 9}, AddCnChain(w, {Master(), {longName, 0, 0, 0, 0, 8, 8}})), 0)});
    const LogCapture log(1);
    Scan scan(w.GetBytes());
    // The name is kept as exactly 1024 characters followed by the line end, and no run of 1025
    // remains anywhere in the tree.
    EXPECT_NE(scan.Tree().find(std::wstring(1024, L'x') + L"\n"), std::wstring::npos);
    EXPECT_EQ(scan.Tree().find(std::wstring(1025, L'x')), std::wstring::npos);
    EXPECT_NE(log.Bytes().find("MDF4 name of 5000 characters cut to 1024 characters"), std::string::npos) << log.Bytes();
}

} // namespace
