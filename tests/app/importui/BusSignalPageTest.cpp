/*
 * Tests CBusSignalPage against a local XML-RPC test server that answers "GetBusNamespace" with a
 * JSON namespace for the bus CAN1. The fixture points a client at that server and builds the page
 * with a stub owner, shared logging settings and an optional target source. It places the page in
 * a nested property sheet on the GUI test host and reads back the nodes and the items the tree
 * control shows. The bus tree cache is cleared around every test, so a tree loaded by one test is
 * not reused by the next. The tests cover which nodes and images appear, how checks survive
 * reloads, restoring from the settings without a request, failed answers, and signals the target
 * already holds.
 */
#include "../../ui/GuiTestSupport.h"
#include "XmlRpcTestServer.h"

#include "dm/SourceRef.h"
#include "dm/Trace.h"
#include "exchange/BusTreeCache.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/mdfimport/BusLoggingSettings.h"
#include "kelvora-app/importui/CBusSignalPage.h"
#include "kelvora-app/importui/INamespacePageOwner.h"
#include "ui/CNestedResizablePropertySheet.h"

#include "TestPaths.h"

namespace {

using namespace std::chrono_literals;

// The bus "CAN1": control unit, frame, PDU and two signals, a node of an
// unknown kind, and a node without "type" whose child is left out with it.
const char* const kNamespace = R"({"bus": {"key": "CAN1", "children": [
    {"name": "Ecu", "type": "BusEcu", "children": [
      {"name": "Frame", "type": "BusFrame", "children": [
        {"name": "Pdu", "type": "SignalPDU", "children": [
          {"name": "A", "type": "BusSignal"}, {"name": "B", "type": "BusSignal"}]}]}]},
    {"name": "Gw", "type": "Gateway"},
    {"name": "NoType", "children": [{"name": "Lost", "type": "BusSignal"}]}]}})";

// Minimal owner the page is given; it ignores selection summary updates.
class Owner : public INamespacePageOwner {
public:
    void UpdateSelectionSummary() override {}
};

class BusSignalPageTest : public GuiTest {
protected:
    XmlRpcTestServer server;
    // Connects to the test server's port on the loopback address, so each request the page makes
    // shows up in server.Requests().
    CXmlRpcClient client{"Kelvora", "127.0.0.1", server.Port(), 1, {30s, 30s}};
    BusLoggingSettings settings;
    Owner owner;
    std::unique_ptr<CBusSignalPage> page;
    // Declared after page, the sheet is destroyed before the page it holds.
    CNestedResizablePropertySheet sheet;

    void SetUp() override
    {
        GuiTest::SetUp();
        // Without this, a tree cached earlier could answer the first load, and the request counts
        // the tests check would be off.
        ClearBusTreeCache();
        SetNamespace(kNamespace);
    }
    void TearDown() override
    {
        sheet.DestroyWindow();
        ClearBusTreeCache();
        GuiTest::TearDown();
    }
    // The server answers "GetBusNamespace" for CAN1 with the JSON text.
    void SetNamespace(const std::string& json, const std::string& more = "")
    {
        // The namespace JSON is embedded as a string value under "CAN1". Because more is appended
        // after that object but inside the outer one, it must begin with a comma, e.g. `,
        // "answers": {...}`.
        server.SetConfig(R"({"namespaces": {"CAN1": )" + JsonString(json) + "}" + more + "}");
    }
    static std::string JsonString(const std::string& text)
    {
        // Escapes quotes and backslashes and turns newlines into spaces, so the multi-line raw
        // string stays one JSON string: `{"a"}` becomes `"{\"a\"}"`.
        std::string quoted = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c == '\n' ? ' ' : c;
        }
        return quoted + "\"";
    }
    void Open(DM::SourceRef* target = nullptr)
    {
        // A null target means the page has no source to mark signals as present.
        page = std::make_unique<CBusSignalPage>(&owner, settings, target, L"CAN1", &client);
        sheet.AddPage(page.get());
        ASSERT_TRUE(sheet.Create(&host, plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 360, 400}));
        // The first test finds exactly one request after this call, so activating the page is what
        // loads its tree.
        page->OnSetActive();
    }
    std::size_t Calls() const { return server.Requests().size(); }
    // Walks a slash-separated path from the root: L"Ecu/Frame/Pdu" looks up "Ecu", then "Frame",
    // then "Pdu". At the last segment find returns npos, which std::min clamps to the path's
    // length. An empty path yields the root itself.
    CBusNamespaceNode& Node(const std::wstring& path) const
    {
        CNamespaceNode* node = page->GetRoot();
        std::size_t start = 0;
        while (node && start < path.size()) {
            const std::size_t slash = std::min(path.find(L'/', start), path.size());
            node = node->FindChild(path.substr(start, slash - start)).get();
            start = slash + 1;
        }
        // Records the path that could not be found.
        EXPECT_TRUE(node) << path.c_str();
        return static_cast<CBusNamespaceNode&>(*node);
    }
    // Texts and images of the tree as shown, depth first.
    std::vector<std::pair<std::wstring, int>> Shown()
    {
        std::vector<std::pair<std::wstring, int>> shown;
        CCheckboxTreeCtrl& tree = page->GetTree();
        // Stack-based depth-first walk in preorder. Children are pushed in reverse, so the first
        // child is popped first. Each item is expanded before its children are read, so items
        // below collapsed folders are listed too.
        std::vector<HTREEITEM> pending{tree.GetRootItem()};
        while (!pending.empty()) {
            HTREEITEM item = pending.back();
            pending.pop_back();
            tree.Expand(item, TVE_EXPAND);
            shown.emplace_back(tree.GetItemText(item), item->image);
            std::vector<HTREEITEM> children;
            for (HTREEITEM child = tree.GetChildItem(item); child; child = tree.GetNextSiblingItem(child))
                children.push_back(child);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return shown;
    }
};

