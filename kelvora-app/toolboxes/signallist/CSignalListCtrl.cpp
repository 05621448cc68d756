/*
 * Shows a document's signal tree as an owner-drawn list whose rows hold pointers to the items of
 * m_tree; the tree's rows and those pointers must go before the tree does. ShowDocument rebuilds
 * the tree or reuses the one it has, applies checks, the filter and the expanded states, then
 * fills the rows and marks the selection and focus. Expand and Collapse insert or delete a group's
 * rows right below it, and RestoreRows brings nested groups in line with their expanded flags.
 * Clicks and keys toggle checks and expanders, rename groups through m_editor, sort and open a
 * menu copied from the document menu; the parent hears of check changes and of some keys.
 */
#include "kelvora-app/toolboxes/signallist/CSignalListCtrl.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/toolboxes/signallist/CSignalItem.h"
#include "kelvora-app/toolboxes/signallist/CSignalRowMeasure.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Bitmap.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Resources.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "ui/ControlHelpers.h"
#include "ui/gfx/GraphEx.h"
#include "ui/MenuHelpers.h"
#include "ui/PropertyEditing.h"

#include <algorithm>
#include <cwctype>

namespace {

constexpr UINT kGlyphBitmap = 262;
constexpr UINT kColumnTitles = 491;
constexpr UINT kGroupExists = 492;
// Where the "&Signal" popup sits in the main menu.
constexpr int kSignalPopup = 2;
// Stacking and shifting: not offered in the list's menu.
constexpr UINT kHiddenMenuCommands[] = {32868, 32895, 32869, 32888, 32887};
// The Properties tool box's hot-key letter, kept upper case.
wchar_t PropertiesLetter()
{
    // The first character of the string resource that is not a space, upper-cased; 'P' when the
    // string is blank.
    const std::wstring text = plat::LoadString(142);
    const std::size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? L'P' : wchar_t(std::towupper(wint_t(text[first])));
}

// True only when none of Control, Shift and Alt is held.
bool Plain(UINT modifiers) { return (modifiers & (MK_CONTROL | MK_SHIFT | MK_ALT)) == 0; }

// Every row the group's children give while no filter hides any: each
// child, followed by the rows of an open subgroup.
template <typename Visit>
void ForEachUnfilteredRow(CSignalGroupItem& group, const Visit& visit)
{
    // A closed group gives its own row but not its children's rows, and match counts are ignored.
    for (CSignalListCtrlItem* child : group.GetChildren()) {
        visit(*child);
        if (!child->IsSignal() && static_cast<CSignalGroupItem*>(child)->IsExpanded())
            ForEachUnfilteredRow(*static_cast<CSignalGroupItem*>(child), visit);
    }
}

} // namespace

CSignalListCtrl::CSignalListCtrl() = default;

CSignalListCtrl::~CSignalListCtrl()
{
    // The rows point into the tree: the window goes before it.
    DestroyWindow();
}

int CSignalListCtrl::OnCreate()
{
    if (CListCtrl::OnCreate() == -1)
        return -1;
    // Rows are drawn by the control itself, all at one height.
    ModifyListStyle(0, LVS_OWNERDRAWFIXED);
    const plat::TEXTMETRICW metrics = GetFontMetrics(GetListFont());
    // The height is rounded down to an even number and kept between 18 and 32; example: a 15-pixel
    // font with no leading gives 17, rounded to 16 and raised to 18.
    const int height = (metrics.tmHeight + metrics.tmExternalLeading + 2) & ~1;
    SetRowHeight(std::clamp(height, 18, 32));
    CreateColumns();
    // A cut cell shows its whole text as the tip; the records come from the
    // last paint.
    if (m_tips.Create())
        m_tips.SetHitTest(*this, [this](POINT point, CToolTipCtrl::ToolHit& hit) {
            // Tip records are those collected during the last paint.
            const ToolTipRecord* record = HitTestToolTip(point);
            if (record == nullptr)
                return false;
            hit.id = record->id;
            hit.rect = record->rect;
            hit.text = record->text;
            return true;
        });
    return 0;
}

void CSignalListCtrl::OnDestroy()
{
    // The open editor closes without committing, and the edited group is forgotten, so a late
    // notification cannot write into the tree that goes below.
    if (m_editor.IsOpen())
        m_editor.EndEdit(false);
    m_editedGroup = nullptr;
    // The rows point into the tree, so they are deleted before it is released.
    DeleteAllItems();
    m_tree.reset();
    m_document = nullptr;
    m_toolTips.clear();
    m_tips.DestroyWindow();
    CListCtrl::OnDestroy();
}

