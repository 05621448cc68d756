/*
 * Builds numeric plug-ins from a factory against a creation context whose compact-view flag,
 * auto-format flags and enum table store are members of a test-owned PluginEnvironment. It then
 * reads back the plug-ins' property group and item names and loads their settings from XML text. A
 * test fills the environment, loading enum tables into its store if needed, before calling Make,
 * because the factory receives the context when it creates the plug-in. LoadSettingsText then
 * feeds settings through an archive scoped to a Plugin element.
 */
#pragma once
// Numeric plug-ins on a creation context the test controls.

#include "core/CXmlArchive.h"
#include "ui/CProperty.h"
#include "ui/CPropertyGroup.h"
#include "ui/CPropertyTree.h"
#include "signals/AutoFormat.h"
#include "signals/EnumTypeDefinitionStore.h"
#include "signals/PluginCreationContext.h"
#include "platform/MessageLoop.h"
#include "signals/plugins/NumericPlugins.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_numeric {

// Plug-ins measure a font for their style pictures, which needs the UI.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { plat::InitUi(); }
};

struct PluginEnvironment {
    std::int32_t compact = 0;
    AutoFormat autoFormat;
    EnumTypeDefinitionStore store;
    PluginCreationContext context;

    PluginEnvironment()
    {
        // The context holds the addresses of this object's own members, so a copy of the
        // environment would still point at the original's fields.
        context.CompactGraphView = &compact;
        context.AutoFormatFlags = &autoFormat;
        context.EnumTypes = {&store};
    }

    // Tables as the XML element "EnumTypeDefinitionStore" holds them.
    void LoadTables(const std::string& tables)
    {
        // The tables are wrapped in the store's element under a Doc root, and the store loads from
        // the archive scoped inside Doc.
        const std::string xml = "<Doc><EnumTypeDefinitionStore>" + tables + "</EnumTypeDefinitionStore></Doc>";
        CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
        doc.FindElement("Doc", false, true);
        CXmlArchive scope = doc.GetElementArchive(true);
        EXPECT_TRUE(store.Load(scope));
    }
};

using Factory = CSignalTypePlugin* (*)(const PluginCreationContext*);

inline std::unique_ptr<plugins::CValuePluginBase> Make(Factory factory, const PluginEnvironment& env)
{
    // The factory's result is cast to CValuePluginBase, and the returned pointer owns it and
    // deletes it.
    return std::unique_ptr<plugins::CValuePluginBase>(static_cast<plugins::CValuePluginBase*>(factory(&env.context)));
}

inline std::vector<std::wstring> GroupNames(CSignalTypePlugin& plugin)
{
    std::vector<std::wstring> names;
    for (const CPropertyGroup* group : plugin.GetPropertyTree()->GetGroups())
        names.push_back(group->GetName());
    return names;
}

inline std::vector<std::wstring> ItemNames(const CPropertyGroup& group)
{
    std::vector<std::wstring> names;
    for (const CProperty* item : group.GetProperties())
        names.push_back(item->GetName());
    return names;
}

// Loads settings given as the children of the "Plugin" element; answers the
// archive's error count.
inline unsigned LoadSettingsText(CSignalTypePlugin& plugin, const std::string& children)
{
    const std::string xml = "<Plugin>" + children + "</Plugin>";
    CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
    doc.FindElement("Plugin", false, true);
    CXmlArchive scope = doc.GetElementArchive(true);
    plugin.LoadSettings(scope);
    return doc.GetErrorCount();
}

} // namespace testing_numeric
