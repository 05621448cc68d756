#pragma once
// Ids of the six tool boxes; an id also names the kind of change that the
// main frame passes on to the tool boxes.

enum ToolBoxId : unsigned {
    kFlagsToolBox = 3000,
    kMeasureToolBox = 3001,
    kPropertiesToolBox = 3002,
    kDescriptionToolBox = 3003,
    kVideoToolBox = 3004,
    kSignalsToolBox = 3005,
};
