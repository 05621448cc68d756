// The open document windows at the end of the main window's "Window" menu,
// as the window system lists them there: numbered 1 to 9, the active one
// checked, and "More Windows..." for a choice among all of them.

#include "platform/MainFrameWnd.h"

#include "platform/qt/ActivationReturn.h"
#include "platform/qt/Convert.h"
#include "platform/qt/MainFrameImpl.h"
#include "platform/qt/WndImpl.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

namespace plat {

namespace {

// The window commands (New Window, Cascade, Tile, Arrange Icons, ...).
constexpr UINT kFirstWindowCommand = 57648;
constexpr UINT kLastWindowCommand = 57663;
constexpr int kListedWindows = 9;
// Marks the entries that the list added, so that the next opening replaces them.
constexpr const char* kListEntry = "mdiWindowListEntry";

// The document windows the menu lists: those shown, in the order they were made.
std::vector<Wnd*> ListedChildren(const MainFrameWnd& frame)
{
    std::vector<Wnd*> children = frame.GetMdiChildren();
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&frame](const Wnd* child) { return frame.GetMdiChildShowState(child) == SW_HIDE; }),
                   children.end());
    return children;
}

QAction* AddEntry(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setProperty(kListEntry, true);
    return action;
}

// "Select Window": every document window; answers the one chosen, or null.
Wnd* ChooseWindow(MainFrameWnd& frame, const std::vector<Wnd*>& children, const Wnd* active)
{
    QDialog dialog(ImplOf(frame)->widget);
    dialog.setWindowTitle(QStringLiteral("Select Window"));
    dialog.resize(360, 280);
    auto* list = new QListWidget(&dialog);
    for (const Wnd* child : children)
        list->addItem(ToQString(frame.GetMdiChildTitle(child)));
    const auto at = std::find(children.begin(), children.end(), active);
    list->setCurrentRow(at != children.end() ? int(at - children.begin()) : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addWidget(buttons);
    const ActivationReturn back(ImplOf(frame)->widget);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        return nullptr;
    return children[size_t(list->currentRow())];
}

void Activate(MainFrameWnd& frame, HWND handle)
{
    // The window may have gone while the menu or the dialog was open.
    for (Wnd* child : frame.GetMdiChildren())
        if (child->GetSafeHwnd() == handle)
            frame.ActivateMdiChild(child);
}

void FillWindowList(MainFrameWnd& frame, QMenu* menu)
{
    for (QAction* action : menu->actions())
        if (action->property(kListEntry).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    const std::vector<Wnd*> children = ListedChildren(frame);
    if (children.empty())
        return;
    AddEntry(menu, {})->setSeparator(true);
    Wnd* active = frame.GetActiveMdiChild();
    // The active window is always among the numbered ones: past the ninth
    // it takes the ninth place.
    std::vector<Wnd*> numbered(children.begin(), children.begin() + std::min<size_t>(children.size(), kListedWindows));
    if (std::find(numbered.begin(), numbered.end(), active) == numbered.end() && active != nullptr &&
        std::find(children.begin(), children.end(), active) != children.end())
        numbered.back() = active;
    for (size_t i = 0; i < numbered.size(); ++i) {
        QString title = ToQString(frame.GetMdiChildTitle(numbered[i]));
        // A "&" of the title shows as itself, not as a mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = AddEntry(menu, QStringLiteral("&%1 %2").arg(i + 1).arg(title));
        // Only the active window carries a mark.
        action->setCheckable(numbered[i] == active);
        action->setChecked(numbered[i] == active);
        const HWND handle = numbered[i]->GetSafeHwnd();
        QObject::connect(action, &QAction::triggered, [&frame, handle] { Activate(frame, handle); });
    }
    if (children.size() > size_t(kListedWindows)) {
        QAction* more = AddEntry(menu, QStringLiteral("&More Windows..."));
        QObject::connect(more, &QAction::triggered, [&frame] {
            const std::vector<Wnd*> all = ListedChildren(frame);
            if (Wnd* chosen = ChooseWindow(frame, all, frame.GetActiveMdiChild()))
                Activate(frame, chosen->GetSafeHwnd());
        });
    }
}

} // namespace

bool IsWindowMenu(const QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        const UINT id = action->data().toUInt();
        if (action->menu() == nullptr && id >= kFirstWindowCommand && id <= kLastWindowCommand)
            return true;
    }
    return false;
}

void ListMdiChildrenIn(MainFrameWnd& frame, QMenu* menu)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&frame, menu] { FillWindowList(frame, menu); });
}

} // namespace plat
