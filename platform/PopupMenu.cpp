/*
 * Turns a Menu into a Qt popup, runs it modally at a screen point and answers the command id
 * stored on the chosen action. A main-frame owner also gets hover prompts and command-state
 * updates for each level.
 */
#include "platform/PopupMenu.h"

#include "platform/MainFrameWnd.h"
#include "platform/Menu.h"
#include "platform/qt/MenuWidgets.h"
#include "platform/qt/WndImpl.h"

#include <QPoint>

namespace plat {

UINT TrackPopupMenu(const Menu& menu, POINT screen, Wnd* owner)
{
    QWidget* parent = owner != nullptr ? ImplOf(*owner)->widget : nullptr;
    QMenu popup(parent);
    // Null both when there is no owner and when the owner is not a main frame, which turns off the
    // prompts and the state queries.
    auto* frame = dynamic_cast<MainFrameWnd*>(owner);
    FillQMenu(&popup, menu, [frame](QAction* action, UINT id) {
        if (frame != nullptr)
            QObject::connect(action, &QAction::hovered, [frame, id] { frame->SetStatusText(0, frame->GetMessageString(id)); });
    });
    if (frame != nullptr)
        for (QMenu* level : MenuLevels(&popup)) {
            QObject::connect(level, &QMenu::aboutToHide, [frame] { frame->SetStatusText(0, {}); });
            AskStatesBeforeShow(level, [frame](UINT id, CommandState& state) { frame->UpdateCommandUI(id, state); });
        }
    QAction* chosen = popup.exec(QPoint(screen.x, screen.y));
    if (chosen == nullptr)
        return 0;
    const UINT id = chosen->data().toUInt();
    if (owner != nullptr)
        owner->PostMessage(WM_COMMAND, id, 0);
    return id;
}

} // namespace plat
