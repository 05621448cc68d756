/*
 * Implements the flag list's context menu and commands: which commands the current selection
 * allows, building and showing the menu, dispatching the chosen command, and carrying out showing,
 * hiding, grouping, ungrouping, chain continuation, deletion and in-place editing. Commands read
 * the selection through GetSelectedEntries or the rows' selected state, change the CFlag and
 * CFlagGroup objects held in m_flags, then rebuild rows with Fill or repaint with Invalidate, and
 * report to the parent through NotifyParent or NotifyChanged. m_editRow is recorded when the menu
 * opens and names the row that the later edit commands act on. m_editTarget holds the entry under
 * edit and is read by EditColor, CommitName and CommitPosition. Flags removed from the list, and
 * groups they leave empty, are deleted here after the description editor has been detached from
 * them.
 */
#include "kelvora-app/toolboxes/flags/CFlagListCtrl.h"

#include "core/TimeStamp.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/views/graph/CVisGraph.h"
#include "platform/Beep.h"
#include "platform/CursorPos.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/Shell.h"
#include "ui/CColorChooser.h"

#include <algorithm>

namespace {

// A group, or any entry for which AsFlag gives null, counts as not a cursor.
bool IsCursorEntry(const CFlagListCtrlEntry* entry)
{
    const CFlag* flag = AsFlag(const_cast<CFlagListCtrlEntry*>(entry));
    return flag != nullptr && flag->IsCursor();
}

// Entries of these kinds refuse colour edits, and a group of these kinds cannot be ungrouped.
bool IsDimensionKind(FlagKind kind)
{
    return kind == FlagKind::TimeMeasurement || kind == FlagKind::BinaryMeasurement;
}

// Rejections only beep; no message is shown and nothing is changed.
void Refuse()
{
    plat::MessageBeep(plat::MB_ICONEXCLAMATION);
}

} // namespace

// Needs at least two selected ungrouped non-cursor flags, and nothing selected inside or on an
// existing group. For example, three loose flags give true, but two loose flags plus one selected
// member give false.
bool CFlagListCtrl::CanGroup() const
{
    if (m_flags == nullptr)
        return false;
    int selected = 0;
    for (const CFlag* flag : *m_flags) {
        if (flag->HasGroup()) {
            if (flag->GetGroup()->IsSelected() || flag->IsSelected())
                return false;
        } else if (flag->IsSelected()) {
            if (flag->IsCursor())
                return false;
            ++selected;
        }
    }
    return selected >= 2;
}

// A selected group is counted once, through its first member. The result is true only when exactly
// one non-measurement group is selected and no loose flag is selected, so selecting two groups
// gives false.
bool CFlagListCtrl::CanUngroup() const
{
    if (m_flags == nullptr)
        return false;
    int groups = 0;
    for (const CFlag* flag : *m_flags) {
        if (!flag->HasGroup()) {
            if (flag->IsSelected())
                return false;
        } else if (flag->IsFirstInGroup() && flag->GetGroup()->IsSelected()) {
            if (IsDimensionKind(flag->GetGroup()->GetKind()))
                return false;
            ++groups;
        }
    }
    return groups == 1;
}

// Every selected entry must be a time measurement in the same group as the first selected entry,
// and a graph must be active to continue the chain.
bool CFlagListCtrl::CanContinueChain() const
{
    const std::vector<CFlagListCtrlEntry*> selected = GetSelectedEntries();
    if (selected.empty() || GetActiveGraph() == nullptr)
        return false;
    const CFlagGroup* group = selected.front()->GetGroup();
    return std::all_of(selected.begin(), selected.end(), [group](const CFlagListCtrlEntry* entry) {
        return entry->GetKind() == FlagKind::TimeMeasurement && entry->GetGroup() == group;
    });
}

