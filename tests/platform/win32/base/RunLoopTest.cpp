/*
 * Checks the run loop: the order of tasks, how virtual time moves, when a wait ends, descriptor
 * watches and waking from another thread. The fixture's cases start on a virtual clock at 1000 ms
 * and note what ran in a shared list, while the last case uses the real clock. Tasks hold
 * references to the fixture or to locals, so they have to run or be cancelled before those go.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/base/RunLoop.h"
#include "win32/win32u/ScopedVirtualClock.h"

using lumeno::win32::Clock;
using lumeno::win32::FdEvents;
using lumeno::win32::RunLoop;
using lumeno::win32::TimeMs;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { loop.RunUntilIdle(); }
    // This runs only what is already due. A task with a later due time has to be run out by the
    // case itself.
    void TearDown() override { loop.RunUntilIdle(); }
    // Optional so that a case can drop the virtual clock and go on with the real one.
    std::optional<lumeno::win32::ScopedVirtualClock> clock{std::in_place, 1000};
    RunLoop& loop = RunLoop::Current();
    std::vector<std::string> ran;
};

TEST_F(RunLoopTest, DelayedTasksRunInDueOrderWithTiesInPostingOrder) {
    struct Post {
        TimeMs delay;
        const char* name;
    };
    // Delays of 0 and -5 are both due at once and keep their posting order, so "past" does not
    // overtake "now".
    const Post posts[] = {{30, "c"}, {10, "a"}, {20, "b1"}, {20, "b2"}, {0, "now"}, {-5, "past"}};
    for (const auto& p : posts) loop.PostDelayedTask(p.delay, [this, p] { ran.push_back(p.name); });
    loop.PostTask([this] { ran.push_back("posted"); });

    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "now", "past"}));
    // Time reaches 1025: the tasks due at 1010 and 1020 run, while "c" waits for 1030.
    loop.AdvanceBy(25);
    EXPECT_EQ(ran, (std::vector<std::string>{"posted", "now", "past", "a", "b1", "b2"}));
    EXPECT_EQ(Clock::Now(), 1025);
    loop.AdvanceBy(5);
    EXPECT_EQ(ran.back(), "c");
}

TEST_F(RunLoopTest, AdvanceRunsEachTaskAtItsOwnTime) {
    std::vector<TimeMs> seen;
    loop.PostDelayedTask(10, [&] {
        seen.push_back(Clock::Now());
        // The delay counts from the running task's own time, 1010, and not from the 1100 that the
        // advance ends at.
        loop.PostDelayedTask(10, [&] { seen.push_back(Clock::Now()); });
    });
    loop.AdvanceBy(100);
    EXPECT_EQ(seen, (std::vector<TimeMs>{1010, 1020}));
    EXPECT_EQ(Clock::Now(), 1100);
}

TEST_F(RunLoopTest, CancelledTasksNeverRun) {
    auto delayed = loop.PostDelayedTask(5, [this] { ran.push_back("delayed"); });
    auto posted = loop.PostTask([this] { ran.push_back("posted"); });
    loop.PostTask([this] { ran.push_back("kept"); });
    loop.CancelTask(delayed);
    loop.CancelTask(posted);
    // An id that was not handed out here must leave the other tasks alone.
    loop.CancelTask(12345);
    loop.AdvanceBy(10);
    EXPECT_EQ(ran, std::vector<std::string>{"kept"});
    EXPECT_EQ(loop.NextDueTime(), -1);
}

TEST_F(RunLoopTest, TaskPostedFromATaskRunsInTheNextRound) {
    loop.PostTask([this] {
        ran.push_back("first");
        loop.PostTask([this] { ran.push_back("second"); });
    });
    // One wait runs one round, so the task posted meanwhile stays queued.
    loop.WaitForWork(true);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

// Wakes the loop from another thread if a wait has lasted `limit`, so that a wait that
// would last for good ends the test instead of hanging it.
class WakeGuard {
public:
    WakeGuard(RunLoop& loop, std::chrono::milliseconds limit)
        : thread_([this, &loop, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              // The predicate also covers a Cancel that comes before this wait begins; the result
              // is false only if the limit passed without one.
              if (!done_.wait_for(lock, limit, [this] { return cancelled_; })) {
                  fired_ = true;
                  loop.Wake();
              }
          }) {}
    ~WakeGuard() { Cancel(); }
    // Whether it had to wake the loop.
    bool Cancel() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            cancelled_ = true;
        }
        done_.notify_all();
        // The destructor calls Cancel again after a test has done so, hence the check. Once
        // joined, fired_ can be read without the lock.
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool cancelled_ = false;
    bool fired_ = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread that uses
    // them starts.
    std::thread thread_;
};

TEST_F(RunLoopTest, TasksThatRunAtTheStartOfAWaitEndIt) {
    for (bool realClock : {false, true}) {
        SCOPED_TRACE(realClock);
        if (realClock) clock.reset();
        ran.clear();
        loop.PostTask([this] { ran.push_back("posted"); });
        WakeGuard guard(loop, std::chrono::seconds(5));
        loop.WaitForWork(false);
        // False means that the wait ended by itself, with no help from the guard.
        EXPECT_FALSE(guard.Cancel());
        EXPECT_EQ(ran, std::vector<std::string>{"posted"});
    }
}

TEST_F(RunLoopTest, IdleWaitOnTheVirtualClockJumpsToTheNextTask) {
    loop.PostDelayedTask(500, [this] { ran.push_back("due"); });
    loop.WaitForWork(false);
    EXPECT_EQ(ran, std::vector<std::string>{"due"});
    EXPECT_EQ(Clock::Now(), 1500);
}

TEST_F(RunLoopTest, WaitWithOwnWorkDoesNotMoveTime) {
    loop.PostDelayedTask(500, [this] { ran.push_back("due"); });
    loop.WaitForWork(true);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Clock::Now(), 1000);
    loop.AdvanceBy(500);  // the task refers to this fixture: let it run before the fixture goes
}

TEST_F(RunLoopTest, ReadableFdRunsItsCallbackUntilUnwatched) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int calls = 0;
    lumeno::win32::WatchId id = 0;
    id = loop.WatchFd(fds[0], FdEvents::Readable, [&](FdEvents ev) {
        EXPECT_TRUE(Any(ev, FdEvents::Readable));
        char c;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        if (++calls == 2) loop.UnwatchFd(id);
    });
    // Each call reads one byte, so the third stays in the pipe. The descriptor is still readable,
    // yet no third call may come once it is unwatched.
    ASSERT_EQ(write(fds[1], "xyz", 3), 3);
    loop.RunUntilIdle();
    EXPECT_EQ(calls, 2);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(RunLoopTest, ClosedPeerIsReportedEvenWhenOnlyWritingIsWatched) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FdEvents seen = FdEvents::None;
    lumeno::win32::WatchId id = 0;
    // Neither reading nor writing is asked for, and the closed read end has to be reported all the
    // same.
    id = loop.WatchFd(fds[1], FdEvents::None, [&](FdEvents ev) {
        seen = ev;
        loop.UnwatchFd(id);
    });
    close(fds[0]);
    loop.RunUntilIdle();
    EXPECT_TRUE(Any(seen, FdEvents::Closed));
    close(fds[1]);
}

TEST(RunLoopRealClock, WakeFromAnotherThreadEndsASleepingWait) {
    RunLoop& loop = RunLoop::Current();
    const TimeMs start = Clock::Now();
    std::thread waker([&loop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.Wake();
    });
    // Bounds the wait if the wake is lost: it would then end after 10 s and miss the 5 s limit
    // below. The task captures nothing, since it stays queued after the test.
    loop.PostDelayedTask(10'000, [] {});
    loop.WaitForWork(false);
    waker.join();
    EXPECT_LT(Clock::Now() - start, 5'000);
}

}  // namespace
