/*
 * Checks the order in which a thread's queue gives out messages and how sends between threads
 * behave. Posted messages wait for the loop, sent ones go to the window procedure without queuing
 * behind them, and paints, timers and quit come when nothing posted is left. The window procedure
 * logs what arrives and uses the table of answers, so a test queues work, runs the loop by hand or
 * through the desktop, and compares what came. A send to another thread is answered when that
 * thread looks at its queue, so the receiving side has to keep its loop going.
 */
#include <atomic>
#include <thread>

#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

using Seq = std::vector<std::string>;

class QueueTest : public WindowTest {
protected:
    // Creation itself sends messages, so they are run off and the log cleared; a test's log then
    // starts from nothing. The window stays hidden until a test shows it.
    void SetUp() override {
        WindowTest::SetUp();
        hwnd = Make(WS_POPUP);
        desktop.RunUntilIdle();
        ClearLog();
    }
    // Messages delivered to the window, without the ones it sends itself.
    Seq Delivered() const { return Names(Messages(hwnd)); }
    HWND hwnd = nullptr;
};

TEST_F(QueueTest, PostedMessagesComeInOrderAndSentOnesAtOnce) {
    PostMessageW(hwnd, WM_USER, 1, 0);
    PostMessageW(hwnd, WM_USER + 1, 2, 0);
    // A send to a window of the same thread calls its procedure directly, ahead of the two
    // messages posted earlier.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(Delivered(), (Seq{"USER+2"}));
    desktop.RunUntilIdle();
    EXPECT_TRUE(Received(hwnd, {{WM_USER + 2, kSent},
                                {WM_USER, kPosted | kWParam, 1},
                                {WM_USER + 1, kPosted | kWParam, 2}}));
}

TEST_F(QueueTest, GetMessageHooksSeeWhatTheQueueGivesOutBeforeTheCaller) {
    // Static because the hook is a plain function pointer and its lambda can capture nothing;
    // cleared in case the test runs again in the same process.
    static std::vector<std::pair<UINT, WPARAM>> seen;
    static HHOOK hook = nullptr;
    seen.clear();
    hook = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM removed, LPARAM l) -> LRESULT {
            auto* msg = reinterpret_cast<MSG*>(l);
            seen.push_back({msg->message, removed});
            if (msg->message == WM_USER) msg->wParam = 7;  // a hook may change the message
            return CallNextHookEx(hook, code, removed, l);
        },
        nullptr, 0);
    ASSERT_NE(hook, nullptr);
    PostMessageW(hwnd, WM_USER, 1, 0);
    MSG msg;
    // The first look leaves the message queued, so the hook meets it twice, once for each call.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "an empty queue shows nothing";
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(seen,
              (std::vector<std::pair<UINT, WPARAM>>{{WM_USER, PM_NOREMOVE}, {WM_USER, PM_REMOVE}}));
}

