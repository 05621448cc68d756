/*
 * Greys the entries a flag cannot use and makes rename the default entry; the rename path refuses
 * reserved names with a message box, otherwise sets the name and tells the document's views and,
 * when a host is installed, the Flags tool box.
 */
#include "kelvora-app/views/FlagContextMenu.h"

#include "kelvora-app/document/CKelvoraDoc.h"
#include "kelvora-app/document/ToolBoxIds.h"
#include "kelvora-app/flags/CFlag.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/views/IViewHost.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"

namespace {

constexpr UINT kCmdMeasureWithCursors = 32795;
constexpr UINT kCmdRename = 32788;
constexpr UINT kCmdChangeColor = 32790;
constexpr UINT kCmdChangeDescription = 32797;
constexpr UINT kReservedNameTextId = 233;

} // namespace

void PrepareFlagContextMenu(plat::Menu& popup, const CFlag& flag)
{
    // The states as the routing answers them too, for owners that do not ask.
    const UINT disabled = plat::MF_BYCOMMAND | plat::MF_GRAYED;
    if (flag.IsCursor()) {
        for (UINT id : {kCmdRename, kCmdChangeColor, kCmdChangeDescription})
            popup.EnableMenuItem(id, disabled);
        return;
    }
    popup.EnableMenuItem(kCmdMeasureWithCursors, disabled);
    // A time measurement keeps its colour but can still be renamed and described.
    if (flag.GetKind() == FlagKind::TimeMeasurement)
        popup.EnableMenuItem(kCmdChangeColor, disabled);
    // FindCommand answers a position, negative when the popup has no rename entry; then no default
    // is set.
    const int rename = popup.FindCommand(kCmdRename);
    plat::MenuItemInfo info;
    if (rename >= 0 && popup.GetMenuItemInfo(rename, info)) {
        info.state |= plat::MFS_DEFAULT;
        popup.SetMenuItemInfo(rename, info);
    }
}

void RenameFlagInPlace(plat::Wnd& owner, CKelvoraDoc& document, CFlag* flag, const std::wstring& text)
{
    if (flag == nullptr)
        return;
    // "R " would become a second "R" once its blank is trimmed.
    if (IsReservedFlagName(text)) {
        plat::MessageBox(&owner, plat::LoadString(kReservedNameTextId), {}, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    flag->SetName(text);
    document.UpdateAllViews(nullptr, 0);
    // With no view host installed only the document's views are told.
    if (IViewHost* host = GetViewHost())
        host->UpdateToolBoxes(kFlagsToolBox, nullptr, false);
}
