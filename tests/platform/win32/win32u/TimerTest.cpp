/*
 * Sets timers on a virtual clock, moves that clock and checks which timer messages arrived and
 * when. Two windows share one WM_TIMER handler that appends to a common record, which the tests
 * compare with literal times; the clock stands at 1000 when a test begins. AdvanceBy delivers
 * timers as time passes, while AdvanceVirtual and Sleep move time without delivering, so a test
 * must run the loop afterwards to see the effect.
 */
#include "platform/win32/win32u/WindowTestSupport.h"

namespace lumeno::win32::testing {
namespace {

class TimerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        a = Make(WS_POPUP);
        b = Make(WS_POPUP);
        answers[WM_TIMER] = [this](HWND h, UINT, WPARAM id, LPARAM) -> std::optional<LRESULT> {
            // Recorded before onFire runs, so a callback that kills the timer still leaves its
            // firing in the record.
            fired.push_back({h == a ? 'a' : 'b', id, Clock::Now()});
            if (onFire) onFire(h, id);
            return 0;
        };
    }
    struct Fire {
        char window;
        WPARAM id;
        TimeMs at;
        bool operator==(const Fire&) const = default;
        friend void PrintTo(const Fire& f, std::ostream* os) {
            *os << f.window << ':' << f.id << '@' << f.at;
        }
    };
    HWND a = nullptr, b = nullptr;
    std::vector<Fire> fired;
    std::function<void(HWND, WPARAM)> onFire;
};

TEST_F(TimerTest, TimersFireInDueOrderAndTheSameIdOnTwoWindowsIsTwoTimers) {
    SetTimer(a, 1, 30, nullptr);
    SetTimer(b, 1, 20, nullptr);
    SetTimer(a, 2, 25, nullptr);
    desktop.AdvanceBy(60);
    // Timer 1 of b is due at 1020, 1040 and 1060, timer 2 of a at 1025 and 1050, timer 1 of a at
    // 1030 and 1060. Two fall on 1060, and the one set first comes first.
    EXPECT_EQ(fired, (std::vector<Fire>{{'b', 1, 1020},
                                        {'a', 2, 1025},
                                        {'a', 1, 1030},
                                        {'b', 1, 1040},
                                        {'a', 2, 1050},
                                        {'a', 1, 1060},
                                        {'b', 1, 1060}}));
}

TEST_F(TimerTest, SettingARunningTimerAgainResetsIt) {
    SetTimer(a, 50000, 1000, nullptr);
    desktop.AdvanceBy(900);
    SetTimer(a, 50000, 1000, nullptr);
    desktop.AdvanceBy(1000);
    // Set again at 1900, the timer fires at 2900. Without the reset it would have fired at 2000.
    EXPECT_EQ(fired, (std::vector<Fire>{{'a', 50000, 2900}}));
}

TEST_F(TimerTest, KillingStopsItAndAKilledTimerCannotBeKilledAgain) {
    SetTimer(a, 1, 100, nullptr);
    onFire = [](HWND h, WPARAM id) { KillTimer(h, id); };  // a one-shot, as the system writes them
    desktop.AdvanceBy(1000);
    // The first firing, at 1100, kills the timer; otherwise the 1000 ms would have held ten.
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(KillTimer(a, 1));
    EXPECT_FALSE(KillTimer(b, 99));
}

TEST_F(TimerTest, ShortIntervalsAreRaisedToTheMinimum) {
    SetTimer(a, 1, 1, nullptr);
    desktop.AdvanceBy(25);
    // An interval of 1 is treated as 10, which gives two firings within 25 ms.
    EXPECT_EQ(fired, (std::vector<Fire>{{'a', 1, 1010}, {'a', 1, 1020}}));
}

