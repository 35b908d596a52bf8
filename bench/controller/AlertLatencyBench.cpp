// An alert's way through the program: from the service's send of a GBN 2005 record on the
// session (real loopback TCP) until the notification popup's window exists, and until the
// chat page's JSRecv has run it (its 100 ms tick included), beside the loopback round trip
// of the same bytes between two plain sockets, measured in the same run.
//   - Scripted engine, real clock: the page's JSRecv is the delivery script run in it.
//   - Chromium, real clock: the page's JSRecv answers with a tray balloon (GBN 9000 /
//     CMD 26), so the controller sees when the page has run it.
// The record asks for no sound, so a run on a desktop stays quiet.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "ProgramLoop.h"
#include "cef/scripted/ScriptedEngine.h"
#include "controller/BenchProgram.h"
#include "controller/MainPageServer.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"

namespace {

using namespace std::chrono_literals;
using lumeno::bench::BenchProgram;
using lumeno::bench::RunUntil;
using lumeno::win32::testing::TcpClient;
using lumeno::win32::testing::TcpPeer;
using Steady = std::chrono::steady_clock;

const std::string kAlert =
    "<PKT><GBN>2005</GBN><KIND>buy</KIND><ROOMNO>1234</ROOMNO><ROOMNM>급등주</ROOMNM>"
    "<NMSG>삼성전자 +5%</NMSG><CLOSESEC>0</CLOSESEC><SOUND>OFF</SOUND></PKT>" +
    std::string(1, '\0');

double Microseconds(Steady::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// RunUntil that looks at `done` after every message, so the moment is not rounded up to
// the next wait.
bool RunUntilSeen(const std::function<bool()>& done, lumeno::win32::TimeMs boundMs = 20000) {
    const auto end = Steady::now() + std::chrono::milliseconds(boundMs);
    while (!done()) {
        if (Steady::now() >= end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&msg);
            cef_do_message_loop_work();
            if (done()) return true;
        }
        lumeno::bench::WaitAWhile(5);
    }
    return true;
}

// The popups the alerts made, destroyed between iterations.
void DestroyPopups() {
    while (HWND popup = FindWindowW(u"VAMOROBROWSER", nullptr)) DestroyWindow(popup);
}

// Runs iterations of one alert each; `delivered` counts what the page has run.
void MeasureAlerts(benchmark::State& state, TcpPeer& service,
                   const std::function<std::size_t()>& delivered) {
    // The session: the connection timer's second, then the login.
    if (!RunUntil([&] { return service.Accept(1ms); }, 10000)) {
        state.SkipWithError("no session");
        return;
    }
    service.ReceiveAll(100ms);
    TcpPeer echoPeer;
    TcpClient echo(echoPeer.port());
    if (!echoPeer.Accept()) {
        state.SkipWithError("no loopback pair");
        return;
    }
    double popupUs = 0, pageUs = 0, loopbackUs = 0;
    for (auto _ : state) {
        const std::size_t wanted = delivered() + 1;
        const auto sent = Steady::now();
        service.Send(kAlert);
        if (!RunUntilSeen([] { return FindWindowW(u"VAMOROBROWSER", nullptr) != nullptr; })) {
            state.SkipWithError("no popup");
            return;
        }
        popupUs += Microseconds(Steady::now() - sent);
        if (!RunUntilSeen([&] { return delivered() >= wanted; })) {
            state.SkipWithError("the page did not run it");
            return;
        }
        pageUs += Microseconds(Steady::now() - sent);

        const auto there = Steady::now();
        echoPeer.Send(kAlert);
        echo.Send(echo.Receive(kAlert.size()));
        echoPeer.Receive(kAlert.size());
        loopbackUs += Microseconds(Steady::now() - there);

        state.PauseTiming();
        DestroyPopups();
        state.ResumeTiming();
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["popup_us"] = benchmark::Counter(popupUs, average);
    state.counters["jsrecv_us"] = benchmark::Counter(pageUs, average);
    state.counters["loopback_rtt_us"] = benchmark::Counter(loopbackUs, average);
}

void BM_AlertScripted(benchmark::State& state) {
    auto engine = std::make_shared<lumeno::cef::scripted::ScriptedEngine>();
    TcpPeer service;
    BenchProgram program(engine, 1, "http://127.0.0.1/tt", service.port());
    if (!program.Ready()) {
        state.SkipWithError("the controller could not be made");
        return;
    }
    MeasureAlerts(state, service, [&] {
        std::size_t n = 0;
        for (const auto& browser : engine->Browsers()) {
            for (const auto& script : browser->ExecutedScripts()) {
                n += script.code.starts_with(u"JSRecv(\"<PKT><GBN>2005") ? 1 : 0;
            }
        }
        return n;
    });
}
BENCHMARK(BM_AlertScripted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_AlertChromium(benchmark::State& state) {
    MainPageServer page(
        "JSRecv = function(t) { Vamoro.jsPacket("
        "'<PKT><GBN>9000</GBN><CMD>26</CMD><MSG>got</MSG></PKT>'); };");
    TcpPeer service;
    BenchProgram program(nullptr, 1, page.Url(), service.port());
    if (!program.Ready()) {
        state.SkipWithError("the engine did not start (is chromium installed?)");
        return;
    }
    MeasureAlerts(state, service, [&] { return program.desktop.Balloons().size(); });
}
BENCHMARK(BM_AlertChromium)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
