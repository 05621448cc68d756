#include "../core/LogCapture.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/TerminationSignals.h"
#include "platform/Wnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <csignal>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Delivers the UI thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + limit;
    while (!done() && Clock::now() < deadline) {
        plat::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

void MarkerHandler(int) {}

// A log-out (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) reach
// the program as a call on the UI thread from its message loop, not from
// the signal handler; the handlers of before come back afterwards. A
// hang-up that follows at once belongs to the same request and only adds a
// call. (A later second request ends the process: the shell tests show that
// in a process of its own.)
TEST(TerminationSignals, EachSignalBecomesACallOnTheUiThread)
{
    plat::InitUi();
    for (int signal : plat::TerminationSignals::Caught)
        std::signal(signal, MarkerHandler);
    const std::vector<std::vector<int>> requests = {
        {SIGTERM}, {SIGINT}, {SIGHUP}, {SIGTERM, SIGHUP}, {SIGHUP, SIGHUP}, {SIGINT, SIGHUP, SIGHUP}};
    for (const std::vector<int>& raised : requests) {
        std::vector<int> received;
        const plat::TerminationSignals watch([&](int signal) { received.push_back(signal); });
        for (int signal : raised)
            ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(received.empty()) << "not inside the handler: " << raised.front();
        ASSERT_TRUE(PumpUntil([&] { return received.size() == raised.size(); })) << raised.front();
        EXPECT_EQ(received, raised);
    }
    for (int signal : plat::TerminationSignals::Caught) {
        struct sigaction now {};
        ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
        EXPECT_EQ(now.sa_handler, &MarkerHandler) << signal;
        std::signal(signal, SIG_DFL);
    }
}

// Closes a modal window still up when the time is up, so that a failing
// test ends instead of waiting for a click.
class ModalRescue : public plat::Wnd {
public:
    explicit ModalRescue(unsigned milliseconds)
    {
        CreateMessageOnly();
        SetTimer(1, milliseconds);
    }
    ~ModalRescue() override { DestroyWindow(); }
    bool rescued = false;

protected:
    void OnTimer(UINT) override
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            rescued = true;
            modal->close();
        }
    }
};

// Raises the signal once a modal window is up. Given a button, it first
// presses that button of the message box, as a user whose click comes just
// before the signal.
class RaiseUnderModal : public plat::Wnd {
public:
    explicit RaiseUnderModal(int signal, QMessageBox::StandardButton pressFirst = QMessageBox::NoButton)
        : m_signal(signal), m_pressFirst(pressFirst)
    {
        CreateMessageOnly();
        SetTimer(1, 10);
    }
    ~RaiseUnderModal() override { DestroyWindow(); }
    bool raised = false;

protected:
    void OnTimer(UINT) override
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (raised || modal == nullptr)
            return;
        if (m_pressFirst != QMessageBox::NoButton) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr || box->button(m_pressFirst) == nullptr)
                return;
            box->button(m_pressFirst)->click();
        }
        raised = true;
        std::raise(m_signal);
    }

private:
    int m_signal;
    QMessageBox::StandardButton m_pressFirst;
};

// A request that ended a box's loop ends every loop up to the main loop's
// next start; the program's closing loop runs to its end as usual.
void RunClosingLoop()
{
    QTimer::singleShot(0, [] { plat::PostQuitMessage(0); });
    EXPECT_EQ(plat::RunMessageLoop(), 0);
}

// From the first request on nobody answers: a box that is up ends, and one
// that would come up later answers at once, and its text goes to the log and
// to stderr, where it can still be read. The request's end puts things back.
TEST(TerminationSignals, FromTheFirstRequestNoMessageBoxWaits)
{
    plat::InitUi();
    const LogCapture log(1);
    const ModalRescue rescue(60000);
    {
        const plat::TerminationSignals watch([](int) { plat::PostQuitMessage(0); });
        EXPECT_FALSE(plat::IsEndingUnattended());
        const RaiseUnderModal raiser(SIGTERM);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(plat::MessageBox(nullptr, L"Up when the request came", L"Box", plat::MB_YESNO), plat::IDNO);
        EXPECT_TRUE(raiser.raised);
        EXPECT_TRUE(plat::IsEndingUnattended());
        EXPECT_EQ(plat::MessageBox(nullptr, L"Came up afterwards", L"Box", plat::MB_OKCANCEL), plat::IDCANCEL);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("Box: Up when the request came"), std::string::npos) << said;
        EXPECT_NE(said.find("Box: Came up afterwards"), std::string::npos) << said;
        EXPECT_EQ(plat::RunMessageLoop(), 0) << "the request still ends the main loop";
        RunClosingLoop();
    }
    EXPECT_FALSE(rescue.rescued) << "a box waited for a click";
    EXPECT_FALSE(plat::IsEndingUnattended());
    const std::vector<std::string> lines = log.Messages();
    EXPECT_EQ(lines, (std::vector<std::string>{"Box: Up when the request came", "Box: Came up afterwards"}));
}

