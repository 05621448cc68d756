// A termination request that arrives while a message box of the start-up is
// open (before the main loop runs) must end the box and then the program; the
// box would otherwise wait for a user who has logged out.

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/Wnd.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr UINT kRequestTimer = 1;
constexpr UINT kRescueTimer = 2;

// Asks to quit once the box is up; closes the box itself if the request did
// not end it, so that a failing test ends instead of hanging.
class StartUpQuitter : public plat::Wnd {
public:
    int code = 0;
    bool rescued = false;

protected:
    void OnTimer(UINT id) override
    {
        KillTimer(id);
        if (id == kRequestTimer) {
            plat::PostQuitMessage(code);
        } else if (QWidget* box = QApplication::activeModalWidget()) {
            rescued = true;
            box->close();
        }
    }
};

// Ends a loop from inside it, as File > Quit does.
class LoopQuitter : public plat::Wnd {
protected:
    bool OnCommand(WPARAM, LPARAM) override
    {
        plat::PostQuitMessage(9);
        return true;
    }
};

TEST(QuitDuringStartUp, ARequestEndsTheOpenBoxAndStaysForTheMainLoop)
{
    plat::InitUi();
    StartUpQuitter quitter;
    quitter.code = 4;
    ASSERT_TRUE(quitter.CreateMessageOnly());
    quitter.SetTimer(kRequestTimer, 50);
    quitter.SetTimer(kRescueTimer, 30000);

    plat::MessageBox(nullptr, L"The file cannot be opened.", L"", plat::MB_OK);
    EXPECT_FALSE(quitter.rescued) << "the request did not end the box";
    EXPECT_TRUE(plat::IsQuitPending());
    EXPECT_EQ(plat::RunMessageLoop(), 4) << "the main loop ends at once";

    // The program's closing loop runs and ends as usual.
    LoopQuitter closer;
    ASSERT_TRUE(closer.CreateMessageOnly());
    closer.PostMessage(WM_COMMAND, 1, 0);
    EXPECT_EQ(plat::RunMessageLoop(), 9);
}

} // namespace