TEST_F(QueueTest, TimerAndPaintWaitForPostedMessagesAndPaintComesFirst) {
    SetTimer(hwnd, 7, 10, nullptr);
    desktop.AdvanceBy(0);
    Clock::AdvanceVirtual(10);  // the timer is due, but nothing has looked at the queue yet
    InvalidateRect(hwnd, nullptr, FALSE);
    ShowWindow(hwnd, SW_SHOWNA);
    ClearLog();
    PostMessageW(hwnd, WM_USER, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    // Stops at three, so a message that keeps coming back cannot hold the loop.
    while (order.size() < 3 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    EXPECT_EQ(Names(order), (Seq{"USER", "PAINT", "TIMER"}));
}

TEST_F(QueueTest, PaintRepeatsUntilValidated) {
    ShowWindow(hwnd, SW_SHOWNA);
    int paints = 0;
    answers[WM_PAINT] = [&](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Without BeginPaint the update area stays, and WM_PAINT comes again until this call
        // empties it on the third.
        if (++paints == 3) ValidateRect(h, nullptr);
        return 0;
    };
    desktop.RunUntilIdle();
    EXPECT_EQ(paints, 3);
}

TEST_F(QueueTest, HiddenWindowsAreNotPaintedUntilShown) {
    InvalidateRect(hwnd, nullptr, TRUE);
    desktop.RunUntilIdle();
    EXPECT_TRUE(Messages(hwnd).empty());
    ShowWindow(hwnd, SW_SHOWNA);
    desktop.RunUntilIdle();
    const Seq seen = Delivered();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PAINT"), 1);
}

TEST_F(QueueTest, BeginPaintErasesOnceAndReportsTheUpdateArea) {
    ShowWindow(hwnd, SW_SHOWNA);
    desktop.RunUntilIdle();
    ClearLog();
    RECT part{10, 20, 30, 40};
    InvalidateRect(hwnd, &part, TRUE);
    RECT painted{};
    answers[WM_PAINT] = [&](HWND h, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        PAINTSTRUCT ps;
        EXPECT_NE(BeginPaint(h, &ps), nullptr);
        painted = ps.rcPaint;
        EndPaint(h, &ps);
        return 0;
    };
    desktop.RunUntilIdle();
    // BeginPaint sends the erase while WM_PAINT is being handled, so it stands second in the log.
    EXPECT_EQ(Delivered(), (Seq{"PAINT", "ERASEBKGND"}));
    EXPECT_TRUE(EqualRect(&painted, &part));
    ClearLog();
    UpdateWindow(hwnd);  // nothing left to paint
    EXPECT_TRUE(Messages(hwnd).empty());
}

TEST_F(QueueTest, UpdateWindowPaintsAtOnceAndRedrawWindowMarksFrameAndChildren) {
    ShowWindow(hwnd, SW_SHOWNA);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 0, {0, 0, 10, 10}, hwnd);
    desktop.RunUntilIdle();
    ClearLog();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
    EXPECT_TRUE(desktop.Info(child)->updatePending);
    // Sends WM_PAINT straight to the window without waiting for the queue; the frame and
    // background messages follow from within that paint.
    UpdateWindow(hwnd);
    EXPECT_EQ(Delivered(), (Seq{"PAINT", "NCPAINT", "ERASEBKGND"}));
    desktop.RunUntilIdle();
    EXPECT_FALSE(desktop.Info(child)->updatePending);
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    // Asked for first but given out last: quit is held back until the posted messages are gone.
    // GetMessageW then returns 0 and still fills msg, with the exit code 3 in wParam.
    PostQuitMessage(3);
    PostMessageW(hwnd, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
    EXPECT_FALSE(GetMessageW(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(QueueTest, FilterSelectsByWindowAndRangeButQuitPassesEveryFilter) {
    HWND other = Make(WS_POPUP);
    PostMessageW(other, WM_USER, 0, 0);
    PostMessageW(hwnd, WM_USER + 1, 0, 0);
    MSG msg;
    // Passes over the older message for the other window, which stays queued.
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    PostQuitMessage(0);
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, WM_TIMER, WM_TIMER, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(QueueTest, AnotherThreadCanPostAndSend) {
    std::atomic<LRESULT> answer{0};
    answers[WM_USER + 2] = [](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        return static_cast<LRESULT>(w * 2);
    };
    clock.reset();  // the other thread's send waits in real time
    std::thread other([&] {
        PostMessageW(hwnd, WM_USER, 0, 0);
        // Blocks until the main thread's GetMessageW runs the handler: 21 * 2 = 42. The sent
        // message is not returned to the loop, so got holds the two posted ones.
        answer = SendMessageW(hwnd, WM_USER + 2, 21, 0);
        PostMessageW(hwnd, WM_USER + 1, 0, 0);
    });
    MSG msg;
    std::vector<UINT> got;
    while (got.size() < 2 && GetMessageW(&msg, nullptr, 0, 0)) {
        got.push_back(msg.message);
        DispatchMessageW(&msg);
    }
    other.join();
    EXPECT_EQ(answer.load(), 42);
    EXPECT_EQ(Names(got), (Seq{"USER", "USER+1"}));
}

TEST_F(QueueTest, InSendMessageTellsSendsFromAnotherThreadApart) {
    // WM_USER + 3 answers InSendMessageEx; WM_USER + 4 asks it again through a send of
    // the receiving thread itself, which keeps the outer message's answer.
    std::vector<DWORD> seen;
    answers[WM_USER + 3] = [&](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Handlers run on the window's own thread, so seen needs no lock.
        seen.push_back(InSendMessageEx(nullptr));
        return 0;
    };
    answers[WM_USER + 4] = [&](HWND self, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return SendMessageW(self, WM_USER + 3, 0, 0);
    };
    SendMessageW(hwnd, WM_USER + 3, 0, 0);
    PostMessageW(hwnd, WM_USER + 3, 0, 0);
    desktop.RunUntilIdle();
    std::atomic<bool> done{false};
    std::thread other([&] {
        SendMessageW(hwnd, WM_USER + 3, 0, 0);
        SendMessageW(hwnd, WM_USER + 4, 0, 0);
        done = true;
    });
    // The sender is blocked until this thread looks at its queue; joining before the loop would
    // leave both waiting.
    while (!done) {
        desktop.RunUntilIdle();
        std::this_thread::yield();
    }
    other.join();
    EXPECT_EQ(seen, (std::vector<DWORD>{ISMEX_NOSEND, ISMEX_NOSEND, ISMEX_SEND, ISMEX_SEND}));
    EXPECT_FALSE(InSendMessage()) << "outside every message";
}

TEST_F(QueueTest, WindowsOfAnotherThreadGoWithThatThread) {
    HWND theirs = nullptr;
    std::thread other([&] {
        theirs = CreateWindowExW(0, kClass, u"t", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        EXPECT_FALSE(DestroyWindow(hwnd));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    });
    // The join comes before the checks, since the other window goes when its thread ends.
    other.join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
}  // namespace lumeno::win32::testing

namespace lumeno::win32::testing {
namespace {

// On the virtual clock, as the other window tests: a process on the real clock would join
// the desktop session from whichever thread makes its first window, and that thread ends.
TEST_F(QueueTest, ASenderRunsWhatIsSentBackToItWhileItWaits) {
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> done{false};
    std::thread other([&] {
        // A window of the other thread that, when sent to, sends to the first thread's window.
        WNDCLASSW wc{};
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The window to send to comes in wParam, as a plain function pointer cannot capture
            // hwnd. The reply is one more than what it gets back.
            if (m == WM_USER) return SendMessageW(reinterpret_cast<HWND>(w), WM_USER + 2, 5, 0) + 1;
            return DefWindowProcW(h, m, w, l);
        };
        wc.lpszClassName = u"Echo";
        RegisterClassW(&wc);
        theirs = CreateWindowExW(0, u"Echo", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        MSG msg;
        while (!done) {
            // PeekMessageW returns when there is nothing, so the loop can notice done; GetMessageW
            // would wait.
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
            std::this_thread::yield();
        }
        DestroyWindow(theirs);
    });
    while (theirs == nullptr) std::this_thread::yield();
    answers[WM_USER + 2] = [](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        return static_cast<LRESULT>(w * 10);
    };
    // While waiting here the thread must run the handler above for the nested send: 5 * 10 = 50,
    // plus 1 gives 51. If it did not, both threads would wait for each other.
    EXPECT_EQ(SendMessageW(theirs, WM_USER, reinterpret_cast<WPARAM>(hwnd), 0), 51);
    done = true;
    other.join();
    // A class can be unregistered once its windows are gone, so this follows the join.
    UnregisterClassW(u"Echo", nullptr);
}

}  // namespace
}  // namespace lumeno::win32::testing
