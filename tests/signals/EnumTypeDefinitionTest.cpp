/*
 * Checks EnumTypeDefinition in four ways: how raw values are looked up, how it computes its
 * physical range, what it writes to XML, and how it reads XML back, including faulty input.
 * MakeEntry builds entries that default to the identity scaling (A = 1, B = 0). MakeTable keys
 * each entry by its Max, as the table itself does, and sets a recognisable default entry.
 * ReadTable scopes an archive to the table element and returns both Read's result and the error
 * count.
 */
#include "signals/EnumTypeDefinition.h"

#include "core/CXmlArchive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

EnumTypeDefinition::Entry MakeEntry(int64_t min, int64_t max, const wchar_t* text, double a = 1.0, double b = 0.0)
{
    EnumTypeDefinition::Entry e;
    e.Min = min;
    e.Max = max;
    e.Text = text;
    e.A = a;
    e.B = b;
    return e;
}

EnumTypeDefinition MakeTable(std::initializer_list<EnumTypeDefinition::Entry> entries)
{
    EnumTypeDefinition t;
    t.Name = L"T";
    // With A = 0 and B = -1 the default maps every raw value to -1, which is the physical value
    // the default cases expect.
    t.Default = MakeEntry(0, 0, L"default", 0.0, -1.0);
    for (const auto& e : entries)
        t.Mapping[e.Max] = e;
    return t;
}

// Reads a table from the text of its "EnumTypeDefinition" element.
bool ReadTable(const std::string& xml, EnumTypeDefinition& table, unsigned& errors)
{
    CXmlArchive doc = CXmlArchive::FromText(xml.c_str(), true);
    // The result is not checked, so a missing element shows up through Read and the error count.
    doc.FindElement("EnumTypeDefinition", false, true);
    CXmlArchive scope = doc.GetElementArchive(true);
    const bool ok = table.Read(scope);
    // The count comes from the whole document, so errors met while reading the scope are included.
    errors = doc.GetErrorCount();
    return ok;
}

TEST(EnumTypeDefinition, LookupTestsOnlyTheLowerBoundEntry)
{
    struct Case { EnumTypeDefinition table; int64_t raw; const wchar_t* text; bool isDefault; double physical; };
    const Case cases[] = {
        {MakeTable({MakeEntry(0, 0, L"Off"), MakeEntry(1, 1, L"On")}), 1, L"On", false, 1.0},
        {MakeTable({MakeEntry(0, 0, L"Off"), MakeEntry(1, 1, L"On")}), 2, L"default", true, -1.0},
        {MakeTable({MakeEntry(0, 0, L"Off"), MakeEntry(1, 1, L"On")}), -1, L"default", true, -1.0},
        {MakeTable({MakeEntry(0, 10, L"first"), MakeEntry(5, 20, L"second")}), 3, L"first", false, 3.0},
        {MakeTable({MakeEntry(0, 10, L"first"), MakeEntry(5, 20, L"second")}), 12, L"second", false, 12.0},
        {MakeTable({MakeEntry(0, 20, L"wide"), MakeEntry(5, 10, L"narrow")}), 3, L"default", true, -1.0},
        {MakeTable({MakeEntry(1, 3, L"lin", 2.0, 1.0)}), 3, L"lin", false, 7.0},
        {MakeTable({}), 0, L"default", true, -1.0},
    };
    for (const Case& c : cases) {
        // isDefault starts as the opposite of the expected answer, which proves that GetText sets
        // it in both directions.
        bool isDefault = !c.isDefault;
        EXPECT_EQ(c.table.GetText(c.raw, isDefault), c.text) << c.raw;
        EXPECT_EQ(isDefault, c.isDefault) << c.raw;
        EXPECT_EQ(c.table.ToPhysical(c.raw), c.physical) << c.raw;
    }
}

