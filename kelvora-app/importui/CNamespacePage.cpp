/*
 * Runs a selection page over a tree of namespace nodes. FillTree rebuilds the tree control from
 * GetRoot but inserts each level only when its parent expands. Each item's data holds its node
 * pointer, or null for the line that stands in for filtered-out children. Check clicks arrive as
 * TVN_ITEMCHANGED and become pending states on the nodes, while m_settingStates stops the page's
 * own image changes from being read as clicks. Typing a filter starts a worker thread that counts
 * matches on the nodes; its posted result, if still current, refills the tree. Find next and
 * previous walk the node tree, not the control.
 */
#include "kelvora-app/importui/CNamespacePage.h"

#include "kelvora-app/importui/INamespacePageOwner.h"
#include "kelvora-app/importui/NamespaceImages.h"
#include "exchange/CNamespaceNode.h"
#include "core/FormatString.h"
#include "core/ThreadControl.h"
#include "ui/CLineEdit.h"
#include "platform/Resources.h"
#include "platform/WinMessages.h"

#include <algorithm>

namespace {

constexpr UINT IDS_FILTER_TIP = 23040;
constexpr UINT IDS_RESET_TIP = 23041;
constexpr UINT IDS_PREVIOUS_TIP = 23042;
constexpr UINT IDS_NEXT_TIP = 23043;
constexpr UINT IDS_ONE_HIDDEN = 23044;
constexpr UINT IDS_MORE_HIDDEN = 23045;
// The filter worker's result: wParam names the filter run it counted.
constexpr UINT WM_FILTER_COUNTED = WM_APP;
// WM_SIZE passes these size types to other windows when some window is maximized or restored, so
// the page's own size has not changed and OnSize skips the resizer for them.
constexpr UINT kSizeMaxShow = 3;
constexpr UINT kSizeMaxHide = 4;

// Item data is the node pointer stored at insertion. The hidden-entries line stores none, so
// callers must handle null.
CNamespaceNode* NodeOf(const CTreeCtrl& tree, HTREEITEM item)
{
    return reinterpret_cast<CNamespaceNode*>(tree.GetItemData(item));
}

// A linear search over the parent's children; it returns -1 when the child is not among them.
int IndexOf(const CNamespaceNode& parent, const CNamespaceNode* child)
{
    const auto& children = parent.GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i].get() == child)
            return static_cast<int>(i);
    return -1;
}

} // namespace

CNamespacePage::CNamespacePage(INamespacePageOwner* owner) : m_owner(owner) {}

// The worker thread uses this page and its nodes. It must be joined here, and a std::thread that
// is still joinable when destroyed calls std::terminate.
CNamespacePage::~CNamespacePage()
{
    StopFilter();
}

bool CNamespacePage::LoadTemplate(CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Positions and sizes are in dialog units. The label's id is -1 because nothing addresses it.
    layout.Load(L"Signals", SIZE{297, 284},
                {
                    {static_cast<UINT>(-1), Kind::Static, L"&Filter:", 7, 9, 26, 8, false},
                    {IdFilter, Kind::Edit, L"", 34, 7, 198, 13, false},
                    {IdTree, Kind::CheckboxTreeView, L"", 7, 25, 283, 252, false},
                });
    return true;
}

void CNamespacePage::OnInitPage()
{
    m_resizer.Init(*this);
    m_tree = dynamic_cast<CCheckboxTreeCtrl*>(GetDlgItem(IdTree));
    m_treeImages.Add(MakeNamespaceTreeImages());
    if (m_tree != nullptr) {
        m_tree->SetImageList(&m_treeImages, TVSIL_NORMAL);
        m_resizer.SetControlFlags(*m_tree, CResizer::kStretchX | CResizer::kStretchY);
    }
    if (plat::Wnd* filter = GetDlgItem(IdFilter))
        m_resizer.SetControlFlags(*filter, CResizer::kStretchX | CResizer::kFixedY);
    CreateButtons();
    m_toolTips.Create();
    if (plat::Wnd* filter = GetDlgItem(IdFilter))
        m_toolTips.AddTool(*filter, plat::LoadString(IDS_FILTER_TIP));
    // The tip order matches m_buttons and the ids in CreateButtons: reset, previous, next.
    const UINT tips[] = {IDS_RESET_TIP, IDS_PREVIOUS_TIP, IDS_NEXT_TIP};
    for (int i = 0; i < 3; ++i)
        m_toolTips.AddTool(m_buttons[i], plat::LoadString(tips[i]));
    m_toolTips.Activate(true);
    // Find stays off until FillTree runs with a non-empty filter.
    EnableFindButtons(false);
}

