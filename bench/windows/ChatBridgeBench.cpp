// Packets per second a chat page can push through Vamoro.jsPacket into native code and back
// into its JSRecv: the page's packet goes the program's whole way (the script bridge, the
// client handler's origin check and post to the chat view, the view's dispatch to the
// controller), and the controller (stood in for here) answers at once with the chat
// window's DeliverPacket, whose JSRecv sends the next packet. On Chromium with the page
// served on loopback, and on the scripted engine (which answers no scripts: there each
// packet is one page call and one delivery script).
//
// The queue's own pace (one packet per 100 ms tick) is a design figure, not measured here.
// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "afx/Afx.h"
#include "app/ProgramState.h"
#include "app/UserMessages.h"
#include "browser/ClientApp.h"
#include "cef/Cef.h"
#include "cef/Engine.h"
#include "cef/chromium/adapter/ChromiumBackend.h"
#include "cef/scripted/ScriptedEngine.h"
#include "packet/PacketText.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/base/RunLoop.h"
#include "win32/kernel32/WinPath.h"
#include "windows/CMyBrowserFrame.h"

namespace {

using lumeno::win32::Clock;
using lumeno::win32::RunLoop;
using lumeno::win32::TimeMs;

constexpr int kEchoKind = 5;

class BenchState : public ProgramState {
public:
    explicit BenchState(std::u16string path) { m_configPath = std::move(path); }
};

// Answers every echo packet at once into the page it came from.
class AnsweringController : public CWnd {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_PACKET && wParam != 0 && frame != nullptr) {
            const PacketText& packet = *reinterpret_cast<PacketText*>(wParam);
            if (packet.GetNumber(u"GBN", 0) == kEchoKind) {
                ++received;
                if (answering) frame->DeliverPacket(packet);
            }
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
    CMyBrowserFrame* frame = nullptr;
    long long received = 0;
    bool answering = true;
};

void WaitAWhile(TimeMs ms) {
    RunLoop& loop = RunLoop::Current();
    lumeno::win32::TaskId pending = 0;
    std::function<void()> tick = [&] { pending = loop.PostDelayedTask(ms, [&] { tick(); }); };
    tick();
    loop.WaitForWork(false);
    loop.CancelTask(pending);
}

bool RunUntil(const std::function<bool()>& done, TimeMs boundMs = 20000) {
    const TimeMs end = Clock::Now() + boundMs;
    while (!done()) {
        if (Clock::Now() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
            cef_do_message_loop_work();
        }
        if (!done()) WaitAWhile(1);
    }
    return true;
}

// Its own folder for session, prefix, home, configuration and engine cache; a chat page
// served on loopback; the program's ClientApp on the chosen engine; one chat window.
class Bench {
public:
    explicit Bench(std::shared_ptr<lumeno::cef::EngineBackend> backend) {
        char pattern[] = "/tmp/lumeno-chat-bench-XXXXXX";
        if (mkdtemp(pattern)) folder_ = pattern;
        setenv("HOME", folder_.c_str(), 1);
        mkdir((folder_ + "/tmp").c_str(), 0700);
        setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
        setenv("LUMENO_SESSION_DIR", (folder_ + "/session").c_str(), 1);
        setenv("LUMENO_PREFIX", (folder_ + "/prefix").c_str(), 1);
        mkdir((folder_ + "/session").c_str(), 0700);
        server_.Get("/chat", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<!DOCTYPE html><script>function JSRecv(s){"
                "Vamoro.jsPacket('<PKT><GBN>5</GBN></PKT>',function(){});}</script>",
                "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        std::filesystem::path ini = folder_ + "/zintra.ini";
        FILE* file = fopen(ini.c_str(), "w");
        if (file) {
            fprintf(file, "[ZINTRA]\nSERVER=127.0.0.1\nWEBPORT=%d\n", port_);
            fclose(file);
        }
        state_ = std::make_unique<BenchState>(lumeno::win32::WindowsPathFromLinux(ini.string()));
        controller_.CreateEx(0, AfxRegisterWndClass(0), u"LumenoNet", WS_POPUP, 0, 0, 10, 10,
                             nullptr, nullptr);
        winApp_.m_pMainWnd = &controller_;
        lumeno::cef::Engine::UseBackend(std::move(backend));
        CefSettings settings;
        settings.no_sandbox = true;
        settings.command_line_args_disabled = true;
        settings.cache_path = lumeno::win32::WindowsPathFromLinux(folder_ + "/cache");
        running_ = cef_initialize(CefMainArgs(), settings, app_, nullptr);
    }
    ~Bench() {
        if (running_) cef_shutdown();
        app_ = nullptr;
        controller_.DestroyWindow();
        winApp_.m_pMainWnd = nullptr;
        server_.stop();
        thread_.join();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The chat window with its page loaded, or null.
    CMyBrowserFrame* Open() {
        if (!running_) return nullptr;
        auto* frame = new CMyBrowserFrame;
        const std::string address = "http://127.0.0.1:" + std::to_string(port_) + "/chat";
        if (!frame->CreateFromPacket(PacketText(u"<PKT><URL>" +
                                                std::u16string(address.begin(), address.end()) +
                                                u"</URL></PKT>"))) {
            return nullptr;
        }
        frame->ShowWindow(SW_SHOW);
        const bool loaded = RunUntil([&] {
            CefRefPtr<CefBrowser> browser = frame->GetView().Browser();
            return browser && browser->HasDocument() && !browser->IsLoading();
        });
        controller_.frame = frame;
        return loaded ? frame : nullptr;
    }
    AnsweringController& controller() { return controller_; }

private:
    std::string folder_;
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    CWinApp winApp_{u"루메노넷"};
    std::unique_ptr<BenchState> state_;
    AnsweringController controller_;
    CefRefPtr<ClientApp> app_ = new ClientApp;
    bool running_ = false;
};

// Round trips per iteration: page → native → JSRecv → page …
void BM_ChromiumPageRoundTrips(benchmark::State& state) {
    Clock::UseReal();
    Bench bench(std::make_shared<lumeno::cef::chromium::ChromiumBackend>());
    CMyBrowserFrame* frame = bench.Open();
    if (!frame) {
        state.SkipWithError("no chat page (is chromium installed?)");
        return;
    }
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const long long start = bench.controller().received;
        bench.controller().answering = true;
        frame->DeliverPacket(PacketText(u"<PKT><GBN>5</GBN></PKT>"));
        if (!RunUntil([&] { return bench.controller().received - start >= rounds; })) {
            state.SkipWithError("the page stopped answering");
            return;
        }
        bench.controller().answering = false;
        RunUntil([] { return false; }, 20);  // the last answer's echo, not counted
    }
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_ChromiumPageRoundTrips)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scripted engine's page calls jsPacket; each packet crosses the bridge and the view to
// the controller, which delivers it back (a script run in the page).
void BM_ScriptedPageToNativeAndBack(benchmark::State& state) {
    Clock::UseReal();
    auto engine = std::make_shared<lumeno::cef::scripted::ScriptedEngine>();
    Bench bench(engine);
    CMyBrowserFrame* frame = bench.Open();
    if (!frame) {
        state.SkipWithError("no chat page");
        return;
    }
    auto browser = engine->Browsers().front();
    const auto call = lumeno::cef::scripted::PageAction::CallNative(
        u"jsPacket", {lumeno::cef::scripted::ScriptValue::String(u"<PKT><GBN>5</GBN></PKT>"),
                      lumeno::cef::scripted::ScriptValue::Function()});
    const int rounds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const long long start = bench.controller().received;
        for (int i = 0; i < rounds; ++i) browser->Run(call);
        RunUntil([&] { return bench.controller().received - start >= rounds; });
    }
    state.SetItemsProcessed(state.iterations() * rounds);
}
BENCHMARK(BM_ScriptedPageToNativeAndBack)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