bool CFlagListCtrl::IsCommandEnabled(UINT id) const
{
    const std::vector<CFlagListCtrlEntry*> selected = GetSelectedEntries();
    // With an empty selection any() is false, so the negated tests below report enabled.
    auto any = [&selected](auto test) { return std::any_of(selected.begin(), selected.end(), test); };
    const bool oneOrNone = selected.size() <= 1;
    switch (id) {
    case kCmdScrollTo:
    case kCmdDelete:
        return true;
    case kCmdMeasure:
        // Measure is enabled only when each selected entry is a group or a cursor flag.
        return !any([](const CFlagListCtrlEntry* entry) { return !entry->IsGroup() && !IsCursorEntry(entry); });
    case kCmdContinueChain:
        return CanContinueChain();
    case kCmdShow:
        // Show and Hide are enabled only if at least one selected entry would change.
        return any([](const CFlagListCtrlEntry* entry) { return !entry->IsVisible(); });
    case kCmdHide:
        return any([](const CFlagListCtrlEntry* entry) { return entry->IsVisible(); });
    case kCmdRename:
    case kCmdDescription:
        // At most one selected entry, and no cursors, because the editor edits a single name or
        // description.
        return oneOrNone && !any(IsCursorEntry);
    case kCmdColor:
        // Groups pass whatever their kind; a non-group cursor or measurement disables Color. This
        // is the same test that EditColor refuses on.
        return !any([](const CFlagListCtrlEntry* entry) {
            return !entry->IsGroup() && (IsCursorEntry(entry) || IsDimensionKind(entry->GetKind()));
        });
    case kCmdPosition:
        // This matches the kinds that BeginEdit accepts for the position column.
        return selected.size() == 1 && !selected.front()->IsGroup() &&
               (selected.front()->GetKind() == FlagKind::Flag ||
                selected.front()->GetKind() == FlagKind::TimeMeasurement);
    case kCmdGroup:
        return CanGroup();
    case kCmdUngroup:
        return CanUngroup();
    default:
        return false;
    }
}

std::unique_ptr<plat::Menu> CFlagListCtrl::MakeContextMenu() const
{
    // Returns null if the resource or its first submenu is missing. The whole menu is returned so
    // that it keeps owning the popup.
    std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kMenuId);
    plat::Menu* popup = menu != nullptr ? menu->GetSubMenu(0) : nullptr;
    if (popup == nullptr)
        return nullptr;
    for (int position = 0; position < popup->GetMenuItemCount(); ++position) {
        const UINT id = popup->GetMenuItemID(position);
        // Separators and submenu items have no command id and keep their resource state.
        if (id == 0 || id == plat::kMenuNoId)
            continue;
        plat::MenuItemInfo info;
        popup->GetMenuItemInfo(position, info);
        // Scroll-to is always enabled and is also marked as the default item.
        info.state = (IsCommandEnabled(id) ? plat::MFS_ENABLED : plat::MFS_DISABLED) |
                     (id == kCmdScrollTo ? plat::MFS_DEFAULT : 0);
        popup->SetMenuItemInfo(position, info);
    }
    return menu;
}

void CFlagListCtrl::ShowContextMenu(POINT client, bool fromKeyboard)
{
    // Any edit in progress is cancelled before the menu takes over.
    CancelPendingEdit();
    int row = -1;
    // From the keyboard the menu opens at the centre of the focused row. A mouse click on the
    // header opens nothing.
    if (fromKeyboard) {
        row = GetNextItem(-1, LVNI_FOCUSED);
        if (row >= 0) {
            EnsureVisible(row);
            const RECT rect = GetItemRect(row);
            RECT clientRect;
            GetClientRect(&clientRect);
            // A row wider than the view (scrolled sideways) opens it mid-view.
            const int x = rect.Width() > clientRect.Width() ? clientRect.Width() / 2 : (rect.left + rect.right) / 2;
            // For example, a row spanning 0 to 500 in a 300-wide view opens at x 150.
            client = POINT{x, (rect.top + rect.bottom) / 2};
        }
    } else if (client.y >= GetHeaderHeight()) {
        row = HitTest(client);
    }
    // With no focused row, or no row under the mouse, no menu opens.
    if (row < 0)
        return;
    // Rename, Color, Position and Description later edit this row, not the row focused when the
    // command arrives.
    m_editRow = row;
    std::unique_ptr<plat::Menu> menu = MakeContextMenu();
    if (menu == nullptr)
        return;
    ClientToScreen(&client);
    // The chosen command comes back as WM_COMMAND.
    plat::TrackPopupMenu(*menu->GetSubMenu(0), client, this);
}

