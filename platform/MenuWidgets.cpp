/*
 * Turns a platform Menu into Qt menus and keeps their entries' states current. FillQMenu walks the
 * source depth first, making a QMenu for each popup and an action carrying its command id for each
 * item. MenuLevels collects the top menu and every nested one, and AskStatesBeforeShow is
 * connected to each level so that its command actions ask for their states just before it opens.
 */
#include "platform/qt/MenuWidgets.h"

#include "platform/Menu.h"
#include "platform/qt/Convert.h"

namespace plat {

void FillQMenu(QMenu* target, const Menu& source, const std::function<void(QAction*, UINT)>& connectAction)
{
    for (int i = 0; i < source.GetMenuItemCount(); ++i) {
        MenuItemInfo info;
        source.GetMenuItemInfo(i, info);
        if (info.type & MFT_SEPARATOR) {
            target->addSeparator();
            continue;
        }
        if (Menu* sub = source.GetSubMenu(i)) {
            QMenu* popup = target->addMenu(ToQString(info.text));
            FillQMenu(popup, *sub, connectAction);
            continue;
        }
        QAction* action = target->addAction(ToQString(info.text));
        // AskStatesBeforeShow later reads this id; actions added without data are passed over
        // there.
        action->setData(QVariant::fromValue(info.id));
        // The item's own state; a frame's update may still change it.
        action->setEnabled((info.state & MFS_DISABLED) == 0);
        if (info.state & MFS_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        if (connectAction)
            connectAction(action, info.id);
    }
}

std::vector<QMenu*> MenuLevels(QMenu* menu)
{
    std::vector<QMenu*> levels{menu};
    // findChildren searches recursively, so submenus of submenus are included too.
    for (QMenu* nested : menu->findChildren<QMenu*>())
        levels.push_back(nested);
    return levels;
}

void AskStatesBeforeShow(QMenu* level, std::function<void(UINT, CommandState&)> update)
{
    QObject::connect(level, &QMenu::aboutToShow, level, [level, update = std::move(update)] {
        for (QAction* action : level->actions()) {
            // Entries without a command (the window list) keep their own states.
            if (action->isSeparator() || action->menu() != nullptr || !action->data().isValid())
                continue;
            CommandState state;
            update(action->data().toUInt(), state);
            action->setEnabled(state.enabled);
            // A radio item carries its mark only while it is the chosen one.
            action->setCheckable(state.checked || state.radio);
            action->setChecked(state.checked);
        }
    });
}

} // namespace plat