void CNamespacePage::CreateButtons()
{
    m_buttonImages.Add(MakeNamespaceButtonImages());
    plat::Wnd* filter = GetDlgItem(IdFilter);
    if (filter == nullptr)
        return;
    // Three square buttons right of the filter box, as high as the box.
    RECT box;
    filter->GetWindowRect(&box);
    POINT corner{box.right, box.top};
    ScreenToClient(&corner);
    // The buttons are square, two pixels taller than the box, and start one pixel above it, so
    // they overlap it by one pixel at top and bottom. For a 13-pixel box the size is 15, and the
    // left edges fall at corner.x plus 4, 21 and 38.
    const int size = box.Height() + 2;
    const UINT ids[] = {IdReset, IdPrevious, IdNext};
    for (int i = 0; i < 3; ++i) {
        const int left = corner.x + 4 + i * (size + 2);
        m_buttons[i].SetImage(&m_buttonImages, i);
        m_buttons[i].Create(this, ids[i], RECT{left, corner.y - 1, left + size, corner.y - 1 + size});
        m_resizer.SetControlFlags(m_buttons[i], CResizer::kMoveX | CResizer::kFixedY);
    }
}

void CNamespacePage::OnSize(UINT type, int cx, int cy)
{
    CPropertySheetPage::OnSize(type, cx, cy);
    if (m_resizer.IsValid() && type != kSizeMaxShow && type != kSizeMaxHide)
        m_resizer.OnSize(*this, cx, cy);
}

void CNamespacePage::OnMouseMove(UINT flags, POINT point)
{
    // A disabled find button leaves its mouse to the page: its tip shows all the same.
    for (CImageButton& button : m_buttons) {
        RECT rect;
        button.GetWindowRect(&rect);
        POINT screen = point;
        ClientToScreen(&screen);
        // Disabled windows get no mouse messages, so the move is relayed to the tooltip in the
        // button's own client coordinates.
        if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom) {
            POINT inside = screen;
            button.ScreenToClient(&inside);
            m_toolTips.RelayEvent(button, WM_MOUSEMOVE, flags, MAKELPARAM(inside.x, inside.y));
            return;
        }
    }
    CPropertySheetPage::OnMouseMove(flags, point);
}

// Present leaves override the pending state. With 3 of 3 leaves present the result is 4. With 1 of
// 3 present and pending 0 it is 5. With 1 of 3 present and pending 1 it falls through to 2.
// Otherwise pending 0, 1 or 2 maps to image 1, 2 or 3.
int CNamespacePage::GetStateImage(const CNamespaceNode& node)
{
    const int present = node.GetPresentCount();
    if (present != 0) {
        if (present == node.GetLeafCount())
            return 4;
        if (node.GetPendingState() == 0)
            return 5;
    }
    return node.GetPendingState() + 1;
}

void CNamespacePage::SetItemStateImage(HTREEITEM item, UINT image)
{
    // The previous value is restored rather than cleared, so calls made inside FillTree or
    // InsertChildren keep the guard on.
    const bool previous = m_settingStates;
    m_settingStates = true;
    m_tree->SetCheckState(item, INDEXTOSTATEIMAGEMASK(image));
    m_settingStates = previous;
}

void CNamespacePage::EnableFindButtons(bool enable)
{
    m_buttons[1].EnableWindow(enable);
    m_buttons[2].EnableWindow(enable);
}

HTREEITEM CNamespacePage::FindItem(HTREEITEM parent, const CNamespaceNode* node) const
{
    for (HTREEITEM child = m_tree->GetChildItem(parent); child != nullptr; child = m_tree->GetNextSiblingItem(child))
        if (NodeOf(*m_tree, child) == node)
            return child;
    return nullptr;
}