TEST_F(BusSignalPageTest, ShowsTheServersTreeWithTheImagesOfItsKinds)
{
    Open();
    ASSERT_TRUE(page->GetRoot());
    // The three leaves are A, B and Gw. The node without "type" and its child Lost are not
    // counted.
    EXPECT_EQ(page->GetRoot()->GetLeafCount(), 3);
    EXPECT_EQ(Node(L"Ecu").GetLeafCount(), 2);
    // Each kind has its own image, and both signals share one. NoType and Lost are not shown.
    EXPECT_EQ(Shown(), (std::vector<std::pair<std::wstring, int>>{
                           {L"CAN1", 7}, {L"Ecu", 8}, {L"Frame", 9}, {L"Pdu", 10}, {L"A", 6}, {L"B", 6}, {L"Gw", 1}}));
    EXPECT_EQ(page->GetTree().GetCheckState(page->GetTree().GetRootItem()), kCheckUnchecked);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GetBusNamespace");
    // The request names the bus as an XML-RPC string parameter.
    EXPECT_NE(requests[0].body.find("<string>CAN1</string>"), std::string::npos);
    // Shown again: the page keeps its tree.
    page->OnSetActive();
    EXPECT_EQ(Calls(), 1u);
}

TEST_F(BusSignalPageTest, ReloadingKeepsTheChecksOfSignalsStillThere)
{
    Open();
    // As checking them in the tree does: their folders become partly checked.
    page->GetRoot()->SelectPath(L"Ecu/Frame/Pdu/A", false);
    page->GetRoot()->SelectPath(L"Gw", false);
    // Commits the selection. The committed states checked after the reload come from here.
    page->OnOK();
    // The new tree has A at the same place, a new signal C, and no Gw.
    SetNamespace(R"({"bus": {"key": "CAN1", "children": [{"name": "Ecu", "type": "BusEcu", "children": [
        {"name": "Frame", "type": "BusFrame", "children": [{"name": "Pdu", "type": "SignalPDU",
          "children": [{"name": "A", "type": "BusSignal"}, {"name": "C", "type": "BusSignal"}]}]}]}]}})");
    // Reload asks the server again even though a tree is loaded, hence the second request.
    page->LoadTree(CBusSignalPage::Reload);
    EXPECT_EQ(Calls(), 2u);
    // 1 is the committed state of a checked signal, 0 that of the new unchecked C, and 2 that of
    // the partly checked Ecu.
    EXPECT_EQ(Node(L"Ecu/Frame/Pdu/A").GetCommittedState(), 1);
    EXPECT_EQ(Node(L"Ecu/Frame/Pdu/C").GetCommittedState(), 0);
    EXPECT_EQ(Node(L"Ecu").GetCommittedState(), 2);
    // Gw is gone from the new tree, so its check is dropped. Collected paths start with the bus
    // name.
    EXPECT_EQ(page->GetRoot()->CollectSelectedLeafPaths(), std::vector<std::string>{"CAN1/Ecu/Frame/Pdu/A"});
}

