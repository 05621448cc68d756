/*
 * Shows the plug-in registry in a tree whose grouping, by container module or by data type, is
 * chosen with two radio buttons. On init the stored sort mode checks one radio and the tree is
 * filled. Each click on either radio reads the mode back and rebuilds the tree from scratch. The
 * registry is held by reference, so it has to outlive the dialog.
 */
#include "signals/CPluginDialog.h"

#include "signals/CPluginManager.h"
#include "ui/CCheckBox.h"
#include "ui/CTreeCtrl.h"

// A null registry falls back to the process-wide one from GetPluginManager.
CPluginDialog::CPluginDialog(plat::Wnd* parent, const CPluginManager* registry)
    : CGuiFontDialog(IDD, parent), m_registry(registry != nullptr ? *registry : GetPluginManager())
{
}

CTreeCtrl* CPluginDialog::GetTree() const
{
    // Null when the control is missing or is not a tree, which Refill checks before use.
    return dynamic_cast<CTreeCtrl*>(GetDlgItem(IdTree));
}

bool CPluginDialog::LoadTemplate(UINT, CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Every template id gets this same layout, since the id is not used.
    layout.Load(L"Plugins", SIZE{306, 183},
                {
                    {IdSortByFiles, Kind::RadioButton, L"Sort by &files", 6, 7, 111, 11},
                    {IdSortByTypes, Kind::RadioButton, L"Sort by data &types", 161, 7, 104, 11},
                    {IdTree, Kind::TreeView, L"", 6, 25, 292, 130},
                    {plat::IDOK, Kind::DefaultButton, L"OK", 248, 162, 50, 14},
                });
    return true;
}

bool CPluginDialog::OnInitDialogWindow()
{
    // Load direction: the radio for the current mode is checked, then the tree is filled.
    ExchangeData(false);
    return true;
}

void CPluginDialog::ExchangeData(bool save)
{
    auto* byFiles = dynamic_cast<CCheckBox*>(GetDlgItem(IdSortByFiles));
    auto* byTypes = dynamic_cast<CCheckBox*>(GetDlgItem(IdSortByTypes));
    // Without both radios the mode is left as it is, but the tree is still refilled.
    if (byFiles != nullptr && byTypes != nullptr) {
        if (save)
            m_sortMode = byTypes->GetCheck() ? 1 : 0;
        else
            (m_sortMode == 1 ? byTypes : byFiles)->SetCheck(true);
    }
    Refill();
}

void CPluginDialog::Refill()
{
    CTreeCtrl* tree = GetTree();
    if (tree == nullptr)
        return;
    // Cleared first, so a refill after a click does not append to the old listing.
    tree->DeleteAllItems();
    if (m_sortMode == 1)
        m_registry.FillTreeByTypes(*tree);
    else
        m_registry.FillTreeByFiles(*tree);
    // Roots and the items right below them open; the deepest have no children.
    for (HTREEITEM root = tree->GetRootItem(); root != nullptr; root = tree->GetNextSiblingItem(root)) {
        tree->Expand(root, TVE_EXPAND);
        for (HTREEITEM child = tree->GetChildItem(root); child != nullptr; child = tree->GetNextSiblingItem(child))
            tree->Expand(child, TVE_EXPAND);
    }
    if (HTREEITEM first = tree->GetRootItem())
        tree->EnsureVisible(first);
    Invalidate();
}

void CPluginDialog::OnDialogCommand(UINT id, UINT code)
{
    // Only clicks on the two radios are handled here; every other command, OK included, goes to
    // the base dialog.
    if ((id == IdSortByFiles || id == IdSortByTypes) && code == CCheckBox::BN_CLICKED)
        ExchangeData(true);
    else
        CGuiFontDialog::OnDialogCommand(id, code);
}
