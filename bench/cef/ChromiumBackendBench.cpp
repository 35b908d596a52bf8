// Costs of the engine interface on the Chromium backend, as the program meets them: the
// engine's start through cef_initialize, a script the program runs whose page call comes
// back to the V8 handler, the latency from a page's Vamoro.jsPacket to the handler, and
// the resident memory each browser adds.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramLoop.h"
#include "cef/Cef.h"
#include "cef/Engine.h"
#include "cef/chromium/adapter/ChromiumBackend.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/kernel32/WinPath.h"

namespace {

using lumeno::bench::RunUntil;
using lumeno::win32::Clock;

// The `native function` inside `Vamoro.jsPacket` is what leads to the V8 handler registered with
// this script. `isPC` is plain page script and never reaches it.
const char* const kExtension =
    "var Vamoro;if (!Vamoro)  Vamoro = {};(function() {\tVamoro.isPC = function() {\t\treturn "
    "true;\t};\tVamoro.jsPacket = function(str, callback) {\t\tnative function "
    "jsPacket();\t\treturn "
    "jsPacket(str, callback);\t};})();";

// Wall time since the epoch, not a steady clock, because it is compared with a page's time stamp,
// which counts from the same epoch.
double WallMicros() {
    using namespace std::chrono;
    return duration<double, std::micro>(system_clock::now().time_since_epoch()).count();
}

// Counts calls; for a call whose text is a page's time stamp (epoch milliseconds) keeps
// how long it took to get here.
class CountingHandler : public CefV8Handler, public CefRefCounted {
public:
    bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>&, CefString&) override {
        ++calls;
        if (!arguments.empty()) {
            // `atof` gives 0 for text that does not start with a number, so a `<PKT>` record is
            // counted but leaves the latency alone.
            const double stamp = std::atof(arguments[0]->GetStringValue().ToString().c_str());
            // The stamp is in milliseconds, the clock in microseconds: a stamp of 1700000000000.25
            // is 1700000000000250 us, and a clock at 1700000000001000 then gives 750.
            if (stamp > 0) lastLatencyMicros = WallMicros() - stamp * 1000;
        }
        return true;
    }
    int calls = 0;
    double lastLatencyMicros = 0;
};

class BenchApp : public CefApp, public CefRenderProcessHandler, public CefRefCounted {
public:
    void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine> line) override {
        line->AppendSwitch("disable-gpu");
    }
    // Without this the engine has no render process handler to call, and `OnWebKitInitialized`
    // would not register the extension.
    CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
    void OnWebKitInitialized() override {
        cef_register_extension("v8/Vamoro", kExtension, handler);
    }
    // One handler for the life of the app, so `calls` keeps growing. A benchmark notes the count
    // before its script and waits for a larger one.
    CefRefPtr<CountingHandler> handler = new CountingHandler;
};

class BenchClient : public CefClient, public CefLifeSpanHandler, public CefRefCounted {
public:
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { browsers.push_back(browser); }
    // Filled by `OnAfterCreated`, in order of creation. `Session::Open` watches its size to learn
    // that its browser exists, and the references last until `Session::Stop`.
    std::vector<CefRefPtr<CefBrowser>> browsers;
};