TEST_F(BusSignalPageTest, ReopeningAfterOkShowsTheStoredTreeWithoutAsking)
{
    Open();
    page->GetRoot()->SelectPath(L"Ecu/Frame/Pdu/B", false);
    page->OnOK();
    // OK stores the bus's tree in the settings under the bus name.
    ASSERT_EQ(settings.signalTrees.count(L"CAN1"), 1u);
    sheet.DestroyWindow();
    // With the cache cleared, the reopened page can only get its tree from the settings.
    ClearBusTreeCache();

    // The page outlives the sheet, which lets go of its window when it ends.
    CBusSignalPage again(&owner, settings, nullptr, L"CAN1", &client);
    CNestedResizablePropertySheet second;
    second.AddPage(&again);
    ASSERT_TRUE(second.Create(&host, plat::WS_CHILD | plat::WS_VISIBLE, RECT{0, 0, 360, 400}));
    // Restore takes the stored tree, so the request count stays at the one from the first page.
    again.LoadTree(CBusSignalPage::Restore);
    again.OnSetActive();
    EXPECT_EQ(Calls(), 1u);
    ASSERT_TRUE(again.GetRoot());
    EXPECT_EQ(again.GetRoot()->CollectSelectedLeafPaths(), std::vector<std::string>{"CAN1/Ecu/Frame/Pdu/B"});
    second.DestroyWindow();
}

TEST_F(BusSignalPageTest, AFailedAnswerKeepsThePreviousTreeOrShowsTheRootAlone)
{
    SetNamespace("not json");
    Open();
    // An answer that is not JSON leaves no root node, yet the tree still shows the bus as a root
    // item with the root's image.
    EXPECT_FALSE(page->GetRoot());
    EXPECT_EQ(Shown(), (std::vector<std::pair<std::wstring, int>>{{L"CAN1", 7}}));

    SetNamespace(kNamespace);
    page->LoadTree(CBusSignalPage::Reload);
    ASSERT_TRUE(page->GetRoot());
    CNamespaceNode* loaded = page->GetRoot();
    // Each override of the server's answer, a fault and then a value whose JSON has no "bus"
    // member, must leave the very same root object in place.
    for (const std::string& more : {std::string(R"(, "answers": {"GetBusNamespace": {"fault": "busy"}})"),
                                    std::string(R"(, "answers": {"GetBusNamespace": {"value": "{\"other\": 1}"}})")}) {
        SetNamespace(kNamespace, more);
        page->LoadTree(CBusSignalPage::Reload);
        EXPECT_EQ(page->GetRoot(), loaded) << more;
    }
}

TEST_F(BusSignalPageTest, SignalsTheTargetHoldsShowAsPresent)
{
    const auto path = kvtest::ScratchDir() / "kv_bus_page.kvtrace";
    DM::Trace trace;
    ASSERT_EQ(trace.Open(path, true, false), 0u);
    DM::Source* source = nullptr;
    ASSERT_EQ(trace.AddSource(source, L"file.mf4", L"MDF4", 0), 0u);
    DM::SourceRef target(source);
    DM::SignalRef* signal = nullptr;
    // The first name is the full path, including the bus component CAN1.
    ASSERT_EQ(target.AddSignal(signal, L"CAN1/Ecu/Frame/Pdu/A", 9, 4, false), 0u);
    // A name without a bus component is its whole path below the root.
    signal = nullptr;
    ASSERT_EQ(target.AddSignal(signal, L"Gw", 9, 4, false), 0u);
    Open(&target);
    EXPECT_EQ(Node(L"Ecu/Frame/Pdu/A").GetPresentCount(), 1);
    // A present leaf and a folder that holds a present leaf get different state images.
    EXPECT_EQ(CNamespacePage::GetStateImage(Node(L"Ecu/Frame/Pdu/A")), 4);
    EXPECT_EQ(CNamespacePage::GetStateImage(Node(L"Ecu/Frame/Pdu")), 5);
    EXPECT_EQ(Node(L"Gw").GetPresentCount(), 1);
    EXPECT_EQ(Node(L"Ecu/Frame/Pdu/B").GetPresentCount(), 0);
    // The root counts both present signals, A and Gw.
    EXPECT_EQ(page->GetRoot()->GetPresentCount(), 2);
    // Teardown order: the page's window goes first, then the signal references, before the trace
    // is closed and its file removed.
    sheet.DestroyWindow();
    target.ClearSignalRefs();
    ASSERT_EQ(trace.Close(), 0u);
    std::filesystem::remove(path);
}

} // namespace
