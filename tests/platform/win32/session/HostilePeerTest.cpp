// Peers that stop, flood or hoard connections, made by the test itself against a real helper
// process: the helper must stay bounded and responsive, and its callers must never wait for
// good.
// The host's socket headers stand beside the Windows declarations here.
#define WIN32_LEAN_AND_MEAN
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/win32/session/DesktopFixture.h"
#include "support/ProcFiles.h"
#include "win32/session/DesktopLink.h"
#include "win32/session/DesktopProtocol.h"
#include "win32/session/DesktopSlot.h"
#include "win32/session/DesktopSockets.h"
#include "win32/session/FramedSocket.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32::testing {
namespace {

constexpr UINT kEcho = WM_USER + 1;  // helper: wParam + lParam
constexpr std::size_t kServedAtMost = 255;
// AddressSanitizer keeps freed memory in its quarantine: a process's peak then says nothing
// about what it held.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryIsKept = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kFreedMemoryIsKept = true;
#else
constexpr bool kFreedMemoryIsKept = false;
#endif
#else
constexpr bool kFreedMemoryIsKept = false;
#endif

std::string Frame(const std::string& body) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((body.size() >> (8 * i)) & 0xFF);
    return out + body;
}

// Whether the peer wrote something (or ended) on `fd` within `timeout`.
bool Answered(int fd, int timeoutMs = 0) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, timeoutMs) == 1;
}

