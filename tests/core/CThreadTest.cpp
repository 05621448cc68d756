/*
 * Tests CThread, a worker thread with a message window and a queue that runs posted or sent
 * CKelvoraCommand objects and thread messages. The command classes record in a shared Journal what
 * ran, on which thread, and whether they were deleted. From this the tests check per-poster order,
 * that commands run and are deleted on the worker, and who owns a command that could not be
 * delivered. The tests also cover a full queue, Stop after its timeout, sends between threads that
 * must not deadlock, a failing InitInstance, exceptions that are logged, and thread names
 * shortened to what Linux keeps.
 */
#include "core/CThread.h"

#include "core/CManualResetEvent.h"
#include "core/LogCapture.h"
#include "core/LogMessage.h"
#include "core/ThreadControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// What the commands of one test did, and on which thread.
struct Journal {
    std::mutex mutex;
    // Filled by Execute under mutex, because commands and posters run on different threads.
    std::vector<std::pair<int, int>> executed; // (poster, sequence)
    std::set<DWORD> executingThreads;
    std::atomic<int> deleted{0};
    std::atomic<int> deletedOnOtherThread{0};
    // Left at 0 when the worker id is not known, which turns off the wrong-thread check in the
    // destructor.
    DWORD worker = 0;
};

class RecordingCommand : public CKelvoraCommand {
public:
    RecordingCommand(Journal& journal, int poster, int sequence) : m_journal(journal), m_poster(poster), m_sequence(sequence) {}
    ~RecordingCommand() override
    {
        ++m_journal.deleted;
        // Counts deletions that happen away from the worker, to show that the queue deletes each
        // command on the worker thread.
        if (m_journal.worker != 0 && GetCurrentThreadId() != m_journal.worker)
            ++m_journal.deletedOnOtherThread;
    }
    void Execute() override
    {
        std::lock_guard lock(m_journal.mutex);
        m_journal.executed.emplace_back(m_poster, m_sequence);
        m_journal.executingThreads.insert(GetCurrentThreadId());
    }

private:
    Journal& m_journal;
    int m_poster;
    int m_sequence;
};

// Holds the worker inside Execute until the test opens the gate, so the test can fill the queue or
// overtake commands.
class GateCommand : public CKelvoraCommand {
public:
    GateCommand(CManualResetEvent& entered, CManualResetEvent& gate) : m_entered(entered), m_gate(gate) {}
    void Execute() override
    {
        m_entered.Set();
        m_gate.Wait();
    }

private:
    CManualResetEvent& m_entered;
    CManualResetEvent& m_gate;
};

class FunctionCommand : public CKelvoraCommand {
public:
    explicit FunctionCommand(std::function<void()> f) : m_f(std::move(f)) {}
    void Execute() override { m_f(); }

private:
    std::function<void()> m_f;
};

TEST(CThread, CommandsFromSeveralPostersRunOnceInPerPosterOrderOnTheWorker)
{
    CThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_NE(thread.GetWindow(), nullptr);
    Journal journal;
    journal.worker = thread.GetThreadId();

    constexpr int posters = 4;
    constexpr int perPoster = 500;
    std::vector<std::thread> threads;
    for (int p = 0; p < posters; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 0; i < perPoster; ++i)
                EXPECT_TRUE(PostThreadCommand(thread.GetWindow(), new RecordingCommand(journal, p, i)));
        });
    }
    for (auto& t : threads)
        t.join();
    // Stop returns the thread's exit code, which is 0 after a normal stop, and clears the window
    // handle.
    EXPECT_EQ(thread.Stop(5000), 0u);
    EXPECT_EQ(thread.GetWindow(), nullptr);

    ASSERT_EQ(journal.executed.size(), size_t(posters * perPoster));
    std::map<int, int> next;
    for (auto [poster, sequence] : journal.executed)
        EXPECT_EQ(sequence, next[poster]++) << "poster " << poster;
    EXPECT_EQ(journal.executingThreads, std::set<DWORD>{journal.worker});
    EXPECT_EQ(journal.deleted.load(), posters * perPoster);
    EXPECT_EQ(journal.deletedOnOtherThread.load(), 0);
}

