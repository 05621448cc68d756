/*
 * Handles the Signals list's commands: selection commands from the main menu, the choices of the
 * grouping popup, and the tool bar's buttons, including creating and dissolving groups. Each
 * command handler takes a CommandState: given one, it reports the enabled or checked state; given
 * null, it runs the command. Running commands edit the bound document's list settings or the
 * signals' group text, then call Sync to rebuild the list. Selection commands end in
 * AfterSelectionCommand. UpdateButtons derives which buttons are enabled from the settings and the
 * current list selection.
 */
#include "kelvora-app/toolboxes/signallist/CSignalToolBox.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/MainFrameWnd.h"
#include "platform/MenuResource.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"
#include "ui/MenuHelpers.h"

#include <set>

namespace {

// Ids the list answers while it has the focus. OnSelectionCommand treats 32889 to 32892 as a range
// that maps onto property keys 0 to 3.
constexpr UINT kSelectAll = 32875;
constexpr UINT kInvertSelection = 32876;
constexpr UINT kSelectSameDataType = 32889;
constexpr UINT kSelectSameTimeOffset = 32892;
constexpr UINT kHide = 32898;
constexpr UINT kProperties = 32870;
// Stacking and shifting: never available from the list.
constexpr UINT kNeverEnabled[] = {32868, 32895, 32869, 32887, 32888};
// String id of the base name that CreateGroup numbers until it is free.
constexpr UINT kNewGroupName = 493;

// Reads one signal's value for a key through the same call used for the whole selection, so the
// two values compare alike.
std::int64_t PropertyOf(CSignal* signal, int key) { return CKelvoraDoc::GetCommonSignalProperty({signal}, key); }

} // namespace

bool CSignalToolBox::WantsCommand(UINT id) const
{
    // Grouping ids are wanted whatever has the focus; every other id only while the list has the
    // focus.
    return (id >= kSeparatorDot && id <= kGroupBySymbol) || plat::Wnd::GetFocus() == &m_list;
}

bool CSignalToolBox::OnCmdMsg(UINT id, plat::CommandState* state)
{
    // A null state means run the command, and a non-null one asks only for its state. Returning
    // true means the box claims the id.
    if (id >= kSeparatorDot && id <= kGroupBySymbol)
        return OnGroupingCommand(id, state);
    for (UINT never : kNeverEnabled)
        if (id == never) {
            if (state != nullptr)
                state->enabled = false;
            // The ids are claimed, so they are reported disabled instead of being left to another
            // handler.
            return true;
        }
    return OnSelectionCommand(id, state);
}

void CSignalToolBox::AfterSelectionCommand()
{
    UpdateButtons();
    PushSelectionToDocument();
    HandOverProperties(true);
}