void CFlagListCtrl::RunCommand(UINT id)
{
    switch (id) {
    case kCmdScrollTo: NotifyParent(kNotifyScrollToEntry); return;
    case kCmdMeasure: NotifyParent(kNotifyMeasureWithCursors); return;
    case kCmdContinueChain: return ContinueChain();
    case kCmdShow: return ShowSelection(true);
    case kCmdHide: return ShowSelection(false);
    case kCmdRename: return BeginEdit(m_editRow, kNameColumn);
    case kCmdColor: return BeginEdit(m_editRow, kColorColumn);
    case kCmdPosition: return BeginEdit(m_editRow, kPositionColumn);
    case kCmdDescription: return BeginEdit(m_editRow, kDescriptionColumn);
    case kCmdGroup: return OnGroup();
    case kCmdUngroup: return OnUngroup();
    case kCmdDelete: return DeleteSelection();
    default: return;
    }
}

// Every selected entry gets the same visibility. Chain levels are recomputed only if a time
// measurement changed, and levelsBefore lets NotifyChanged compare the level count.
void CFlagListCtrl::ShowSelection(bool show)
{
    const std::vector<CFlagListCtrlEntry*> selected = GetSelectedEntries();
    if (selected.empty() || m_flags == nullptr)
        return;
    const int levelsBefore = m_flags->GetLevelCount();
    bool chain = false;
    for (CFlagListCtrlEntry* entry : selected) {
        entry->SetVisible(show);
        chain = chain || entry->GetKind() == FlagKind::TimeMeasurement;
    }
    if (chain)
        m_flags->UpdateChainLevels();
    Invalidate();
    NotifyChanged(levelsBefore);
}

void CFlagListCtrl::ToggleVisibility(int row)
{
    CFlagListCtrlEntry* entry = GetRowEntry(row);
    if (entry == nullptr || m_flags == nullptr)
        return;
    // Toggling a selected row applies the row's new state to the whole selection; for example,
    // clicking a hidden selected row shows every selected entry.
    if (GetItemState(row, LVIS_SELECTED) != 0)
        return ShowSelection(!entry->IsVisible());
    const int levelsBefore = m_flags->GetLevelCount();
    entry->SetVisible(!entry->IsVisible());
    if (entry->GetKind() == FlagKind::TimeMeasurement)
        m_flags->UpdateChainLevels();
    Invalidate();
    NotifyChanged(levelsBefore);
}

void CFlagListCtrl::OnGroup()
{
    // CanGroup guarantees that each selected entry is a loose flag, so AsFlag below is non-null.
    if (!CanGroup())
        return;
    plat::WaitCursor wait;
    auto* group = new CFlagGroup();
    bool anyVisible = false;
    bool anyHidden = false;
    for (CFlagListCtrlEntry* entry : GetSelectedEntries()) {
        CFlag* flag = AsFlag(entry);
        flag->JoinGroup(group);
        // Members are deselected so that only the new group is selected after Fill.
        flag->SetSelected(false);
        (flag->IsVisible() ? anyVisible : anyHidden) = true;
    }
    group->SetName(plat::LoadString(kGroupNameText));
    group->SetDescription(std::wstring());
    // The group is visible if any member was visible.
    group->SetVisible(anyVisible);
    Fill(m_document, group);
    SelectEntry(group, true);
    // The parent is notified only when members had mixed visibility.
    if (anyVisible && anyHidden)
        NotifyParent(kNotifyFlagsChanged);
}

void CFlagListCtrl::OnUngroup()
{
    if (!CanUngroup())
        return;
    plat::WaitCursor wait;
    // CanUngroup allows only one selected group, and it is taken from the first selected row. If
    // that row is not the group itself, nothing happens.
    CFlagGroup* group = AsGroup(GetRowEntry(GetNextItem(-1, LVNI_SELECTED)));
    if (group == nullptr)
        return;
    // The description editor must not keep the group it is about to lose.
    if (m_descriptionEditor != nullptr && m_descriptionEditor->GetEntry() == group)
        m_descriptionEditor->SetEntry(nullptr);
    // The members are released from the group before it is deleted. Fill then rebuilds the rows
    // with nothing selected.
    group->Dissolve(true);
    delete group;
    Fill(m_document, nullptr);
    NotifyParent(kNotifyFlagsChanged);
}