TEST(CThread, CommandsAfterTheEndStayWithTheCallerAndQueuedOnesAreDeleted)
{
    CThread thread;
    ASSERT_TRUE(thread.Start());
    Journal journal;
    CManualResetEvent entered;
    CManualResetEvent gate;
    const HWND window = thread.GetWindow();
    ASSERT_TRUE(thread.PostCommand(new GateCommand(entered, gate)));
    entered.Wait();
    // A quit that overtakes two commands: they are neither run nor leaked.
    ASSERT_TRUE(thread.PostThreadMessage(threadmsg::Quit, 7, 0));
    ASSERT_TRUE(thread.PostCommand(new RecordingCommand(journal, 0, 0)));
    ASSERT_TRUE(thread.PostCommand(new RecordingCommand(journal, 0, 1)));
    gate.Set();
    EXPECT_EQ(thread.Stop(5000), 7u) << "the exit code is the quit message's";
    EXPECT_TRUE(journal.executed.empty());
    // Commands still queued when the thread ends are deleted without being run.
    EXPECT_EQ(journal.deleted.load(), 2);

    RecordingCommand* late = new RecordingCommand(journal, 1, 0);
    // A failed post does not take ownership, so the caller still has to delete the command.
    EXPECT_FALSE(PostThreadCommand(window, late));
    EXPECT_FALSE(thread.PostCommand(late));
    EXPECT_FALSE(PostThreadCommand(nullptr, late));
    EXPECT_EQ(journal.deleted.load(), 2) << "an undelivered command still belongs to the caller";
    delete late;
}

TEST(CThread, AFullQueueMakesThePosterWaitAndDeliversExactlyOnce)
{
    CThread thread;
    ASSERT_TRUE(thread.Start());
    Journal journal;
    CManualResetEvent entered;
    CManualResetEvent gate;
    ASSERT_TRUE(thread.PostCommand(new GateCommand(entered, gate)));
    entered.Wait();
    // The worker is held by the gate, so these kQuota posts fill the queue to its limit.
    for (size_t i = 0; i < CThreadMessageQueue::kQuota; ++i)
        ASSERT_TRUE(thread.PostCommand(new RecordingCommand(journal, 0, static_cast<int>(i))));

    std::atomic<bool> posted{false};
    std::thread poster([&] {
        EXPECT_TRUE(thread.PostCommand(new RecordingCommand(journal, 0, static_cast<int>(CThreadMessageQueue::kQuota))));
        posted = true;
    });
    // The poster is given 50 ms. If its post has returned by then, the full queue did not block
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(posted.load()) << "the post returned while the queue was full";
    gate.Set();
    poster.join();
    EXPECT_EQ(thread.Stop(5000), 0u);
    // The post that waited is delivered once and last, so the sequences run from 0 to kQuota in
    // order.
    ASSERT_EQ(journal.executed.size(), CThreadMessageQueue::kQuota + 1);
    for (size_t i = 0; i < journal.executed.size(); ++i)
        ASSERT_EQ(journal.executed[i].second, static_cast<int>(i));
    EXPECT_EQ(journal.deleted.load(), static_cast<int>(CThreadMessageQueue::kQuota + 1));
}

TEST(CThread, StopPastItsTimeOutWaitsForTheThreadInsteadOfKillingIt)
{
    CThread thread;
    ASSERT_TRUE(thread.Start());
    std::atomic<bool> finished{false};
    CManualResetEvent entered;
    ASSERT_TRUE(thread.PostCommand(new FunctionCommand([&] {
        entered.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        finished = true;
    })));
    entered.Wait();
    // Stop reports STILL_ACTIVE once its 20 ms timeout has passed, but still waits for the thread
    // to end instead of killing it.
    EXPECT_EQ(thread.Stop(20), STILL_ACTIVE);
    EXPECT_TRUE(finished.load()) << "Stop returned while the command still ran";
    EXPECT_EQ(thread.GetWindow(), nullptr);
}

TEST(CThread, SentMessagesRunOnTheWorkerAndStopServesTheCallersSends)
{
    CThread thread;
    ASSERT_TRUE(thread.Start());
    DWORD ranOn = 0;
    // SendMessage runs the command on the worker and returns only after it has run, so ranOn can
    // be read right after the call.
    SendMessage(thread.GetWindow(), GetThreadCommandMessage(),
        reinterpret_cast<WPARAM>(new FunctionCommand([&] { ranOn = GetCurrentThreadId(); })), 0);
    EXPECT_EQ(ranOn, thread.GetThreadId());

    // A "UI" target whose sent messages only the waiting thread's pump serves:
    // a worker that sends to it while being stopped must not deadlock.
    struct UiTarget : CMessageTarget {
        CThreadMessageQueue queue;
        ~UiTarget() override { Unregister(); }
        bool Post(UINT, WPARAM, LPARAM) override { return false; }
        LRESULT Send(UINT message, WPARAM wParam, LPARAM) override
        {
            // The reply, message + wParam, is computed only when the waiting thread runs
            // RunSentMessages. For message 100 and wParam 23 that gives 123.
            return queue.Send([=] { return static_cast<LRESULT>(message + wParam); });
        }
    } ui;
    // The wait pump runs while Stop waits, so the worker's send to ui is served instead of
    // blocking both threads.
    CThreadMessageQueue::SetWaitPump([&ui] { ui.queue.RunSentMessages(); });
    std::atomic<LRESULT> answer{0};
    CManualResetEvent entered;
    ASSERT_TRUE(thread.PostCommand(new FunctionCommand([&] {
        entered.Set();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The short sleep makes the send happen after the test thread has started waiting in Stop.
        answer = SendMessage(ui.GetSafeHwnd(), 100, 23, 0);
    })));
    entered.Wait();
    EXPECT_EQ(thread.Stop(5000), 0u);
    CThreadMessageQueue::SetWaitPump(nullptr);
    EXPECT_EQ(answer.load(), 123);
}