bool CSignalToolBox::OnSelectionCommand(UINT id, plat::CommandState* state)
{
    const bool hasSignals = m_document != nullptr && !m_document->GetSignals().empty();
    // The selection is read before anything changes, so the same-property commands compare against
    // the selection as it was.
    const std::vector<CSignal*> selected = m_list.GetSelectedSignals();
    switch (id) {
    case kSelectAll:
    case kInvertSelection:
        if (state != nullptr) {
            state->enabled = hasSignals;
            return true;
        }
        if (!hasSignals)
            return true;
        // Busy stops a refresh being posted per row; AfterSelectionCommand then does the work
        // once.
        m_selectionBusy = true;
        for (int row = 0; row < m_list.GetItemCount(); ++row) {
            // Invert reads each row's current bit, so rows that were selected end up unselected.
            const bool select = id == kSelectAll || m_list.GetItemState(row, LVIS_SELECTED) == 0;
            m_list.SetItemState(row, select ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
        m_selectionBusy = false;
        AfterSelectionCommand();
        return true;
    case kHide: {
        int firstShown = -1;
        // The command is enabled only when some selected row holds a shown signal.
        for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0 && firstShown < 0;
             row = m_list.GetNextItem(row, LVNI_SELECTED))
            if (CSignal* signal = m_list.GetRowSignal(row); signal != nullptr && signal->IsShown())
                firstShown = row;
        if (state != nullptr) {
            state->enabled = firstShown >= 0;
            return true;
        }
        // Unchecks only the first selected row that has a signal; the comma expression returns
        // true right after it.
        for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
            if (m_list.GetRowSignal(row) != nullptr)
                return m_list.ToggleCheck(row, CSignalListCtrlItem::Unchecked), true;
        return true;
    }
    case kProperties:
        if (state != nullptr) {
            state->enabled = !selected.empty();
            return true;
        }
        // This only shows the Properties tool box and hands nothing over here.
        if (!selected.empty())
            if (IViewHost* host = GetViewHost())
                host->ShowToolBox(kPropertiesToolBox);
        return true;
    default: break;
    }
    // Example: kSelectSameTimeOffset 32892 gives key 3 and kSelectSameDataType gives key 0. Ids
    // outside 32889..32892 are not this box's, so it returns false.
    if (id < kSelectSameDataType || id > kSelectSameTimeOffset)
        return false;
    const int key = int(id - kSelectSameDataType);
    // -1 means the selection has no common value for the key, or there is no document; either way
    // the command is disabled.
    const std::int64_t common = m_document != nullptr ? CKelvoraDoc::GetCommonSignalProperty(selected, key) : -1;
    if (state != nullptr) {
        state->enabled = common != -1;
        return true;
    }
    if (common == -1)
        return true;
    // Matching rows are added to the selection, and rows already selected stay selected.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        if (CSignal* signal = m_list.GetRowSignal(row); signal != nullptr && PropertyOf(signal, key) == common)
            m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    AfterSelectionCommand();
    return true;
}

bool CSignalToolBox::OnGroupingCommand(UINT id, plat::CommandState* state)
{
    if (m_document == nullptr) {
        if (state != nullptr)
            state->enabled = false;
        return true;
    }
    CSignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    const bool byColumn = id == kGroupByName || id == kGroupBySymbol;
    if (state != nullptr) {
        state->radio = true;
        // Example: AutoGroupColumn 1 checks kGroupBySymbol, since (1 != 0) == true. It leaves
        // kGroupByName unchecked, since true != false.
        state->checked = byColumn ? (settings.AutoGroupColumn != 0) == (id == kGroupBySymbol)
                                  : settings.AutoGroupSeparator == (id == kSeparatorDot ? L'.' : L'/');
        return true;
    }
    if (byColumn)
        settings.AutoGroupColumn = id == kGroupBySymbol ? 1 : 0;
    else
        settings.AutoGroupSeparator = id == kSeparatorDot ? L'.' : L'/';
    // Only an auto-grouped list changes shape with these settings, so only then is it rebuilt.
    if (settings.AutoGroup)
        Sync(false, false);
    return true;
}

std::unique_ptr<plat::Menu> CSignalToolBox::MakeGroupingMenu() const
{
    std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kGroupingMenu);
    if (menu == nullptr || menu->GetSubMenu(0) == nullptr || m_document == nullptr)
        return nullptr;
    // The submenu is copied so the returned popup does not depend on the loaded menu, which is
    // freed on return.
    std::unique_ptr<plat::Menu> popup = CopyPopupMenu(*menu->GetSubMenu(0));
    const CSignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    const UINT column = settings.AutoGroupColumn != 0 ? kGroupBySymbol : kGroupByName;
    popup->CheckMenuRadioItem(kGroupByName, kGroupBySymbol, column, plat::MF_BYCOMMAND);
    // Any other separator leaves both separator items unchecked.
    if (settings.AutoGroupSeparator == L'.' || settings.AutoGroupSeparator == L'/')
        popup->CheckMenuRadioItem(kSeparatorDot, kSeparatorSlash,
                                  settings.AutoGroupSeparator == L'.' ? kSeparatorDot : kSeparatorSlash,
                                  plat::MF_BYCOMMAND);
    return popup;
}