void CNamespacePage::FillTree()
{
    if (m_tree == nullptr)
        return;
    Path path;
    CNamespaceNode* selected = nullptr;
    bool onHiddenLine = false;
    // Item handles die with DeleteAllItems, so the selection is kept as a node path and looked up
    // again in the rebuilt tree.
    const bool hadSelection = m_tree->GetSelectedItem() != nullptr && GetSelection(path, selected, onHiddenLine);

    m_tree->SetRedraw(false);
    const bool previous = m_settingStates;
    m_settingStates = true;
    m_tree->DeleteAllItems();
    CNamespaceNode* root = GetRoot();
    m_rootItem = m_tree->InsertItem(GetTitle(), nullptr, CTreeCtrl::Last(), GetImage(nullptr, nullptr));
    m_tree->SetItemData(m_rootItem, reinterpret_cast<LPARAM>(root));
    m_toExpand.clear();
    InsertChildren(m_rootItem);
    // The root item starts at image 3, partly checked, before UpdateParentStates is applied to it.
    m_tree->SetCheckState(m_rootItem, INDEXTOSTATEIMAGEMASK(3));
    m_tree->UpdateParentStates(m_rootItem);
    m_settingStates = previous;

    // Down a chain of single children, then the folders the user had open.
    HTREEITEM item = m_rootItem;
    m_tree->Expand(item, TVE_EXPAND);
    // Expands downward as long as an item has exactly one child item.
    for (HTREEITEM child = m_tree->GetChildItem(item);
         child != nullptr && m_tree->GetNextSiblingItem(child) == nullptr; child = m_tree->GetChildItem(child))
        m_tree->Expand(child, TVE_EXPAND);
    // Indexing by position rather than by iterator stays valid if an expansion calls
    // InsertChildren and appends to m_toExpand while this loop runs; such items are then expanded
    // too.
    for (std::size_t i = 0; i < m_toExpand.size(); ++i)
        m_tree->Expand(m_toExpand[i], TVE_EXPAND);
    m_tree->EnsureVisible(m_rootItem);
    if (hadSelection)
        SelectNode(path, selected);
    // Find only makes sense with a filter, so the buttons follow whether the filter is empty.
    EnableFindButtons(!m_filter.empty());
    m_tree->SetRedraw(true);
}

void CNamespacePage::InsertChildren(HTREEITEM item)
{
    CNamespaceNode* node = NodeOf(*m_tree, item);
    if (node == nullptr)
        return;
    // Also on expansion by the user: a folder may hold thousands of channels.
    const bool redraw = m_tree->GetRedraw();
    m_tree->SetRedraw(false);
    const bool previous = m_settingStates;
    m_settingStates = true;
    std::vector<UINT> hiddenStates;
    for (const CNamespaceNode::Ptr& child : node->GetChildren()) {
        // Hidden nodes get no item, no pending state from the parent, and no place on the
        // hidden-entries line.
        if (child->IsHidden())
            continue;
        // A fully checked or unchecked parent (pending 1 or 0) passes its state to each child it
        // shows. A mixed parent (pending 2) leaves the children's own states alone.
        if (node->GetPendingState() != 2)
            child->SetPendingState(node->GetPendingState());
        if (m_filter.empty() || child->GetMatchCount() != 0) {
            TreeItemInit init;
            init.text = child->GetName();
            init.image = GetImage(item, child.get());
            init.data = reinterpret_cast<LPARAM>(child.get());
            init.state = INDEXTOSTATEIMAGEMASK(GetStateImage(*child));
            // Items whose node has children get an expand button without having child items, and
            // InsertChildren fills them on first expansion.
            init.childrenOnDemand = !child->GetChildren().empty();
            HTREEITEM childItem = m_tree->InsertItem(init, item);
            if (child->IsExpanded())
                m_toExpand.push_back(childItem);
        } else {
            hiddenStates.push_back(INDEXTOSTATEIMAGEMASK(GetStateImage(*child)));
        }
    }
    // Children that the filter excludes share one line. Its check image combines their images, and
    // its text gives their count.
    if (!hiddenStates.empty()) {
        const int count = static_cast<int>(hiddenStates.size());
        const std::wstring text = FormatString(plat::LoadString(count == 1 ? IDS_ONE_HIDDEN : IDS_MORE_HIDDEN).c_str(), count);
        HTREEITEM line = m_tree->InsertItem(text, item, CTreeCtrl::Last(), NamespaceImageHiddenLine);
        m_tree->SetCheckState(line, CombineCheckStates(hiddenStates));
    }
    m_settingStates = previous;
    if (redraw)
        m_tree->SetRedraw(true);
}