TEST(CThread, WorkersSendingToEachOtherServeTheSendWhileTheyWait)
{
    CThread a;
    CThread b;
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    const UINT command = GetThreadCommandMessage();
    DWORD innermostRanOn = 0;
    CManualResetEvent done;
    // a sends to b, whose command sends back to a while a still waits.
    ASSERT_TRUE(a.PostCommand(new FunctionCommand([&] {
        SendMessage(b.GetWindow(), command, reinterpret_cast<WPARAM>(new FunctionCommand([&] {
            SendMessage(a.GetWindow(), command,
                reinterpret_cast<WPARAM>(new FunctionCommand([&] { innermostRanOn = GetCurrentThreadId(); })), 0);
        })), 0);
        done.Set();
    })));
    // A timeout here means neither worker served the other's send.
    EXPECT_TRUE(done.WaitFor(10000)) << "the two workers deadlocked";
    EXPECT_EQ(innermostRanOn, a.GetThreadId());
    EXPECT_EQ(a.Stop(5000), 0u);
    EXPECT_EQ(b.Stop(5000), 0u);
}

class FailingThread : public CThread {
protected:
    bool InitInstance() override { return false; }
};

TEST(CThread, AThreadThatFailsToStartReturnsAndRefusesCommands)
{
    FailingThread thread;
    thread.Start();
    EXPECT_EQ(thread.GetWindow(), nullptr);
    Journal journal;
    auto* command = new RecordingCommand(journal, 0, 0);
    // A thread that failed to start has no window, so posting fails and the command stays with the
    // caller.
    EXPECT_FALSE(thread.PostCommand(command));
    EXPECT_EQ(journal.deleted.load(), 0);
    delete command;
    // Stop must also work on a thread that never finished starting.
    thread.Stop(1000);
}

constexpr UINT kThrowMessage = 0x8101;
constexpr UINT kCountMessage = 0x8102;

// Throws on one message and counts the other; a count with wParam set ends the test.
class ThrowingThread : public CThread {
public:
    std::atomic<int> counted{0};
    CManualResetEvent done;

protected:
    // Messages this class does not handle go to CThread::OnThreadMessage, which keeps the base
    // handling.
    void OnThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kThrowMessage)
            throw std::runtime_error("thread message failed");
        if (message == kCountMessage) {
            ++counted;
            if (wParam != 0)
                done.Set();
            return;
        }
        CThread::OnThreadMessage(message, wParam, lParam);
    }
};

TEST(CThread, AThrowingMessageOrCommandIsLoggedAndTheThreadGoesOn)
{
    const LogCapture log(1);
    ThrowingThread thread;
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.PostThreadMessage(kThrowMessage, 0, 0));
    ASSERT_TRUE(thread.PostThreadMessage(kCountMessage, 0, 0));
    ASSERT_TRUE(thread.PostThreadMessage(kThrowMessage, 0, 0));
    ASSERT_TRUE(thread.PostCommand(new FunctionCommand([] { throw std::runtime_error("command failed"); })));
    // A wParam that is not 0 sets done, so this count ends the test after everything posted before
    // it.
    ASSERT_TRUE(thread.PostThreadMessage(kCountMessage, 1, 0));
    thread.done.Wait();
    EXPECT_EQ(thread.counted.load(), 2);
    EXPECT_EQ(thread.Stop(5000), 0u);

    int messageLines = 0;
    int commandLines = 0;
    for (const std::string& line : log.Messages()) {
        messageLines += line.find("thread message failed") != std::string::npos ? 1 : 0;
        commandLines += line.find("command failed") != std::string::npos ? 1 : 0;
    }
    // Two kThrowMessage posts threw, but only one log line names the failure.
    EXPECT_EQ(messageLines, 1) << "logged once per thread";
    EXPECT_EQ(commandLines, 1);
}

TEST(CThread, ThreadNamesAreCutToWhatLinuxKeeps)
{
    std::string name;
    std::thread t([&name] {
        SetThreadName(GetCurrentThreadId(), "High Precision Timer Thread");
        std::ifstream comm("/proc/self/task/" + std::to_string(GetCurrentThreadId()) + "/comm");
        std::getline(comm, name);
    });
    t.join();
    // Linux keeps 15 characters of a thread name, plus the terminating null, so the name is cut to
    // "High Precision ".
    EXPECT_EQ(name, "High Precision ");
}

} // namespace