void CSignalListCtrl::CreateColumns()
{
    // ShowDocument calls this on every show, so the columns are created only once.
    if (m_columnsCreated)
        return;
    m_columnsCreated = true;
    std::wstring titles = plat::LoadString(kColumnTitles);
    // One resource string holds both titles, split at its first comma and trimmed of spaces; with
    // no comma the second title is empty.
    const std::size_t comma = titles.find(L',');
    auto trim = [](std::wstring text) {
        const std::size_t first = text.find_first_not_of(L' ');
        const std::size_t last = text.find_last_not_of(L' ');
        return first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
    };
    InsertColumn(0, trim(titles.substr(0, comma)), 0);
    InsertColumn(1, comma == std::wstring::npos ? std::wstring() : trim(titles.substr(comma + 1)), 0);
    ResetColumnWidths();
    plat::Bitmap strip;
    if (strip.LoadFromResource(kGlyphBitmap))
        m_glyphs.Add(strip);
}

namespace {

int AverageLetterWidth()
{
    const int letters = GetTextExtentIn(*GetDefaultFont(), L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").cx;
    // Rounds to the nearest pixel: letters 364 wide give (364 + 26) / 52 = 7, and 390 wide gives
    // 8.
    return (letters + 26) / 52;
}

} // namespace

int CSignalListCtrl::GetDefaultNameColumnWidth() { return 2 * kIndent + 26 + 12 * AverageLetterWidth(); }

int CSignalListCtrl::GetDefaultSymbolColumnWidth() { return 6 + 10 * AverageLetterWidth(); }

void CSignalListCtrl::ResetColumnWidths()
{
    RECT window;
    GetWindowRect(&window);
    // The room is the window width less one and a half scroll bar widths; example: 300 with
    // 17-pixel bars gives 300 - 25 = 275. The name column gets at least half of it, and more when
    // its default fits beside the symbol column's default.
    const int room = window.Width() - 3 * plat::GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int name = std::max(room / 2, std::min(GetDefaultNameColumnWidth(), room - GetDefaultSymbolColumnWidth()));
    SetColumnWidth(0, name);
    SetColumnWidth(1, room - name);
    // The widths set here are remembered, so a later fit can tell whether the user has resized a
    // column since; the symbol width also becomes the fit's minimum.
    m_ownWidths[0] = GetColumnWidth(0);
    m_ownWidths[1] = m_resetSymbolWidth = GetColumnWidth(1);
    FitSymbolColumnToRows();
}

void CSignalListCtrl::FitSymbolColumnToRows()
{
    // The signals are recorded even when no fit follows, so ShowDocument compares against what was
    // shown last.
    m_fittedSignals = m_document != nullptr ? m_document->GetSignals() : std::vector<CSignal*>();
    // When a column differs from the width last set by the control, the user has resized it, and
    // the widths are left alone.
    if (GetColumnCount() < 2 || GetColumnWidth(0) != m_ownWidths[0] || GetColumnWidth(1) != m_ownWidths[1])
        return;
    int names = 0;
    int symbols = 0;
    if (m_tree != nullptr) {
        CSignalRowMeasure measure(GetListFont());
        ForEachUnfilteredRow(m_tree->GetRoot(), [&](CSignalListCtrlItem& item) {
            names = std::max(names, GetTextDemand(item, 0, measure));
            symbols = std::max(symbols, GetTextDemand(item, 1, measure));
        });
    }
    const int room = m_ownWidths[0] + m_ownWidths[1];
    // The symbol column grows to its widest row text while the names still fit and never falls
    // below its reset width; the total stays the same. Example: room 300, reset width 100, names
    // 220, symbols 140 give min(140, 80) = 80, raised to 100, leaving 200 for names.
    const int symbol = std::max(m_resetSymbolWidth, std::min(symbols, room - names));
    SetColumnWidth(0, room - symbol);
    SetColumnWidth(1, symbol);
    m_ownWidths[0] = GetColumnWidth(0);
    m_ownWidths[1] = GetColumnWidth(1);
}

void CSignalListCtrl::SetDisplayFlags(UINT flags)
{
    // Either of the two low bits shows check boxes, so a value of 2 gives both check boxes and eye
    // glyphs; 4 enables the context menu and 8 keeps the tree state in the document.
    m_showCheckBoxes = (flags & 3) != 0;
    m_eyeGlyphs = (flags & 2) != 0;
    m_contextMenu = (flags & 4) != 0;
    m_keepTreeState = (flags & 8) != 0;
    Invalidate();
}

void CSignalListCtrl::SetMatchHighlight(bool on)
{
    m_matchHighlight = on;
    Invalidate();
}

void CSignalListCtrl::StoreCheckStates(std::uint32_t flagBit)
{
    if (m_tree != nullptr)
        m_tree->StoreCheckStates(flagBit);
}

CSignalListCtrlItem* CSignalListCtrl::GetRowItem(int row) const
{
    // Each row's item data holds its item pointer; a row out of range gives null.
    return row >= 0 && row < GetItemCount() ? reinterpret_cast<CSignalListCtrlItem*>(GetItemData(row)) : nullptr;
}

CSignal* CSignalListCtrl::GetRowSignal(int row) const
{
    CSignalListCtrlItem* item = GetRowItem(row);
    return item != nullptr && item->IsSignal() ? static_cast<CSignalItem*>(item)->GetSignal() : nullptr;
}

CSignalGroupItem* CSignalListCtrl::GetRowGroup(int row) const
{
    CSignalListCtrlItem* item = GetRowItem(row);
    return item != nullptr && !item->IsSignal() ? static_cast<CSignalGroupItem*>(item) : nullptr;
}

CSignal* CSignalListCtrl::GetFocusedSignal() const { return GetRowSignal(GetNextItem(-1, LVNI_FOCUSED)); }

std::vector<CSignal*> CSignalListCtrl::GetSelectedSignals() const
{
    std::vector<CSignal*> signals;
    for (int row = GetNextItem(-1, LVNI_SELECTED); row >= 0; row = GetNextItem(row, LVNI_SELECTED))
        if (CSignal* signal = GetRowSignal(row))
            signals.push_back(signal);
    return signals;
}

// Clears the selection on every row, then selects and focuses the first shown group with that key;
// a key whose group is not shown, or is hidden inside a closed group, returns -1.
int CSignalListCtrl::SelectGroupByKey(const std::wstring& key)
{
    SetItemState(-1, 0, LVIS_SELECTED);
    for (int row = 0; row < GetItemCount(); ++row) {
        const CSignalGroupItem* group = GetRowGroup(row);
        if (group != nullptr && group->GetKey() == key) {
            SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnsureVisible(row);
            return row;
        }
    }
    return -1;
}

void CSignalListCtrl::ShowDocument(CKelvoraDoc* document, CSignal* selectSignal, std::uint32_t flagBit,
                                   const wchar_t* pattern)
{
    CreateColumns();
    // The focused row is read before the rows are deleted: its signal, or its group's key when it
    // is a group row.
    CSignal* focusSignal = selectSignal;
    std::wstring focusKey;
    bool hasFocusKey = false;
    if (focusSignal == nullptr) {
        const int focused = GetNextItem(-1, LVNI_FOCUSED);
        focusSignal = GetRowSignal(focused);
        if (const CSignalGroupItem* group = GetRowGroup(focused)) {
            focusKey = group->GetKey();
            hasFocusKey = true;
        }
    }
    // An open rename would write into the tree that goes now.
    if (m_editor.IsOpen())
        m_editor.EndEdit(false);
    m_editedGroup = nullptr;
    SetRedraw(false);
    DeleteAllItems();
    // The tree is saved into the document before it is moved out of m_tree.
    if (m_keepTreeState)
        SaveTreeIntoDocument();
    std::shared_ptr<CSignalListCtrlContext> previous = std::move(m_tree);
    CKelvoraDoc* const previousDocument = m_document;
    // A document on its way out shows nothing and keeps nothing.
    m_document = document != nullptr && !document->IsBeingDestroyed() ? document : nullptr;
    if (m_document != nullptr) {
        // The columns fit when a document comes into the list or its signals
        // change, never for a refresh of the same signals (a filter
        // keystroke, a new grouping): they stay put while the user types.
        const bool fit = m_document != previousDocument || m_document->GetSignals() != m_fittedSignals;
        // The tree shown so far serves again when a new build would give the
        // same tree: it only has to lose the states that a build starts without.
        const std::shared_ptr<CSignalListCtrlContext> saved =
            m_keepTreeState ? m_document->GetSignalListRoot() : std::shared_ptr<CSignalListCtrlContext>();
        // The tree is reused only for the same document, and only when it still matches the
        // document's signals and settings.
        if (previous != nullptr && m_document == previousDocument &&
            previous->IsCurrentFor(m_document->GetSignals(), m_document->GetSignalListSettings())) {
            m_tree = std::move(previous);
            // Kept as the saved tree, it is the source of its own expanded
            // states: taking them from itself below is what a new tree
            // would take from it.
            m_tree->ResetStates(saved == m_tree);
        } else {
            // Kept for a fit, the document's old tree lends its measured texts.
            if (!fit || m_document != previousDocument)
                previous.reset();
            m_tree = BuildSignalTree(*m_document, m_document->GetSignalListSettings());
        }
        // The check states come from the flag bit, then the filter sets match counts, and the
        // saved expanded states go in last, all before any row is inserted.
        if (m_showCheckBoxes)
            m_tree->ApplyCheckStates(flagBit);
        if (pattern != nullptr)
            m_tree->GetRoot().ApplyFilter(pattern);
        if (saved != nullptr)
            m_tree->CopyExpandedFrom(*saved);
        AppendShownRows(m_tree->GetRoot());
        // The selection and focus are marked only after every row exists, because AppendShownRows
        // only appends.
        MarkRows(selectSignal, focusSignal, hasFocusKey ? &focusKey : nullptr);
        if (fit) {
            // Texts measured for the document's earlier trees are not measured again.
            if (previous != nullptr)
                m_tree->CopyTextWidthsFrom(*previous);
            // A saved tree that is also the earlier or the current tree has already given its
            // widths, so it is not copied twice.
            if (saved != nullptr && saved != previous && saved != m_tree)
                m_tree->CopyTextWidthsFrom(*saved);
            FitSymbolColumnToRows();
        }
    }
    // Without a document the list is left empty, but drawing is turned back on in every case.
    SetRedraw(true);
}

void CSignalListCtrl::AppendShownRows(CSignalGroupItem& group)
{
    // The rows that inserting the group's children and restoring the
    // expanded groups would give, appended in one pass: the subgroups (each
    // followed by its open subtree), then the signals.
    for (const auto& child : group.GetChildren()) {
        // Signals wait for the second pass, and groups whose match count is 0 are hidden together
        // with their subtrees.
        if (child->IsSignal() || child->GetMatchCount() == 0)
            continue;
        auto& subgroup = static_cast<CSignalGroupItem&>(*child);
        // A group without children is never shown open and gets no expander.
        const bool open = !subgroup.GetChildren().empty() && subgroup.IsExpanded();
        const int image = subgroup.GetChildren().empty() ? kNoExpander : open ? kExpanded : kCollapsed;
        // Each row is appended at the end, and its item data is the item's address.
        SetItemData(InsertItem(GetItemCount(), std::wstring(), image), reinterpret_cast<LPARAM>(&subgroup));
        if (open)
            AppendShownRows(subgroup);
    }
    for (const auto& child : group.GetChildren())
        if (child->IsSignal() && child->GetMatchCount() != 0)
            SetItemData(InsertItem(GetItemCount(), std::wstring(), kNoExpander), reinterpret_cast<LPARAM>(child));
}

void CSignalListCtrl::MarkRows(CSignal* selectSignal, CSignal* focusSignal, const std::wstring* key)
{
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignal* signal = GetRowSignal(row);
        const CSignalGroupItem* group = signal == nullptr ? GetRowGroup(row) : nullptr;
        if (signal != nullptr && signal == selectSignal) {
            SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            EnsureVisible(row);
        }
        // A row takes the focus for the focused signal or for the group with the remembered key.
        if ((signal != nullptr && signal == focusSignal) || (group != nullptr && key != nullptr && group->GetKey() == *key)) {
            SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
            EnsureVisible(row);
        }
    }
}

