// A second start of the program against a running first instance: the show request, then
// 100 ms later the command packet when the command line had an argument. The first
// instance is either this test (a window of class "LumenoNetClass" and the mutex, to see
// exactly what arrives and when) or the program itself, on either engine: on chromium the
// second start's engine finds the installation's profile in use and starts on one of its
// own, so it reaches the mutex and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"
#include "app/UserMessages.h"
#include "cef/chromium/ChromiumProfileLock.h"
#include "support/ProcFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Arrival {
    UINT message;
    Clock::time_point at;
    ULONG_PTR kind = 0;
    DWORD size = 0;
    std::string bytes;
    HWND sender = nullptr;
};

class SecondStartTest : public lumeno::app::testing::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        arrivals.clear();
    }

    // Makes this process the first instance: it holds the mutex and shows a controller
    // window that records what reaches it.
    HANDLE BecomeFirstInstance() {
        WNDCLASSW controller{};
        controller.lpfnWndProc = &Record;
        controller.lpszClassName = u"LumenoNetClass";
        WNDCLASSW existing{};
        if (!GetClassInfoW(nullptr, controller.lpszClassName, &existing)) {
            RegisterClassW(&controller);
        }
        HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Lumeno.ZINTRA");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
        first = CreateWindowExW(0, controller.lpszClassName, u"LumenoNet", WS_POPUP, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(first, nullptr);
        return mutex;
    }

    static LRESULT Record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == UWM_SHOW_MAIN) {
            arrivals.push_back({message, Clock::now(), 0, 0, {}, nullptr});
            return 0;
        }
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            arrivals.push_back({message, Clock::now(), data->dwData, data->cbData,
                                std::string(static_cast<const char*>(data->lpData), data->cbData),
                                reinterpret_cast<HWND>(wParam)});
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Whether `process` ends with exit code 0 while this process answers its messages.
    bool EndsWhilePumping(lumeno::win32::testing::ChildProcess& process) {
        std::optional<int> status;
        PumpUntil([&] { return (status = process.Wait(0ms)).has_value(); }, 10s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
    }

    HWND first = nullptr;
    static inline std::vector<Arrival> arrivals;
};

TEST_F(SecondStartTest, AFirstInstanceThatDoesNotAnswerHoldsTheHandOverOnlyUntilItsLimit) {
    HANDLE mutex = BecomeFirstInstance();
    const fs::path program = Install("install");
    auto second = Start(program, {"chat?seq=7"});
    // This process answers nothing for a while, as a hung first instance would: the second
    // start gives up waiting and ends.
    const std::optional<int> status = second->Wait(30s);
    ASSERT_TRUE(status) << "the second start waits for good";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // What it sent was on its way all the same: both arrive once this process answers (the
    // sent packet before the posted show request, as sent messages go first).
    EXPECT_TRUE(PumpUntil([&] { return arrivals.size() == 2; }, 10s));
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[0].message, static_cast<UINT>(WM_COPYDATA));
    EXPECT_EQ(arrivals[0].bytes,
              std::string("<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=7</URI></PKT>") + '\0');
    EXPECT_EQ(arrivals[1].message, UWM_SHOW_MAIN);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

