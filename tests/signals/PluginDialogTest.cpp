// The plug-in registry listed in a tree, and the dialog that shows it.

#include "signals/BuiltinPluginContainer.h"
#include "signals/CPluginDialog.h"
#include "signals/CPluginDllInfo.h"
#include "signals/CPluginInfo.h"
#include "signals/CPluginManager.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/SignalDataType.h"
#include "signals/VideoPluginContainer.h"
#include "ui/CTreeCtrl.h"
#include "ui/ListTreeNotify.h"
#include "ui/GuiTestSupport.h"
#include "platform/Bitmap.h"
#include "platform/InputSimulator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include "TestPaths.h"

namespace {

CSignalTypePlugin* MakeGeneric(const PluginCreationContext*)
{
    return new CSignalTypePlugin;
}

// Two records with a gap between them.
CPluginInfo* ModuleRecord(int index, CPluginDllInfo* container)
{
    if (index == 0)
        return new CPluginInfo(container, L"Gauge", L"WORD", 7, SDT_WORD, &MakeGeneric);
    if (index == 2)
        return new CPluginInfo(container, L"Lamp", L"BOOL", 2, SDT_BOOL, &MakeGeneric);
    return nullptr;
}

// A registry as the start-up fills it, plus optionally a module loaded from
// a folder (stood in for by a descriptor without a module of its own).
class TestRegistry : public CPluginManager {
public:
    TestRegistry()
    {
        CPluginDllInfo* container = nullptr;
        GetBuiltinPluginDllInfo(&container);
        RegisterContainer(container);
        GetVideoPluginContainerDllInfo(&container);
        RegisterContainer(container);
        module.m_moduleFileName = L"kvgauges.so";
        module.m_internalName = L"Gauges";
        module.m_companyName = L"Quenterhalm";
        module.m_fileVersionMS = 0x00020003;
        module.m_fileVersionLS = 0x0004000A;
    }
    // The stand-in module leaves the list before it goes.
    ~TestRegistry() override { FreeDlls(); }
    void AddModule()
    {
        m_dlls.push_back(&module);
        RegisterContainer(&module);
    }

    CPluginDllInfo module{nullptr, nullptr, 3, &ModuleRecord};
};

// The tree's texts, depth first, indented by two blanks a level.
std::vector<std::wstring> Outline(const CTreeCtrl& tree)
{
    std::vector<std::wstring> lines;
    std::function<void(HTREEITEM, int)> visit = [&](HTREEITEM item, int depth) {
        for (; item != nullptr; item = tree.GetNextSiblingItem(item)) {
            lines.push_back(std::wstring(2 * depth, L' ') + tree.GetItemText(item));
            visit(tree.GetChildItem(item), depth + 1);
        }
    };
    visit(tree.GetRootItem(), 0);
    return lines;
}

class PluginListingTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(tree.Create(&host, 1014, RECT{0, 0, 300, 200}));
    }
    TestRegistry registry;
    CTreeCtrl tree;
};

// By data type: one root per type in the order of the ids, each with its
// records sorted by sub-id; the default record is not listed.
TEST_F(PluginListingTest, ByTypesSortsTypesAndSubIds)
{
    registry.AddModule();
    registry.FillTreeByTypes(tree);
    std::vector<LPARAM> types;
    for (HTREEITEM root = tree.GetRootItem(); root != nullptr; root = tree.GetNextSiblingItem(root))
        types.push_back(tree.GetItemData(root));
    ASSERT_EQ(types.size(), std::size_t(SignalDataTypeCount));
    for (int type = 0; type < SignalDataTypeCount; ++type)
        EXPECT_EQ(types[std::size_t(type)], type);

    const std::wstring program = registry.FindPluginInfo(SDT_BOOL, 1)->GetContainer()->m_moduleFileName;
    const std::vector<std::wstring> lines = Outline(tree);
    const std::vector<std::wstring> boolRoot(lines.begin(), lines.begin() + 3);
    EXPECT_EQ(boolRoot, (std::vector<std::wstring>{L"data type BOOL (0x00000000)",
                                                   L"  Curve representation (0x00000001) in " + program,
                                                   L"  Lamp (0x00000002) in kvgauges.so"}));
    HTREEITEM word = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetRootItem())));
    EXPECT_EQ(tree.GetItemText(word), L"data type WORD (0x00000003)");
    EXPECT_EQ(tree.GetItemData(tree.GetChildItem(word)), 1);
    EXPECT_EQ(tree.GetItemText(tree.GetNextSiblingItem(tree.GetChildItem(word))), L"Gauge (0x00000007) in kvgauges.so");
}