void CSignalListCtrl::SaveTreeIntoDocument()
{
    // Nothing is saved for a document on its way out.
    if (m_document == nullptr || m_tree == nullptr || m_document->IsBeingDestroyed())
        return;
    const CSignalListCtrlSettings& settings = m_tree->GetSettings();
    // A tree built with both sources and groups is saved as it is; any other is replaced by a full
    // tree, which takes expanded states first from the one saved earlier and then from the current
    // tree, so the current tree wins.
    if (settings.IncludeSources && settings.IncludeGroups) {
        m_document->SetSignalListRoot(m_tree);
        return;
    }
    std::shared_ptr<CSignalListCtrlContext> full = BuildSignalTree(*m_document, CSignalListCtrlSettings(true, true));
    if (std::shared_ptr<CSignalListCtrlContext> saved = m_document->GetSignalListRoot())
        full->CopyExpandedFrom(*saved);
    full->CopyExpandedFrom(*m_tree);
    m_document->SetSignalListRoot(full);
}

void CSignalListCtrl::InsertChildRows(int row, CSignalGroupItem& group, CSignal* selectSignal, CSignal* focusSignal)
{
    // Groups are inserted in order right below the row, and each signal goes after every group so
    // far. Example: children S1, G1, S2 give S1 at row, then G1 at row, pushing S1 down, then S2
    // at row + 2, so the rows read G1, S1, S2.
    int groups = 0;
    int signals = 0;
    for (const auto& child : group.GetChildren()) {
        if (child->GetMatchCount() == 0)
            continue;
        const LPARAM data = reinterpret_cast<LPARAM>(child);
        if (!child->IsSignal()) {
            const auto& subgroup = static_cast<const CSignalGroupItem&>(*child);
            // Subgroups go in closed whatever their expanded flag; RestoreRows opens them
            // afterwards.
            const int at = InsertItem(row + groups++, std::wstring(),
                                      subgroup.GetChildren().empty() ? kNoExpander : kCollapsed);
            SetItemData(at, data);
            continue;
        }
        const int at = InsertItem(row + groups + signals++, std::wstring(), kNoExpander);
        SetItemData(at, data);
        CSignal* signal = static_cast<const CSignalItem&>(*child).GetSignal();
        if (signal == selectSignal) {
            SetItemState(at, LVIS_SELECTED, LVIS_SELECTED);
            EnsureVisible(at);
        }
        if (signal == focusSignal) {
            SetItemState(at, LVIS_FOCUSED, LVIS_FOCUSED);
            EnsureVisible(at);
        }
    }
}

