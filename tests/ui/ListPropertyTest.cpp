/*
 * Checks the enum-type, float-list and image-choice properties and the dialog that edits a float
 * list. The enum-type property builds its entries as a "(none)" entry followed by every table name
 * of each store, in store order. It clamps its selected index to that list and reports the
 * previous index to its listeners. The float-list property must keep every bit of each value
 * through an XML save and load, and must format its copy text with the locale's separators. The
 * dialog edits a working copy that only takes the values over in OnDestroyDialog. Tests that swap
 * the string-table loader restore the previous one at their end.
 */
#include "core/CXmlArchive.h"
#include "core/ResourceString.h"
#include "ui/CEnumTypeProperty.h"
#include "ui/CFloatListDlg.h"
#include "ui/CFloatListProperty.h"
#include "ui/CImageChoiceProperty.h"
#include "ui/IEnumTypeTableSource.h"
#include "ui/IPropertyChangeListener.h"
#include "PropertyTestHelpers.h"
#include "../core/TestLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct IndexListener : IPropertyChangeListener {
    void OnPropertyChanged(CProperty*, const void* oldValue) override
    {
        // The cast assumes each property here passes its previous selected index as a pointer to
        // an int32.
        old.push_back(*static_cast<const std::int32_t*>(oldValue));
    }
    std::vector<std::int32_t> old;
};

// A store of named tables; the tables themselves are opaque to the item.
struct TableStore : IEnumTypeTableSource {
    explicit TableStore(std::vector<std::wstring> names) : names(std::move(names)) {}
    std::int32_t GetTableCount() const override { return static_cast<std::int32_t>(names.size()); }
    const EnumTypeDefinition* GetTable(std::int32_t index) const override
    {
        return reinterpret_cast<const EnumTypeDefinition*>(&names[static_cast<std::size_t>(index)]);
    }
    std::wstring GetTableName(std::int32_t index) const override { return names[static_cast<std::size_t>(index)]; }
    std::vector<std::wstring> names;
};

std::wstring TestStrings(UINT id)
{
    // Only id 10040 yields text. The tests expect that text as the label of entry 0.
    return id == 10040 ? L"(none)" : L"";
}

TEST(EnumTypeProperty, EntriesFollowStoresAndDecideReadOnly)
{
    // The previous loader is kept so it can be put back at the end; EXPECT failures do not return
    // early, so the restore always runs.
    const StringTableLoader previous = SetStringTableLoader(&TestStrings);
    CEnumTypeProperty item(L"Enumeration", L"", false);
    item.SetEnumTypeLists({});
    // With no stores only "(none)" remains, which makes the property read-only and leaves it with
    // no selected table.
    EXPECT_EQ(item.GetCount(), 1);
    EXPECT_EQ(item.GetText(0), L"(none)");
    EXPECT_TRUE(item.IsReadOnly());
    EXPECT_EQ(item.GetSelectedEntry(), nullptr);

    TableStore empty({});
    TableStore three({L"Gear", L"State", L"Mode"});
    // With one entry the highest index is 0, so 2 clamps down to 0.
    item.SelectIndex(2); // clamped while there is only "(none)"
    EXPECT_EQ(item.GetSelectedIndex(), 0);
    // Count is 1 for "(none)", plus 0 from the empty store, plus 3, giving 4.
    item.SetEnumTypeLists({&empty, &three});
    EXPECT_EQ(item.GetCount(), 4);
    EXPECT_FALSE(item.IsReadOnly());
    // Entry 0 is "(none)", 1 is "Gear" and 2 is "State", which is table 1 of the second store.
    item.SelectIndex(2);
    EXPECT_EQ(item.GetCopyText(), L"State");
    EXPECT_EQ(item.GetSelectedEntry(), three.GetTable(1));

    // The index survives a rebuild that still holds it, and is clamped otherwise.
    item.SetEnumTypeLists({&three});
    // The rebuilt list again has 4 entries, so index 2 is still valid.
    EXPECT_EQ(item.GetSelectedIndex(), 2);
    TableStore one({L"Only"});
    item.SetEnumTypeLists({&one});
    // Two entries now, so index 2 clamps to 1.
    EXPECT_EQ(item.GetSelectedIndex(), 1);
    SetStringTableLoader(previous);
}

TEST(EnumTypeProperty, SelectIndexClampsAndNotifies)
{
    TableStore three({L"Gear", L"State", L"Mode"});
    CEnumTypeProperty item(L"", L"", false);
    item.SetEnumTypeLists({&three});
    IndexListener listener;
    item.AddListener(&listener);
    struct Case {
        std::int32_t requested, expected;
    };
    // The count is 4, so 9 clamps to 3 and -5 clamps to 0.
    for (const Case& c : {Case{9, 3}, Case{-5, 0}, Case{2, 2}}) {
        item.SelectIndex(c.requested);
        EXPECT_EQ(item.GetSelectedIndex(), c.expected) << c.requested;
    }
    // Every call changed the index, so the listener saw three notifications, each carrying the
    // index held before that call.
    EXPECT_EQ(listener.old, (std::vector<std::int32_t>{0, 3, 0}));
}

