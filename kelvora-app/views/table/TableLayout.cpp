/*
 * Turns font and system metrics plus two preferred column widths into the table's pixel layout,
 * which HitTestZone, the getters and the border trackers only read; Compute must run first, and
 * the widths the trackers answer feed the next Compute.
 */
#include "kelvora-app/views/table/TableLayout.h"

#include <algorithm>
#include <cstdint>

void TableLayout::Compute(const TableMetrics& metrics, int preferredTime, int preferredFlag)
{
    Metrics = metrics;
    ClientWidth = metrics.ClientWidth;
    ClientHeight = metrics.ClientHeight;
    const int h = metrics.TextHeight;
    RowHeight = h + 4;
    HeaderHeight = (metrics.OneHeaderLine ? h : 2 * h) + 6;
    LeftReserve = 4 * metrics.HorizontalArrowWidth;
    BottomBarHeight = std::max(h + 4, metrics.HorizontalBarHeight);
    RightStripWidth = kOverviewStripWidth + GetScrollToolWidth();

    // The width left for both columns after the fixed parts; with ClientWidth 800 and 17-pixel
    // arrows this is 800 - 68 - 30 - 10 = 692.
    const std::int64_t m = std::int64_t(ClientWidth) - LeftReserve - RightStripWidth - 10;
    const std::int64_t time = std::max(preferredTime, 0);
    const std::int64_t flag = std::max(preferredFlag, 0);
    // Both borders dragged to the edges leave a zero sum: share alike.
    const std::int64_t share = time + flag > 0 ? m * time / (time + flag) : m / 2;
    // Each column gets at most its share of m; preferred widths of 150 and 150 split 692 at 346,
    // so both keep 150 and the signal area gets 68 + 692 - 300 = 460.
    TimeColumnWidth = static_cast<int>(std::min(time, share));
    FlagColumnWidth = static_cast<int>(std::min(m - share, flag));
    SignalAreaWidth = static_cast<int>(LeftReserve + m - FlagColumnWidth - TimeColumnWidth);

    // TextHeight 16 gives rows of 20, a two-line header of 38 and a bottom bar of 20, so a height
    // of 600 shows (600 - 38 - 20 - 8) / 20 = 26 rows.
    VisibleRows = RowHeight > 0 ? (ClientHeight - HeaderHeight - BottomBarHeight - 8) / RowHeight : 0;
}

int TableLayout::GetScrollToolWidth() const { return std::max(Metrics.VerticalBarWidth, 20); }

TableZone TableLayout::HitTestZone(POINT point) const
{
    // Zones are tested from left to right by taking each width off x; anything past the flag
    // column is the right strip.
    int a = point.x - TimeColumnWidth;
    TableZone zone = ZoneRightStrip;
    if (a < 0) {
        zone = ZoneTimeColumn;
    } else if (a < kBorderWidth) {
        zone = ZoneTimeBorder;
    } else if ((a -= SignalAreaWidth + kBorderWidth) < 0) {
        zone = ZoneSignalArea;
    } else if (a < kBorderWidth) {
        zone = ZoneFlagBorder;
    } else if (a < FlagColumnWidth + kBorderWidth) {
        zone = ZoneFlagColumn;
    }
    // The bottom bar is tested before the header, so the bottom bar wins where both would match.
    if (point.y >= ClientHeight - BottomBarHeight) {
        if (zone == ZoneFlagColumn)
            zone = ZoneFlagBottomBar;
        else if (zone == ZoneSignalArea)
            zone = ZoneSignalBottomBar;
    }
    if (zone == ZoneSignalArea && point.y < HeaderHeight + 5)
        zone = ZoneHeader;
    return zone;
}

int TableLayout::TrackTimeBorder(int pressX, int x, int* preferredTime, int* preferredFlag) const
{
    *preferredFlag = FlagColumnWidth;
    // In a window too narrow for the fixed parts the bound would be negative.
    const int upper = std::max(0, ClientWidth - RightStripWidth - LeftReserve - FlagColumnWidth - 10);
    *preferredTime = std::clamp(TimeColumnWidth + x - pressX, 0, upper);
    // The time column starts at x 0, so its new width is also the tracker's x.
    return *preferredTime;
}

int TableLayout::TrackFlagBorder(int pressX, int x, int* preferredTime, int* preferredFlag) const
{
    *preferredTime = TimeColumnWidth;
    // Dragging to the left widens the flag column, so the press x minus the current x is the
    // growth.
    const int f = FlagColumnWidth + pressX - x;
    const int upper = std::max(0, ClientWidth - RightStripWidth - LeftReserve - TimeColumnWidth - 10);
    *preferredFlag = f < 0 ? 0 : std::min(upper, f);
    return f < 0 ? ClientWidth - RightStripWidth - 5 : ClientWidth - RightStripWidth - *preferredFlag - 5;
}