// How the box that nobody answers goes away.
enum class Unanswered { UpWhenTheSignalCame, CameUpAfterTheSignal, ClosedByAQuitRequest };

// A box that nobody answers never agrees to anything: a question that would
// replace or delete a file is not asked on, whatever its icon; a box that
// only tells is acknowledged. The same whether the box was up when the
// request came or came up afterwards, and when a quit request closed it.
TEST(TerminationSignals, ABoxNobodyAnswersAnswersWhatChangesNothing)
{
    plat::InitUi();
    const LogCapture log(1);
    const ModalRescue rescue(60000);
    struct Case {
        UINT buttons;
        int answer;
    };
    const Case cases[] = {
        {plat::MB_OK, plat::IDOK},
        {plat::MB_OKCANCEL, plat::IDCANCEL},
        {plat::MB_YESNO, plat::IDNO},
        {plat::MB_YESNOCANCEL, plat::IDCANCEL},
    };
    for (const Case& box : cases) {
        for (UINT icon : {0u, plat::MB_ICONQUESTION, plat::MB_ICONEXCLAMATION}) {
            for (Unanswered how : {Unanswered::UpWhenTheSignalCame, Unanswered::CameUpAfterTheSignal,
                                   Unanswered::ClosedByAQuitRequest}) {
                const UINT type = box.buttons | icon;
                const plat::TerminationSignals watch([](int) { plat::PostQuitMessage(0); });
                std::optional<RaiseUnderModal> raiser;
                if (how == Unanswered::UpWhenTheSignalCame)
                    raiser.emplace(SIGTERM);
                if (how == Unanswered::CameUpAfterTheSignal) {
                    ASSERT_EQ(std::raise(SIGTERM), 0);
                }
                if (how == Unanswered::ClosedByAQuitRequest)
                    plat::PostQuitMessage(0);
                ::testing::internal::CaptureStderr();
                const int answer = plat::MessageBox(nullptr, L"Replace?", L"Box", type);
                ::testing::internal::GetCapturedStderr();
                EXPECT_EQ(answer, box.answer) << "type " << type << ", way " << static_cast<int>(how);
                EXPECT_EQ(plat::RunMessageLoop(), 0);
                RunClosingLoop();
            }
        }
    }
    EXPECT_FALSE(rescue.rescued) << "a box waited for a click";
}

// The user's answer is kept when the request comes after the click, even
// where it differs from the answer nobody would give.
TEST(TerminationSignals, AnAnswerGivenJustBeforeTheSignalIsKept)
{
    plat::InitUi();
    const LogCapture log(1);
    const ModalRescue rescue(60000);
    struct Case {
        UINT buttons;
        QMessageBox::StandardButton pressed;
        int answer;
    };
    const Case cases[] = {
        {plat::MB_YESNO, QMessageBox::Yes, plat::IDYES},
        {plat::MB_YESNOCANCEL, QMessageBox::No, plat::IDNO},
        {plat::MB_YESNOCANCEL, QMessageBox::Yes, plat::IDYES},
        {plat::MB_OKCANCEL, QMessageBox::Ok, plat::IDOK},
    };
    for (const Case& box : cases) {
        const plat::TerminationSignals watch([](int) { plat::PostQuitMessage(0); });
        const RaiseUnderModal user(SIGTERM, box.pressed);
        EXPECT_EQ(plat::MessageBox(nullptr, L"Replace?", L"Box", box.buttons | plat::MB_ICONEXCLAMATION), box.answer)
            << box.buttons;
        EXPECT_TRUE(user.raised);
        EXPECT_TRUE(plat::IsEndingUnattended());
        EXPECT_EQ(plat::RunMessageLoop(), 0);
    }
    EXPECT_FALSE(rescue.rescued) << "a box waited for a click";
    EXPECT_TRUE(log.Messages().empty()) << "an answered box is not logged as unanswered";
}

} // namespace
