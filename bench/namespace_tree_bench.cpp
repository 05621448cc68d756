// The signal-selection tree: counting filter matches over a tree of 100,000
// channels against matching the same names in a flat list, and expanding a
// folder of 10,000 channels against inserting 10,000 plain items into the
// same tree control. Targets: both ratios at most 1.5.

#include "HeadlessUi.h"
#include "TargetRatio.h"

#include "kelvora-app/importui/CNamespacePage.h"
#include "exchange/CNamespaceNode.h"
#include "core/TextHelpers.h"
#include "ui/CNestedResizablePropertySheet.h"
#include "ui/gfx/GraphEx.h"
#include "platform/Wnd.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFolders = 100;
constexpr int kChannelsPerFolder = 1000;
constexpr int kExpandedChannels = 10000;
// The filter has one single-character wildcard and a trailing star. It is applied both over the
// tree and over the flat list, so the two counts compare like for like.
const std::wstring kFilter = L"sig?al_7*";

class Node : public CNamespaceNode {
public:
    // Children are created as Node through Add, so the static_cast in Add is valid for every node
    // built here.
    Node(std::wstring name) : CNamespaceNode(1, std::move(name)) {}
    const Children& GetChildren() const override { return m_children; }
    Node& Add(std::wstring name)
    {
        // Children are held by shared_ptr, so a returned reference stays valid when the vector
        // later reallocates. MakeTree keeps using a folder reference while adding its channels.
        m_children.push_back(std::make_shared<Node>(std::move(name)));
        return static_cast<Node&>(*m_children.back());
    }

private:
    Children m_children;
};

std::wstring ChannelName(int folder, int channel)
{
    return L"Signal_" + std::to_wstring(folder) + L"_" + std::to_wstring(channel);
}

std::shared_ptr<Node> MakeTree()
{
    auto root = std::make_shared<Node>(L"file");
    for (int f = 0; f < kFolders; ++f) {
        Node& folder = root->Add(L"Folder" + std::to_wstring(f));
        for (int c = 0; c < kChannelsPerFolder; ++c)
            folder.Add(ChannelName(f, c));
    }
    return root;
}

void BM_BaselineWildcardFlatList(benchmark::State& state)
{
    // The flat list holds the same 100 folder names and 100,000 channel names as the tree, but not
    // the root.
    std::vector<std::wstring> names;
    for (int f = 0; f < kFolders; ++f) {
        names.push_back(L"Folder" + std::to_wstring(f));
        for (int c = 0; c < kChannelsPerFolder; ++c)
            names.push_back(ChannelName(f, c));
    }
    for (auto _ : state) {
        int matches = 0;
        for (const std::wstring& name : names) {
            std::size_t start = 0;
            std::size_t length = 0;
            matches += WildcardMatch(kFilter, name, false, start, length);
        }
        benchmark::DoNotOptimize(matches);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_BaselineWildcardFlatList)->Unit(benchmark::kMillisecond);

void BM_CountMatches(benchmark::State& state)
{
    const auto root = MakeTree();
    // Cancel is never set, so every count runs over the whole tree.
    const std::atomic<bool> cancel{false};
    for (auto _ : state)
        benchmark::DoNotOptimize(root->CountMatches(kFilter, cancel));
    // 100 folders × (1,000 channels + the folder itself) + the root = 100,101 nodes per count.
    state.SetItemsProcessed(state.iterations() * (kFolders * (kChannelsPerFolder + 1) + 1));
}
BENCHMARK(BM_CountMatches)->Unit(benchmark::kMillisecond);

class BenchPage : public CNamespacePage {
public:
    explicit BenchPage(std::shared_ptr<Node> root) : CNamespacePage(nullptr), m_root(std::move(root)) {}
    std::wstring GetTitle() const override { return L"file"; }
    CNamespaceNode* GetRoot() const override { return m_root.get(); }
    int GetImage(HTREEITEM parent, const CNamespaceNode*) const override { return parent == nullptr ? 1 : 6; }

private:
    std::shared_ptr<Node> m_root;
};

// A page on a sheet in a hidden window, its root holding a folder of
// 10,000 channels and an empty one (so that nothing opens by itself).
struct PageFixture {
    PageFixture()
    {
        root = std::make_shared<Node>(L"file");
        Node& big = root->Add(L"Big");
        for (int c = 0; c < kExpandedChannels; ++c)
            big.Add(ChannelName(0, c));
        // The second folder has a child of its own, so the root has more than one folder.
        root->Add(L"Other").Add(L"x");
        // front() is "Big", the folder of 10,000 channels that BM_ExpandFolder opens.
        folder = root->GetChildren().front().get();
        host.Create(nullptr, 0, RECT{0, 0, 600, 600}, plat::WS_POPUP);
        page = std::make_unique<BenchPage>(root);
        sheet.AddPage(page.get());
        sheet.Create(&host, plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 600, 600});
    }
    // Windows are destroyed sheet first, then host, because the sheet is a child of the host.
    ~PageFixture()
    {
        sheet.DestroyWindow();
        host.DestroyWindow();
    }
    std::shared_ptr<Node> root;
    CNamespaceNode* folder = nullptr;
    plat::Wnd host;
    std::unique_ptr<BenchPage> page;
    // Members are destroyed in reverse order, so the sheet goes before the page it holds and
    // before the host window object.
    CNestedResizablePropertySheet sheet;
};

