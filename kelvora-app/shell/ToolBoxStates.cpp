/*
 * Stores each tool box's minimised position in its own profile section, so that loading can
 * minimise the boxes again in the order they were saved.
 */
#include "kelvora-app/shell/ToolBoxStates.h"

#include "kelvora-app/toolboxes/CToolBox.h"
#include "platform/Profile.h"

MinimizedOrder LoadToolBoxStates(const std::vector<CToolBox*>& toolBoxes, const std::wstring& profileName)
{
    MinimizedOrder order;
    for (CToolBox* toolBox : toolBoxes) {
        toolBox->LoadState(profileName);
        int minimized =
            plat::Profile::GetInt(CToolBox::StateSection(profileName, toolBox->GetDlgCtrlID()), L"Minimized", 0);
        // Zero means not minimised; equal positions both enter the set, ordered by control id.
        if (minimized != 0)
            order.emplace(minimized, toolBox->GetDlgCtrlID());
    }
    return order;
}

void MinimizeInSavedOrder(const std::vector<CToolBox*>& toolBoxes, const MinimizedOrder& order)
{
    for (const auto& [position, id] : order)
        for (CToolBox* toolBox : toolBoxes)
            if (toolBox->GetDlgCtrlID() == id)
                toolBox->Minimize();
}

void SaveToolBoxStates(const std::vector<CToolBox*>& docked, const std::wstring& profileName)
{
    int next = 0;
    for (CToolBox* toolBox : docked)
        plat::Profile::WriteInt(CToolBox::StateSection(profileName, toolBox->GetDlgCtrlID()), L"Minimized",
                                toolBox->IsMinimized() ? ++next : 0);
    // Every box is restored before SaveState, so the sizes written are those of restored boxes;
    // the boxes stay restored afterwards.
    for (CToolBox* toolBox : docked)
        toolBox->Restore();
    for (CToolBox* toolBox : docked)
        toolBox->SaveState(profileName);
}

void SetAllToolBoxesMinimized(const std::vector<CToolBox*>& visible, bool minimize)
{
    for (CToolBox* toolBox : visible) {
        if (minimize)
            toolBox->Minimize();
        else
            toolBox->Restore();
    }
}