struct HandOverCase {
    const char* name;
    const char* folder;
    std::vector<std::string> arguments;
    std::optional<std::string> packet;  // none: only the show request arrives
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandOverTest : public SecondStartTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, ShowsTheFirstInstanceThenHandsOverTheCommandPacket) {
    HANDLE mutex = BecomeFirstInstance();
    const fs::path program = Install(GetParam().folder);
    const auto started = Clock::now();
    auto second = Start(program, GetParam().arguments);
    EXPECT_TRUE(EndsWhilePumping(*second));

    ASSERT_FALSE(arrivals.empty());
    EXPECT_EQ(arrivals[0].message, UWM_SHOW_MAIN);
    if (!GetParam().packet) {
        EXPECT_EQ(arrivals.size(), 1u);
    } else {
        ASSERT_EQ(arrivals.size(), 2u);
        const Arrival& copy = arrivals[1];
        EXPECT_EQ(copy.message, static_cast<UINT>(WM_COPYDATA));
        // The second instance sleeps 100 ms between its show request and the packet. When
        // the request reached this process is up to this process's own pumping, so the
        // bound that always holds, on a loaded machine too, is from the second instance's
        // start. The pause itself is shown on the virtual clock by the start-up tests.
        EXPECT_GE(copy.at - started, 100ms);
        EXPECT_EQ(copy.kind, COPYDATA_PACKET);
        EXPECT_EQ(copy.size, GetParam().packet->size() + 1);
        EXPECT_EQ(copy.bytes, *GetParam().packet + '\0');
        EXPECT_EQ(copy.sender, nullptr);
    }
    // The second instance neither made a controller nor kept the mutex.
    EXPECT_EQ(FindWindowW(u"LumenoNetClass", nullptr), first);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST_F(SecondStartTest, OnChromiumAProfileInUseNeitherStopsTheHandOverNorIsTouched) {
    if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    HANDLE mutex = BecomeFirstInstance();
    const fs::path program = Install("install");
    // The first instance's engine holds the installation's profile.
    const fs::path profile = program.parent_path() / "cache";
    lumeno::cef::chromium::ChromiumProfileLock held;
    ASSERT_EQ(held.Take(profile.string()),
              lumeno::cef::chromium::ChromiumProfileLock::Outcome::Taken);

    auto second = Start(program, {"chat?seq=7"});
    EXPECT_TRUE(EndsWhilePumping(*second));
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[0].message, UWM_SHOW_MAIN);
    EXPECT_EQ(arrivals[1].bytes,
              std::string("<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=7</URI></PKT>") + '\0');
    // Chromium never saw the profile: only the lock is in it.
    std::vector<std::string> inProfile;
    for (const auto& entry : fs::directory_iterator(profile)) {
        inProfile.push_back(entry.path().filename());
    }
    EXPECT_EQ(inProfile, std::vector<std::string>{"LumenoEngine.lock"});
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HandOverTest,
    ::testing::Values(
        HandOverCase{"NoArgument", "install", {}, std::nullopt},
        HandOverCase{"TwoArguments",
                     "install",
                     {"chat?seq=7", "second"},
                     "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>chat?seq=7</URI></PKT>"},
        // The token is taken after the first ".exe", which is inside the folder's name.
        HandOverCase{"ExeInsideAFolderName",
                     "a.exe.d",
                     {"tt"},
                     "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>d\\Lumeno.exe\"</URI></PKT>"}),
    [](const auto& info) { return info.param.name; });

class ProgramAsFirstInstanceTest : public SecondStartTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgramAsFirstInstanceTest, KeepsRunningAndAloneAsController) {
    const bool chromium = std::string(GetParam()) == "chromium";
    if (chromium && !UseChromium()) GTEST_SKIP() << "chromium is not installed";
    const fs::path program = Install("install");
    const fs::path profile = program.parent_path() / "cache";
    auto firstInstance = Start(program);
    HWND controller = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] { return (controller = FindWindowW(u"LumenoNetClass", nullptr)) != nullptr; }, 30s));
    const std::string lockedBy =
        chromium ? fs::read_symlink(profile / "SingletonLock").string() : std::string();

    auto second = Start(program, {"chat?seq=7"});
    EXPECT_TRUE(EndsWhilePumping(*second));
    EXPECT_TRUE(StillRuns(*firstInstance));
    const ToolRun list = RunTool({"list"});
    int controllers = 0;
    for (const std::string& line : list.lines) {
        if (line.find("class=\"LumenoNetClass\"") != std::string::npos) ++controllers;
        EXPECT_EQ(line.rfind("msgbox ", 0), std::string::npos) << line;
    }
    EXPECT_EQ(controllers, 1);
    if (chromium) {
        // The first instance's chromium still holds its profile; the second's run is gone.
        EXPECT_EQ(fs::read_symlink(profile / "SingletonLock").string(), lockedBy);
        int runs = 0;
        for (const auto& entry : fs::directory_iterator(TempFolder())) runs += entry.is_directory();
        EXPECT_EQ(runs, 1);
    }

    PostMessageW(controller, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ExitedWith(*firstInstance, 0));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

