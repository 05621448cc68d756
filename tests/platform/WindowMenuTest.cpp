// The main frame's window menu lists the document windows below its own
// commands whenever it opens: numbered 1 to 9, the active one checked,
// "More Windows..." beyond nine.

#include "platform/MainFrameWnd.h"
#include "platform/Menu.h"
#include "platform/MessageLoop.h"
#include "platform/qt/WndTestAccess.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kCascade = 57650;
constexpr UINT kOpen = 57601;

// The bar holds a File popup and a Window popup with one command each; only the Window popup is
// expected to gain the window list under its Cascade entry.
std::unique_ptr<plat::Menu> MakeMenuBar()
{
    auto bar = std::make_unique<plat::Menu>();
    bar->CreateMenu();
    auto file = std::make_unique<plat::Menu>();
    file->CreatePopupMenu();
    file->AppendMenu(plat::MF_STRING, kOpen, L"&Open...");
    bar->AppendPopup(std::move(file), L"&File");
    auto window = std::make_unique<plat::Menu>();
    window->CreatePopupMenu();
    window->AppendMenu(plat::MF_STRING, kCascade, L"&Cascade");
    bar->AppendPopup(std::move(window), L"&Window");
    return bar;
}

class WindowMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::InitUi();
        ASSERT_TRUE(main.CreateFrame(RECT{0, 0, 900, 700}, L"main"));
        main.SetMenu(MakeMenuBar().get());
        main.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // Each child is removed from the frame before clear destroys its Wnd object, and the frame
        // itself goes last.
        for (auto& child : children)
            main.RemoveMdiChild(child.get());
        children.clear();
        main.DestroyWindow();
    }
    void AddChildren(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto child = std::make_unique<plat::Wnd>();
            ASSERT_TRUE(child->Create(&main, 0, RECT{0, 0, 200, 100}, plat::WS_CHILD));
            // Titles are numbered from the current count, so a second call continues the names:
            // after three children the next one is doc4.
            ASSERT_TRUE(main.AddMdiChild(child.get(), L"doc" + std::to_wstring(children.size() + 1)));
            main.ShowMdiChild(child.get(), SW_SHOWNORMAL);
            children.push_back(std::move(child));
        }
    }
    QMenu* Popup(const QString& title) const
    {
        // Matches the popup by its text with the "&" marker included, as in "&Window", and gives
        // null when no popup has that text.
        for (QAction* action : plat::test::WidgetOf(main)->findChild<QMenuBar*>()->actions())
            if (action->menu() != nullptr && action->text() == title)
                return action->menu();
        return nullptr;
    }
    // The menu's entries as it shows them when opened: text, and "*" for a check mark.
    std::vector<std::string> Open(QMenu* menu) const
    {
        // Emitting aboutToShow stands in for the user opening the menu, which is when the list is
        // rebuilt, so each call sees the windows as they are now.
        Q_EMIT menu->aboutToShow();
        std::vector<std::string> entries;
        for (QAction* action : menu->actions())
            entries.push_back(action->isSeparator()
                                  ? "-"
                                  : action->text().toStdString() + (action->isChecked() ? " *" : ""));
        // With three windows and the second one active this gives {"&Cascade", "-", "&1 doc1", "&2
        // doc2 *", "&3 doc3"}.
        return entries;
    }
    QAction* Entry(QMenu* menu, const QString& text) const
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    plat::MainFrameWnd main;
    std::vector<std::unique_ptr<plat::Wnd>> children;
};

TEST_F(WindowMenuTest, ListsTheWindowsWithTheActiveOneCheckedAndSwitchesToTheChosenOne)
{
    QMenu* window = Popup("&Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Open(window), (std::vector<std::string>{"&Cascade"})) << "no windows, no list";

    AddChildren(3);
    main.ActivateMdiChild(children[1].get());
    EXPECT_EQ(Open(window), (std::vector<std::string>{"&Cascade", "-", "&1 doc1", "&2 doc2 *", "&3 doc3"}));
    // Five entries again, not eight, because the second opening replaces the list rather than
    // appending to it.
    EXPECT_EQ(Open(window).size(), 5u) << "opening again replaces the list";
    EXPECT_EQ(Open(Popup("&File")), (std::vector<std::string>{"&Open..."})) << "only the window menu lists them";

    // A title's "&" is shown, not taken as a mnemonic.
    main.SetMdiChildTitle(children[2].get(), L"R&D");
    Open(window);
    // The title R&D is shown as "R&&D" in the action text, since a doubled ampersand shows as one
    // literal "&" in Qt menu text.
    QAction* third = Entry(window, "&3 R&&D");
    ASSERT_NE(third, nullptr);
    third->trigger();
    // Triggering a numbered entry makes its window the active child.
    EXPECT_EQ(main.GetActiveMdiChild(), children[2].get());
    EXPECT_EQ(Open(window).back(), "&3 R&&D *");
}

TEST_F(WindowMenuTest, BeyondNineTheActiveWindowIsNinthAndMoreWindowsChoosesAmongAll)
{
    AddChildren(11);
    main.ActivateMdiChild(children[10].get());
    QMenu* window = Popup("&Window");
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> entries = Open(window);
    // Twelve entries for eleven windows: Cascade, the separator, nine numbered entries and More
    // Windows.
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[2], "&1 doc1");
    EXPECT_EQ(entries[9], "&8 doc8");
    // The first eight slots hold doc1 to doc8, and the ninth holds the active doc11 in place of
    // doc9.
    EXPECT_EQ(entries[10], "&9 doc11 *");
    EXPECT_EQ(entries[11], "&More Windows...");

    // The choice lists all eleven with the active one current; OK activates
    // the one chosen.
    int listed = 0;
    int current = -1;
    // This zero-delay timer fires inside the modal loop of the dialog that trigger opens below, so
    // it can read and drive the list before trigger returns.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        auto* list = dialog->findChild<QListWidget*>();
        listed = list->count();
        current = list->currentRow();
        // Row 9 is the tenth window, doc10, which is not among the nine numbered entries.
        list->setCurrentRow(9);
        dialog->accept();
    });
    // If the first timer found no dialog, this one rejects it after five seconds, so a failing
    // test ends instead of hanging.
    QTimer::singleShot(5000, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    Entry(window, "&More Windows...")->trigger();
    EXPECT_EQ(listed, 11);
    // The current row is 10, the eleventh window, doc11, because that one was active when the
    // dialog opened.
    EXPECT_EQ(current, 10);
    EXPECT_EQ(main.GetActiveMdiChild(), children[9].get());
    // doc10 is now the active window, so it takes the ninth slot.
    EXPECT_EQ(Open(window)[10], "&9 doc10 *");
}

} // namespace
