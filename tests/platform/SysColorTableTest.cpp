// A thread that draws off the UI thread uses the colours taken on the UI
// thread, even when the palette changes meanwhile.

#include "platform/MessageLoop.h"
#include "platform/SysColorTable.h"
#include "platform/SystemColors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The table is taken before the palette changes, so the worker's read below can only match the
// taken colour if GetSysColor on that thread reads the scoped table and not the live palette.
TEST(SysColorTable, WorkerDrawsWithTheTableTakenOnTheUiThread)
{
    plat::InitUi();
    const QPalette original = QApplication::palette();
    const plat::SysColorTable taken = plat::SysColorTable::Take();
    const COLORREF window = plat::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(taken.Get(COLOR_WINDOW), window);
    EXPECT_EQ(taken.Get(COLOR_HIGHLIGHT), plat::GetSysColor(COLOR_HIGHLIGHT));

    QPalette changed = original;
    changed.setColor(QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    // The live window colour is now RGB(1, 2, 3), so a worker that read the palette instead of the
    // table would see it and fail the check below.
    ASSERT_EQ(plat::GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));

    COLORREF onWorker = 0;
    COLORREF outOfRange = 0;
    std::thread worker([&] {
        const plat::SysColorTable::Scope scope(taken);
        onWorker = plat::GetSysColor(COLOR_WINDOW);
        // This index lies outside the table, and the expectation below holds the answer to the
        // table's button-face entry.
        outOfRange = plat::GetSysColor(999);
    });
    worker.join();
    // The original palette goes back after the join, so later tests start from it.
    QApplication::setPalette(original);

    EXPECT_EQ(onWorker, window);
    EXPECT_EQ(outOfRange, taken.Get(COLOR_BTNFACE));
}

TEST(SysColorTable, ScopesNestAndRestore)
{
    plat::InitUi();
    plat::SysColorTable outer = plat::SysColorTable::Take();
    // Taking a table does not install it: Current stays null until a Scope is alive on this
    // thread.
    EXPECT_EQ(plat::SysColorTable::Current(), nullptr);
    {
        const plat::SysColorTable::Scope first(outer);
        const plat::SysColorTable inner = plat::SysColorTable::Take();
        {
            const plat::SysColorTable::Scope second(inner);
            EXPECT_EQ(plat::SysColorTable::Current(), &inner);
        }
        // Leaving the inner scope puts back the table of the scope around it, not null.
        EXPECT_EQ(plat::SysColorTable::Current(), &outer);
    }
    EXPECT_EQ(plat::SysColorTable::Current(), nullptr);
}

} // namespace