// CPU time the process used so far, in clock ticks (utime + stime of /proc/<pid>/stat).
long CpuTicks(pid_t pid) {
    const std::string stat = procfs::ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14) utime = std::stol(field);
        if (n == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// A field of /proc/<pid>/status in KiB ("VmRSS", "VmHWM").
long StatusKiB(pid_t pid, const std::string& field) {
    std::istringstream status(procfs::ReadProcFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

std::size_t OpenDescriptors(pid_t pid) {
    std::size_t count = 0;
    DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (dir == nullptr) return 0;
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

class HostilePeerTest : public DesktopFixture {
protected:
    void TearDown() override {
        for (int fd : raw_) close(fd);
        DesktopFixture::TearDown();
    }

    ChildProcess& HelperWithWindow(HWND& window) {
        ChildProcess& helper = StartHelper();
        window = HelperWindow(helper, "HelperWindow", "helper");
        EXPECT_NE(window, nullptr);
        return helper;
    }

    // A connection made as a peer that follows no rules makes it: -1 when the socket takes
    // none now (its backlog is full).
    int RawConnect(unsigned slot) {
        const std::string path = DesktopSockets::SocketPath(SocketsFolder(), slot);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        raw_.push_back(fd);
        return fd;
    }

    void CloseRaw(int fd) {
        close(fd);
        std::erase(raw_, fd);
    }

    // Asks for a description on `fd`, as one small request.
    static void AskDescribe(int fd) {
        const std::string frame = Frame(EncodeRequest({1, DescribeRequest{}}));
        ASSERT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }

    std::vector<int> raw_;
};

TEST_F(HostilePeerTest, AStoppedPeerCostsAConnectionNoMoreThanItsTimeLimit) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const unsigned slot = WindowTable::SlotOf(theirs);
    ASSERT_TRUE(procfs::StopProcess(helper.pid()));
    EXPECT_EQ(RunTool({"list"}).status, 1)
        << "the tool says that a stopped process does not answer";
    // Its backlog fills with connections nobody accepts.
    int queued = 0;
    while (queued < 1000 && RawConnect(slot) >= 0) ++queued;
    ASSERT_LT(queued, 1000) << "the stopped peer's backlog never filled";

    EXPECT_LT(DesktopSockets::Connect(SocketsFolder(), slot), 0);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(theirs, kEcho, 1, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    const ToolRun run = RunTool({"list"});
    EXPECT_EQ(run.status, 1) << "nor does a process it cannot reach";

    ASSERT_EQ(kill(helper.pid(), SIGCONT), 0);
    for (int fd : std::vector<int>(raw_)) CloseRaw(fd);
    EXPECT_TRUE(PumpUntil([&] { return SendMessageW(theirs, kEcho, 2, 3) == 5; }));
}

TEST_F(HostilePeerTest, AStoppedPeersWindowsAreFoundWithoutAskingIt) {
    ChildProcess& stopped = StartHelper();
    const HWND theirs = HelperWindow(stopped, "LumenoNetClass", "Stopped");
    ChildProcess& other = StartHelper();
    ASSERT_TRUE(procfs::StopProcess(stopped.pid()));

    EXPECT_EQ(FindWindowW(u"LumenoNetClass", u"stopped"), theirs);
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_FALSE(IsWindow(HandleFromValue(HandleValue(theirs) + 0x10)));
    EXPECT_EQ(Ask(other, "find LumenoNetClass -"), "found " + Hex(theirs));
    EXPECT_EQ(Ask(other, "iswindow " + Hex(theirs)), "iswindow 1");

    ASSERT_EQ(kill(stopped.pid(), SIGCONT), 0);
    stopped.Kill();
    ASSERT_TRUE(stopped.Wait());
    EXPECT_FALSE(IsWindow(theirs)) << "what an ended process published names no window";
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", nullptr), nullptr);
}

// A killed peer leaves its directory behind; its windows must stay gone for this process
// and for another one, while the slot is free, while a new process holds it before
// publishing, and while one joins it (looked at as often as it can, each round).
TEST_F(HostilePeerTest, AKilledPeersWindowsStayGoneWhenAnotherProcessTakesItsSlot) {
    ChildProcess& finder = StartHelper();
    ASSERT_EQ(Ask(finder, "slot"), "slot 2");
    const auto expectGone = [&](HWND dead, const char* when) {
        EXPECT_NE(FindWindowW(u"LumenoNetClass", nullptr), dead) << when;
        EXPECT_FALSE(IsWindow(dead)) << when;
        EXPECT_NE(Ask(finder, "find LumenoNetClass -"), "found " + Hex(dead)) << when;
        EXPECT_EQ(Ask(finder, "iswindow " + Hex(dead)), "iswindow 0") << when;
    };
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        ChildProcess& killed = StartHelper();
        const HWND dead = HelperWindow(killed, "LumenoNetClass", "killed");
        ASSERT_NE(dead, nullptr);
        const unsigned slot = WindowTable::SlotOf(dead);
        ASSERT_EQ(FindWindowW(u"LumenoNetClass", nullptr), dead);
        killed.Kill();
        ASSERT_TRUE(killed.Wait());
        expectGone(dead, "while the slot is free");
        {
            std::string error;
            const std::unique_ptr<DesktopSlot> taken = DesktopSlot::Take(SocketsFolder(), error);
            ASSERT_TRUE(taken) << error;
            ASSERT_EQ(taken->number(), slot);
            expectGone(dead, "while a new holder has published nothing yet");
        }

        ChildProcess& next = StartHelper();
        next.Write("slot\n");
        std::optional<std::string> joined;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!joined && std::chrono::steady_clock::now() < deadline) {
            ASSERT_NE(FindWindowW(u"LumenoNetClass", nullptr), dead) << "while one joins";
            ASSERT_FALSE(IsWindow(dead)) << "while one joins";
            joined = AwaitLine(next, "slot", 0ms);
        }
        ASSERT_EQ(joined, "slot " + std::to_string(slot));
        expectGone(dead, "once the new holder joined");
        next.Kill();
        ASSERT_TRUE(next.Wait());
    }
}

TEST_F(HostilePeerTest, APeerThatTakesNoAnswersIsReadNoMoreAndThenDropped) {
    HWND theirs = nullptr;
    HelperWithWindow(theirs);
    const int fd = RawConnect(WindowTable::SlotOf(theirs));
    ASSERT_GE(fd, 0);
    // Small requests with larger answers, whole frames one after another, sent and never an
    // answer read.
    std::string stream;
    for (int i = 0; i < 1000; ++i) stream += Frame(EncodeRequest({1, DescribeRequest{}}));
    constexpr std::size_t kGivesUpAfter = std::size_t{4} << 20;
    std::size_t sent = 0;
    bool heldBack = false;
    while (sent < kGivesUpAfter) {
        const std::size_t at = sent % stream.size();
        const ssize_t n =
            send(fd, stream.data() + at, stream.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        // Dropped before it took everything: it had stopped reading. A slow helper only
        // makes this wait longer.
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) {
            heldBack = true;
            break;
        }
        ASSERT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK) << std::strerror(errno);
        pollfd writable{fd, POLLOUT, 0};
        if (poll(&writable, 1, 2000) == 1 && (writable.revents & (POLLHUP | POLLERR))) {
            heldBack = true;
            break;
        }
    }
    EXPECT_TRUE(heldBack) << "the helper read " << sent
                          << " bytes of requests whose answers piled up";

    pollfd ended{fd, 0, 0};
    EXPECT_EQ(poll(&ended, 1, 15'000), 1);
    EXPECT_TRUE(ended.revents & POLLHUP) << "the connection was dropped";
    EXPECT_EQ(SendMessageW(theirs, kEcho, 2, 3), 5) << "the helper goes on";
}

TEST_F(HostilePeerTest, HostilePeersAreCutWhileAnHonestOneKeepsWorking) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    const long residentBefore = StatusKiB(helper.pid(), "VmRSS");
    // Ones that never finish a frame of the largest size, and ones that send requests and
    // take no answers: at their own bounds together well over 150 MiB.
    struct Hostile {
        int fd;
        const std::string* bytes;
        std::size_t sent = 0;
    };
    const std::string unfinished =
        Frame(std::string(FramedSocket::kMaxFrameBody, 'h')).substr(0, FramedSocket::kMaxFrameBody);
    std::string asks;
    for (int i = 0; i < 20000; ++i) asks += Frame(EncodeRequest({1, DescribeRequest{}}));
    std::vector<Hostile> hostiles;
    for (int i = 0; i < 112; ++i) {
        int fd = -1;
        ASSERT_TRUE(PumpUntil([&] { return (fd = RawConnect(WindowTable::SlotOf(theirs))) >= 0; }));
        hostiles.push_back({fd, i < 100 ? &unfinished : &asks});
    }
    // They push what they have as fast as the helper takes it, until it takes no more.
    std::atomic<std::size_t> pushed{0};
    std::atomic<bool> stop{false};
    std::thread pusher([&] {
        while (!stop) {
            std::vector<pollfd> ready;
            for (const Hostile& h : hostiles)
                if (h.sent < h.bytes->size()) ready.push_back({h.fd, POLLOUT, 0});
            if (ready.empty() || poll(ready.data(), ready.size(), 100) < 0) break;
            for (Hostile& h : hostiles) {
                if (h.sent == h.bytes->size()) continue;
                const ssize_t n = send(h.fd, h.bytes->data() + h.sent, h.bytes->size() - h.sent,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    h.sent += static_cast<std::size_t>(n);
                    pushed += static_cast<std::size_t>(n);
                } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                    h.sent = h.bytes->size();  // cut
                }
            }
        }
    });
    const std::size_t kBudget = std::size_t{64} << 20;
    EXPECT_TRUE(PumpUntil([&] { return pushed >= kBudget; })) << "pushed " << pushed;

    // Meanwhile an honest peer's largest messages go through, one after another.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        std::string bytes = Pattern(kMaxCopyData);
        COPYDATASTRUCT data{7, static_cast<DWORD>(bytes.size()), bytes.data()};
        EXPECT_EQ(SendMessageW(theirs, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
                  static_cast<LRESULT>(bytes.size()) + 1);
        EXPECT_EQ(AwaitLine(helper, "copydata"), "copydata 7 " + std::to_string(bytes.size()) +
                                                     " " + std::to_string(Fnv1a(bytes)));
    }
    EXPECT_EQ(SendMessageW(theirs, kEcho, 2, 3), 5);

    // The ones that held the room were cut.
    auto cut = [&] {
        return std::count_if(hostiles.begin(), hostiles.end(), [](const Hostile& h) {
            pollfd ended{h.fd, 0, 0};
            return poll(&ended, 1, 0) == 1 && (ended.revents & (POLLHUP | POLLERR));
        });
    };
    EXPECT_TRUE(PumpUntil([&] { return cut() >= 50; })) << cut() << " cut";
    stop = true;
    pusher.join();
    if (!kFreedMemoryIsKept) {
        const long grown = StatusKiB(helper.pid(), "VmHWM") - residentBefore;
        EXPECT_LT(grown, 110 * 1024) << "KiB the helper grew by at most";
    }
}

TEST_F(HostilePeerTest, ConnectionsBeyondTheDesktopsProcessesWaitUntilOneEnds) {
    HWND theirs = nullptr;
    HelperWithWindow(theirs);
    const unsigned slot = WindowTable::SlotOf(theirs);
    std::vector<int> fds;
    for (std::size_t i = 0; i < kServedAtMost + 10; ++i) {
        int fd = -1;
        // The helper takes them as fast as it can; its backlog may fill meanwhile.
        ASSERT_TRUE(PumpUntil([&] { return (fd = RawConnect(slot)) >= 0; })) << "connection " << i;
        AskDescribe(fd);
        fds.push_back(fd);
    }
    auto answered = [&] {
        return static_cast<std::size_t>(
            std::count_if(fds.begin(), fds.end(), [](int fd) { return Answered(fd); }));
    };
    EXPECT_TRUE(PumpUntil([&] { return answered() >= kServedAtMost; }));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(answered(), kServedAtMost) << "more connections served than a desktop has processes";

    // Ten served ones end: the ten waiting ones are served.
    std::vector<int> waiting;
    int ended = 0;
    for (int fd : fds) {
        if (!Answered(fd)) {
            waiting.push_back(fd);
        } else if (ended < 10) {
            CloseRaw(fd);
            ++ended;
        }
    }
    EXPECT_TRUE(PumpUntil([&] {
        return std::all_of(waiting.begin(), waiting.end(), [](int fd) { return Answered(fd); });
    }));
}

TEST_F(HostilePeerTest, OutOfDescriptorsTheListeningSocketRestsInsteadOfSpinning) {
    HWND theirs = nullptr;
    ChildProcess& helper = HelperWithWindow(theirs);
    // Room for a few connections more than it holds now.
    const rlimit limit{OpenDescriptors(helper.pid()) + 4, OpenDescriptors(helper.pid()) + 4};
    ASSERT_EQ(prlimit(helper.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    std::vector<int> fds;
    for (int i = 0; i < 12; ++i) {
        const int fd = RawConnect(WindowTable::SlotOf(theirs));
        ASSERT_GE(fd, 0) << "connection " << i;
        AskDescribe(fd);
        fds.push_back(fd);
    }
    std::this_thread::sleep_for(300ms);  // it takes what it can and runs out

    const long before = CpuTicks(helper.pid());
    std::this_thread::sleep_for(1500ms);
    const double seconds = static_cast<double>(CpuTicks(helper.pid()) - before) /
                           static_cast<double>(sysconf(_SC_CLK_TCK));
    EXPECT_LT(seconds, 0.3) << "busy while the waiting connections cannot be taken";

    // As served ones end, the waiting ones are taken and served.
    EXPECT_TRUE(PumpUntil([&] {
        for (int fd : std::vector<int>(fds)) {
            if (!Answered(fd)) continue;
            CloseRaw(fd);
            std::erase(fds, fd);
        }
        return fds.empty();
    }));
    EXPECT_EQ(SendMessageW(theirs, kEcho, 2, 3), 5);
}

}  // namespace
}  // namespace lumeno::win32::testing