TEST(EnumTypeProperty, SelectByTextPrefersExactThenAnyCase)
{
    const StringTableLoader previous = SetStringTableLoader(&TestStrings);
    TableStore store({L"gear", L"Gear", L"State"});
    CEnumTypeProperty item(L"", L"", false);
    item.SetEnumTypeLists({&store});
    struct Case {
        const wchar_t* text;
        std::int32_t expected;
    };
    // Entries are "(none)", "gear", "Gear", "State". "Gear" and "gear" match exactly, and "STATE"
    // matches only when case is ignored. Text matching nothing moves the selection to entry 0
    // rather than keeping index 2.
    for (const Case& c : {Case{L"Gear", 2}, Case{L"gear", 1}, Case{L"STATE", 3}, Case{L"(none)", 0},
                          Case{L"nothing", 0}}) {
        item.SelectIndex(2);
        item.SelectByText(c.text);
        EXPECT_EQ(item.GetSelectedIndex(), c.expected) << c.text;
    }
    SetStringTableLoader(previous);
}

TEST(EnumTypeProperty, SameIndexIsSameValueWhateverTheTables)
{
    TableStore first({L"A", L"B"});
    TableStore second({L"X", L"Y"});
    CEnumTypeProperty a(L"", L"", false), b(L"", L"", false);
    a.SetEnumTypeLists({&first});
    b.SetEnumTypeLists({&second});
    a.SelectIndex(1);
    b.SelectIndex(1);
    EXPECT_TRUE(a.HasSameValue(b));
    auto clone = a.Clone();
    // Index 1 in the clone means "A", because entry 0 is "(none)".
    EXPECT_EQ(static_cast<CEnumTypeProperty&>(*clone).GetCopyText(), L"A");
}

