// The end of the user's session: the messages of one thread's windows on the virtual clock,
// and the termination signals that end it, in a helper process on the real desktop.
#include <signal.h>
#include <sys/wait.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <tuple>

#include "platform/win32/session/DesktopFixture.h"
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Told = std::tuple<HWND, UINT, WPARAM>;

class SessionEndTest : public WindowTest {
protected:
    // The end-of-session messages delivered, in order (each carries ENDSESSION_LOGOFF).
    std::vector<Told> SessionMessages() const {
        std::vector<Told> told;
        for (const Logged& l : log) {
            // The log also holds activation, destruction and other traffic, which would make the
            // comparisons depend on unrelated behaviour.
            if (l.message != WM_QUERYENDSESSION && l.message != WM_ENDSESSION) continue;
            EXPECT_EQ(l.lParam, ENDSESSION_LOGOFF);
            // wParam matters for WM_ENDSESSION, where it says whether the session really ends. For
            // the question it is replaced by 0, so expected rows for WM_QUERYENDSESSION carry a
            // fixed 0.
            told.emplace_back(l.hwnd, l.message, l.message == WM_ENDSESSION ? l.wParam : 0);
        }
        return told;
    }
};

// The window made last is in front, so the order is the reverse of creation. The hidden window is
// asked like the visible ones, the child is not, and the first WM_ENDSESSION comes after the last
// question.
TEST_F(SessionEndTest, EveryTopLevelWindowIsAskedFrontToBackThenTold) {
    HWND back = Make(WS_POPUP | WS_VISIBLE);
    HWND hidden = Make(WS_OVERLAPPEDWINDOW);
    HWND front = Make(WS_POPUP | WS_VISIBLE);
    Make(WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, front);
    ClearLog();
    EXPECT_TRUE(EndSessionForThread(ENDSESSION_LOGOFF));
    EXPECT_EQ(SessionMessages(), (std::vector<Told>{{front, WM_QUERYENDSESSION, 0},
                                                    {hidden, WM_QUERYENDSESSION, 0},
                                                    {back, WM_QUERYENDSESSION, 0},
                                                    {front, WM_ENDSESSION, TRUE},
                                                    {hidden, WM_ENDSESSION, TRUE},
                                                    {back, WM_ENDSESSION, TRUE}}));
    // Agreeing to the end destroys nothing by itself: the three windows are still there when the
    // call returns.
    EXPECT_TRUE(IsWindow(front) && IsWindow(hidden) && IsWindow(back));
}

// From front to back the windows are front, refusing, back. The refusal stops the round before
// back is asked, and front, which had agreed, is told FALSE. The refusing window and back get no
// WM_ENDSESSION.
TEST_F(SessionEndTest, ARefusalStopsTheQuestionsAndTellsThoseWhoAgreed) {
    HWND back = Make(WS_POPUP);
    HWND refusing = Make(WS_POPUP);
    HWND front = Make(WS_POPUP);
    answers[WM_QUERYENDSESSION] = [&](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (h == refusing) return FALSE;
        // An empty optional gives no answer of the test's own; the expected messages show that
        // this counts as consent.
        return std::nullopt;
    };
    ClearLog();
    EXPECT_FALSE(EndSessionForThread(ENDSESSION_LOGOFF));
    EXPECT_EQ(SessionMessages(), (std::vector<Told>{{front, WM_QUERYENDSESSION, 0},
                                                    {refusing, WM_QUERYENDSESSION, 0},
                                                    {front, WM_ENDSESSION, FALSE}}));
    EXPECT_TRUE(IsWindow(back));
}