bool CNamespacePage::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (m_tree == nullptr || header->idFrom != IdTree)
        return CPropertySheetPage::OnNotify(id, header, result);
    *result = 0;
    if (header->code == TVN_ITEMEXPANDING) {
        const auto* info = reinterpret_cast<const NMTREEVIEW*>(header);
        CNamespaceNode* node = NodeOf(*m_tree, info->itemNew);
        // Children are inserted only on the first expansion, when the item has no child items yet.
        // The node remembers being open so that a later FillTree opens it again.
        if (info->action == TVE_EXPAND) {
            if (m_tree->GetChildItem(info->itemNew) == nullptr)
                InsertChildren(info->itemNew);
            if (node != nullptr)
                node->SetExpanded(true);
        } else if (node != nullptr) {
            node->SetExpanded(false);
        }
        return true;
    }
    if (header->code == TVN_ITEMCHANGED) {
        const auto* info = reinterpret_cast<const NMTVITEMCHANGE*>(header);
        // The state image index sits in bits 12 to 15 of the item state, so shifting by 12 gives
        // image 1 to 5.
        const UINT oldImage = (info->uStateOld & TVIS_STATEIMAGEMASK) >> 12;
        const UINT newImage = (info->uStateNew & TVIS_STATEIMAGEMASK) >> 12;
        if (!m_settingStates && oldImage != newImage)
            OnItemChanged(info->hItem, newImage);
        return true;
    }
    return CPropertySheetPage::OnNotify(id, header, result);
}

void CNamespacePage::OnItemChanged(HTREEITEM item, UINT newImage)
{
    // Images 1, 4 and 5 mean unchecked (pending 0), image 2 means checked (pending 1), and
    // anything else, in practice 3, means mixed (pending 2). Checking an item whose leaves are all
    // present (image 4) therefore resets it to unchecked.
    const std::uint8_t state = newImage == 1 ? 0 : newImage == 2 ? 1 : (newImage == 4 || newImage == 5) ? 0 : 2;
    if (CNamespaceNode* node = NodeOf(*m_tree, item)) {
        node->SetPendingState(state);
        // The image is recomputed from the node, so a node with present leaves may show 4 or 5
        // instead of the image that was clicked.
        SetItemStateImage(item, GetStateImage(*node));
    } else if (item != m_rootItem && state != 2) {
        // The hidden-entries line stands for the children the filter hides.
        CNamespaceNode* parent = NodeOf(*m_tree, m_tree->GetParentItem(item));
        if (parent == nullptr)
            return;
        std::vector<UINT> states;
        // Every child with no match takes the new state, hidden ones included. Only the shown ones
        // feed the line's combined image.
        for (const CNamespaceNode::Ptr& child : parent->GetChildren()) {
            if (child->GetMatchCount() != 0)
                continue;
            child->SetPendingState(state);
            if (!child->IsHidden())
                states.push_back(INDEXTOSTATEIMAGEMASK(GetStateImage(*child)));
        }
        // CombineCheckStates returns a state mask, so shifting by 12 turns it back into the index
        // that SetItemStateImage expects.
        SetItemStateImage(item, CombineCheckStates(states) >> 12);
    }
    if (m_owner != nullptr)
        m_owner->UpdateSelectionSummary();
}

