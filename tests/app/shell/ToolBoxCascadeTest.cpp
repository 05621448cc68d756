/*
 * Table-checks PlanToolBoxUpdate, which turns a changed tool-box kind, the sending box and three
 * visibility flags into an ordered list of update actions. Each case lists the expected actions in
 * order. The sender's own action is dropped, except that the video still syncs when video sends a
 * signals change. Properties, description and unknown kinds yield nothing.
 */
#include "kelvora-app/shell/ToolBoxCascade.h"
#include "kelvora-app/document/ToolBoxIds.h"

#include <gtest/gtest.h>

namespace {

using A = ToolBoxAction;
// All three visibility flags are set, so no action is held back by a hidden box.
constexpr ToolBoxVisibility kAllVisible{true, true, true};

} // namespace

TEST(ToolBoxCascade, KindsCascadeAndSkipTheSender)
{
    struct Case {
        unsigned kind;
        unsigned sender;
        ToolBoxVisibility visible;
        std::vector<A> expected;
    };
    // Visibility gates some actions. Clearing the first two flags removes RepaintMeasure and
    // SyncVideo from a flags change. Clearing the last two empties a signals change.
    const Case cases[] = {
        {kFlagsToolBox, 0, kAllVisible, {A::RefreshFlags, A::UpdateDescriptionEditor, A::RepaintMeasure, A::SyncVideo}},
        {kFlagsToolBox, kFlagsToolBox, kAllVisible, {A::UpdateDescriptionEditor, A::RepaintMeasure, A::SyncVideo}},
        {kFlagsToolBox, kDescriptionToolBox, kAllVisible, {A::RefreshFlags, A::RepaintMeasure, A::SyncVideo}},
        {kFlagsToolBox, 0, {false, false, true}, {A::RefreshFlags, A::UpdateDescriptionEditor}},
        {kMeasureToolBox, 0, kAllVisible, {A::RepaintMeasure, A::SyncVideo}},
        {kMeasureToolBox, kMeasureToolBox, kAllVisible, {A::SyncVideo}},
        {kVideoToolBox, 0, kAllVisible, {A::SyncVideo}},
        {kVideoToolBox, kVideoToolBox, kAllVisible, {}},
        // Signals before video; the video syncs even when it is the sender.
        {kSignalsToolBox, 0, kAllVisible, {A::SyncSignals, A::SyncVideo}},
        {kSignalsToolBox, kVideoToolBox, kAllVisible, {A::SyncSignals, A::SyncVideo}},
        {kSignalsToolBox, kSignalsToolBox, kAllVisible, {A::SyncVideo}},
        {kSignalsToolBox, 0, {true, false, false}, {}},
        {kPropertiesToolBox, 0, kAllVisible, {}},
        {kDescriptionToolBox, 0, kAllVisible, {}},
        {42, 0, kAllVisible, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanToolBoxUpdate(c.kind, c.sender, c.visible), c.expected) << c.kind << " from " << c.sender;
}