// A temporary home and cache folder, and the engine started with them.
class Session {
public:
    Session() {
        char pattern[] = "/tmp/lumeno-cef-bench-XXXXXX";
        if (mkdtemp(pattern)) folder_ = pattern;
        setenv("HOME", folder_.c_str(), 1);
        setenv(lumeno::cef::Engine::kBackendVariable, "chromium", 1);
        settings_.no_sandbox = true;
        settings_.command_line_args_disabled = true;
        // The settings take a Windows path, so the Linux folder is converted first.
        settings_.cache_path = lumeno::win32::WindowsPathFromLinux(folder_ + "/cache");
        settings_.locale = "ko-KR,ko";
        settings_.accept_language_list = "ko-KR,ko";
    }
    // The folder goes last, once the engine that keeps its cache there has stopped. The
    // `error_code` overload keeps a failed removal from throwing out of the destructor.
    ~Session() {
        Stop();
        if (host_) DestroyWindow(host_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    bool Start() {
        running_ = cef_initialize(CefMainArgs(), settings_, app, nullptr);
        return running_;
    }
    // `running_` lets the destructor call this again after an explicit `Stop`, or after a failed
    // `Start`, without a second `cef_shutdown`.
    void Stop() {
        if (running_) cef_shutdown();
        running_ = false;
        client->browsers.clear();
    }
    // A new browser of 800 x 600 showing a small page, loaded.
    CefRefPtr<CefBrowser> Open() {
        if (!host_) {
            WNDCLASSW known{};
            // The window class belongs to the process and outlives a `Session`, so a later session
            // finds it already registered.
            if (!GetClassInfoW(nullptr, u"BenchHost", &known)) {
                WNDCLASSW host{};
                host.lpfnWndProc = &DefWindowProcW;
                host.lpszClassName = u"BenchHost";
                RegisterClassW(&host);
            }
            host_ = CreateWindowExW(0, u"BenchHost", u"", WS_OVERLAPPEDWINDOW, 0, 0, 820, 640,
                                    nullptr, nullptr, nullptr, nullptr);
        }
        CefWindowInfo info;
        info.SetAsChild(host_, RECT{0, 0, 800, 600});
        const std::size_t before = client->browsers.size();
        CefBrowserHost::CreateBrowser(info, client, "data:text/html,<p>bench</p>",
                                      CefBrowserSettings(), nullptr);
        // The browser arrives through `OnAfterCreated` while the loop runs. With one browser open,
        // `before` is 1 and the wait ends at 2, the new one being last in the list. Null means
        // that none came within `RunUntil`'s 20 seconds.
        if (!RunUntil([&] { return client->browsers.size() > before; })) return nullptr;
        CefRefPtr<CefBrowser> browser = client->browsers.back();
        // `IsLoading` alone could be false before the load has begun, so a document is required
        // too.
        RunUntil([&] { return browser->HasDocument() && !browser->IsLoading(); });
        return browser;
    }

    CefRefPtr<BenchApp> app = new BenchApp;
    CefRefPtr<BenchClient> client = new BenchClient;

private:
    std::string folder_;
    CefSettings settings_;
    HWND host_ = nullptr;
    bool running_ = false;
};

// `rss` counts a shared page in full for each process that maps it, `pss` divides it among them: a
// 4 KiB page shared by four processes adds 16 KiB to the first sum and 4 KiB to the second.
struct Memory {
    long long rss = 0;
    long long pss = 0;
};

// Resident memory of every process of the running engine's process group, in bytes.
Memory EngineMemory() {
    Memory total;
    auto* backend =
        dynamic_cast<lumeno::cef::chromium::ChromiumBackend*>(lumeno::cef::Engine::Backend());
    // Zeros when the backend is not the Chromium one or has no engine.
    if (!backend || !backend->Engine()) return total;
    const pid_t engineGroup = backend->Engine()->ProcessGroup();
    const long page = sysconf(_SC_PAGESIZE);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The process name stands in parentheses and may itself hold spaces or `)`, so fields are
        // read after the last one: `12 (a) b) S 1 900` gives state S, parent 1, group 900.
        const auto close = line.rfind(')');
        // A process may exit between the listing and the read, which leaves the line empty.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        long long parent = 0, group = 0;
        rest >> state >> parent >> group;
        if (group != engineGroup) continue;
        std::ifstream statm(entry.path() / "statm");
        long long size = 0, resident = 0;
        statm >> size >> resident;
        // `statm` counts pages: 2560 resident pages of 4096 bytes are 10485760 bytes.
        total.rss += resident * page;
        std::ifstream rollup(entry.path() / "smaps_rollup");
        for (std::string field; std::getline(rollup, field);) {
            // The colon keeps out fields such as `Pss_Anon:`. The value is in kB and `stoll` stops
            // at the unit, so `Pss: 1234 kB` adds 1263616 bytes.
            if (field.rfind("Pss:", 0) == 0) total.pss += std::stoll(field.substr(4)) * 1024;
        }
    }
    return total;
}

// The session, and so the profile folder, is shared by the iterations: the later starts find what
// the first one left there. Shutdown is kept out of the timing.
void BM_CefInitialize(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        if (!session.Start()) {
            state.SkipWithError("cef_initialize failed (is chromium installed?)");
            return;
        }
        state.PauseTiming();
        session.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CefInitialize)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// ExecuteJavaScript of a page call, until the call is at the V8 handler.
void BM_ExecuteJavaScriptToHandler(benchmark::State& state) {
    Session session;
    CefRefPtr<CefBrowser> browser = session.Start() ? session.Open() : nullptr;
    if (!browser) {
        state.SkipWithError("no browser (is chromium installed?)");
        return;
    }
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    for (auto _ : state) {
        const int before = session.app->handler->calls;
        frame->ExecuteJavaScript(u"Vamoro.jsPacket('<PKT><GBN>1</GBN></PKT>')", frame->GetURL(), 0);
        // The measured time includes the loop's own pace: `RunUntil` looks at the count only after
        // draining the messages and one wait of up to about 5 ms.
        RunUntil([&] { return session.app->handler->calls > before; });
    }
}
BENCHMARK(BM_ExecuteJavaScriptToHandler)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From the page's Vamoro.jsPacket (its own time stamp) to the V8 handler.
void BM_JsPacketToHandlerLatency(benchmark::State& state) {
    Session session;
    CefRefPtr<CefBrowser> browser = session.Start() ? session.Open() : nullptr;
    if (!browser) {
        state.SkipWithError("no browser (is chromium installed?)");
        return;
    }
    CefRefPtr<CefFrame> frame = browser->GetMainFrame();
    double totalMicros = 0;
    for (auto _ : state) {
        const int before = session.app->handler->calls;
        // The page stamps the call itself, so the script's way into the page is not in the
        // latency. `timeOrigin` plus `now()` is epoch milliseconds with a fraction, the form
        // `CountingHandler` parses.
        frame->ExecuteJavaScript(
            u"Vamoro.jsPacket(String(performance.timeOrigin + performance.now()))", frame->GetURL(),
            0);
        RunUntil([&] { return session.app->handler->calls > before; });
        totalMicros += session.app->handler->lastLatencyMicros;
    }
    state.counters["page_to_handler_us"] =
        benchmark::Counter(totalMicros, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_JsPacketToHandlerLatency)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ResidentMemoryPerBrowser(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        if (!session.Start() || !session.Open()) {
            state.SkipWithError("no browser (is chromium installed?)");
            return;
        }
        // A condition that is never true runs the loop for the full 500 ms, letting the processes
        // settle before they are measured.
        RunUntil([] { return false; }, 500);
        const Memory one = EngineMemory();
        for (int i = 0; i < state.range(0); ++i) session.Open();
        RunUntil([] { return false; }, 500);
        const Memory more = EngineMemory();
        const double mib = 1 << 20;
        const double browsers = static_cast<double>(state.range(0));
        state.counters["one_browser_rss_MiB"] = one.rss / mib;
        state.counters["one_browser_pss_MiB"] = one.pss / mib;
        // The growth is shared among the added browsers only: from 400 MiB with one to 600 MiB
        // with four more is 50 MiB each.
        state.counters["per_browser_rss_MiB"] = (more.rss - one.rss) / browsers / mib;
        state.counters["per_browser_pss_MiB"] = (more.pss - one.pss) / browsers / mib;
    }
}
BENCHMARK(BM_ResidentMemoryPerBrowser)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