void CFlagListCtrl::ContinueChain()
{
    if (!CanContinueChain())
        return;
    // The chain extended is the group of the first selected row.
    CFlagListCtrlEntry* first = GetRowEntry(GetNextItem(-1, LVNI_SELECTED));
    CFlagGroup* group = first != nullptr ? first->GetGroup() : nullptr;
    if (group != nullptr)
        GetActiveGraph()->ContinueChainDimensioning(group);
}

void CFlagListCtrl::DeleteSelection()
{
    if (m_flags == nullptr)
        return;
    CancelPendingEdit();
    plat::WaitCursor wait;
    const int levelsBefore = m_flags->GetLevelCount();
    const CVisGraph* graph = GetActiveGraph();
    // Whatever the description editor shows is let go just before it is
    // deleted, however the deletion came about.
    auto forget = [this](const CFlagListCtrlEntry* entry) {
        if (m_descriptionEditor != nullptr && m_descriptionEditor->GetEntry() == entry)
            m_descriptionEditor->SetEntry(nullptr);
    };
    // m_editTarget is cleared first so that OnNotify commits nothing when the editor closes.
    if (m_editor.IsOpen()) {
        m_editTarget = nullptr;
        m_editor.EndEdit(false);
    }
    // Redraw is held off while many rows are removed one by one.
    SetRedraw(false);
    bool deleted = false;
    // The row index advances only past unselected rows, because DeleteItem shifts the later rows
    // up onto the current index.
    for (int row = 0; row < GetItemCount();) {
        CFlagListCtrlEntry* entry = GetRowEntry(row);
        if (GetItemState(row, LVIS_SELECTED) == 0) {
            ++row;
            continue;
        }
        if (CFlagGroup* group = AsGroup(entry)) {
            ExpandRow(row, false);
            DeleteItem(row);
            // Member rows directly after the deleted group row are selected, so later passes
            // delete them as flags.
            for (int member = row; member < GetItemCount(); ++member) {
                const CFlagListCtrlEntry* next = GetRowEntry(member);
                if (next->IsGroup() || next->GetGroup() != group)
                    break;
                SetRowSelected(member, true);
            }
            continue;
        }
        CFlag* flag = AsFlag(entry);
        DeleteItem(row);
        CFlagGroup* former = nullptr;
        // RemoveFlag reports the group the flag was in, so an emptied group can be cleaned up.
        m_flags->RemoveFlag(flag, &former);
        forget(flag);
        delete flag;
        deleted = true;
        // Once the last member is gone, the group's row is removed too.
        if (former != nullptr && former->IsEmpty()) {
            const int groupRow = FindRow(former);
            if (groupRow >= 0) {
                DeleteItem(groupRow);
                // For example, deleting group row 2 while at row 5 moves the index to 4, the next
                // unprocessed row.
                if (groupRow < row)
                    --row;
            }
            // The chain the graph continues stays alive for it.
            if (graph == nullptr || !graph->IsContinuingChain(former)) {
                forget(former);
                delete former;
            }
        }
    }
    SetRedraw(true);
    Invalidate();
    // Nothing is reported unless at least one flag was removed.
    if (deleted)
        NotifyChanged(levelsBefore);
}

// Editing in place.

void CFlagListCtrl::BeginEdit(int row, int column)
{
    // Only one in-place editor can be open at a time. m_editTarget is set before the column checks
    // so that EditColor can read it.
    CFlagListCtrlEntry* entry = GetRowEntry(row);
    if (entry == nullptr || m_editor.IsOpen())
        return;
    m_editTarget = entry;
    EnsureVisible(row);
    ScrollCellIntoView(row, column);
    const RECT cell = GetCellRect(row, column);
    // The editor is one pixel right of the cell and two pixels taller on each side.
    const RECT editorRect{cell.left + 1, cell.top - 2, cell.right, cell.bottom + 2};
    switch (column) {
    case kNameColumn:
        if (IsCursorEntry(entry))
            return Refuse();
        m_editor.Create(editorRect, this, kNameEditorId, entry->GetName(), true, false, false, 0);
        break;
    case kColorColumn:
        return EditColor();
    case kPositionColumn:
        if (entry->IsGroup() ||
            (entry->GetKind() != FlagKind::Flag && entry->GetKind() != FlagKind::TimeMeasurement))
            return Refuse();
        m_editor.Create(editorRect, this, kPositionEditorId, GetPositionText(*entry), true, false, false, 0);
        break;
    case kDescriptionColumn:
        // Descriptions are not edited in place; the separate description editor pops up at the
        // mouse position.
        if (m_descriptionEditor != nullptr) {
            const POINT mouse = plat::GetCursorPos();
            m_descriptionEditor->PopUpAt(mouse.x, mouse.y);
        }
        return;
    default:
        return;
    }
    m_editor.SetEditorFont(&GetListFont(), false);
    m_editor.SetFocus();
}