TEST(FloatListProperty, XmlRoundTripKeepsEveryBit)
{
    CFloatListProperty list(L"Levels", L"", false);
    // None of 0.1, 0.123456789, 1/3 and -1e-300 is exact in binary, so any shortened text would
    // change their bits.
    const std::vector<double> values{0.1, 2.0, 0.123456789, -1e-300, 1.0 / 3.0};
    list.SetValues(values);
    CXmlArchive writer;
    list.Save(writer);
    const std::string text = writer.GetOutput();
    // Seventeen significant digits are what make 0.1 read back to the same double. The whole
    // number 2 is written without a fraction.
    EXPECT_NE(text.find("<value>0.10000000000000001</value>"), std::string::npos) << text;
    EXPECT_NE(text.find("<value>2</value>"), std::string::npos) << text;

    // Save writes only the element, so it is wrapped in a root. The child archive of that root is
    // what Load reads.
    const std::string document = "<Settings>" + text + "</Settings>";
    CXmlArchive reader = CXmlArchive::FromText(document.c_str(), true);
    ASSERT_TRUE(reader.FindElement("Settings", false, true));
    CXmlArchive settings = reader.GetElementArchive(true);
    CFloatListProperty loaded(L"", L"", false);
    loaded.Load(settings);
    ASSERT_EQ(loaded.GetValues().size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(std::memcmp(&loaded.GetValues()[i], &values[i], sizeof(double)), 0) << i;
    // The count is read on the outer reader, so errors met through the child archive show up
    // there.
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

TEST(FloatListProperty, MissingElementCountsAnErrorAndEmptiesTheList)
{
    const char* document = "<Settings><Other/></Settings>";
    CXmlArchive reader = CXmlArchive::FromText(document, true);
    ASSERT_TRUE(reader.FindElement("Settings", false, true));
    CXmlArchive settings = reader.GetElementArchive(true);
    CFloatListProperty list(L"", L"", false);
    list.SetValues({1, 2});
    // Loading without the element empties the list instead of keeping {1, 2}.
    list.Load(settings);
    EXPECT_TRUE(list.GetValues().empty());
    EXPECT_GE(reader.GetErrorCount(), 1u);
}

TEST(FloatListProperty, CopyTextUsesTheLocaleListSeparator)
{
    CFloatListProperty list(L"", L"", false);
    list.SetValues({1, 2.5, 1e-07});
    EXPECT_EQ(list.GetCopyText(), L"{1, 2.5, 1e-07}");
    // The German check runs only if that locale can be set. Its decimal comma turns the list
    // separator into "; ". The C locale is restored before the later checks.
    if (UseTestLocale("de_DE", LC_ALL)) {
        EXPECT_EQ(list.GetCopyText(), L"{1; 2,5; 1e-07}");
        std::setlocale(LC_ALL, "C");
    }
    auto* other = new CFloatListProperty(L"", L"", false);
    other->SetValues({1});
    auto common = IntersectOne(list.Clone().release(), other);
    // The two lists differ, so the common property copies as an empty list.
    EXPECT_EQ(common->FindProperty(L"p")->GetCopyText(), L"{}");
}

TEST(FloatListDialog, AddInsertsBeforeTheFirstLargerValue)
{
    CFloatListProperty item(L"Levels", L"", false);
    item.SetValues({1, 2, 5});
    struct Case {
        const wchar_t* added;
        std::vector<std::wstring> expected;
    };
    // A duplicate 2 lands after the existing 2, before the first larger value. -1 goes to the
    // front and 9 to the end.
    for (const Case& c : {Case{L"3", {L"1", L"2", L"3", L"5"}}, Case{L"2", {L"1", L"2", L"2", L"5"}},
                          Case{L"-1", {L"-1", L"1", L"2", L"5"}}, Case{L"9", {L"1", L"2", L"5", L"9"}}}) {
        // A new dialog for each case starts again from {1, 2, 5}. OnAdd alone leaves the item
        // unchanged, which is why every case expects the three original values plus its own.
        CFloatListDlg dialog(item, nullptr);
        dialog.OnInitDialog();
        EXPECT_FALSE(dialog.IsAddEnabled());
        dialog.OnEditChanged(c.added);
        EXPECT_TRUE(dialog.IsAddEnabled());
        dialog.OnAdd();
        EXPECT_EQ(dialog.GetListTexts(), c.expected) << c.added;
    }
}

TEST(FloatListDialog, UneditedValuesSurviveBitExact)
{
    CFloatListProperty item(L"Levels", L"", false);
    item.SetValues({0.123456789, 1.0 / 3.0});
    CFloatListDlg dialog(item, nullptr);
    dialog.OnInitDialog();
    // The list shows six significant digits.
    EXPECT_EQ(dialog.GetListTexts(), (std::vector<std::wstring>{L"0.123457", L"0.333333"}));
    dialog.OnEditChanged(L"0.25");
    dialog.OnAdd();
    dialog.OnSelChange(0);
    EXPECT_TRUE(dialog.IsRemoveEnabled());
    EXPECT_EQ(dialog.GetEditText(), L"0.123457");
    dialog.OnDestroyDialog();
    // Values that were never edited keep their exact doubles rather than being parsed back from
    // the shown text. The added 0.25 sits in sorted position.
    EXPECT_EQ(dialog.GetWorkingProperty().GetValues(), (std::vector<double>{0.123456789, 0.25, 1.0 / 3.0}));

    dialog.OnSelChange(0);
    // Removing row 0 deletes 0.123456789 and leaves nothing selected, so Remove turns disabled.
    dialog.OnRemove();
    EXPECT_FALSE(dialog.IsRemoveEnabled());
    dialog.OnDestroyDialog();
    EXPECT_EQ(dialog.GetWorkingProperty().GetValues(), (std::vector<double>{0.25, 1.0 / 3.0}));
}

TEST(FloatListDialog, NotValidItemStartsEmpty)
{
    auto* a = new CFloatListProperty(L"", L"", false);
    auto* b = new CFloatListProperty(L"", L"", false);
    a->SetValues({1});
    b->SetValues({2});
    // The two lists hold different values, so the common property has no single value, and the
    // dialog shows nothing and writes back nothing.
    auto common = IntersectOne(a, b);
    CFloatListDlg dialog(static_cast<CFloatListProperty&>(*common->FindProperty(L"p")), nullptr);
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.GetListTexts().empty());
    dialog.OnDestroyDialog();
    EXPECT_TRUE(dialog.GetWorkingProperty().GetValues().empty());
}

TEST(ImageChoiceProperty, IndexIsClampedOnlyWhenImagesAreSet)
{
    CImageChoiceProperty item(L"Marker Style", L"", 0, false);
    IndexListener listener;
    item.AddListener(&listener);
    // With no images set there is no range, so 7 is stored as it is.
    item.SetSelectedIndex(7);
    EXPECT_EQ(item.GetSelectedIndex(), 7);
    // Three images give the range 0 to 2. Setting them does not clamp the stored 7, as the second
    // listener entry shows.
    item.SetImages(std::make_shared<CImageChoiceProperty::Images>(3, nullptr));
    item.SetExcludedIndices({1});
    item.SetSelectedIndex(1); // excluded from the list, still settable
    EXPECT_EQ(item.GetSelectedIndex(), 1);
    item.SetSelectedIndex(9);
    EXPECT_EQ(item.GetSelectedIndex(), 2);
    item.SetSelectedIndex(-3);
    EXPECT_EQ(item.GetSelectedIndex(), 0);
    // The four entries are the indices before each SetSelectedIndex call: 0, then 7, then 1, then
    // 2 (before the clamped 9).
    EXPECT_EQ(listener.old, (std::vector<std::int32_t>{0, 7, 1, 2}));
    EXPECT_EQ(item.GetCopyText(), CProperty::NoCopyText);
}

} // namespace
