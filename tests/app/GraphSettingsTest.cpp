// The graph's "VisGraph" record in the document's view settings.

#include "core/CXmlArchive.h"
#include "kelvora-app/CVisGraphLayout.h"
#include "kelvora-app/CVisGraphSettings.h"
#include "kelvora-app/CVisGraphTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each call gives a fresh archive over the text; the tests then look for their element at its top
// level.
CXmlArchive Reader(const std::string& text)
{
    return CXmlArchive::FromText(text.c_str(), true);
}

// The record is written inside a "Views" element, as it sits in the view settings, and read back
// through a child archive entered at that element. The scroll position 1700000000123456789 needs
// more than 32 bits, so reading it back unchanged shows it is kept as a 64-bit value.
TEST(GraphSettings, RoundTripInsideTheViewSettings)
{
    CVisGraphSettings saved;
    saved.HeaderMargin = 210;
    saved.InfoMargin = 75;
    saved.ValueMargin = 120;
    saved.ScrollPos = 1700000000123456789LL;
    CXmlArchive writer;
    writer.BeginElement("Views", true);
    EXPECT_TRUE(saved.Save(writer));
    writer.EndElement(true);
    EXPECT_EQ(writer.GetErrorCount(), 0u);

    // Reads what the writer produced, so any element Save names differently from Load would show
    // up here as a lost value.
    CXmlArchive reader = Reader(writer.GetOutput());
    CXmlArchive views(false);
    ASSERT_TRUE(reader.FindElement("Views", false, true) && reader.EnterElement(views, true));
    CVisGraphSettings loaded;
    ASSERT_TRUE(loaded.Load(views));
    EXPECT_EQ(loaded.HeaderMargin, 210);
    EXPECT_EQ(loaded.InfoMargin, 75);
    EXPECT_EQ(loaded.ValueMargin, 120);
    ASSERT_TRUE(loaded.ScrollPos.has_value());
    EXPECT_EQ(*loaded.ScrollPos, 1700000000123456789LL);
    EXPECT_EQ(reader.GetErrorCount(), 0u);
}

// Every case starts from margins 1, 2 and 3 and a position of 77. Load returns whether a VisGraph
// element was there, and overwrites only the margins whose elements are present. The position is
// empty afterwards whenever ScrollPos is absent, even in the first case, where no record is found
// at all.
TEST(GraphSettings, OnlyPresentValuesAreTaken)
{
    const struct {
        const char* text;
        bool found;
        int header, info, value;
        bool hasPosition;
    } cases[] = {
        {"<Views><VisTable/></Views>", false, 1, 2, 3, false},
        {"<Views><VisGraph/></Views>", true, 1, 2, 3, false},
        {"<Views><VisGraph><InfoMargin>80</InfoMargin></VisGraph></Views>", true, 1, 80, 3, false},
        {"<Views><VisGraph><ScrollPos>-5</ScrollPos><ValueMargin>9</ValueMargin></VisGraph></Views>", true, 1, 2, 9,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXmlArchive reader = Reader(c.text);
        CXmlArchive views(false);
        ASSERT_TRUE(reader.FindElement("Views", false, true) && reader.EnterElement(views, false));
        CVisGraphSettings settings;
        settings.HeaderMargin = 1;
        settings.InfoMargin = 2;
        settings.ValueMargin = 3;
        settings.ScrollPos = 77;
        EXPECT_EQ(settings.Load(views), c.found);
        EXPECT_EQ(settings.HeaderMargin, c.header);
        EXPECT_EQ(settings.InfoMargin, c.info);
        EXPECT_EQ(settings.ValueMargin, c.value);
        EXPECT_EQ(settings.ScrollPos.has_value(), c.hasPosition);
    }
}

// The graph has a 640 px plot at a scale of 1e-6, over a 10 s document, and starts at 2 s. Each
// load captures the graph's current values first, so elements missing from the text keep them.
// ApplyTo then moves the graph only when the record held a position.
TEST(GraphSettings, LoadedRecordMovesTheGraphOnlyWhenItHoldsAPosition)
{
    constexpr std::int64_t Second = 1000000000LL;
    CVisGraphLayout layout;
    layout.PlotWidth = 640;
    CVisGraphTime time(layout);
    time.SetDocumentRange(0, 10 * Second);
    time.TimeScale = 1e-6;
    time.UpdateScrollTool(true);
    time.TimeScroller.SetPos(2 * Second);

    const auto load = [&](const std::string& text) {
        CXmlArchive reader = Reader(text);
        // Capturing before Load is what keeps HeaderMargin at 99 in the second load, whose text
        // names only the position.
        CVisGraphSettings settings = CVisGraphSettings::Capture(layout, time);
        // The reader's top element is VisGraph itself, so Load is given the reader directly,
        // without entering a Views element.
        if (settings.Load(reader))
            settings.ApplyTo(layout, time);
    };
    load("<VisGraph><HeaderMargin>99</HeaderMargin></VisGraph>");
    EXPECT_EQ(layout.HeaderMargin, 99);
    EXPECT_EQ(layout.InfoMargin, 50);
    EXPECT_EQ(time.GetTimePosition(), 2 * Second);

    load("<VisGraph><ScrollPos>3000000000</ScrollPos></VisGraph>");
    EXPECT_EQ(time.GetTimePosition(), 3 * Second);
    EXPECT_EQ(layout.HeaderMargin, 99);

    // A position past the end is clamped, never refused.
    load("<VisGraph><ScrollPos>99000000000</ScrollPos></VisGraph>");
    // The 99 s position is past the 10 s end, so the graph ends up one visible span (640 / 1e-6 =
    // 640,000,000) before the end.
    EXPECT_EQ(time.GetTimePosition(), 10 * Second - time.GetVisibleSpan());

    // What a graph saves, another one restores.
    CXmlArchive writer;
    CVisGraphSettings::Capture(layout, time).Save(writer);
    CVisGraphLayout otherLayout;
    otherLayout.PlotWidth = 640;
    CVisGraphTime other(otherLayout);
    other.SetDocumentRange(0, 10 * Second);
    other.TimeScale = 1e-6;
    other.UpdateScrollTool(true);
    CXmlArchive reader = Reader(writer.GetOutput());
    CVisGraphSettings restored;
    ASSERT_TRUE(restored.Load(reader));
    // The second graph was never scrolled, so matching positions show the clamped position went
    // through Save and Load.
    restored.ApplyTo(otherLayout, other);
    EXPECT_EQ(otherLayout.HeaderMargin, 99);
    EXPECT_EQ(other.GetTimePosition(), time.GetTimePosition());
}

} // namespace