bool CSignalListCtrl::ExpandRow(int row, CSignal* selectSignal, CSignal* focusSignal)
{
    CSignalGroupItem* group = GetRowGroup(row);
    // Only a row that shows the closed expander opens, so a group without children never does.
    if (group == nullptr || GetItemImage(row) != kCollapsed)
        return false;
    group->SetExpanded(true);
    SetItemImage(row, kExpanded);
    InsertChildRows(row + 1, *group, selectSignal, focusSignal);
    return true;
}

void CSignalListCtrl::Expand(int row, CSignal* selectSignal, CSignal* focusSignal)
{
    // After one expansion the whole list is walked again, so nested groups marked as expanded open
    // as well.
    if (ExpandRow(row, selectSignal, focusSignal))
        RestoreRows(selectSignal, focusSignal, nullptr);
}

void CSignalListCtrl::Collapse(int row)
{
    CSignalGroupItem* group = GetRowGroup(row);
    if (group == nullptr || GetItemImage(row) != kExpanded)
        return;
    group->SetExpanded(false);
    SetItemImage(row, kCollapsed);
    SetRedraw(false);
    // Every following row of a deeper level belongs to the group's subtree; deleting stops at the
    // first sibling or ancestor row.
    while (row + 1 < GetItemCount() && GetRowItem(row + 1)->GetLevel() > group->GetLevel())
        DeleteItem(row + 1);
    SetRedraw(true);
}

