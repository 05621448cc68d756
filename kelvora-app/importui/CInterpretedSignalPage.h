#pragma once
// The selection page of an MDF4 file: the channel tree of its scan, which
// the page also drives, one data group per idle turn of the options dialog,
// before it shows the tree.

#include "kelvora-app/importui/CNamespacePage.h"

namespace MDF4 {
class InterpretedSignalImport;
}
namespace DM {
class SourceRef;
}
class IOptionDlgProgress;

class CInterpretedSignalPage : public CNamespacePage {
public:
    CInterpretedSignalPage(INamespacePageOwner* owner, IOptionDlgProgress* progress,
                           MDF4::InterpretedSignalImport& scan, DM::SourceRef* target);

    std::wstring GetTitle() const override;
    CNamespaceNode* GetRoot() const override;
    int GetImage(HTREEITEM parent, const CNamespaceNode* node) const override;

    // One scan step; true while more idle turns are wanted. After the last
    // step the tree is filled and the dialog shows its pages.
    bool OnKickIdle();

private:
    IOptionDlgProgress* m_progress;
    MDF4::InterpretedSignalImport& m_scan;
    DM::SourceRef* m_target;
};
