/*
 * Tests the MDF4 import options dialog through the filter's ShowSettings, which reads the file's
 * data groups into a namespace tree while the dialog is open. The fixture writes a three-group
 * file and installs RunDriven as the dialog runner, then restores the previous runner in its
 * destructor. RunDriven builds a DrivenOptionDlg with the shared OnTurn callback, so each test
 * sets OnTurn to decide what happens on each turn, such as pressing OK once the first channel has
 * been read. Helpers collect leaf names and find leaves by name in the tree the dialog builds. A
 * separate test checks the summary text for given counts of present and selected signals.
 */
#include "../../exchange/Mdf4Fixture.h"
#include "../../core/ScratchDir.h"
#include "../dialogs/DialogTestSupport.h"

#include "DrivenOptionDlg.h"
#include "exchange/CNamespaceNode.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "platform/Bitmap.h"

#include <filesystem>
#include <functional>
#include "TestPaths.h"

using namespace mdf4_test;

namespace {

// Three data groups of one channel each: "A", "B", "C".
void WriteThreeGroups(const std::filesystem::path& path)
{
    Mdf4Writer w;
    std::vector<std::uint64_t> groups;
    for (const char* name : {"A", "B", "C"}) {
        // Each chain holds a master channel plus one channel named after its group.
        const std::uint64_t cn = AddCnChain(w, {Master(), {name, 0, 0, 0, 0, 8, 8}});
        // Each data group gets a channel group and one data block made of two concatenated
        // records.
        groups.push_back(AddDg(w, AddCg(w, {0, 2, 9}, cn),
                               w.AddDT(Concat({Record().F64(0).U8(1).bytes, Record().F64(1).U8(2).bytes}))));
    }
    // Links the groups in the order A, B, C, and the dialog reads them in that order.
    ChainDataGroups(w, groups);
    w.Save(path);
}

// What one run of the dialog does.
DrivenOptionDlg::Turn& OnTurn()
{
    // Static so that RunDriven, a free function without test state, can reach the current test's
    // callback. The fixture clears it in its destructor.
    static DrivenOptionDlg::Turn onTurn;
    return onTurn;
}

int RunDriven(CMdfImportFilter& filter, DM::SourceRef* target)
{
    // Runs in place of the real dialog and hands the dialog the current test's turn callback.
    DrivenOptionDlg dialog(filter, target, false, OnTurn());
    return dialog.DoModal();
}

std::vector<std::wstring> LeafNames(const CNamespaceNode& node)
{
    std::vector<std::wstring> names;
    // A leaf answers its own name. A folder answers its leaves' names depth first, in child order.
    if (node.IsLeaf()) {
        names.push_back(node.GetName());
        return names;
    }
    for (const auto& child : node.GetChildren())
        for (const std::wstring& name : LeafNames(*child))
            names.push_back(name);
    return names;
}

CNamespaceNode* FindLeaf(CNamespaceNode& node, const std::wstring& name)
{
    // Answers the first leaf with that name in depth-first order, or null when there is none.
    if (node.IsLeaf())
        return node.GetName() == name ? &node : nullptr;
    for (const auto& child : node.GetChildren())
        if (CNamespaceNode* found = FindLeaf(*child, name))
            return found;
    return nullptr;
}

// The first channel has been read, the rest not yet.
bool ReadSoFar(COptionDlg& dialog)
{
    CNamespaceNode* root = dialog.GetSignalPage().GetRoot();
    // The root is null until reading begins. Finding A means the first group has been read.
    return root != nullptr && FindLeaf(*root, L"A") != nullptr;
}

class OptionDlgTest : public ::testing::Test {
protected:
    // Installs RunDriven before any test body runs and keeps the earlier runner so it can be put
    // back.
    OptionDlgTest() : m_previous(SetMdf4OptionDialogRunner(&RunDriven))
    {
        WriteThreeGroups(file);
    }
    ~OptionDlgTest() override
    {
        // The runner is put back for tests outside this fixture. The callback is cleared too,
        // because it captures locals of the finished test.
        SetMdf4OptionDialogRunner(m_previous);
        OnTurn() = nullptr;
    }

