// The fan-out of one service record to every open chat window: from the record reaching
// the controller (UWM_PACKET, route 1) until every page's JSRecv has run it.
//   - Scripted engine, 1, 10 and 50 windows, virtual clock: the program's own work for one
//     record (copies, queues, the 100 ms tick's delivery scripts); the tick's wait itself
//     is skipped by the clock.
//   - Chromium, 10 windows, real time: the whole way, the tick's pacing and the pages
//     included. Each page's JSRecv answers with a tray balloon (GBN 9000 / CMD 26 through
//     Vamoro.jsPacket), so the controller sees when every page has run it.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "ProgramLoop.h"
#include "cef/scripted/ScriptedEngine.h"
#include "controller/BenchProgram.h"
#include "controller/MainPageServer.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::bench::RunUntil;

// The session goes nowhere: its port is one nothing listens on.
class Program : public lumeno::bench::BenchProgram {
public:
    Program(std::shared_ptr<lumeno::cef::EngineBackend> backend, int windows,
            const std::string& pageUrl)
        : BenchProgram(std::move(backend), windows, pageUrl,
                       lumeno::win32::testing::RefusingPort()) {}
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
