// Costs of the Chromium backend against a real headless chromium: start, one script round
// trip, a page's native call reaching us, and the memory each page target costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "cef/chromium/ChromiumEngine.h"
#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"

namespace lumeno::cef::chromium {
namespace {

const char* const kExtension =
    "var Vamoro;if (!Vamoro) Vamoro = {};(function() {Vamoro.jsPacket = function(str, cb) {"
    "native function jsPacket(); return jsPacket(str, cb);};})();";

// One wait of the thread's loop, ending within about `ms` at the latest. The tick posts
// itself again whenever it runs: a tick already due when the wait begins runs in the
// wait's first step, and without another one pending the wait would sleep for good.
void WaitAWhile(win32::TimeMs ms) {
    win32::RunLoop& loop = win32::RunLoop::Current();
    win32::TaskId pending = 0;
    std::function<void()> tick = [&] { pending = loop.PostDelayedTask(ms, [&] { tick(); }); };
    tick();
    loop.WaitForWork(false);
    loop.CancelTask(pending);
}

bool RunUntil(const std::function<bool()>& done, win32::TimeMs timeoutMs = 20000) {
    win32::TimeMs deadline = win32::Clock::Now() + timeoutMs;
    while (!done() && win32::Clock::Now() < deadline) WaitAWhile(20);
    return done();
}

struct Profile {
    Profile() {
        char pattern[] = "/tmp/lumeno-chromium-bench-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
        setenv("HOME", path.c_str(), 1);
    }
    ~Profile() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ChromiumEngineSettings Settings() const {
        ChromiumEngineSettings s;
        s.launch.userDataDir = path + "/profile";
        s.launch.extraSwitches = {"--disable-gpu"};
        return s;
    }
    std::string path;
};

struct Memory {
    long long rss = 0;  // counts shared pages once per process that maps them
    long long pss = 0;  // shares them out: the fairer sum
};

// Resident memory of every process in `group`, in bytes.
Memory GroupMemory(pid_t group) {
    Memory total;
    long page = sysconf(_SC_PAGESIZE);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp != group) continue;
        std::ifstream statm(entry.path() / "statm");
        long long size = 0, resident = 0;
        statm >> size >> resident;
        total.rss += resident * page;
        std::ifstream rollup(entry.path() / "smaps_rollup");
        for (std::string field; std::getline(rollup, field);) {
            if (field.rfind("Pss:", 0) == 0) total.pss += std::stoll(field.substr(4)) * 1024;
        }
    }
    return total;
}

std::shared_ptr<ChromiumBrowser> OpenBlank(ChromiumEngine& engine) {
    auto b = engine.CreateBrowser("data:text/html,<p>bench</p>", 800, 600, nullptr);
    RunUntil([&] { return b->IsCreated() && b->HasDocument() && !b->IsLoading(); });
    return b;
}

void BM_EngineStart(benchmark::State& state) {
    Profile profile;
    for (auto _ : state) {
        ChromiumEngine engine;
        std::string error;
        if (!engine.Start(profile.Settings(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.PauseTiming();
        engine.Shutdown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineStart)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EvaluateRoundTrip(benchmark::State& state) {
    Profile profile;
    ChromiumEngine engine;
    std::string error;
    if (!engine.Start(profile.Settings(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto browser = OpenBlank(engine);
    for (auto _ : state) {
        bool done = false;
        browser->ExecuteScript("1+1", [&](bool, const Json&) { done = true; });
        RunUntil([&] { return done; });
    }
}
BENCHMARK(BM_EvaluateRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From our request that the page call its native function until the call arrives here:
// one protocol trip in, one binding trip out.
void BM_NativeCallLatency(benchmark::State& state) {
    Profile profile;
    ChromiumEngine engine;
    engine.RegisterExtension(kExtension);
    int calls = 0;
    engine.SetNativeCallHandler([&](ChromiumBrowser&, const NativeCall&) { ++calls; });
    std::string error;
    if (!engine.Start(profile.Settings(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto browser = OpenBlank(engine);
    for (auto _ : state) {
        int before = calls;
        browser->ExecuteScript("Vamoro.jsPacket('<PKT></PKT>')");
        RunUntil([&] { return calls > before; });
    }
}
BENCHMARK(BM_NativeCallLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ResidentMemoryPerPage(benchmark::State& state) {
    Profile profile;
    for (auto _ : state) {
        ChromiumEngine engine;
        engine.RegisterExtension(kExtension);
        std::string error;
        if (!engine.Start(profile.Settings(), &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto first = OpenBlank(engine);
        RunUntil([] { return false; }, 500);
        Memory base = GroupMemory(engine.ProcessGroup());
        std::vector<std::shared_ptr<ChromiumBrowser>> more;
        for (int i = 0; i < state.range(0); ++i) more.push_back(OpenBlank(engine));
        RunUntil([] { return false; }, 500);
        Memory with = GroupMemory(engine.ProcessGroup());
        const double mib = 1 << 20;
        const double pages = static_cast<double>(state.range(0));
        state.counters["one_page_rss_MiB"] = base.rss / mib;
        state.counters["one_page_pss_MiB"] = base.pss / mib;
        state.counters["per_page_rss_MiB"] = (with.rss - base.rss) / pages / mib;
        state.counters["per_page_pss_MiB"] = (with.pss - base.pss) / pages / mib;
        engine.Shutdown();
    }
}
BENCHMARK(BM_ResidentMemoryPerPage)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumeno::cef::chromium
