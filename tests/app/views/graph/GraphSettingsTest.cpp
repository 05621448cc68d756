// The graph's "VisGraph" record in the document's view settings.

#include "core/CXmlArchive.h"
#include "kelvora-app/views/graph/CVisGraphLayout.h"
#include "kelvora-app/views/graph/CVisGraphSettings.h"
#include "kelvora-app/views/graph/CVisGraphTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a reading archive from XML text, so each test can load either from a literal or from a
// writer's output.
CXmlArchive Reader(const std::string& text)
{
    return CXmlArchive::FromText(text.c_str(), true);
}

// Saves the record inside an enclosing "Views" element and loads it back from the archive entered
// at that element. The position 1700000000123456789 only comes back unchanged if it is carried as
// a full 64-bit integer.
TEST(GraphSettings, RoundTripInsideTheViewSettings)
{
    CVisGraphSettings saved;
    saved.HeaderMargin = 210;
    saved.InfoMargin = 75;
    saved.ValueMargin = 120;
    saved.ScrollPos = 1700000000123456789LL;
    CXmlArchive writer;
    // The writing side opens "Views" so that the reading side can find it, enter it and load the
    // record from the nested archive.
    writer.BeginElement("Views", true);
    EXPECT_TRUE(saved.Save(writer));
    writer.EndElement(true);
    EXPECT_EQ(writer.GetErrorCount(), 0u);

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

// Every field is preset to 1, 2, 3 and 77 before loading. Load returns whether a "VisGraph"
// element was found and overwrites only the margins that element holds. The position is cleared
// whenever the record lacks one, even when no record exists. In the fourth case, ValueMargin
// becomes 9 and a position is present, while the header and info margins stay at 1 and 2.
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

// Positions are counted in nanoseconds, so a ScrollPos of 3000000000 below means 3 s.
constexpr std::int64_t Second = 1000000000LL;

// A 640-px plot at one pixel per microsecond over a 10-s document.
struct Graph {
    Graph()
    {
        layout.PlotWidth = 640;
        // The 10-s document range and the scale are set before the scroll tool is updated, so the
        // scroller's limits reflect this range.
        time.SetDocumentRange(0, 10 * Second);
        time.TimeScale = 1e-6;
        time.UpdateScrollTool(true);
    }

    // What the window does with its view settings.
    void Load(const std::string& text)
    {
        CXmlArchive reader = Reader(text);
        // Capture fills the settings from the live graph first, so fields absent from the record
        // keep their current values when ApplyTo writes everything back. ApplyTo runs only when
        // Load found a record.
        CVisGraphSettings settings = CVisGraphSettings::Capture(layout, time);
        if (settings.Load(reader))
            settings.ApplyTo(layout, time);
    }

    CVisGraphLayout layout;
    CVisGraphTime time{layout};
};

// A record holding only a header margin sets that margin, leaves InfoMargin at its default of 50
// and leaves the 2-s position alone. A later record with a position moves the graph but keeps the
// earlier margin. A 99-s position ends up where the visible span just reaches the 10-s end.
TEST(GraphSettings, LoadedRecordMovesTheGraphOnlyWhenItHoldsAPosition)
{
    Graph graph;
    graph.time.TimeScroller.SetPos(2 * Second);
    graph.Load("<VisGraph><HeaderMargin>99</HeaderMargin></VisGraph>");
    EXPECT_EQ(graph.layout.HeaderMargin, 99);
    EXPECT_EQ(graph.layout.InfoMargin, 50);
    EXPECT_EQ(graph.time.GetTimePosition(), 2 * Second);

    graph.Load("<VisGraph><ScrollPos>3000000000</ScrollPos></VisGraph>");
    EXPECT_EQ(graph.time.GetTimePosition(), 3 * Second);
    EXPECT_EQ(graph.layout.HeaderMargin, 99);

    // A position past the end is clamped, never refused.
    graph.Load("<VisGraph><ScrollPos>99000000000</ScrollPos></VisGraph>");
    EXPECT_EQ(graph.time.GetTimePosition(), 10 * Second - graph.time.GetVisibleSpan());

    // What a graph saves, another one restores.
    CXmlArchive writer;
    CVisGraphSettings::Capture(graph.layout, graph.time).Save(writer);
    Graph other;
    other.Load(writer.GetOutput());
    EXPECT_EQ(other.layout.HeaderMargin, 99);
    EXPECT_EQ(other.time.GetTimePosition(), graph.time.GetTimePosition());
}

} // namespace
