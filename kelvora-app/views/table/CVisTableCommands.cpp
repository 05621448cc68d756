// The commands the table answers itself while it is the active window; the
// signal and flag commands are the common window's.

#include "kelvora-app/views/table/CVisTable.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/CKelvoraView.h"
#include "platform/MainFrameWnd.h"

namespace {

// OnCmdMsg below switches on these ids. Any id not listed here goes on to the common window's
// handler.
enum TableCommand : UINT {
    CmdRangeWhole = 32771,
    CmdRangeHour = 32772,
    CmdRangeMinute = 32773,
    CmdRangeDay = 32774,
    CmdRangeSecond = 32775,
    CmdZoomIn = 32779,
    CmdRename = 32788,
    CmdBeginOfDocument = 32808,
    CmdEndOfDocument = 32809,
    CmdGraphView = 32832,
    CmdPlaceRed = 32836,
    CmdPlaceBlue = 32837,
    CmdPlaceFlag = 32838,
    CmdSetFlags = 32877,
    CmdMeasureTimeSpans = 32878,
    CmdMeasureBinary = 32879,
    CmdAlignFlags = 32880,
    CmdAlignFeatures = 32881,
    CmdAlignSamples = 32882,
};

// Maps the four range commands to their ScrollRange. Every other id, CmdRangeWhole included, gives
// WholeDocument, so a wrong id quietly selects the whole document.
ScrollRange RangeOfCommand(UINT id)
{
    switch (id) {
    case CmdRangeDay: return ScrollRange::OneDay;
    case CmdRangeHour: return ScrollRange::OneHour;
    case CmdRangeMinute: return ScrollRange::OneMinute;
    case CmdRangeSecond: return ScrollRange::OneSecond;
    default: return ScrollRange::WholeDocument;
    }
}

} // namespace

// Each case serves two kinds of call. With a state, it only fills in the command's enabled,
// checked or radio flags. With a null state, it carries the command out. It returns true for every
// id it handles and passes the rest to CKelvoraVisWnd.
bool CVisTable::OnCmdMsg(UINT id, plat::CommandState* state)
{
    CKelvoraDoc* document = GetDocument();
    switch (id) {
    case CmdRangeWhole:
    case CmdRangeDay:
    case CmdRangeHour:
    case CmdRangeMinute:
    case CmdRangeSecond:
        // The five range commands show as a radio group, and only the one matching the current
        // RangeMode is checked.
        if (state != nullptr) {
            state->radio = true;
            state->checked = RangeOfCommand(id) == RangeMode;
        } else {
            SetRangeMode(RangeOfCommand(id));
        }
        return true;
    case CmdBeginOfDocument:
    case CmdEndOfDocument:
        if (state == nullptr)
            id == CmdBeginOfDocument ? ScrollToBegin() : ScrollToEnd();
        return true;
    case CmdPlaceRed:
    case CmdPlaceBlue:
    case CmdPlaceFlag:
        // Placing needs sample rows, so it is disabled on an empty document. PlaceCursor and
        // PlaceNewFlag use HitRowTime from the last body hit test, so the row clicked last is the
        // one used.
        if (state != nullptr)
            state->enabled = !document->IsEmpty();
        else if (id == CmdPlaceRed)
            PlaceCursor(kRedCursorName, kRedCursorTextId, kRedCursorColor);
        else if (id == CmdPlaceBlue)
            PlaceCursor(kBlueCursorName, kBlueCursorTextId, kBlueCursorColor);
        else
            PlaceNewFlag();
        return true;
    case CmdSetFlags:
        if (state != nullptr) {
            state->enabled = !document->IsEmpty();
            state->checked = SetFlagsMode;
        } else {
            SetFlagsMode = !SetFlagsMode;
        }
        return true;
    case CmdRename: {
        // Both the state query and the execution test the context flag, because it can change
        // between the two calls. Cursors cannot be renamed.
        CFlag* flag = GetContextFlag();
        if (state != nullptr)
            state->enabled = flag != nullptr && !flag->IsCursor();
        else if (flag != nullptr && !flag->IsCursor())
            OnRenameFlag();
        return true;
    }
    case CmdGraphView:
        // Switches the view to the graph first, so that the graph is shown when it is scrolled to
        // the marked row's time. The state query sets nothing here.
        if (state == nullptr && GetView() != nullptr) {
            GetView()->OnCmdMsg(CKelvoraView::CmdShowGraph, nullptr);
            if (HasMarkedRow)
                GetView()->ScrollToTime(MarkedRowTime, false);
        }
        return true;
    case CmdAlignFlags:
    case CmdAlignFeatures:
    case CmdAlignSamples:
    case CmdMeasureTimeSpans:
    case CmdMeasureBinary:
    case CmdZoomIn:
        // The graph's modes: nothing the table could do.
        if (state != nullptr) {
            state->enabled = false;
            state->checked = false;
        }
        return true;
    default:
        return CKelvoraVisWnd::OnCmdMsg(id, state);
    }
}
