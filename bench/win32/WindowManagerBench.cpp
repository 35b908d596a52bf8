// The window manager's message loop: how fast posted messages are dispatched, what a
// thousand timers cost, and that an idle loop sleeps instead of spinning.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "win32/Windows.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::DesktopControl;
using lumeno::win32::ScopedVirtualClock;

// Real windows on the real clock join a desktop session: the bench gets its own, so it
// never joins the user's.
struct PrivateSession {
    PrivateSession() {
        dir = (std::filesystem::temp_directory_path() / "lumeno-bench-XXXXXX").string();
        if (mkdtemp(dir.data())) setenv("LUMENO_SESSION_DIR", dir.c_str(), 1);
    }
    ~PrivateSession() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
} privateSession;

long long dispatched = 0;

LRESULT CountingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER || m == WM_TIMER) {
        ++dispatched;
        return 0;
    }
    return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"BenchWindow";
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, wc.lpszClassName, &existing)) RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
}

void PostedMessageDispatch(benchmark::State& state) {
    HWND hwnd = MakeWindow();
    const int batch = static_cast<int>(state.range(0));
    MSG msg;
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i) PostMessageW(hwnd, WM_USER, static_cast<WPARAM>(i), 0);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    state.SetItemsProcessed(state.iterations() * batch);
    DestroyWindow(hwnd);
}
BENCHMARK(PostedMessageDispatch)->Arg(1)->Arg(1000);

// A thousand timers of one window with intervals 10 ms … 1000 ms; one iteration is one
// virtual second of firing (about 7500 WM_TIMER messages).
void ThousandTimersFiring(benchmark::State& state) {
    ScopedVirtualClock clock;
    DesktopControl desktop;
    HWND hwnd = MakeWindow();
    for (UINT id = 1; id <= 1000; ++id) SetTimer(hwnd, id, 10 * ((id % 100) + 1), nullptr);
    dispatched = 0;
    for (auto _ : state) desktop.AdvanceBy(1000);
    state.SetItemsProcessed(dispatched);
    state.counters["timers_per_virtual_s"] =
        static_cast<double>(dispatched) / static_cast<double>(state.iterations());
    DestroyWindow(hwnd);
}
BENCHMARK(ThousandTimersFiring)->Unit(benchmark::kMillisecond);

// Resetting one of a thousand running timers (SetTimer on a running timer).
void TimerReset(benchmark::State& state) {
    ScopedVirtualClock clock;
    HWND hwnd = MakeWindow();
    for (UINT id = 1; id <= 1000; ++id) SetTimer(hwnd, id, 1000 + id, nullptr);
    UINT id = 1;
    for (auto _ : state) {
        SetTimer(hwnd, id, 1000 + id, nullptr);
        id = id % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
    DestroyWindow(hwnd);
}
BENCHMARK(TimerReset);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The UI thread waits in GetMessageW for 200 ms of real time until another thread posts:
// the CPU time it spends meanwhile shows whether it sleeps (≈ 0) or spins (≈ 200 ms).
void IdleWaitInGetMessage(benchmark::State& state) {
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 1, 60'000, nullptr);  // a far timer: the wait must sleep until it, not poll
    double cpu = 0;
    MSG msg;
    for (auto _ : state) {
        std::thread poster([hwnd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            PostMessageW(hwnd, WM_USER, 0, 0);
        });
        const double before = ThreadCpuMs();
        GetMessageW(&msg, nullptr, 0, 0);
        cpu += ThreadCpuMs() - before;
        DispatchMessageW(&msg);
        poster.join();
    }
    state.counters["cpu_ms_per_200ms_wait"] = cpu / static_cast<double>(state.iterations());
    DestroyWindow(hwnd);
}
BENCHMARK(IdleWaitInGetMessage)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