void CNamespacePage::OnPageCommand(UINT id, UINT code)
{
    switch (id) {
    case IdFilter:
        if (code == CLineEdit::EN_CHANGE)
            OnFilterChanged();
        return;
    case IdReset:
        SetFilterText(L"");
        m_buttons[0].RestoreFocus();
        return;
    case IdPrevious: FindPrevious(); return;
    case IdNext: FindNext(); return;
    default: CPropertySheetPage::OnPageCommand(id, code);
    }
}

void CNamespacePage::SetFilterText(const std::wstring& text)
{
    if (auto* edit = dynamic_cast<CLineEdit*>(GetDlgItem(IdFilter)))
        edit->SetText(text);
}

void CNamespacePage::StopFilter()
{
    if (!m_worker.joinable())
        return;
    m_cancel = true;
    m_worker.join();
}

void CNamespacePage::OnFilterChanged()
{
    if (const auto* edit = dynamic_cast<const CLineEdit*>(GetDlgItem(IdFilter)))
        m_filter = edit->GetEditText();
    EnableFindButtons(false);
    // The old worker must finish before the run number changes and m_cancel is cleared; otherwise
    // two workers could count on the same nodes.
    StopFilter();
    ++m_filterRun;
    CNamespaceNode* root = GetRoot();
    if (m_filter.empty() || root == nullptr) {
        FillTree();
        return;
    }
    m_cancel = false;
    // The tree keeps its old content until the count is done.
    m_worker = std::thread([this, root, filter = m_filter, run = m_filterRun] {
        SetThreadPriority(GetCurrentThreadId(), THREAD_PRIORITY_BELOW_NORMAL);
        root->CountMatches(filter, m_cancel);
        // A cancelled count posts nothing, because StopFilter is already joining it.
        if (!m_cancel)
            PostMessage(WM_FILTER_COUNTED, run);
    });
}

LRESULT CNamespacePage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FILTER_COUNTED) {
        // A count that a later filter superseded is not shown.
        if (wParam == m_filterRun && m_worker.joinable()) {
            m_worker.join();
            FillTree();
        }
        return 0;
    }
    return CPropertySheetPage::WindowProc(message, wParam, lParam);
}

// The worker is stopped first so the count does not run while Commit or Revert changes the nodes.
void CNamespacePage::OnOK()
{
    StopFilter();
    if (CNamespaceNode* root = GetRoot())
        root->Commit();
}

void CNamespacePage::OnCancel()
{
    StopFilter();
    if (CNamespaceNode* root = GetRoot())
        root->Revert();
}

bool CNamespacePage::IsSkipped(const CNamespaceNode& node) const
{
    return !node.Match(m_filter);
}

// The node's own match is included in its count. A matching folder with count 2 has one match
// below it; with count 1 it has none.
bool CNamespacePage::HasMatchBelow(const CNamespaceNode& node) const
{
    return node.GetMatchCount() > (node.Match(m_filter) ? 1 : 0);
}

bool CNamespacePage::GetSelection(Path& path, CNamespaceNode*& node, bool& onHiddenLine) const
{
    path.clear();
    node = nullptr;
    HTREEITEM item = m_tree->GetSelectedItem();
    if (item == nullptr)
        item = m_rootItem;
    if (item == nullptr)
        return false;
    // Only the root item and node items carry data. A non-root item without a node is the
    // hidden-entries line.
    onHiddenLine = item != m_rootItem && NodeOf(*m_tree, item) == nullptr;
    if (onHiddenLine) {
        // The line stands for no node: the item shown just before it counts.
        HTREEITEM parent = m_tree->GetParentItem(item);
        HTREEITEM before = nullptr;
        for (HTREEITEM child = m_tree->GetChildItem(parent); child != nullptr && child != item;
             child = m_tree->GetNextSiblingItem(child))
            before = child;
        if (before == nullptr) {
            before = parent;
        } else {
            while ((m_tree->GetItemState(before, TVIS_EXPANDED) & TVIS_EXPANDED) && m_tree->GetChildItem(before)) {
                HTREEITEM last = m_tree->GetChildItem(before);
                for (HTREEITEM next = last; next != nullptr; next = m_tree->GetNextSiblingItem(next))
                    last = next;
                before = last;
            }
        }
        item = before;
    }
    node = NodeOf(*m_tree, item);
    if (node == nullptr)
        return false;
    // Walking up from the item puts the root's node first, because the root item's data is
    // GetRoot.
    for (HTREEITEM up = m_tree->GetParentItem(item); up != nullptr; up = m_tree->GetParentItem(up))
        path.insert(path.begin(), NodeOf(*m_tree, up));
    return true;
}

