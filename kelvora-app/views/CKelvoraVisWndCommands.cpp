// The commands of the signal windows on the selected signals and on the
// flag under the flag context menu.

#include "kelvora-app/views/CKelvoraVisWnd.h"

#include "ui/CColorChooser.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/CursorPos.h"
#include "platform/MessageBox.h"
#include "signals/CSignal.h"
#include "signals/PresentationSettings.h"

#include <algorithm>

namespace {

// Signal commands handled by OnSignalCommand; the four same-property ids are consecutive so their
// offset is a key.
enum SignalCommand : UINT {
    CmdSelectAll = 32875,
    CmdInvertSelection = 32876,
    CmdSelectSameDataType = 32889,
    CmdSelectSameSource = 32890,
    CmdSelectSameSourceType = 32891,
    CmdSelectSameOffset = 32892,
    CmdShiftRToB = 32887,
    CmdShiftBToR = 32888,
    CmdHideSignals = 32898,
    CmdFormatAutomatically = 32903,
    CmdProperties = 32870,
};

// Flag commands on the context flag; enabled states come from IsFlagCommandEnabled.
enum FlagCommand : UINT {
    CmdDeleteFlag = 32789,
    CmdChangeFlagColor = 32790,
    CmdShowInFlagList = 32791,
    CmdHideFlag = 32794,
    CmdMeasureWithCursors = 32795,
    CmdChangeDescription = 32797,
};

// Update hints passed to the document's views.
constexpr LPARAM kHintAll = 0;
constexpr LPARAM kHintFlags = 4;
constexpr LPARAM kHintSignalsHidden = 7;

bool IsCommand(UINT id, std::initializer_list<UINT> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The pointer's screen position when the command runs; places the measurement tool box and the
// description editor.
POINT CursorPosition()
{
    return plat::GetCursorPos();
}

} // namespace

// A non-null state asks only for the enabled state, null runs the command; handled ids return true
// so routing stops, others return false so the caller goes on.
bool CKelvoraVisWnd::OnCmdMsg(UINT id, plat::CommandState* state)
{
    if (IsCommand(id, {CmdSelectAll, CmdInvertSelection, CmdSelectSameDataType, CmdSelectSameSource,
                       CmdSelectSameSourceType, CmdSelectSameOffset, CmdShiftRToB, CmdShiftBToR, CmdHideSignals,
                       CmdFormatAutomatically, CmdProperties}))
        return OnSignalCommand(id, state);
    // Answered even without a context flag: then disabled, and running does nothing.
    if (IsCommand(id, {CmdDeleteFlag, CmdChangeFlagColor, CmdShowInFlagList, CmdHideFlag, CmdMeasureWithCursors,
                       CmdChangeDescription})) {
        if (state != nullptr)
            state->enabled = IsFlagCommandEnabled(id);
        else
            OnFlagCommand(id);
        return true;
    }
    return false;
}

bool CKelvoraVisWnd::OnSignalCommand(UINT id, plat::CommandState* state)
{
    CKelvoraDoc* document = GetDocument();
    const std::vector<CSignal*>& signals = document->GetSignals();
    // The selection is copied once, before any branch changes it.
    const std::vector<CSignal*> selected = document->GetSelectedSignals();
    switch (id) {
    case CmdSelectAll:
    case CmdInvertSelection:
        if (state != nullptr) {
            state->enabled = !signals.empty();
        } else {
            // Both commands differ only in the key handed to SelectSignals, with no value.
            document->SelectSignals(id == CmdSelectAll ? -1 : -2, 0);
            // Null sender, so every view repaints the selection, then the Signals tool box
            // follows.
            NotifySelectionChanged(nullptr);
        }
        return true;
    case CmdSelectSameDataType:
    case CmdSelectSameSource:
    case CmdSelectSameSourceType:
    case CmdSelectSameOffset: {
        // Offset from the first id: same source gives 1, same offset gives 3.
        const int key = int(id - CmdSelectSameDataType);
        // The command is enabled only when the document answers other than -1 for the selection,
        // and it selects by that value.
        const std::int64_t value = CKelvoraDoc::GetCommonSignalProperty(selected, key);
        if (state != nullptr) {
            state->enabled = value != -1;
        } else if (value != -1) {
            document->SelectSignals(key, value);
            NotifySelectionChanged(nullptr);
        }
        return true;
    }
    case CmdShiftRToB:
    case CmdShiftBToR: {
        const CFlagList& flags = document->GetFlagList();
        const CFlag* red = flags.GetRedCursor();
        const CFlag* blue = flags.GetBlueCursor();
        if (state != nullptr) {
            // Enabled with a selection, a non-empty document, both cursors, and no selected signal
            // whose time offset is read-only.
            state->enabled = !selected.empty() && !document->IsEmpty() && red != nullptr && blue != nullptr &&
                             std::none_of(selected.begin(), selected.end(),
                                          [](const CSignal* s) { return s->IsTimeOffsetReadOnly(); });
            return true;
        }
        if (red == nullptr || blue == nullptr)
            return true;
        // Red at 1000 and blue at 1500 give +500 for red-to-blue and -500 the other way; an offset
        // of 200 then becomes 700.
        const std::int64_t shift =
            id == CmdShiftRToB ? blue->GetTime() - red->GetTime() : red->GetTime() - blue->GetTime();
        for (CSignal* signal : selected)
            signal->SetTimeOffset(signal->GetTimeOffset() + shift);
        // Hint 0, since every time-based drawing of the shifted signals moves.
        document->UpdateAllViews(nullptr, kHintAll);
        return true;
    }
    case CmdHideSignals:
        if (state != nullptr)
            state->enabled = !selected.empty();
        else
            HideSelectedSignals();
        return true;
    case CmdFormatAutomatically:
        // Enabled when the presentation settings' auto-format flags allow it and signals are
        // selected.
        if (state != nullptr)
            state->enabled = AutoFormat::IsEnabled(GetPresentationSettings().AutoFormatFlags.GetFlags()) &&
                             !selected.empty();
        else
            document->FormatAutomatically();
        return true;
    case CmdProperties:
        // The update query leaves the enabled state as the caller set it.
        if (state == nullptr)
            if (IViewHost* host = GetViewHost())
                host->ShowToolBox(kPropertiesToolBox);
        return true;
    default:
        return false;
    }
}

void CKelvoraVisWnd::HideSelectedSignals()
{
    // A stack that loses its last signal ends at the last shown one left.
    CSignal* previousShown = nullptr;
    // Walks in document order; hidden signals are skipped and leave previousShown, the last shown
    // unselected signal, unchanged.
    for (CSignal* signal : GetDocument()->GetSignals()) {
        if (!signal->IsShown())
            continue;
        if (!signal->IsSelected()) {
            previousShown = signal;
            continue;
        }
        signal->SetShown(false);
        // With A and B background above C, hiding C clears B's flag so the stack ends at B; hiding
        // B and C clears A's instead.
        if (previousShown != nullptr && previousShown->IsBackground() && !signal->IsBackground())
            previousShown->SetBackground(false);
    }
    // One hint after all signals are hidden, then the Signals, Measure and Video tool boxes
    // refresh.
    GetDocument()->UpdateAllViews(nullptr, kHintSignalsHidden);
    if (IViewHost* host = GetViewHost())
        for (unsigned box : {kSignalsToolBox, kMeasureToolBox, kVideoToolBox})
            host->UpdateToolBoxes(box, nullptr, false);
}

bool CKelvoraVisWnd::IsFlagCommandEnabled(UINT id) const
{
    // The cursors keep their names, colours and descriptions; only they
    // measure.
    const CFlag* flag = m_contextFlag;
    // No context flag disables every flag command.
    if (flag == nullptr)
        return false;
    switch (id) {
    case CmdMeasureWithCursors: return flag->IsCursor();
    case CmdChangeFlagColor: return !flag->IsCursor() && flag->GetKind() != FlagKind::TimeMeasurement;
    case CmdChangeDescription: return !flag->IsCursor();
    // Delete, show in list and hide stay enabled for cursors too.
    default: return true;
    }
}

void CKelvoraVisWnd::OnFlagCommand(UINT id)
{
    CFlag* flag = m_contextFlag;
    if (flag == nullptr)
        return;
    CKelvoraDoc* document = GetDocument();
    CFlagList& flags = document->GetFlagList();
    IViewHost* host = GetViewHost();
    switch (id) {
    case CmdDeleteFlag: {
        // Size before removal, compared afterwards to pick the hint.
        const std::size_t count = flags.size();
        // A flag not found in the list is neither forgotten nor deleted.
        if (flags.RemoveFlag(flag) == nullptr)
            return;
        if (host != nullptr)
            host->ForgetFlag(flag);
        m_contextFlag = nullptr;
        delete flag;
        // Hint 4 when the list size did not change, hint 0 when it shrank: five flags before and
        // four after give 0.
        document->UpdateAllViews(nullptr, flags.size() == count ? kHintFlags : kHintAll);
        break;
    }
    case CmdChangeFlagColor: {
        CColorChooser chooser(this);
        // The colour changes only on OK, but the views are updated either way.
        if (chooser.Choose(flag->GetColor()) == plat::IDOK)
            flag->SetColor(chooser.GetColor());
        document->UpdateAllViews(nullptr, kHintAll);
        break;
    }
    case CmdShowInFlagList:
        if (host != nullptr)
            host->ShowInFlagList(flag);
        // Showing, measuring and editing return early and skip the Flags tool box refresh below.
        return;
    case CmdHideFlag:
        flag->SetVisible(false);
        document->UpdateAllViews(nullptr, kHintAll);
        break;
    case CmdMeasureWithCursors:
        if (host != nullptr)
            host->PopUpMeasureToolBox(CursorPosition());
        return;
    case CmdChangeDescription:
        if (host != nullptr)
            host->EditFlagDescription(flag, CursorPosition());
        return;
    default:
        return;
    }
    // Reached only after delete, colour change or hide.
    if (host != nullptr)
        host->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
}

void CKelvoraVisWnd::OnFlagsChanged()
{
    if (m_contextFlag == nullptr)
        return;
    const CFlagList& flags = GetDocument()->GetFlagList();
    // The pointer is only compared, never dereferenced, so this works after the flag was deleted.
    if (std::find(flags.begin(), flags.end(), m_contextFlag) == flags.end())
        m_contextFlag = nullptr;
}
