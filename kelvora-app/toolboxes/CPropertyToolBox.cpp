/*
 * Shows the properties that a set of objects have in common in a grid, and writes edited values
 * back to those objects. SetObjects takes ownership of the object list. RebuildIntersection then
 * folds each object's property tree into one tree, which the grid displays. When the grid reports
 * a committed value, OnValueCommitted copies the shared values into every object's tree, commits
 * them, refreshes the active document and two other tool boxes, and rebuilds the tree. Layout
 * splits the client area into a reserved combo band, the grid, a draggable divider and a
 * description pane painted by OnPaint; the description height is stored in the profile.
 */
#include "kelvora-app/toolboxes/CPropertyToolBox.h"

#include "kelvora-app/document/CDocFrame.h"
#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Clipboard.h"
#include "platform/DC.h"
#include "platform/GdiConstants.h"
#include "platform/MainFrameWnd.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"
#include "platform/Profile.h"
#include "platform/SystemColors.h"
#include "signals/CSignal.h"
#include "ui/CGuiFontDialog.h"
#include "ui/CProperty.h"
#include "ui/CPropertyTree.h"
#include "ui/ControlHelpers.h"
#include "ui/PropertyEditing.h"
#include "ui/gfx/GraphEx.h"
#include "ui/gfx/GraphExDraw.h"

#include <algorithm>

// The pane keeps to these least sizes: 240 by 200 when docked and 240 by 196 when floating.
CPropertyToolBox::CPropertyToolBox()
{
    m_horzSize = SIZE{240, 200};
    m_vertSize = SIZE{240, 200};
    m_floatSize = SIZE{240, 196};
    m_minHorzSize = SIZE{240, 200};
    m_minVertSize = SIZE{240, 200};
    m_minFloatSize = SIZE{240, 196};
}

CPropertyToolBox::~CPropertyToolBox()
{
    // The grid must not outlive the tree it shows.
    DestroyWindow();
}

int CPropertyToolBox::OnCreate()
{
    if (CToolBox::OnCreate() == -1)
        return -1;
    // SetToolBoxStyle drops the low four edge bits, so only the sizing-edges flag is added here.
    SetToolBoxStyle(GetToolBoxStyle() | kToolBoxSizingEdges);
    const RECT empty{0, 0, 0, 0};
    // The children start with an empty rectangle and Layout places them on the first OnSize. The
    // combo lacks WS_VISIBLE, so it never shows.
    if (!m_combo.Create(this, kComboId, empty, plat::WS_CHILD))
        return -1;
    if (!m_grid.Create(this, kGridId, empty, plat::WS_CHILD | plat::WS_VISIBLE))
        return -1;
    if (!m_divider.Create(plat::WS_CHILD | plat::WS_VISIBLE, empty, this, kDividerId, true, true))
        return -1;
    return 0;
}

void CPropertyToolBox::OnDestroy()
{
    // The grid is detached first because it holds a raw pointer into the trees freed below.
    m_grid.SetTree(nullptr);
    m_intersection.reset();
    m_abandoned.reset();
    m_objects.reset();
    CToolBox::OnDestroy();
}

void CPropertyToolBox::SetObjects(plat::Wnd* owner, std::unique_ptr<std::vector<CSignal*>> objects)
{
    m_owner = owner;
    if (m_grid.IsEditing()) {
        // The objects handed over now would be shown after the edit; but an
        // empty hand-over means the shown objects are going away, and the
        // edit must not write into them.
        if (objects != nullptr && !objects->empty())
            return;
        m_grid.CancelEdit();
        // The edited tree is moved aside and not freed. It is only freed by a later non-editing
        // SetObjects that runs while no font dialog is open.
        m_abandoned = std::move(m_intersection);
        m_objects.reset();
        m_grid.SetTree(nullptr);
        Invalidate();
        return;
    }
    // A dialog of the abandoned edit may still be open on the stack.
    if (CGuiFontDialog::GetRunningDialog() == nullptr)
        m_abandoned.reset();
    // A null or empty list leaves no tree, so the grid shows nothing.
    m_objects = std::move(objects);
    RebuildIntersection();
}

void CPropertyToolBox::RebuildIntersection()
{
    // The old tree stays alive until the grid points at the new one, so the grid never refers to
    // freed memory.
    std::unique_ptr<CPropertyTree> previous = std::move(m_intersection);
    std::unique_ptr<CPropertyTree> running;
    if (m_objects != nullptr) {
        for (CSignal* object : *m_objects) {
            CPropertyTree* tree = object->GetPropertyTree();
            if (tree == nullptr)
                continue;
            // The first tree is intersected with itself to get an owned starting tree, and each
            // later tree is intersected with the running result. Objects without a tree are
            // skipped; if no object has a tree, the result is null.
            running = running == nullptr ? tree->Intersect(*tree) : tree->Intersect(*running);
        }
    }
    m_intersection = std::move(running);
    m_grid.SetTree(m_intersection.get());
    previous.reset();
    Invalidate();
}