void BM_BaselineInsertPlainItems(benchmark::State& state)
{
    PageFixture fixture;
    CCheckboxTreeCtrl& tree = fixture.page->GetTree();
    std::vector<std::wstring> names;
    for (int c = 0; c < kExpandedChannels; ++c)
        names.push_back(ChannelName(0, c));
    for (auto _ : state) {
        // Each iteration rebuilds the same root, "Big" and "Other" shape from scratch, so it
        // inserts 10,003 items, like the page's own fill.
        tree.DeleteAllItems();
        HTREEITEM root = tree.InsertItem(L"file");
        HTREEITEM folder = tree.InsertItem(L"Big", root);
        tree.InsertItem(L"Other", root);
        for (const std::wstring& name : names)
            tree.InsertItem(name, folder);
        tree.Expand(root, TVE_EXPAND);
        tree.Expand(folder, TVE_EXPAND);
    }
    state.SetItemsProcessed(state.iterations() * kExpandedChannels);
}
BENCHMARK(BM_BaselineInsertPlainItems)->Unit(benchmark::kMillisecond);

void BM_ExpandFolder(benchmark::State& state)
{
    PageFixture fixture;
    CCheckboxTreeCtrl& tree = fixture.page->GetTree();
    for (auto _ : state) {
        // The folder is marked collapsed before refilling, so each iteration expands it anew and
        // inserts its 10,000 children again.
        fixture.folder->SetExpanded(false);
        fixture.page->FillTree();
        tree.Expand(fixture.page->FindItem(tree.GetRootItem(), fixture.folder), TVE_EXPAND);
    }
    state.SetItemsProcessed(state.iterations() * kExpandedChannels);
}
BENCHMARK(BM_ExpandFolder)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        // Output is passed on to the console reporter unchanged.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

void PrintRatio(const RatioReporter& reporter, const char* measured, const char* baseline, const std::string& what)
{
    const auto m = reporter.times.find(measured);
    const auto b = reporter.times.find(baseline);
    // The ratio is printed only when both cases ran and the baseline's time is positive. A filter
    // that leaves one out therefore prints nothing.
    if (m != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        PrintTargetRatio(what, m->second / b->second, RatioBound::AtMost, 1.5);
}

} // namespace

int main(int argc, char** argv)
{
    StartHeadlessUi(argc, argv);
    GraphEx_Init();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter has to see the runs to collect their times, so it is passed in instead of the
    // default console output.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "BM_CountMatches", "BM_BaselineWildcardFlatList",
               "filter count over the tree / wildcard over a flat list (CPU)");
    PrintRatio(reporter, "BM_ExpandFolder", "BM_BaselineInsertPlainItems",
               "expanding a folder of 10,000 / inserting 10,000 plain items (CPU)");
    benchmark::Shutdown();
    GraphEx_Exit();
    return 0;
}
