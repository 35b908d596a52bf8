// The fan-out of one service record to every open chat window: from the record reaching
// the controller (UWM_PACKET, route 1) until every page's JSRecv has run it.
//   - Scripted engine, 1, 10 and 50 windows, virtual clock: the program's own work for one
//     record (copies, queues, the 100 ms tick's delivery scripts); the tick's wait itself
//     is skipped by the clock.
//   - Chromium, 10 windows, real time: the whole way, the tick's pacing and the pages
//     included. Each page's JSRecv answers with a tray balloon (GBN 9000 / CMD 26 through
//     Vamoro.jsPacket), so the controller sees when every page has run it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "ProgramLoop.h"
#include "app/PointerLoan.h"
#include "app/ProgramState.h"
#include "browser/ClientApp.h"
#include "cef/Cef.h"
#include "cef/Engine.h"
#include "cef/scripted/ScriptedEngine.h"
#include "controller/CMainFrame.h"
#include "controller/MainPageServer.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/Windows.h"
#include "win32/base/Clock.h"
#include "win32/kernel32/WinPath.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::bench::RunUntil;
using lumeno::win32::Clock;
using lumeno::win32::DesktopControl;

class BenchApp : public CWinApp, public ProgramState {
public:
    explicit BenchApp(std::u16string configPath) : CWinApp(u"루메노넷") {
        m_configPath = std::move(configPath);
        SetRegistryKey(u"Lumeno");
    }
};

// The controller with `windows` chat windows (the main one and plain ones), in a folder,
// prefix and session of its own, on the engine given.
class Program {
public:
    Program(std::shared_ptr<lumeno::cef::EngineBackend> backend, int windows,
            const std::string& pageUrl) {
        char pattern[] = "/tmp/lumeno-fanout-bench-XXXXXX";
        if (mkdtemp(pattern)) folder_ = pattern;
        std::filesystem::create_directories(folder_ + "/session");
        std::filesystem::permissions(folder_ + "/session", std::filesystem::perms::owner_all);
        setenv("LUMENO_PREFIX", (folder_ + "/prefix").c_str(), 1);
        setenv("LUMENO_SESSION_DIR", (folder_ + "/session").c_str(), 1);
        setenv("HOME", folder_.c_str(), 1);
        setenv("TMPDIR", folder_.c_str(), 1);
        // The session goes nowhere: its port is one nothing listens on.
        std::ofstream(folder_ + "/zintra.ini")
            << "[ZINTRA]\nURL=" << pageUrl
            << "\nSERVER=127.0.0.1\nPORT=" << lumeno::win32::testing::RefusingPort() << "\n";
        if (backend) {
            lumeno::cef::Engine::UseBackend(backend);
        } else {
            setenv(lumeno::cef::Engine::kBackendVariable, "chromium", 1);
        }
        app_ = std::make_unique<BenchApp>(
            lumeno::win32::WindowsPathFromLinux(folder_ + "/zintra.ini"));
        CefSettings settings;
        settings.no_sandbox = true;
        settings.command_line_args_disabled = true;
        settings.cache_path = lumeno::win32::WindowsPathFromLinux(folder_ + "/cache");
        running_ = cef_initialize(CefMainArgs(), settings, clientApp_, nullptr);
        if (!running_) return;
        frame_ = new CMainFrame;
        app_->m_pMainWnd = frame_;
        if (!frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
            frame_ = nullptr;
            return;
        }
        controller_ = frame_->GetSafeHwnd();
        frame_->GetMainChatWindow();
        for (int i = 1; i < windows; ++i) {
            const std::u16string title = u"room " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                         std::u16string(1, char16_t(u'a' + i / 26));
            const std::string url = pageUrl;
            Execute(u"<PKT><GBN>9000</GBN><CMD>20</CMD><TP>3</TP><DLGTIT>" + title +
                        u"</DLGTIT><URL>" + std::u16string(url.begin(), url.end()) +
                        u"</URL><XX>10</XX><YY>10</YY><WW>200</WW><HH>150</HH></PKT>",
                    0);
        }
    }
    ~Program() {
        if (controller_ != nullptr && IsWindow(controller_)) DestroyWindow(controller_);
        desktop.Reset();
        if (running_) cef_shutdown();
        clientApp_ = nullptr;
        app_.reset();
        unsetenv(lumeno::cef::Engine::kBackendVariable);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    bool Ready() const { return controller_ != nullptr; }
    std::size_t Windows() const { return frame_->ChatWindows().size(); }
    void Execute(const std::u16string& text, LPARAM route) {
        PacketText packet(text);
        const PointerLoan loan(&packet);
        SendMessageW(controller_, UWM_PACKET, reinterpret_cast<WPARAM>(&packet), route);
    }

    DesktopControl desktop;

private:
    std::string folder_;
    std::unique_ptr<BenchApp> app_;
    CefRefPtr<ClientApp> clientApp_ = new ClientApp;
    bool running_ = false;
    CMainFrame* frame_ = nullptr;
    HWND controller_ = nullptr;
};

const std::u16string kRecord = u"<PKT><GBN>3000</GBN><MSG>삼성전자 +5%</MSG></PKT>";

void BM_FanOutScripted(benchmark::State& state) {
    lumeno::win32::ScopedVirtualClock clock;
    auto engine = std::make_shared<lumeno::cef::scripted::ScriptedEngine>();
    {
        Program program(engine, static_cast<int>(state.range(0)), "http://127.0.0.1/tt");
        if (!program.Ready()) {
            state.SkipWithError("the controller could not be made");
            return;
        }
        program.desktop.AdvanceBy(1000);  // every window has its browser and its page
        // Nothing but the deliveries runs scripts in the pages meanwhile.
        const auto delivered = [&] {
            std::size_t n = 0;
            for (const auto& browser : engine->Browsers()) n += browser->ExecutedScripts().size();
            return n;
        };
        for (auto _ : state) {
            const std::size_t wanted = delivered() + program.Windows();
            program.Execute(kRecord, 1);
            while (delivered() < wanted) program.desktop.AdvanceBy(100);
        }
        state.counters["windows"] = static_cast<double>(program.Windows());
    }
}
BENCHMARK(BM_FanOutScripted)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_FanOutChromium(benchmark::State& state) {
    // Each page answers JSRecv with a balloon request.
    MainPageServer server(
        "JSRecv = function(t) { Vamoro.jsPacket("
        "'<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>got</MSG></PKT>'); };");
    Program program(nullptr, static_cast<int>(state.range(0)), server.Url());
    if (!program.Ready()) {
        state.SkipWithError("the engine did not start (is chromium installed?)");
        return;
    }
    // Every page loaded and answering: one record answered by all of them.
    const auto balloons = [&] { return program.desktop.Balloons().size(); };
    program.Execute(kRecord, 1);
    if (!RunUntil([&] { return balloons() >= program.Windows(); }, 60000)) {
        state.SkipWithError("the pages did not answer");
        return;
    }
    for (auto _ : state) {
        const std::size_t wanted = balloons() + program.Windows();
        program.Execute(kRecord, 1);
        if (!RunUntil([&] { return balloons() >= wanted; })) {
            state.SkipWithError("a page did not answer");
            return;
        }
    }
    state.counters["windows"] = static_cast<double>(program.Windows());
}
BENCHMARK(BM_FanOutChromium)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