void CFlagListCtrl::EditColor()
{
    const std::vector<CFlagListCtrlEntry*> selected = GetSelectedEntries();
    if (std::any_of(selected.begin(), selected.end(), [](const CFlagListCtrlEntry* entry) {
            return IsCursorEntry(entry) || IsDimensionKind(entry->GetKind());
        }))
        return Refuse();
    // A colour of kNoColor starts the chooser at 0.
    const COLORREF current = m_editTarget->GetColor();
    CColorChooser chooser(this);
    if (chooser.Choose(current == CFlagListCtrlEntry::kNoColor ? 0 : current) != plat::IDOK)
        return;
    // The chosen colour goes to every selected entry, not only the edited one.
    for (CFlagListCtrlEntry* entry : selected)
        entry->SetColor(chooser.GetColor());
    // Sorting by colour in either direction (the sign gives the direction) can reorder rows, so
    // the list is refilled; otherwise a repaint is enough.
    if (m_sortMode == kColorColumn || m_sortMode == -kColorColumn)
        Fill(m_document, nullptr);
    else
        Invalidate();
    SetFocus();
    NotifyParent(kNotifyFlagsChanged);
}

bool CFlagListCtrl::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (id != kNameEditorId && id != kPositionEditorId)
        return CListCtrl::OnNotify(id, header, result);
    // The target is cleared up front and restored only around the commit, so any other
    // notification code ends the edit with no change.
    CFlagListCtrlEntry* target = m_editTarget;
    m_editTarget = nullptr;
    if (header->code == 0xF000 && target != nullptr) {
        m_editTarget = target;
        if (id == kNameEditorId)
            CommitName(m_editor.GetText());
        else
            CommitPosition(m_editor.GetText());
        m_editTarget = nullptr;
    }
    return true;
}

void CFlagListCtrl::CommitName(const std::wstring& text)
{
    // Trailing blanks go with the name rule, so "B " would make a second "B".
    if (IsReservedFlagName(text)) {
        plat::MessageBox(this, plat::LoadString(kReservedNameText), std::wstring(), plat::MB_ICONEXCLAMATION);
        return;
    }
    // After renaming, Fill rebuilds the list around the renamed entry, whose position may change
    // if the list is sorted.
    CFlagListCtrlEntry* target = m_editTarget;
    target->SetName(text);
    Fill(m_document, target);
    NotifyParent(kNotifyFlagsChanged);
}

void CFlagListCtrl::CommitPosition(const std::wstring& text)
{
    CFlag* flag = AsFlag(m_editTarget);
    if (flag == nullptr || m_document == nullptr)
        return;
    std::int64_t time = flag->GetTime();
    try {
        // The text is parsed relative to the flag's current time. A parse error beeps and leaves
        // the flag where it was.
        time = m_document->ParseTime(text, TimeStamp().FromNanoseconds(flag->GetTime()));
    } catch (...) {
        return Refuse();
    }
    // The time is kept within the document. For example, start 0, end 1000 and a parsed 1500 give
    // 1000; an end before the start collapses the range to the start.
    time = std::clamp(time, m_document->GetStartTime(), std::max(m_document->GetStartTime(), m_document->GetEndTime()));
    const int levelsBefore = m_flags->GetLevelCount();
    m_flags->MoveFlag(flag, time);
    Fill(m_document, flag);
    SelectEntry(flag, true);
    NotifyChanged(levelsBefore);
}
