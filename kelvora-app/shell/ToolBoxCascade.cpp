/*
 * Turns a change of one kind into the tool-box actions it causes, falling through from flags to
 * measurement to video; any other kind yields no actions.
 */
#include "kelvora-app/shell/ToolBoxCascade.h"

#include "kelvora-app/document/ToolBoxIds.h"

std::vector<ToolBoxAction> PlanToolBoxUpdate(unsigned kind, unsigned sender, const ToolBoxVisibility& visible)
{
    std::vector<ToolBoxAction> actions;
    switch (kind) {
    case kFlagsToolBox:
        // Example: a flags change sent by the measurement box, with measurement and video visible,
        // gives RefreshFlags, UpdateDescriptionEditor and SyncVideo.
        if (sender != kFlagsToolBox)
            actions.push_back(ToolBoxAction::RefreshFlags);
        if (sender != kDescriptionToolBox)
            actions.push_back(ToolBoxAction::UpdateDescriptionEditor);
        [[fallthrough]];
    case kMeasureToolBox:
        if (sender != kMeasureToolBox && visible.measure)
            actions.push_back(ToolBoxAction::RepaintMeasure);
        [[fallthrough]];
    case kVideoToolBox:
        if (sender != kVideoToolBox && visible.video)
            actions.push_back(ToolBoxAction::SyncVideo);
        break;
    case kSignalsToolBox:
        if (sender != kSignalsToolBox && visible.signals)
            actions.push_back(ToolBoxAction::SyncSignals);
        // The video follows the signal set even when it reported the change itself.
        if (visible.video)
            actions.push_back(ToolBoxAction::SyncVideo);
        break;
    default:
        break;
    }
    return actions;
}