void CSignalToolBox::OnToolBarCommand(UINT id)
{
    if (id == kSyncButton) {
        CCheckImageButton& sync = GetButton(kSyncButton);
        // Turning sync on pushes the list's current selection at once. With sync off,
        // PushSelectionToDocument returns without effect.
        sync.SetCheck(!sync.GetCheck());
        PushSelectionToDocument();
        m_list.SetFocus();
        return;
    }
    // Every other button edits the document's settings, so a document is required.
    if (m_document == nullptr)
        return;
    CSignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    switch (id) {
    case kSourcesButton: settings.IncludeSources = !settings.IncludeSources; break;
    case kGroupsButton: settings.IncludeGroups = !settings.IncludeGroups; break;
    case kAutoGroupButton:
        settings.AutoGroup = !settings.AutoGroup;
        // Auto grouping implies showing groups.
        if (settings.AutoGroup)
            settings.IncludeGroups = true;
        break;
    case kGroupingMenuButton: {
        IViewHost* host = GetViewHost();
        plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr;
        std::unique_ptr<plat::Menu> menu = MakeGroupingMenu();
        if (menu == nullptr || frame == nullptr)
            return;
        RECT button;
        GetButton(kGroupingMenuButton).GetWindowRect(&button);
        // The menu opens at the button's bottom-left corner, with the main window as its owner
        // window.
        plat::TrackPopupMenu(*menu, POINT{button.left, button.bottom}, frame);
        return;
    }
    // These two call Sync themselves, so they skip the final Sync.
    case kNewGroupButton: return CreateGroup();
    case kDissolveButton: return DissolveGroups();
    default: return;
    }
    // Rebuilds the list from the changed settings; the UpdateButtons call at the end of Sync shows
    // the new checks.
    Sync(false, false);
}

void CSignalToolBox::CreateGroup()
{
    if (m_document == nullptr || m_list.GetContext() == nullptr)
        return;
    const CSignalGroupItem* parent = nullptr;
    bool first = true;
    // Every selected row must have the same non-null parent; a top-level row or a second parent
    // cancels. With nothing selected, parent stays null and nothing happens.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        const CSignalGroupItem* itsParent = m_list.GetRowItem(row)->GetParent();
        if (itsParent == nullptr || (!first && itsParent != parent))
            return;
        parent = itsParent;
        first = false;
    }
    if (parent == nullptr)
        return;
    std::wstring candidate;
    {
        // A copy of the settings with groups included builds a full tree, so the new name avoids
        // every existing group, including ones this list hides.
        CSignalListCtrlSettings settings = m_document->GetSignalListSettings();
        settings.IncludeSources = GetButton(kSourcesButton).GetCheck();
        settings.IncludeGroups = true;
        const std::shared_ptr<CSignalListCtrlContext> all = BuildSignalTree(*m_document, settings);
        // Group keys nest with tab separators. A parent with an empty key adds no prefix.
        const std::wstring base = parent->GetKey().empty() ? std::wstring() : parent->GetKey() + L"\t";
        const std::wstring name = plat::LoadString(kNewGroupName);
        candidate = base + name;
        // Example: if the base name is taken, the candidates become name (2), name (3) and so on,
        // until FindGroup finds none.
        for (int n = 2; all->FindGroup(candidate) != nullptr; ++n)
            candidate = base + name + L" (" + std::to_wstring(n) + L")";
    }
    // Signals store the group text without the source part, as StripSourceKey returns it; the full
    // key is still used below to find the row.
    const std::wstring groupText = m_list.GetContext()->StripSourceKey(candidate);
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (CSignal* signal = m_list.GetRowSignal(row))
            signal->SetGroup(groupText);
    if (!GetButton(kGroupsButton).GetCheck()) {
        CSignalListCtrlSettings& settings = m_document->GetSignalListSettings();
        settings.IncludeGroups = !settings.IncludeGroups;
        Sync(false, false);
    }
    Sync(false, false);
    // The new group is found by its full key, expanded and put into rename, so its default name
    // can be replaced at once.
    const int row = m_list.SelectGroupByKey(candidate);
    if (row >= 0) {
        m_list.Expand(row, nullptr, nullptr);
        m_list.StartRename(row);
    }
}