TEST_F(TimerTest, MissedExpirationsCollapseIntoOneMessage) {
    SetTimer(a, 1, 10, nullptr);
    desktop.RunUntilIdle();
    Clock::AdvanceVirtual(55);  // nobody looked at the queue meanwhile
    desktop.RunUntilIdle();
    // Five expirations, 1010 to 1050, passed unseen and yield one message, stamped with its
    // delivery at 1055. The next is counted from there: 1065, not 1060.
    EXPECT_EQ(fired, (std::vector<Fire>{{'a', 1, 1055}}));
    desktop.AdvanceBy(10);
    EXPECT_EQ(fired.back(), (Fire{'a', 1, 1065}));
}

TEST_F(TimerTest, DestroyingTheWindowKillsItsTimers) {
    SetTimer(a, 1, 10, nullptr);
    DestroyWindow(a);
    desktop.AdvanceBy(100);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(SetTimer(a, 1, 10, nullptr), 0u);
}

TEST_F(TimerTest, TimerProceduresAreCalledByDispatchAndThreadTimersGetFreshIds) {
    // Static because a TIMERPROC is a plain function pointer, so the lambdas cannot capture; it is
    // cleared for repeated runs within one process.
    static std::vector<UINT_PTR> calls;
    calls.clear();
    const UINT_PTR first =
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) { calls.push_back(id); });
    const UINT_PTR second =
        SetTimer(nullptr, 0, 15, [](HWND, UINT, UINT_PTR id, DWORD) { calls.push_back(id); });
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    desktop.AdvanceBy(20);
    // Within 20 ms the first timer is due at 10 and 20, the second at 15.
    EXPECT_EQ(calls, (std::vector<UINT_PTR>{first, second, first}));
    KillTimer(nullptr, first);
    KillTimer(nullptr, second);
}

TEST_F(TimerTest, DispatchRunsOnlyAProcedureSetForThatWindowAndId) {
    static std::string calls;
    calls.clear();
    const TIMERPROC mine = [](HWND, UINT, UINT_PTR, DWORD) { calls += 'm'; };
    const TIMERPROC stranger = [](HWND, UINT, UINT_PTR, DWORD) { calls += 's'; };
    // The intervals are long and the clock is not moved, so what runs below comes from the
    // hand-made messages alone.
    SetTimer(a, 1, 1000, mine);
    const UINT_PTR threadTimer = SetTimer(nullptr, 0, 1000, mine);
    const struct {
        const char* name;
        HWND hwnd;
        UINT_PTR id;
        LPARAM proc;
        const char* called;
    } cases[] = {
        {"the procedure set", a, 1, reinterpret_cast<LPARAM>(mine), "m"},
        {"the thread timer's procedure", nullptr, threadTimer, reinterpret_cast<LPARAM>(mine), "m"},
        {"another identifier", a, 2, reinterpret_cast<LPARAM>(mine), ""},
        {"another window", b, 1, reinterpret_cast<LPARAM>(mine), ""},
        {"another procedure", a, 1, reinterpret_cast<LPARAM>(stranger), ""},
        {"an address from another process", a, 1, 0x414141414141, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const MSG msg{c.hwnd, WM_TIMER, c.id, c.proc, 0, {}};
        EXPECT_EQ(DispatchMessageW(&msg), 0);
        EXPECT_EQ(calls, c.called);
        EXPECT_TRUE(fired.empty()) << "dropped, not given to the window procedure";
    }
    KillTimer(a, 1);
    // The same message ran the procedure in the first case; once the timer is killed it must run
    // nothing.
    const MSG killed{a, WM_TIMER, 1, reinterpret_cast<LPARAM>(mine), 0, {}};
    DispatchMessageW(&killed);
    EXPECT_EQ(calls, "");
    KillTimer(nullptr, threadTimer);
}

TEST_F(TimerTest, SleepOnTheVirtualClockMovesTimeWithoutDispatching) {
    SetTimer(a, 1, 100, nullptr);
    Sleep(500);
    // 1000 + 500: five expirations have passed, yet nothing is delivered until the loop runs.
    EXPECT_EQ(Clock::Now(), 1500);
    EXPECT_TRUE(fired.empty());
    desktop.RunUntilIdle();
    EXPECT_EQ(fired.size(), 1u);  // collapsed into one, as after any busy spell
}

}  // namespace
}  // namespace lumeno::win32::testing