void CNamespacePage::SelectNode(const Path& path, CNamespaceNode* node)
{
    if (m_tree == nullptr || m_rootItem == nullptr || node == nullptr)
        return;
    HTREEITEM item = m_rootItem;
    std::size_t first = 0;
    // The root item is where the walk starts, so a path that begins with the root node skips that
    // entry.
    if (!path.empty() && path.front() == GetRoot()) {
        m_tree->Expand(m_rootItem, TVE_EXPAND);
        first = 1;
    }
    for (std::size_t i = first; i < path.size(); ++i) {
        HTREEITEM child = FindItem(item, path[i]);
        // A level that is missing, for example one excluded by the filter, ends the search without
        // changing the selection.
        if (child == nullptr)
            return;
        m_tree->Expand(child, TVE_EXPAND);
        item = child;
    }
    HTREEITEM target = node == GetRoot() && path.empty() ? m_rootItem : FindItem(item, node);
    if (target == nullptr)
        return;
    m_tree->SelectItem(target);
    m_tree->EnsureVisible(target);
    m_tree->SetFocus();
}

bool CNamespacePage::StartFind(const CImageButton& button, Path& path, CNamespaceNode*& current,
                               bool& onHiddenLine) const
{
    return button.IsWindowEnabled() && GetSelection(path, current, onHiddenLine);
}

void CNamespacePage::FindNext()
{
    Path path;
    CNamespaceNode* current = nullptr;
    bool onHiddenLine = false;
    // Runs only while Next is enabled, which needs a non-empty filter.
    if (!StartFind(m_buttons[2], path, current, onHiddenLine))
        return;
    while (true) {
        // Walks pre-order. It goes down into the first child only where a match lies below.
        // Otherwise it moves to the next sibling, climbing as far as needed. It stops without
        // wrapping once the root level is used up.
        if (!current->GetChildren().empty() && HasMatchBelow(*current)) {
            path.push_back(current);
            current = current->GetChildren().front().get();
        } else {
            // Climb to the next sibling of the nearest level that has one.
            while (true) {
                if (path.empty())
                    return;
                CNamespaceNode* parent = path.back();
                const int index = IndexOf(*parent, current);
                if (index >= 0 && index + 1 < static_cast<int>(parent->GetChildren().size())) {
                    current = parent->GetChildren()[static_cast<std::size_t>(index + 1)].get();
                    break;
                }
                current = parent;
                path.pop_back();
            }
        }
        if (!IsSkipped(*current)) {
            SelectNode(path, current);
            return;
        }
    }
}

void CNamespacePage::FindPrevious()
{
    Path path;
    CNamespaceNode* current = nullptr;
    bool onHiddenLine = false;
    if (!StartFind(m_buttons[1], path, current, onHiddenLine))
        return;
    // On the hidden-entries line, current is already the item above it, so that item is the
    // previous match if it matches.
    if (onHiddenLine && !IsSkipped(*current)) {
        SelectNode(path, current);
        return;
    }
    // Walks pre-order in reverse. It takes the previous sibling's deepest last descendant among
    // branches with matches, or else the parent. It stops at the root without wrapping.
    while (true) {
        if (path.empty())
            return;
        CNamespaceNode* parent = path.back();
        const int index = IndexOf(*parent, current);
        if (index > 0) {
            current = parent->GetChildren()[static_cast<std::size_t>(index - 1)].get();
            while (!current->GetChildren().empty() && HasMatchBelow(*current)) {
                path.push_back(current);
                current = current->GetChildren().back().get();
            }
        } else {
            current = parent;
            path.pop_back();
        }
        if (!IsSkipped(*current)) {
            SelectNode(path, current);
            return;
        }
    }
}

void CNamespacePage::OnFindKey(bool shift)
{
    if (shift)
        FindPrevious();
    else
        FindNext();
}
