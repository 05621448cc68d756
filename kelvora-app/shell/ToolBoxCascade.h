#pragma once
// Which tool boxes hear of a change: a change of one kind also concerns the
// tool boxes that show what depends on it (flags → measurement → video;
// signals → video). The tool box that reported the change is not told again.

#include <vector>

enum class ToolBoxAction {
    RefreshFlags,            // Flags tool box rebinds to the active document
    UpdateDescriptionEditor, // Flags tool box passes its entry to the description editor
    RepaintMeasure,
    SyncVideo,
    SyncSignals,
};

struct ToolBoxVisibility {
    bool measure = false;
    bool video = false;
    bool signals = false;
};

// sender: the id of the reporting tool box, 0 for none.
std::vector<ToolBoxAction> PlanToolBoxUpdate(unsigned kind, unsigned sender, const ToolBoxVisibility& visible);