    dialog_test::UiStrings strings;
    std::filesystem::path file = MakeScratchDir("importui") / "three.mf4";
    // Declared after file, so the path is already set when the filter is built.
    CMdfImportFilter filter{file.wstring().c_str()};

private:
    Mdf4OptionDialogRunner m_previous;
};

TEST(OptionDlgSummary, CountsPresentAndNewSignals)
{
    dialog_test::UiStrings strings;
    // Each case gives the counts of present and newly selected signals. The total is their sum,
    // and "of them new" appears only when both counts are non-zero. For example, 3 present and 2
    // selected gives "5 signals selected, 2 of them new".
    const struct {
        int present;
        int selected;
        const wchar_t* text;
    } cases[] = {
        {0, 1, L"1 signal selected"},
        {3, 2, L"5 signals selected, 2 of them new"},
        {0, 4, L"4 signals selected"},
        {2, 0, L"2 signals selected"},
        {0, 0, L"0 signals selected"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COptionDlg::FormatSelectionSummary(c.present, c.selected), c.text) << c.present << "/" << c.selected;
}

TEST_F(OptionDlgTest, OkWhileReadingCommitsWhatWasReadAndTheNextRunReadsOn)
{
    bool shownAtOk = true;
    OnTurn() = [&](DrivenOptionDlg& d, int) {
        // Presses OK as soon as the first group has been read, while the rest is still unread.
        if (ReadSoFar(d)) {
            shownAtOk = d.ArePagesShown();
            d.Press(plat::IDOK);
        }
    };
    EXPECT_EQ(filter.ShowSettings(), plat::IDOK);
    EXPECT_FALSE(shownAtOk) << "still reading";
    CNamespaceNode& root = *filter.GetImport().GetRoot();
    // Only what was read before OK is in the tree.
    EXPECT_EQ(LeafNames(root), std::vector<std::wstring>{L"A"});
    // OK committed the newly read leaf as selected.
    EXPECT_EQ(FindLeaf(root, L"A")->GetCommittedState(), 1);

    // Opened again, the dialog reads the rest and keeps what it had.
    std::wstring summary;
    // The pages appear only once reading has ended, so the callback waits for them.
    OnTurn() = [&](DrivenOptionDlg& d, int) {
        if (d.ArePagesShown()) {
            summary = d.GetSummaryText();
            d.Press(plat::IDOK);
        }
    };
    EXPECT_EQ(filter.ShowSettings(), plat::IDOK);
    // The second run read B and C into the same tree, after A.
    EXPECT_EQ(LeafNames(root), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(summary, L"3 signals selected");
}

TEST_F(OptionDlgTest, CancelWhileReadingKeepsTheConfirmedChoice)
{
    OnTurn() = [&](DrivenOptionDlg& d, int) {
        if (ReadSoFar(d)) {
            // Unchecks A in the dialog before cancelling.
            FindLeaf(*d.GetSignalPage().GetRoot(), L"A")->SetPendingState(0);
            d.Press(plat::IDCANCEL);
        }
    };
    EXPECT_EQ(filter.ShowSettings(), plat::IDCANCEL);
    CNamespaceNode* a = FindLeaf(*filter.GetImport().GetRoot(), L"A");
    ASSERT_NE(a, nullptr);
    // Cancel drops the change, so A stays at 1 both committed and pending.
    EXPECT_EQ(a->GetCommittedState(), 1);
    EXPECT_EQ(a->GetPendingState(), 1);
}

TEST_F(OptionDlgTest, ReadsTheWholeFileThenShowsTheTreeAndTheSummary)
{
    std::wstring summary;
    std::vector<std::wstring> rows;
    std::vector<std::wstring> filtered;
    int turnsWhileReading = 0;
    bool filterTyped = false;
    OnTurn() = [&](DrivenOptionDlg& d, int) {
        // Until the pages are shown, each turn only counts itself, and reading goes on between
        // turns.
        if (!d.ArePagesShown()) {
            ++turnsWhileReading;
            return;
        }
        CNamespacePage& page = d.GetSignalPage();
        CCheckboxTreeCtrl& tree = page.GetTree();
        // On the first turn with pages, the callback records the summary and the chain of first
        // children, starts a filter and returns for later turns.
        if (!filterTyped) {
            summary = d.GetSummaryText();
            // Follows the first child down from the root, one item per level.
            for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetChildItem(item))
                rows.push_back(tree.GetItemText(item));
            filterTyped = true;
            page.SetFilterText(L"b");
            return;
        }
        // Keeps returning until the filter worker is done.
        if (page.IsFiltering())
            return;
        // The filtered tree: the root, its folder, the match and the line.
        for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetChildItem(item))
            for (HTREEITEM sibling = item; sibling != nullptr; sibling = tree.GetNextSiblingItem(sibling))
                filtered.push_back(tree.GetItemText(sibling));
        plat::Bitmap picture(1, 1);
        // The picture is saved only when printing the dialog's window tree succeeds, so no check
        // here depends on it.
        if (PrintWindowTree(d, picture))
            picture.SaveAsPng(kvtest::PicturePath("import_options_dialog.png"));
        d.Press(plat::IDOK);
    };
    EXPECT_EQ(filter.ShowSettings(), plat::IDOK);
    EXPECT_GE(turnsWhileReading, 3) << "one data group per idle turn";
    EXPECT_EQ(summary, L"3 signals selected");
    // The root shows the file's name, followed by a device folder and then the first channel.
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"three.mf4", L"device", L"A"}));
    // The filter "b" matches only B, so A and C go behind the line.
    EXPECT_EQ(filtered, (std::vector<std::wstring>{L"three.mf4", L"device", L"B", L"(2 entries hidden)"}));
    EXPECT_EQ(LeafNames(*filter.GetImport().GetRoot()), (std::vector<std::wstring>{L"A", L"B", L"C"}));
}

} // namespace
