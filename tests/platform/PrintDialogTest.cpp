// The print dialog shown for real and closed by the test: the range it was
// given comes back when accepted, and nothing changes when cancelled.

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PrintDialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Closes the modal dialog once it is up.
void CloseWhenShown(bool accept)
{
    QTimer::singleShot(0, [accept] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            CloseWhenShown(accept);
            return;
        }
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
}

class PrintDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plat::InitUi(); }

    void SetUp() override
    {
        dialog.m_pd.minPage = 1;
        dialog.m_pd.maxPage = 10;
        dialog.m_pd.fromPage = 2;
        dialog.m_pd.toPage = 5;
    }

    plat::PrintDialog dialog;
};

} // namespace

TEST_F(PrintDialogTest, AcceptedGivesBackTheChosenPageRange)
{
    // Both ranges asked for: the page range wins and the dialog's answer
    // replaces the flags.
    dialog.m_pd.flags = plat::PD_PAGENUMS | plat::PD_SELECTION;
    CloseWhenShown(true);
    ASSERT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_NE(dialog.m_pd.flags & plat::PD_PAGENUMS, 0u);
    EXPECT_EQ(dialog.m_pd.flags & plat::PD_SELECTION, 0u);
    EXPECT_EQ(dialog.m_pd.fromPage, 2);
    EXPECT_EQ(dialog.m_pd.toPage, 5);
}

TEST_F(PrintDialogTest, CancelledLeavesTheDataAlone)
{
    dialog.m_pd.flags = plat::PD_ALLPAGES;
    CloseWhenShown(false);
    ASSERT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(dialog.m_pd.flags, plat::PD_ALLPAGES);
    EXPECT_EQ(dialog.m_pd.fromPage, 2);
    EXPECT_EQ(dialog.m_pd.toPage, 5);
}