void CPropertyToolBox::OnValueCommitted()
{
    // Only the active child frame's document is saved and refreshed.
    IViewHost* host = GetViewHost();
    const CDocFrame* frame = host != nullptr ? host->GetActiveChildFrame() : nullptr;
    auto* document = frame != nullptr ? dynamic_cast<CKelvoraDoc*>(frame->GetDocument()) : nullptr;
    // Without a document nothing is applied, and the grid keeps the edited
    // value so that it is not lost before a document is active again.
    if (document == nullptr)
        return;
    if (m_objects != nullptr && m_intersection != nullptr) {
        for (CSignal* object : *m_objects) {
            // Each object's own tree takes the intersection's values. An object with no tree is
            // still asked to commit.
            if (CPropertyTree* tree = object->GetPropertyTree())
                tree->ApplyValuesFrom(*m_intersection);
            object->CommitProperties();
        }
        document->SaveDocumentSettings();
        document->UpdateAllViews(nullptr, 0, nullptr);
        const void* sender = static_cast<const CToolBox*>(this);
        // The measure and signals tool boxes are told, with this box as the sender.
        host->UpdateToolBoxes(kMeasureToolBox, sender, false);
        host->UpdateToolBoxes(kSignalsToolBox, sender, false);
    }
    // This runs even when nothing was applied, so the grid reloads the values the objects now
    // hold.
    RebuildIntersection();
}

void CPropertyToolBox::LoadState(const std::wstring& profileName)
{
    CToolBox::LoadState(profileName);
    // A negative height would push the divider out of reach below the box.
    m_descriptionHeight = std::max(
        0, plat::Profile::GetInt(StateSection(profileName, GetDlgCtrlID()), L"DescriptionHeight", m_descriptionHeight));
}

void CPropertyToolBox::SaveState(const std::wstring& profileName)
{
    CToolBox::SaveState(profileName);
    plat::Profile::WriteInt(StateSection(profileName, GetDlgCtrlID()), L"DescriptionHeight", m_descriptionHeight);
}

void CPropertyToolBox::Restore()
{
    CToolBox::Restore();
    m_combo.ShowWindow(SW_HIDE);
}

void CPropertyToolBox::OnSize(UINT type, int cx, int cy)
{
    CToolBox::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CPropertyToolBox::Layout(int cx, int cy)
{
    const plat::TEXTMETRICW metrics = GetFontMetrics(*GetDefaultFont());
    // Example: with tmHeight 13 and SM_CYEDGE 2, the height is max(15, 16) + 4 = 20, and the
    // minimum below is 20 + 39 + 4 = 63.
    const int comboHeight = std::max(metrics.tmHeight + 2, 16) + 2 * plat::GetSystemMetrics(SM_CYEDGE);
    m_combo.MoveWindow(0, 2, cx, comboHeight);
    const int minimum = comboHeight + 3 * metrics.tmHeight + 4;
    // Widened so that a huge stored height cannot overflow.
    const int dividerY =
        int(std::max<long long>(minimum, static_cast<long long>(cy) - m_descriptionHeight - kDividerHeight));
    // With cy 300 and a description height of 54, the divider sits at 300 - 54 - 6 = 240. With cy
    // 100, the result 40 is below 63, so the divider stays at 63 and the description pane shrinks.
    m_divider.MoveWindow(0, dividerY, cx, kDividerHeight);
    // The divider gets the same least position that Layout enforces.
    m_divider.SetMinBefore(minimum);
    // The grid runs from y 2 to one pixel above the divider, and its height never goes below zero.
    m_grid.MoveWindow(0, 2, cx, std::max(dividerY - 3, 0));
    Invalidate();
}

void CPropertyToolBox::OnSetFocus(plat::Wnd* oldWnd)
{
    CToolBox::OnSetFocus(oldWnd);
    if (!IsMinimized())
        m_grid.SetFocus();
}

bool CPropertyToolBox::OnEraseBkgnd(plat::DC& dc)
{
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, plat::GetSysColor(COLOR_BTNFACE));
    return true;
}