TEST_F(SessionEndTest, WindowsGoneMeanwhileAndThoseOfOtherThreadsAreLeftOut) {
    // Another thread's window lives until this test is done with it.
    std::mutex mutex;
    std::condition_variable changed;
    HWND foreign = nullptr;
    bool done = false;
    // The window has to be created and destroyed on the same thread, since DestroyWindow works
    // just for the thread that owns the window. That is why the thread stays parked until the test
    // has finished.
    std::thread other([&] {
        HWND made = CreateWindowExW(0, kClass, u"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
        std::unique_lock lock(mutex);
        foreign = made;
        changed.notify_all();
        // Waiting releases the mutex, so the test can read foreign and later set done. The
        // predicate covers a notification sent before the wait began.
        changed.wait(lock, [&] { return done; });
        DestroyWindow(made);
    });
    {
        // Without this wait the session could end before the foreign window exists, and its
        // absence from the log would prove nothing.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return foreign != nullptr; });
    }
    HWND back = Make(WS_POPUP);
    HWND front = Make(WS_POPUP);
    answers[WM_QUERYENDSESSION] = [&](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // front is asked first and destroys back before back's turn, so back must get neither the
        // question nor the result.
        if (h == front) DestroyWindow(back);
        return std::nullopt;
    };
    ClearLog();
    EXPECT_TRUE(EndSessionForThread(ENDSESSION_LOGOFF));
    EXPECT_EQ(SessionMessages(),
              (std::vector<Told>{{front, WM_QUERYENDSESSION, 0}, {front, WM_ENDSESSION, TRUE}}));
    {
        // done changes under the mutex so that the change cannot fall between the other thread's
        // check of the predicate and its going to sleep.
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    // The thread uses the mutex and the flags of this function by reference, so it must finish
    // before they go out of scope.
    other.join();
}

// A helper process whose termination signals end its session.
class SessionEndSignalTest : public DesktopFixture {
protected:
    // The helper has to confirm the command before a test sends it a signal; the reference
    // returned belongs to the fixture's helper, not to the caller.
    ChildProcess& Helper() {
        ChildProcess& helper = StartHelper();
        EXPECT_EQ(Ask(helper, "endsession"), "endsession");
        return helper;
    }
    static std::string Query(HWND hwnd) { return "query " + Hex(hwnd) + " 2147483648"; }
    static std::string Ended(HWND hwnd, bool ending) {
        return "ended " + Hex(hwnd) + (ending ? " 1" : " 0");
    }
};

TEST_F(SessionEndSignalTest, EachTerminationSignalEndsTheSessionAndThenTheProcess) {
    // Each round needs a new helper, because the signal under test ends the process.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ChildProcess& helper = Helper();
        HWND back = HelperWindow(helper, "SessionWindow", "keep");
        HWND front = HelperWindow(helper, "SessionWindow", "keep");
        ASSERT_EQ(kill(helper.pid(), signal), 0);
        // The lines are awaited in the order of the messages: both questions, front window first,
        // then both results.
        EXPECT_EQ(AwaitLine(helper, "query"), Query(front));
        EXPECT_EQ(AwaitLine(helper, "query"), Query(back));
        EXPECT_EQ(AwaitLine(helper, "ended"), Ended(front, true));
        EXPECT_EQ(AwaitLine(helper, "ended"), Ended(back, true));
        const std::optional<int> status = helper.Wait(10s);
        ASSERT_TRUE(status.has_value());
        // WIFEXITED is false for a process killed by a signal, so this requires an orderly exit
        // with code 0 after the session has ended.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    }
}

TEST_F(SessionEndSignalTest, ARefusedSessionGoesOnAndTheNextSignalEndsTheProcessAtOnce) {
    ChildProcess& helper = Helper();
    HWND refusing = HelperWindow(helper, "SessionWindow", "refuse");
    HWND front = HelperWindow(helper, "SessionWindow", "keep");
    ASSERT_EQ(kill(helper.pid(), SIGTERM), 0);
    EXPECT_EQ(AwaitLine(helper, "query"), Query(front));
    EXPECT_EQ(AwaitLine(helper, "query"), Query(refusing));
    EXPECT_EQ(AwaitLine(helper, "ended"), Ended(front, false));
    EXPECT_EQ(Ask(helper, "iswindow " + Hex(front)), "iswindow 1");  // it goes on

    ASSERT_EQ(kill(helper.pid(), SIGTERM), 0);
    const std::optional<int> status = helper.Wait(10s);
    ASSERT_TRUE(status.has_value());
    // After a refusal the next SIGTERM starts no second round of questions: the process dies of
    // the signal itself, so the status reports a signal and not an exit code.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
}

TEST_F(SessionEndSignalTest, ASecondSignalWhileTheSessionEndsEndsTheProcessAtOnce) {
    ChildProcess& helper = Helper();
    HWND slow = HelperWindow(helper, "SessionWindow", "slow");
    ASSERT_EQ(kill(helper.pid(), SIGTERM), 0);
    // The window reports before it pauses, so seeing this line means the second signal arrives
    // while the session is ending.
    EXPECT_EQ(AwaitLine(helper, "ended"), Ended(slow, true));
    ASSERT_EQ(kill(helper.pid(), SIGINT), 0);
    // Well before the window's 20 s pause is over.
    const std::optional<int> status = helper.Wait(10s);
    ASSERT_TRUE(status.has_value());
    // The second signal differs from the first, so SIGINT in the status shows which of the two
    // ended the process.
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGINT) << *status;
}

}  // namespace
}  // namespace lumeno::win32::testing