void CSignalListCtrl::RestoreRows(CSignal* selectSignal, CSignal* focusSignal, const std::wstring* key)
{
    // Rows inserted by an expansion are walked next, so nested groups open
    // as the walk reaches them.
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignalGroupItem* group = GetRowGroup(row);
        if (group == nullptr)
            continue;
        if (key != nullptr && group->GetKey() == *key) {
            SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
            EnsureVisible(row);
        }
        // ExpandRow passes over rows that are already open, and Collapse over rows that are not
        // open.
        if (group->IsExpanded())
            ExpandRow(row, selectSignal, focusSignal);
        else
            Collapse(row);
    }
}

void CSignalListCtrl::ToggleExpanded(int row)
{
    // A row without an expander goes to Collapse, which leaves it as it is.
    if (GetItemImage(row) == kCollapsed)
        Expand(row, nullptr, nullptr);
    else
        Collapse(row);
}

void CSignalListCtrl::ToggleCheck(int row, int state)
{
    CSignalListCtrlItem* item = GetRowItem(row);
    if (item == nullptr)
        return;
    // Mixed asks for a toggle: a checked row becomes unchecked and an unchecked or mixed one
    // becomes checked.
    if (state == CSignalListCtrlItem::Mixed)
        state = item->GetCheckState() == CSignalListCtrlItem::Checked ? CSignalListCtrlItem::Unchecked
                                                                      : CSignalListCtrlItem::Checked;
    item->SetCheckState(state);
    // When the clicked row is selected, its resulting state goes to every selected signal row as
    // well; selected group rows are left as they are.
    if (GetItemState(row, LVIS_SELECTED) != 0) {
        const int result = item->GetCheckState();
        for (int other = GetNextItem(-1, LVNI_SELECTED); other >= 0; other = GetNextItem(other, LVNI_SELECTED)) {
            CSignalListCtrlItem* selected = GetRowItem(other);
            if (selected != nullptr && selected->IsSignal())
                selected->SetCheckState(result == CSignalListCtrlItem::Checked ? CSignalListCtrlItem::Checked
                                                                               : CSignalListCtrlItem::Unchecked);
        }
    }
    plat::Wnd::NotifyParent(kNotifyChecksChanged);
    Invalidate();
}

int CSignalListCtrl::GetTextStart(const CSignalListCtrlItem& item) const
{
    const int base = kIndent * item.GetLevel() + (item.IsSignal() ? 6 : 40);
    // Check boxes push the text 20 pixels to the right.
    return base + (m_showCheckBoxes ? 20 : 0);
}

