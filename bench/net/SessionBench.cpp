// Throughput of the session: records of 100 bytes and of 16 KiB from a peer on loopback,
// taken out in reads of 512 bytes and each handed to the main window, as the program does
// — beside RawLoopbackBench.cpp's plain reads of the same 512 bytes from the same peer in
// the same run (the goal: at least 90 % of their rate). And the cost of one 1 MiB record
// arriving in 512-byte reads beside one memchr pass over it: the search goes on where it
// stopped, so the record is scanned once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "StreamRecords.h"
#include "afx/Afx.h"
#include "app/ProgramState.h"
#include "app/UserMessages.h"
#include "net/CVamoroSocket.h"
#include "net/ServiceRecordReader.h"
#include "platform/win32/ws2_32/LoopbackPeer.h"
#include "win32/kernel32/WinPath.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

using lumeno::win32::testing::TcpPeer;

class Program : public CWinApp, public ProgramState {
public:
    Program() : CWinApp(u"SessionBench") {}
    void SetConfigurationPath(std::u16string path) { m_configPath = std::move(path); }
};

class CountingWindow : public CWnd {
public:
    size_t records = 0;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UWM_PACKET) {
            ++records;
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
};

void SessionFromPeer(benchmark::State& state) {
    const auto wireSize = static_cast<size_t>(state.range(0));
    // Test time keeps the benchmark off the user's desktop.
    const lumeno::win32::ScopedVirtualClock clock;
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("lumeno-session-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    TcpPeer peer;
    std::ofstream(folder / "zintra.ini")
        << "[ZINTRA]\r\nSERVER=127.0.0.1\r\nPORT=" << peer.port() << "\r\n";
    {
        Program program;
        program.SetConfigurationPath(
            lumeno::win32::WindowsPathFromLinux((folder / "zintra.ini").string()));
        CountingWindow window;
        window.CreateEx(0, AfxRegisterWndClass(0), u"records", WS_POPUP, 0, 0, 10, 10, nullptr,
                        nullptr);
        program.m_pMainWnd = &window;
        lumeno::win32::DesktopControl desktop;
        CVamoroSocket session;
        session.ConnectToService();
        if (!peer.Accept()) {
            state.SkipWithError("no connection");
            return;
        }
        while (!session.IsConnected()) desktop.RunUntilIdle();

        const std::string batch = lumeno::bench::Batch(wireSize);
        std::thread sender([&] {
            while (peer.Send(batch)) {
            }
        });
        const size_t perBatch = lumeno::bench::RecordsPerBatch(wireSize);
        // The program's own loop: one message at a time, waiting when there is none.
        MSG msg;
        for (auto _ : state) {
            const size_t target = window.records + perBatch;
            while (window.records < target && GetMessageW(&msg, nullptr, 0, 0)) {
                DispatchMessageW(&msg);
            }
        }
        session.Close();
        peer.Close();
        sender.join();
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * perBatch));
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * batch.size()));
        program.m_pMainWnd = nullptr;
        window.DestroyWindow();
        desktop.Reset();
    }
    WSACleanup();
    std::filesystem::remove_all(folder);
}
BENCHMARK(SessionFromPeer)->Arg(100)->Arg(16384)->UseRealTime()->MinTime(1.0);

constexpr size_t kMebibyte = 1024 * 1024;

std::string MebibyteRecord() {
    std::string record = lumeno::bench::ServiceRecord(kMebibyte);
    return record;
}

void MebibyteRecordIn512ByteReads(benchmark::State& state) {
    const std::string record = MebibyteRecord();
    for (auto _ : state) {
        ServiceRecordReader reader;
        size_t delivered = 0;
        for (size_t at = 0; at < record.size(); at += 512) {
            reader.Append(record.data() + at, std::min<size_t>(512, record.size() - at));
            while (auto text = reader.TakeRecord()) delivered += text->size();
        }
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size()));
}
BENCHMARK(MebibyteRecordIn512ByteReads);

void MemchrOverOneMebibyte(benchmark::State& state) {
    const std::string record = MebibyteRecord();
    for (auto _ : state) {
        // A byte the record does not hold, so that the pass goes over all of it.
        benchmark::DoNotOptimize(std::memchr(record.data(), '\x01', record.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * record.size()));
}
BENCHMARK(MemchrOverOneMebibyte);

}  // namespace