// By file: only modules loaded from a folder, with their version resource
// and the records they offer; without such modules the tree stays empty.
TEST_F(PluginListingTest, ByFilesListsLoadedModulesOnly)
{
    registry.FillTreeByFiles(tree);
    EXPECT_EQ(tree.GetCount(), 0);
    registry.AddModule();
    registry.FillTreeByFiles(tree);
    EXPECT_EQ(Outline(tree), (std::vector<std::wstring>{
                                 L"kvgauges.so",
                                 L"  Name: Gauges",
                                 L"  Developer: Quenterhalm",
                                 L"  Version: 2.3.4.10",
                                 L"  Plugins",
                                 L"    Gauge (0x00000007) for data type WORD (0x00000003)",
                                 L"    Lamp (0x00000002) for data type BOOL (0x00000000)",
                             }));
}

class ScriptedPluginDialog : public CPluginDialog {
public:
    using CPluginDialog::CPluginDialog;
    std::function<void(ScriptedPluginDialog&)> script;

protected:
    bool OnInitDialogWindow() override
    {
        const bool result = CPluginDialog::OnInitDialogWindow();
        PostMessage(WM_APP);
        return result;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_APP)
            return CPluginDialog::WindowProc(message, wParam, lParam);
        script(*this);
        return 0;
    }
};

// The dialog opens sorted by files; the radio buttons switch the listing,
// and roots and the items right below them are open.
TEST_F(PluginListingTest, DialogSwitchesBetweenTheListings)
{
    registry.AddModule();
    ScriptedPluginDialog dialog(&host, &registry);
    dialog.script = [](ScriptedPluginDialog& d) {
        CTreeCtrl& shown = *d.GetTree();
        EXPECT_EQ(d.GetSortMode(), 0);
        EXPECT_EQ(shown.GetItemText(shown.GetRootItem()), L"kvgauges.so");
        plat::SimulateClick(*d.GetDlgItem(CPluginDialog::IdSortByTypes), plat::MouseButton::Left, POINT{3, 3});
        EXPECT_EQ(d.GetSortMode(), 1);
        EXPECT_EQ(shown.GetItemText(shown.GetRootItem()), L"data type BOOL (0x00000000)");
        for (HTREEITEM root = shown.GetRootItem(); root != nullptr; root = shown.GetNextSiblingItem(root))
            EXPECT_TRUE(shown.GetItemState(root, TVIS_EXPANDED)) << shown.GetItemText(root);
        plat::Bitmap picture;
        ASSERT_TRUE(PrintWindowTree(d, picture));
        EXPECT_TRUE(picture.SaveAsPng(kvtest::PicturePath("plugin-dialog.png")));
        plat::SimulateClick(*d.GetDlgItem(CPluginDialog::IdSortByFiles), plat::MouseButton::Left, POINT{3, 3});
        EXPECT_EQ(d.GetSortMode(), 0);
        HTREEITEM root = shown.GetRootItem();
        EXPECT_TRUE(shown.GetItemState(root, TVIS_EXPANDED));
        HTREEITEM plugins = shown.GetChildItem(root);
        while (plugins != nullptr && !shown.ItemHasChildren(plugins))
            plugins = shown.GetNextSiblingItem(plugins);
        ASSERT_NE(plugins, nullptr);
        EXPECT_TRUE(shown.GetItemState(plugins, TVIS_EXPANDED));
        d.EndDialog(plat::IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
}

} // namespace