bool CSignalListCtrl::InCheckZone(int row, int x) const
{
    const CSignalListCtrlItem* item = GetRowItem(row);
    if (!m_showCheckBoxes || item == nullptr)
        return false;
    // The check box is 16 pixels wide; a group's starts at 20, just past the expander that spans 2
    // to 18, and a signal's at 6, each from the row's indentation.
    const int left = kIndent * item->GetLevel() + (item->IsSignal() ? 6 : 20);
    return x >= left && x < left + 16;
}

bool CSignalListCtrl::InExpanderZone(int row, int x) const
{
    const CSignalGroupItem* group = GetRowGroup(row);
    if (group == nullptr)
        return false;
    const int left = kIndent * group->GetLevel() + 2;
    return x >= left && x < left + 16;
}

void CSignalListCtrl::OnLButtonDown(UINT flags, POINT point)
{
    if (point.y < GetHeaderHeight()) {
        // A press on a column, though not within 4 pixels of a divider, is remembered; the release
        // sorts only when it falls on the same column.
        m_pressedHeaderColumn = HeaderDividerAt(point) < 0 ? HeaderColumnAt(point) : -1;
        return CListCtrl::OnLButtonDown(flags, point);
    }
    const int row = HitTest(point);
    // The glyphs lie in list coordinates, with the columns scrolled sideways.
    const int x = point.x + GetScrollX();
    if (InCheckZone(row, x)) {
        SetFocus();
        // A click on the check box toggles the row and does not reach the base list, so the
        // selection does not change.
        return ToggleCheck(row, CSignalListCtrlItem::Mixed);
    }
    if (InExpanderZone(row, x)) {
        SetFocus();
        return ToggleExpanded(row);
    }
    CListCtrl::OnLButtonDown(flags, point);
}

void CSignalListCtrl::OnLButtonUp(UINT flags, POINT point)
{
    const int pressed = m_pressedHeaderColumn;
    m_pressedHeaderColumn = -1;
    CListCtrl::OnLButtonUp(flags, point);
    // The release must also lie within the header's height.
    if (pressed >= 0 && point.y >= 0 && point.y < GetHeaderHeight() && HeaderColumnAt(point) == pressed)
        SortByColumn(pressed);
}

void CSignalListCtrl::OnLButtonDblClk(UINT flags, POINT point)
{
    if (point.y < GetHeaderHeight()) {
        const int divider = HeaderDividerAt(point);
        // A double-click on a divider fits that column to its rows; elsewhere in the header it
        // counts as one more press.
        if (divider >= 0)
            return FitColumn(divider);
        return OnLButtonDown(flags, point);
    }
    const int row = HitTest(point);
    if (InCheckZone(row, point.x + GetScrollX()))
        return ToggleCheck(row, CSignalListCtrlItem::Mixed);
    // A double-click anywhere on a group row opens or closes it.
    if (GetRowGroup(row) != nullptr)
        return ToggleExpanded(row);
    CListCtrl::OnLButtonDblClk(flags, point);
}

void CSignalListCtrl::OnRButtonDown(UINT, POINT point)
{
    SetFocus();
    const int row = HitTest(point);
    if (row < 0)
        return;
    // A right-click on an unselected row makes it the only selection; on a selected row it keeps
    // the multiple selection.
    if (GetItemState(row, LVIS_SELECTED) == 0)
        SetItemState(-1, 0, LVIS_SELECTED);
    SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SetSelectionMark(row);
}

void CSignalListCtrl::OnRButtonUp(UINT, POINT point) { ShowContextMenu(&point); }

void CSignalListCtrl::OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags)
{
    const UINT modifiers = plat::GetKeyModifiers();
    // Escape goes to the parent as a cancel command.
    if (virtualKey == VK_ESCAPE && Plain(modifiers)) {
        if (plat::Wnd* parent = GetParent())
            parent->SendMessage(WM_COMMAND, plat::IDCANCEL, 0);
        return;
    }
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0) {
        // The arrows open or close the focused group only when its expander shows that it can.
        if (virtualKey == VK_RIGHT && Plain(modifiers) && GetItemImage(focused) == kCollapsed && GetRowGroup(focused))
            return Expand(focused, nullptr, nullptr);
        if (virtualKey == VK_LEFT && Plain(modifiers) && GetItemImage(focused) == kExpanded && GetRowGroup(focused))
            return Collapse(focused);
        // Control+A, with or without Shift, is left to the parent; the key and the Shift state are
        // recorded for it first.
        if (virtualKey == 'A' && (modifiers & MK_CONTROL) && !(modifiers & MK_ALT)) {
            m_notifiedKey = 'A';
            m_notifiedWithShift = (modifiers & MK_SHIFT) != 0;
            return (void)plat::Wnd::NotifyParent(kNotifyKeys);
        }
        // VK_F1 + 1 is F2, which renames only when the list has the edit-labels style; VK_F1 + 9
        // is F10, so Shift+F10 and the Apps key open the menu at the focused row.
        if (virtualKey == VK_F1 + 1 && Plain(modifiers) && (GetListStyle() & LVS_EDITLABELS))
            return StartRename(focused);
        if ((virtualKey == VK_APPS || (virtualKey == VK_F1 + 9 && modifiers == MK_SHIFT)))
            return ShowContextMenu(nullptr);
    }
    CListCtrl::OnKeyDown(virtualKey, repeatCount, flags);
}