void CSignalToolBox::DissolveGroups()
{
    std::shared_ptr<CSignalListCtrlContext> tree = m_list.GetContext();
    if (m_document == nullptr || tree == nullptr)
        return;
    // The non-source groups in the selection; data source rows are never dissolved.
    std::set<const CSignalGroupItem*> selected;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED))
        if (const CSignalGroupItem* group = m_list.GetRowGroup(row); group != nullptr && !group->IsDataSource())
            selected.insert(group);
    auto ancestorSelected = [&selected](const CSignalGroupItem* group) {
        for (const CSignalGroupItem* up = group->GetParent(); up != nullptr; up = up->GetParent())
            if (selected.count(up) != 0)
                return true;
        return false;
    };
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        const CSignalGroupItem* group = m_list.GetRowGroup(row);
        // A subgroup of a group that goes too would write its signals back
        // into that group: the outer group takes everything to its parent.
        if (group == nullptr || group->IsDataSource() || ancestorSelected(group))
            continue;
        const CSignalGroupItem* parent = group->GetParent();
        // Signals move into the dissolved group's parent. For a top-level group the text is empty.
        const std::wstring text = parent != nullptr ? tree->StripSourceKey(parent->GetKey()) : std::wstring();
        // Walks every descendant with a stack, so signals of nested subgroups also move to that
        // parent.
        std::vector<const CSignalGroupItem*> pending{group};
        while (!pending.empty()) {
            const CSignalGroupItem* current = pending.back();
            pending.pop_back();
            for (const auto& child : current->GetChildren()) {
                if (child->IsSignal())
                    static_cast<const CSignalItem&>(*child).GetSignal()->SetGroup(text);
                else
                    pending.push_back(static_cast<const CSignalGroupItem*>(child));
            }
        }
    }
    Sync(false, false);
}

void CSignalToolBox::UpdateButtons()
{
    if (!IsCreated())
        return;
    const bool document = m_document != nullptr;
    // Buttons up to the grouping menu button follow the document. New Group and Dissolve start
    // disabled and may be enabled below. The Sync button is never touched here.
    for (UINT id = kSourcesButton; id <= kDissolveButton; ++id)
        GetButton(id).EnableWindow(document && id <= kGroupingMenuButton);
    if (!document) {
        // Without a document the three toggle buttons show unchecked.
        for (UINT id = kSourcesButton; id <= kAutoGroupButton; ++id)
            GetButton(id).SetCheck(false);
        return;
    }
    const CSignalListCtrlSettings& settings = m_document->GetSignalListSettings();
    GetButton(kSourcesButton).SetCheck(settings.IncludeSources);
    GetButton(kGroupsButton).SetCheck(settings.IncludeGroups);
    GetButton(kAutoGroupButton).SetCheck(settings.AutoGroup);
    // With auto grouping on, New Group and Dissolve stay disabled.
    if (settings.AutoGroup)
        return;
    bool anySelected = false;
    bool allSignalsOneParent = true;
    bool dissolvable = false;
    const CSignalGroupItem* parent = nullptr;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        const CSignalListCtrlItem* item = m_list.GetRowItem(row);
        // Any group row rules out a new group. Any non-source group row allows Dissolve.
        if (!item->IsSignal()) {
            allSignalsOneParent = false;
            dissolvable = dissolvable || !static_cast<const CSignalGroupItem*>(item)->IsDataSource();
        } else if (anySelected && item->GetParent() != parent) {
            allSignalsOneParent = false;
        }
        parent = item->GetParent();
        anySelected = true;
    }
    GetButton(kNewGroupButton).EnableWindow(anySelected && allSignalsOneParent);
    GetButton(kDissolveButton).EnableWindow(dissolvable);
}
