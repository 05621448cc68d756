/*
 * Runs the selection page of an MDF4 file on top of the shared namespace page, taking its title
 * and root from the scan it is given. The options dialog calls OnKickIdle on each idle turn. Each
 * call scans one more data group and reports progress. After the last group, the call prepares the
 * finished node tree, fills the control, and tells the dialog to show its pages.
 */
#include "kelvora-app/importui/CInterpretedSignalPage.h"

#include "kelvora-app/importui/INamespacePageOwner.h"
#include "kelvora-app/importui/IOptionDlgProgress.h"
#include "kelvora-app/importui/NamespaceImages.h"
#include "exchange/mdfimport/CArrayChannel.h"
#include "exchange/mdfimport/CLogicalFolder.h"
#include "exchange/mdfimport/CStructuredChannel.h"
#include "exchange/mdfimport/InterpretedSignalImport.h"

namespace {

// New channels of the scan start checked.
constexpr std::uint8_t kNewChannelState = 1;

} // namespace

CInterpretedSignalPage::CInterpretedSignalPage(INamespacePageOwner* owner, IOptionDlgProgress* progress,
                                               MDF4::InterpretedSignalImport& scan, DM::SourceRef* target)
    : CNamespacePage(owner), m_progress(progress), m_scan(scan), m_target(target)
{
}

std::wstring CInterpretedSignalPage::GetTitle() const
{
    return m_scan.GetFileName();
}

CNamespaceNode* CInterpretedSignalPage::GetRoot() const
{
    return m_scan.GetRoot().get();
}

// A null parent means the root item. Folders directly under the root item get their own image;
// other folders get the plain folder image. The array and structure checks come before the plain
// channel image.
int CInterpretedSignalPage::GetImage(HTREEITEM parent, const CNamespaceNode* node) const
{
    if (parent == nullptr)
        return NamespaceImageRoot;
    if (dynamic_cast<const CLogicalFolder*>(node) != nullptr)
        return parent == GetTree().GetRootItem() ? NamespaceImageTopFolder : NamespaceImageFolder;
    if (dynamic_cast<const CArrayChannel*>(node) != nullptr)
        return NamespaceImageArray;
    if (dynamic_cast<const CStructuredChannel*>(node) != nullptr)
        return NamespaceImageStructure;
    return NamespaceImageChannel;
}

bool CInterpretedSignalPage::OnKickIdle()
{
    // Returning true asks the dialog for another idle turn. New channels start with pending state
    // 1, which is checked.
    if (m_scan.ScanNextDataGroup(kNewChannelState, MDF4::InterpretedSignalImport::kNoLimit)) {
        if (m_progress != nullptr)
            m_progress->SetProgress(m_scan.GetScanPercent());
        return true;
    }
    // Leaves are counted first because GetStateImage compares the present count with the leaf
    // count. Marks are reset before existing signals are marked. Folders are sorted before
    // FillTree because the control follows the order of the children.
    if (const auto& root = m_scan.GetRoot()) {
        root->CountLeaves();
        m_scan.ResetExistingMarks();
        m_scan.MarkExistingSignals(m_target);
        MDF4::InterpretedSignalImport::SortFolders(*root);
    }
    FillTree();
    if (GetOwner() != nullptr)
        GetOwner()->UpdateSelectionSummary();
    if (m_progress != nullptr)
        m_progress->ShowPages();
    GetTree().SetFocus();
    return false;
}