void CSignalListCtrl::OnChar(UINT character, UINT repeatCount, UINT flags)
{
    const UINT modifiers = plat::GetKeyModifiers();
    // The letter is compared upper-cased, so either case sends the notification.
    if (Plain(modifiers) && wchar_t(std::towupper(wint_t(character))) == PropertiesLetter()) {
        m_notifiedKey = PropertiesLetter();
        m_notifiedWithShift = false;
        return (void)plat::Wnd::NotifyParent(kNotifyKeys);
    }
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    // With check boxes shown, the space bar toggles the focused row and never reaches the base
    // list, even with no row focused.
    if (character == L' ' && Plain(modifiers) && m_showCheckBoxes) {
        if (focused >= 0)
            ToggleCheck(focused, CSignalListCtrlItem::Mixed);
        return;
    }
    CListCtrl::OnChar(character, repeatCount, flags);
}

void CSignalListCtrl::StartRename(int row)
{
    CSignalGroupItem* group = GetRowGroup(row);
    // Data source groups cannot be renamed, and only one editor may be open at a time.
    if (group == nullptr || group->IsDataSource() || m_editor.IsOpen())
        return;
    EnsureVisible(row);
    RECT rect = GetItemRect(row);
    rect.top -= 1;
    // The editor starts 5 pixels before the text and 1 pixel above the row.
    rect.left += GetTextStart(*group) - 5;
    m_editedGroup = group;
    if (!m_editor.Create(rect, this, kEditorId, group->GetName(), true, true, false, 0)) {
        m_editedGroup = nullptr;
        return;
    }
    m_editor.SetEditorFont(&GetListFont(), false);
    m_editor.SetFocus();
}

bool CSignalListCtrl::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (id != kEditorId)
        return CListCtrl::OnNotify(id, header, result);
    // Any notification from the editor ends the edit, so the edited group is forgotten before
    // anything else.
    CSignalGroupItem* group = m_editedGroup;
    m_editedGroup = nullptr;
    *result = 0;
    // Only a committed value renames; an empty text is ignored.
    if (header->code != NotifyValueCommitted || group == nullptr || m_tree == nullptr)
        return true;
    const std::wstring text = m_editor.GetText();
    if (text.empty())
        return true;
    const std::wstring& key = group->GetKey();
    const std::size_t tab = key.rfind(L'\t');
    // The new key keeps everything up to and including the last tab and replaces the last part:
    // "Src\tA\tB" renamed to "C" becomes "Src\tA\tC", and a key without a tab becomes just "C".
    const std::wstring newKey = (tab == std::wstring::npos ? std::wstring() : key.substr(0, tab + 1)) + text;
    // When RenameGroup refuses, a message box warns that the group exists.
    if (!m_tree->RenameGroup(key, newKey))
        plat::MessageBox(this, plat::LoadString(kGroupExists), plat::LoadString(101), plat::MB_ICONEXCLAMATION);
    Invalidate();
    SetFocus();
    return true;
}

int CSignalListCtrl::HeaderColumnAt(POINT point) const
{
    // Column edges are scrolled sideways with the list; a point past the last column gives -1.
    int left = -GetScrollX();
    for (int column = 0; column < GetColumnCount(); ++column) {
        left += GetColumnWidth(column);
        if (point.x < left)
            return column;
    }
    return -1;
}

int CSignalListCtrl::HeaderDividerAt(POINT point) const
{
    int right = -GetScrollX();
    for (int column = 0; column < GetColumnCount(); ++column) {
        right += GetColumnWidth(column);
        // A divider catches points within 4 pixels of it: with widths 100 and 80 and no scroll, x
        // from 96 to 104 gives divider 0.
        if (point.x >= right - 4 && point.x <= right + 4)
            return column;
    }
    return -1;
}

