/*
 * Checks that an EnumTypeDefinitionStore loads its tables from XML in document order, shows the
 * same tables through IEnumTypeTableSource, saves them, and loads them back. Table builds the text
 * of one table element, and Names reads back the table names in store order. The second test feeds
 * the store a series of faulty children. It expects loading to stop at the first fault, to keep
 * the tables read before it, and to count errors on the archive.
 */
#include "signals/EnumTypeDefinitionStore.h"

#include "core/CXmlArchive.h"

#include <gtest/gtest.h>

namespace {

// Only Name and Mapping are written; a Default or other values can only come in through the raw
// entries text.
std::string Table(const char* name, const char* entries)
{
    return std::string("<EnumTypeDefinition><Name>") + name + "</Name><Mapping>" + entries +
           "</Mapping></EnumTypeDefinition>";
}

std::vector<std::wstring> Names(const EnumTypeDefinitionStore& store)
{
    std::vector<std::wstring> names;
    for (const EnumTypeDefinition& d : store.GetEnumTypeDefinitions())
        names.push_back(d.Name);
    return names;
}

TEST(EnumTypeDefinitionStore, LoadSaveRoundTrip)
{
    const std::string xml = "<Doc><EnumTypeDefinitionStore>" +
                            Table("A", "<Entry><Min>0</Min><Max>0</Max><Text>Off</Text></Entry>") +
                            Table("B", "<Entry><Min>1</Min><Max>9</Max><A>0.5</A></Entry><Default><Text>x</Text></Default>") +
                            "</EnumTypeDefinitionStore></Doc>";
    CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
    // Load is given an archive scoped to the inside of Doc, so the store element is one of its
    // children.
    ASSERT_TRUE(doc.FindElement("Doc", false, true));
    CXmlArchive scope = doc.GetElementArchive(true);
    EnumTypeDefinitionStore store;
    ASSERT_TRUE(store.Load(scope));
    EXPECT_EQ(Names(store), (std::vector<std::wstring>{L"A", L"B"}));
    // The same tables as the enumeration property sees them.
    const IEnumTypeTableSource& source = store;
    ASSERT_EQ(source.GetTableCount(), 2);
    // Index 1 must give the address of the stored element itself, not of some other table object.
    EXPECT_EQ(source.GetTable(1), &store.GetEnumTypeDefinitions()[1]);
    EXPECT_EQ(source.GetTableName(0), L"A");
    // Indexes past either end give a null table and an empty name instead of failing.
    EXPECT_EQ(source.GetTable(2), nullptr);
    EXPECT_EQ(source.GetTable(-1), nullptr);
    EXPECT_EQ(source.GetTableName(2), L"");

    CXmlArchive out;
    store.Save(out);
    EXPECT_EQ(out.GetErrorCount(), 0u);
    // rfind with start 0 only matches at position 0, so this is a prefix test: the output opens
    // with a newline and the store element, and the first table is indented by one tab.
    EXPECT_EQ(out.GetOutput().rfind("\n<EnumTypeDefinitionStore>\n\t<EnumTypeDefinition>", 0), 0u);
    // The written output must be reparsed before the same archive can be read by Load.
    out.Reparse();
    EnumTypeDefinitionStore again;
    ASSERT_TRUE(again.Load(out));
    ASSERT_EQ(Names(again), Names(store));
    const EnumTypeDefinition& b = again.GetEnumTypeDefinitions()[1];
    // Mapping is keyed by each entry's Max, so the entry 1..9 is found under 9.
    EXPECT_EQ(b.Mapping.at(9).A, 0.5);
    EXPECT_EQ(b.Default.Text, L"x");

    // Saving an empty store and loading it gives an empty store without errors.
    EnumTypeDefinitionStore empty;
    CXmlArchive e;
    empty.Save(e);
    EXPECT_EQ(e.GetOutput(), "\n<EnumTypeDefinitionStore />");
    e.Reparse();
    // again held two tables, so this also shows that Load replaces the list rather than appending
    // to it.
    EXPECT_TRUE(again.Load(e));
    EXPECT_TRUE(again.GetEnumTypeDefinitions().empty());
}

TEST(EnumTypeDefinitionStore, LoadStopsAtTheFirstFaultyChild)
{
    struct Case { std::string children; std::vector<std::wstring> kept; };
    const Case cases[] = {
        {Table("A", "") + Table("B", "<Entry><Min>0</Min></Entry>") + Table("C", ""), {L"A"}},
        {Table("A", "") + "<Other/>" + Table("C", ""), {L"A"}},
        {Table("A", "") + "<EnumTypeDefinition/>", {L"A"}},
        {"<!-- none -->", {}},
    };
    for (const Case& c : cases) {
        const std::string xml = "<EnumTypeDefinitionStore>" + c.children + "</EnumTypeDefinitionStore>";
        CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
        EnumTypeDefinitionStore store;
        // Every faulty case keeps table A, so Load should fail exactly when something was kept; a
        // store holding only a comment loads cleanly and empty.
        EXPECT_EQ(store.Load(doc), c.kept.size() == 0) << c.children;
        EXPECT_EQ(Names(store), c.kept) << c.children;
        EXPECT_EQ(doc.GetErrorCount() > 0, c.kept.size() != 0) << c.children;
    }

    // A missing store element counts one error and leaves the list empty.
    CXmlArchive doc = CXmlArchive::FromText("<Other/>", true);
    EnumTypeDefinitionStore store;
    EXPECT_FALSE(store.Load(doc));
    EXPECT_EQ(doc.GetErrorCount(), 1u);
    EXPECT_TRUE(store.GetEnumTypeDefinitions().empty());
}

} // namespace