TEST(EnumTypeDefinition, RangeAlwaysHoldsZero)
{
    // The entry maps 1..3 to 3..7, and the range is then widened to take in zero, which gives
    // 0..7.
    EnumTypeDefinition t = MakeTable({MakeEntry(1, 3, L"x", 2.0, 1.0)});
    t.Default = MakeEntry(0, 0, L"");
    t.ComputeRange();
    EXPECT_EQ(t.rangeMin, 0.0);
    EXPECT_EQ(t.rangeMax, 7.0);

    // A default with text and A = 0 adds its B; without text it does not.
    t.Default = MakeEntry(0, 0, L"n/a", 0.0, -5.0);
    t.ComputeRange();
    EXPECT_EQ(t.rangeMin, -5.0);
    t.Default.Text.clear();
    t.ComputeRange();
    EXPECT_EQ(t.rangeMin, 0.0);

    // A negative factor swaps the ends of an entry.
    EnumTypeDefinition n = MakeTable({MakeEntry(2, 4, L"", -1.0, 0.0)});
    n.Default = MakeEntry(0, 0, L"");
    n.ComputeRange();
    EXPECT_EQ(n.rangeMin, -4.0);
    EXPECT_EQ(n.rangeMax, 0.0);
}

TEST(EnumTypeDefinition, WritesOnlyValuesThatDifferFromDefaults)
{
    EnumTypeDefinition t;
    // The non-ASCII letter checks that names are written as UTF-8, here as the two bytes C3 A4.
    t.Name = L"Gear \u00E4";
    t.Mapping[0] = MakeEntry(0, 0, L"Off");
    // This entry has a non-identity scale and empty text, so A and B are written but Text is not.
    // The "Off" entry has A = 1 and B = 0, so it writes neither.
    t.Mapping[3] = MakeEntry(1, 3, L"", 2.0, 1.0);
    // Only the default's Text appears in the output; its Min and Max of 7 are not written.
    t.Default = MakeEntry(7, 7, L"?");
    t.RawAsDefault = true;
    CXmlArchive w;
    t.Write(w);
    EXPECT_EQ(w.GetErrorCount(), 0u);
    EXPECT_EQ(w.GetOutput(),
              "\n<EnumTypeDefinition>"
              "\n\t<Name>Gear \xC3\xA4</Name>"
              "\n\t<Mapping>"
              "\n\t\t<Entry>\n\t\t\t<Min>0</Min>\n\t\t\t<Max>0</Max>\n\t\t\t<Text>Off</Text>\n\t\t</Entry>"
              "\n\t\t<Entry>\n\t\t\t<Min>1</Min>\n\t\t\t<Max>3</Max>\n\t\t\t<A>2</A>\n\t\t\t<B>1</B>\n\t\t</Entry>"
              "\n\t\t<Default>\n\t\t\t<Text>?</Text>\n\t\t</Default>"
              "\n\t</Mapping>"
              "\n\t<RawAsDefault>1</RawAsDefault>"
              "\n</EnumTypeDefinition>");

    EnumTypeDefinition plain;
    // NaN compares unequal to the default 1, so it counts as different and A is written.
    plain.Mapping[5] = MakeEntry(5, 5, L"", std::nan(""), 0.0);
    CXmlArchive p;
    plain.Write(p);
    EXPECT_NE(p.GetOutput().find("<A>"), std::string::npos) << "a NaN factor is written";
    // A default with nothing but default values is written as an empty element, and a zero B is
    // left out.
    EXPECT_NE(p.GetOutput().find("<Default />"), std::string::npos);
    EXPECT_EQ(p.GetOutput().find("<B>"), std::string::npos);
}