void CSignalListCtrl::SortByColumn(int column)
{
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    CSignal* focusSignal = GetRowSignal(focused);
    // The focused signal stays selected after sorting only if it was selected before.
    CSignal* selectSignal = focusSignal != nullptr && GetItemState(focused, LVIS_SELECTED) ? focusSignal : nullptr;
    // Each open group is sorted and then closed and reopened, which inserts its rows in the new
    // order; the reopening may add rows, and the loop reaches nested open groups as it goes on.
    for (int row = 0; row < GetItemCount(); ++row) {
        CSignalGroupItem* group = GetRowGroup(row);
        if (group == nullptr || !group->IsExpanded())
            continue;
        group->SortChildren(column == 1);
        Collapse(row);
        Expand(row, selectSignal, focusSignal);
    }
}

void CSignalListCtrl::FitColumn(int column)
{
    SetColumnWidth(column, GetFittingWidth(column));
}

int CSignalListCtrl::GetFittingWidth(int column) const
{
    CSignalRowMeasure measure(GetListFont());
    int width = 0;
    // Only the rows shown now count.
    for (int row = 0; row < GetItemCount(); ++row)
        width = std::max(width, GetTextDemand(*GetRowItem(row), column, measure));
    return width;
}

int CSignalListCtrl::GetTextDemand(CSignalListCtrlItem& item, int column, CSignalRowMeasure& measure) const
{
    const int start = GetTextStart(item);
    // A group row has text only in the name column, and a data source group asks for no width at
    // all.
    if (!item.IsSignal())
        return column == 0 && !static_cast<const CSignalGroupItem&>(item).IsDataSource()
                   ? start + measure.GetWidth(item, 0)
                   : 0;
    if (column == 0)
        return start + measure.GetWidth(item, 0);
    // The symbol cell starts 6 pixels into its column, or at the text start
    // where the name column is narrower than that.
    const int firstWidth = GetColumnWidth(0);
    // Example: a name column 100 wide, a text start of 30 and a symbol 50 wide give max(106, 30) +
    // 50 - 100 = 56; a text start of 120 gives 70.
    return std::max(firstWidth + 6, start) + measure.GetWidth(item, 1) - firstWidth;
}

std::unique_ptr<plat::Menu> CSignalListCtrl::MakeContextMenu(const plat::Menu& documentMenu)
{
    const plat::Menu* popup = documentMenu.GetSubMenu(kSignalPopup);
    if (popup == nullptr)
        return nullptr;
    std::unique_ptr<plat::Menu> menu = CopyPopupMenu(*popup);
    // DeleteMenu is repeated until it fails, so every item with that id goes.
    for (UINT id : kHiddenMenuCommands)
        while (menu->DeleteMenu(id, plat::MF_BYCOMMAND)) {
        }
    // Deleting items can leave separators next to each other or at the ends.
    RemoveSurplusSeparators(*menu);
    return menu;
}

bool CSignalListCtrl::GetContextMenuPoint(const POINT* mouse, POINT& at) const
{
    if (!m_contextMenu)
        return false;
    if (mouse != nullptr) {
        // A mouse point in the header, while the list is scrolled to the top, opens no menu.
        if (GetTopIndex() == 0 && mouse->y < GetHeaderHeight())
            return false;
        at = *mouse;
    } else {
        const int focused = GetNextItem(-1, LVNI_FOCUSED);
        if (focused < 0)
            return false;
        const RECT row = GetItemRect(focused);
        RECT client;
        GetClientRect(&client);
        // From the keyboard the menu opens at the middle of the focused row, or at the middle of
        // the client width when the row is wider than that.
        at = POINT{row.Width() > client.Width() ? client.Width() / 2 : (row.left + row.right) / 2,
                   (row.top + row.bottom) / 2};
    }
    // The menu opens only over a signal row.
    return GetRowSignal(HitTest(at)) != nullptr;
}

void CSignalListCtrl::ShowContextMenu(const POINT* mouse)
{
    POINT at;
    if (!GetContextMenuPoint(mouse, at))
        return;
    IViewHost* host = GetViewHost();
    plat::Wnd* frame = host != nullptr ? host->GetMainWindow() : nullptr;
    const plat::Menu* documentMenu = host != nullptr ? host->GetDocumentMenu() : nullptr;
    if (frame == nullptr || documentMenu == nullptr)
        return;
    std::unique_ptr<plat::Menu> menu = MakeContextMenu(*documentMenu);
    if (menu == nullptr)
        return;
    // The menu takes screen coordinates, with the main window as its owner.
    ClientToScreen(&at);
    plat::TrackPopupMenu(*menu, at, frame);
}

const CSignalListCtrl::ToolTipRecord* CSignalListCtrl::HitTestToolTip(POINT point) const
{
    // The first record whose rectangle holds the point wins; each rectangle is half-open on its
    // right and bottom edges.
    for (const ToolTipRecord& record : m_toolTips)
        if (point.x >= record.rect.left && point.x < record.rect.right && point.y >= record.rect.top &&
            point.y < record.rect.bottom)
            return &record;
    return nullptr;
}