TEST_P(ProgramAsFirstInstanceTest, AStoppedFirstInstanceIsFoundAndWaitedForOnlyByItsPacket) {
    const bool chromium = std::string(GetParam()) == "chromium";
    if (chromium && !UseChromium()) GTEST_SKIP() << "chromium is not installed";
    const fs::path program = Install("install");
    auto firstInstance = Start(program);
    HWND controller = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] { return (controller = FindWindowW(u"LumenoNetClass", nullptr)) != nullptr; }, 30s));
    ASSERT_TRUE(procfs::StopProcess(firstInstance->pid()));

    // Finding the stopped first instance asks nothing of it: a plain second start ends.
    auto plain = Start(program);
    EXPECT_TRUE(EndsWhilePumping(*plain));
    // Handing over a packet sends it, and the send waits for the stopped receiver — for at
    // most its limit, as the case of a first instance that does not answer shows.
    auto withPacket = Start(program, {"chat?seq=7"});
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(withPacket->Wait(0ms)) << "the packet did not wait for its receiver";
    ASSERT_EQ(kill(firstInstance->pid(), SIGCONT), 0);
    EXPECT_TRUE(EndsWhilePumping(*withPacket));
    // Stopped for longer, it holds the hand-over only until the send's limit.
    ASSERT_TRUE(procfs::StopProcess(firstInstance->pid()));
    auto pastTheLimit = Start(program, {"chat?seq=8"});
    const std::optional<int> gaveUp = pastTheLimit->Wait(30s);
    EXPECT_TRUE(gaveUp && WIFEXITED(*gaveUp) && WEXITSTATUS(*gaveUp) == 0)
        << "the second start waited for good";
    ASSERT_EQ(kill(firstInstance->pid(), SIGCONT), 0);
    const std::optional<int> ended = firstInstance->Wait(0ms);
    EXPECT_FALSE(ended) << "the first instance ended, wait status " << ended.value_or(0);

    PostMessageW(controller, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ExitedWith(*firstInstance, 0));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

TEST_P(ProgramAsFirstInstanceTest, NoOtherProcessHandsItAPointerItFollows) {
    const bool chromium = std::string(GetParam()) == "chromium";
    if (chromium && !UseChromium()) GTEST_SKIP() << "chromium is not installed";
    auto running = Start(Install("install"));
    HWND controller = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] { return (controller = FindWindowW(u"LumenoNetClass", nullptr)) != nullptr; }, 30s));
    // The controller's view, the one window whose parent it is.
    HWND view = nullptr;
    for (const std::string& line : RunTool({"list"}).lines) {
        if (line.find(" parent=" + Hex(controller) + " ") != std::string::npos)
            view = HandleFrom(line.substr(0, line.find(' ')));
    }
    ASSERT_NE(view, nullptr);

    // As any process of the desktop can: browsers and packets that are addresses of
    // nothing in the program, sent and posted to the view and the controller, then a
    // resize that would lay the browser out.
    EXPECT_EQ(SendMessageW(view, UWM_BROWSER_CREATED, 1, 0x414141414141), 0);
    EXPECT_TRUE(PostMessageW(view, UWM_BROWSER_CREATED, 1, 0x414141414141));
    EXPECT_TRUE(PostMessageW(view, UWM_PACKET, 0x414141414141, 0));
    EXPECT_EQ(SendMessageW(controller, UWM_PACKET, 0x414141414141, 0), 0);
    EXPECT_TRUE(PostMessageW(controller, UWM_PACKET, 0x414141414141, 0));
    EXPECT_EQ(SendMessageW(view, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200)), 0);
    EXPECT_TRUE(StillRuns(*running));
    EXPECT_TRUE(IsWindow(view));

    PostMessageW(controller, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ExitedWith(*running, 0));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramAsFirstInstanceTest,
                         ::testing::Values("scripted", "chromium"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