TEST(EnumTypeDefinition, RoundTripThroughXml)
{
    EnumTypeDefinition t;
    t.Name = L"Mode";
    // The extreme keys check 64-bit limits, and the text checks that XML special characters are
    // escaped and restored.
    t.Mapping[-1] = MakeEntry(INT64_MIN, -1, L"neg <&>", 0.5, -0.25);
    t.Mapping[INT64_MAX] = MakeEntry(100, INT64_MAX, L"big");
    t.Default = MakeEntry(0, 0, L"other", 0.0, 3.5);
    CXmlArchive w;
    t.Write(w);

    EnumTypeDefinition r;
    // The stale name and entry 42 must be replaced by Read, not merged with what it reads.
    r.Name = L"stale";
    r.Mapping[42] = MakeEntry(42, 42, L"stale");
    // 99 proves that ReadTable overwrites the count.
    unsigned errors = 99;
    ASSERT_TRUE(ReadTable(w.GetOutput(), r, errors));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(r.Name, L"Mode");
    ASSERT_EQ(r.Mapping.size(), 2u);
    const auto& neg = r.Mapping.at(-1);
    EXPECT_EQ(neg.Min, INT64_MIN);
    EXPECT_EQ(neg.Text, L"neg <&>");
    EXPECT_EQ(neg.A, 0.5);
    EXPECT_EQ(neg.B, -0.25);
    // The INT64_MAX entry had identity scaling, so no A was written, and Read restores the default
    // of 1.
    EXPECT_EQ(r.Mapping.at(INT64_MAX).A, 1.0);
    EXPECT_EQ(r.Default.Text, L"other");
    EXPECT_EQ(r.Default.B, 3.5);
    EXPECT_FALSE(r.RawAsDefault);
    // r never called ComputeRange, so Read must recompute the range. The minimum is INT64_MIN ×
    // 0.5 - 0.25, and the maximum comes from the unscaled INT64_MAX entry.
    EXPECT_EQ(r.rangeMin, static_cast<double>(INT64_MIN) * 0.5 - 0.25);
    EXPECT_EQ(r.rangeMax, static_cast<double>(INT64_MAX));
}

TEST(EnumTypeDefinition, ReadFaults)
{
    // Same Max twice: the later entry replaces the earlier.
    EnumTypeDefinition t;
    unsigned errors = 0;
    // Both entries have Max 5, so the second takes key 5 with its own Min and Text.
    EXPECT_TRUE(ReadTable("<EnumTypeDefinition><Name>n</Name><Mapping>"
                          "<Entry><Min>0</Min><Max>5</Max><Text>a</Text></Entry>"
                          "<Entry><Min>2</Min><Max>5</Max><Text>b</Text></Entry>"
                          "</Mapping></EnumTypeDefinition>", t, errors));
    ASSERT_EQ(t.Mapping.size(), 1u);
    EXPECT_EQ(t.Mapping.at(5).Text, L"b");
    EXPECT_EQ(t.Mapping.at(5).Min, 2);

    // An entry without Max is dropped and counted; the others stay.
    EXPECT_FALSE(ReadTable("<EnumTypeDefinition><Name>n</Name><Mapping>"
                           "<Entry><Min>0</Min></Entry>"
                           "<Entry><Min>1</Min><Max>1</Max></Entry>"
                           "</Mapping></EnumTypeDefinition>", t, errors));
    EXPECT_EQ(errors, 1u);
    // The table already held an entry from the previous read, yet only the valid entry 1..1
    // remains, so Read clears the old Mapping.
    EXPECT_EQ(t.Mapping.size(), 1u);

    // A default whose text is not UTF-8 is reset and counted.
    EXPECT_FALSE(ReadTable("<EnumTypeDefinition><Name>n</Name><Mapping>"
                           "<Default><Text>\xE4</Text><B>4</B></Default>"
                           "</Mapping><RawAsDefault>1</RawAsDefault></EnumTypeDefinition>", t, errors));
    EXPECT_EQ(errors, 1u);
    // The reset default loses its B of 4, but RawAsDefault after the Mapping is still read.
    EXPECT_EQ(t.Default.B, 0.0);
    EXPECT_TRUE(t.RawAsDefault);

    // Name and Mapping are required.
    EXPECT_FALSE(ReadTable("<EnumTypeDefinition/>", t, errors));
    // One error is counted for each missing required element, and the old name is cleared.
    EXPECT_EQ(errors, 2u);
    EXPECT_TRUE(t.Name.empty());
}

} // namespace