void CPropertyToolBox::OnPaint(plat::DC& dc)
{
    RECT pane;
    GetClientRect(&pane);
    // The description pane starts 8 pixels below the divider's top, which is 2 below its 6-pixel
    // height.
    pane.top = m_divider.GetPosition() + 8;
    if (pane.Height() <= 1)
        return;
    DrawSunkenEdge(dc, pane);
    // Fill only inside the sunken edge.
    pane = RECT{pane.left + 1, pane.top + 1, pane.right - 1, pane.bottom - 1};
    dc.FillSolidRect(pane, plat::GetSysColor(COLOR_BTNFACE));
    const CProperty* property = m_grid.GetSelectedProperty();
    if (property == nullptr)
        return;
    RECT text{pane.left + 3, pane.top + 3, pane.right - 3, pane.bottom - 2};
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(plat::GetSysColor(COLOR_BTNTEXT));
    dc.SelectObject(*GetBoldFont());
    dc.DrawText(property->GetName(), &text, DT_LEFT | DT_TOP);
    text.top += GetTextExtentIn(*GetDefaultFont(), property->GetName()).cy;
    dc.SelectObject(*GetDefaultFont());
    // The description wraps at word breaks below the name.
    dc.DrawText(property->GetDescription(), &text, DT_LEFT | DT_TOP | DT_WORDBREAK);
}

bool CPropertyToolBox::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    if (header == nullptr)
        return false;
    if (id == kGridId) {
        switch (header->code) {
        // A committed value is applied, an ended edit repaints the description, and a copy-menu
        // request opens the menu.
        case NotifyValueCommitted: OnValueCommitted(); break;
        case NotifyEditEnded: Invalidate(); break;
        case NotifyCopyMenu: ShowCopyMenu(); break;
        // Other grid codes are left for the default handling.
        default: return false;
        }
        *result = 0;
        return true;
    }
    if (id == kDividerId && header->code == CDivider::kPositionChanged) {
        RECT client;
        GetClientRect(&client);
        // This is the inverse of Layout: with a client height of 300 and the divider at 240, the
        // description height becomes 300 - 240 - 6 = 54.
        m_descriptionHeight = client.Height() - m_divider.GetPosition() - kDividerHeight;
        Layout(client.Width(), client.Height());
        *result = 0;
        return true;
    }
    return false;
}

bool CPropertyToolBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The command id is the low word of wParam.
    const UINT id = UINT(wParam & 0xFFFF);
    if (id == UINT(plat::IDCANCEL) && lParam == 0) {
        // Esc in the grid: back to the window whose selection is shown.
        plat::Wnd* target = m_owner;
        if (target == nullptr)
            if (IViewHost* host = GetViewHost())
                target = host->GetMainWindow();
        if (target != nullptr)
            target->SetFocus();
        // Esc is consumed even when no window takes the focus.
        return true;
    }
    if (id == kCopyCommand) {
        CopyValue();
        return true;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

bool CPropertyToolBox::OnCmdMsg(UINT id, plat::CommandState* state)
{
    // Other ids return false so that routing continues elsewhere.
    if (id != kCopyCommand)
        return false;
    // A non-null state means an update query: the entry is enabled only when the grid has text to
    // copy. Null means run the command.
    if (state != nullptr)
        state->enabled = !m_grid.GetCopyText().empty();
    else
        CopyValue();
    return true;
}

std::unique_ptr<plat::Menu> CPropertyToolBox::MakeCopyMenu() const
{
    std::unique_ptr<plat::Menu> menu = plat::LoadMenu(kCopyMenuId);
    // Submenu 0 is the popup that gets shown.
    if (menu == nullptr || menu->GetSubMenu(0) == nullptr)
        return nullptr;
    const bool empty = m_grid.GetCopyText().empty();
    menu->GetSubMenu(0)->EnableMenuItem(kCopyCommand, plat::MF_BYCOMMAND | (empty ? plat::MF_GRAYED : plat::MF_ENABLED));
    return menu;
}

void CPropertyToolBox::ShowCopyMenu()
{
    std::unique_ptr<plat::Menu> menu = MakeCopyMenu();
    if (menu == nullptr)
        return;
    // The right click that asked for the menu.
    POINT point = m_grid.GetLastClickPoint();
    // The popup needs screen coordinates, and the click point is in the grid's client coordinates.
    m_grid.ClientToScreen(&point);
    // The menu's command comes back to this box and reaches CopyValue through OnCommand.
    plat::TrackPopupMenu(*menu->GetSubMenu(0), point, this);
}

void CPropertyToolBox::CopyValue()
{
    const std::wstring text = m_grid.GetCopyText();
    // Empty text leaves the clipboard as it was.
    if (!text.empty())
        plat::Clipboard::SetText(text);
}
