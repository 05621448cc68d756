#pragma once
// Where a point of the graph window lies, as the last hit test found it.

enum class GraphHitZone : int {
    BottomBar = 0,         // bottom bar under the plot, its splitter or the sample bar
    ScrollRangeButton = 1, // bottom bar under the name and axis columns
    NameColumn = 2,
    NameSplitter = 3,
    AxisColumn = 4,
    AxisSplitter = 5,
    Plot = 6,
    SampleBarSplitter = 7,
    SampleBar = 8,
    FlagLabelLine = 9,
    TimeAxis = 10,
    ChainArea = 11,
};
