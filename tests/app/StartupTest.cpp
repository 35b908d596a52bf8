// Start-up of the program itself, run as a real process from installation folders of the
// test's own, and its end when its controller window closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ProgramFixture.h"
#include "win32/Windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StartupTest : public lumeno::app::testing::ProgramFixture {
protected:
    // The control tool's lines for the program's controller windows.
    std::vector<std::string> ControllerLines() {
        std::vector<std::string> lines;
        for (const std::string& line : RunTool({"list"}).lines) {
            if (line.find(" class=\"LumenoNetClass\" ") != std::string::npos) lines.push_back(line);
        }
        return lines;
    }
    // Waits until `count` programs have made their controllers (each has passed its
    // single-instance test by then).
    bool WaitForControllers(std::size_t count) {
        return PumpUntil([&] { return ControllerLines().size() >= count; }, 10s);
    }
    static bool Has(const std::string& line, const std::string& part) {
        return line.find(part) != std::string::npos;
    }
    // The slot on the desktop of the program whose controller `controller` is.
    static unsigned SlotOf(HWND controller) {
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(controller) >> 24);
    }
    // What a program of desktop slot `slot` left in the session: mutexes (none is held by
    // this process), its socket, window directory and slot lock. One path a line.
    std::string LeftInSession(unsigned slot) const {
        std::string left;
        for (const auto& entry : fs::directory_iterator(session() / "mutexes")) {
            left += entry.path().string() + "\n";
        }
        for (const char* kind : {".sock", ".lock", ".windows"}) {
            const fs::path file = session() / "windows" / (std::to_string(slot) + kind);
            if (fs::exists(fs::symlink_status(file))) left += file.string() + "\n";
        }
        return left;
    }
};

TEST_F(StartupTest, FirstRunMakesTheConfigurationFileAndAHiddenControllerUntilItCloses) {
    const fs::path program = Install("install");
    auto lumeno = Start(program);
    ASSERT_TRUE(WaitForControllers(1));
    const fs::path ini = program.parent_path() / "zintra.ini";
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_EQ(fs::file_size(ini), 0u);
    EXPECT_TRUE(MutexHeld(u"Lumeno.ZINTRA"));

    const std::string line = ControllerLines().front();
    EXPECT_TRUE(Has(line, "pid=" + std::to_string(lumeno->pid())) &&
                Has(line, "text=\"루메노넷\"") && Has(line, "rect=910,490,1010,590") &&
                Has(line, "exstyle=00000188") && Has(line, "visible=0") && Has(line, "topmost=1"))
        << line;

    HWND controller = FindWindowW(u"LumenoNetClass", nullptr);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(PostMessageW(controller, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    // Its end took its mutex, socket and slot with it.
    EXPECT_EQ(LeftInSession(SlotOf(controller)), "");
    EXPECT_FALSE(MutexHeld(u"Lumeno.ZINTRA"));
}

// How the program is asked to stop, on Chromium: each way runs the whole shutdown, so the
// engine closes its profile, and nothing the program started is left.
struct StopCase {
    const char* name;
    int signal;  // 0: the controller window is closed
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class ChromiumStopTest : public StartupTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ChromiumStopTest, RunsTheShutdownAndLeavesNothing) {
    if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    const fs::path program = Install("install");
    const fs::path profile = program.parent_path() / "cache";
    auto lumeno = Start(program);
    ASSERT_TRUE(PumpUntil([] { return FindWindowW(u"LumenoNetClass", nullptr) != nullptr; }, 30s));
    const unsigned slot = SlotOf(FindWindowW(u"LumenoNetClass", nullptr));
    // The engine keeps its data in the installation's "cache" folder.
    EXPECT_TRUE(fs::is_symlink(profile / "SingletonLock"));

    if (GetParam().signal == 0) {
        EXPECT_TRUE(PostMessageW(FindWindowW(u"LumenoNetClass", nullptr), WM_CLOSE, 0, 0));
    } else {
        ASSERT_EQ(kill(lumeno->pid(), GetParam().signal), 0);
    }
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    // Chromium closed its profile itself (a killed one leaves its lock behind).
    EXPECT_FALSE(fs::is_symlink(profile / "SingletonLock"));
    EXPECT_TRUE(fs::exists(profile / "Local State"));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
    EXPECT_EQ(LeftInSession(slot), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ChromiumStopTest,
                         ::testing::Values(StopCase{"ControllerClosed", 0},
                                           StopCase{"Terminated", SIGTERM},
                                           StopCase{"Interrupted", SIGINT},
                                           StopCase{"HungUp", SIGHUP}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StartupTest, OnChromiumAKilledProgramsEngineFolderGoesAtTheNextStart) {
    if (!UseChromium()) GTEST_SKIP() << "chromium is not installed";
    const fs::path program = Install("install");
    const auto engineFolders = [&] {
        std::vector<fs::path> folders;
        for (const auto& entry : fs::directory_iterator(TempFolder())) {
            if (entry.path().filename().string().starts_with("lumeno-engine-"))
                folders.push_back(entry.path());
        }
        return folders;
    };
    auto killed = Start(program);
    ASSERT_TRUE(PumpUntil([&] { return engineFolders().size() == 1; }, 30s));
    const fs::path left = engineFolders().front();
    ASSERT_TRUE(WaitForControllers(1));
    const HWND dead = FindWindowW(u"LumenoNetClass", nullptr);
    ASSERT_NE(dead, nullptr);
    ASSERT_EQ(kill(killed->pid(), SIGKILL), 0);
    ASSERT_TRUE(killed->Wait(10s).has_value());
    ASSERT_TRUE(WaitUntil([&] { return ProcessesOfThisTest().empty(); }, 10s))
        << ProcessesOfThisTest();
    ASSERT_TRUE(fs::exists(left)) << "nothing ran to remove it";

    auto next = Start(program);
    // Looked for all through the start: the killed controller is never found, so what a
    // third start would hand on reaches this one.
    bool foundDead = false;
    HWND found = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            found = FindWindowW(u"LumenoNetClass", nullptr);
            foundDead |= found == dead;
            return !fs::exists(left) && engineFolders().size() == 1 && found != nullptr &&
                   found != dead;
        },
        30s));
    EXPECT_FALSE(foundDead);
    EXPECT_TRUE(PostMessageW(found, WM_CLOSE, 0, 0));
    EXPECT_TRUE(ExitedWith(*next, 0));
    EXPECT_TRUE(PumpUntil([&] { return ProcessesOfThisTest().empty(); }, 5s))
        << ProcessesOfThisTest();
    EXPECT_EQ(LeftOutside(), "");
}

TEST_F(StartupTest, ASecondSignalDuringTheShutdownEndsTheProgramAtOnce) {
    const fs::path program = Install("install");
    auto lumeno = Start(program);
    ASSERT_TRUE(WaitForControllers(1));
    ASSERT_EQ(kill(lumeno->pid(), SIGTERM), 0);
    // The shutdown lets the engine work for a second; the second signal comes within it.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(kill(lumeno->pid(), SIGINT), 0);
    const std::optional<int> status = lumeno->Wait(10s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status)) << *status;
}

TEST_F(StartupTest, AnEngineSubProcessCreatesNothing) {
    const fs::path program = Install("install");
    auto renderer = Start(program, {"--type=renderer", "--lang=ko-KR"});
    EXPECT_TRUE(ExitedWith(*renderer, 0));
    EXPECT_FALSE(fs::exists(program.parent_path() / "zintra.ini"));
    EXPECT_FALSE(fs::exists(session() / "mutexes"));
    EXPECT_TRUE(ControllerLines().empty());
}

TEST_F(StartupTest, ACommandLineWithoutExeStopsBeforeTheConfiguration) {
    const fs::path program = Install("install", std::nullopt, "Lumeno");
    auto lumeno = Start(program, {"tt"});
    EXPECT_TRUE(ExitedWith(*lumeno, 0));
    EXPECT_FALSE(fs::exists(program.parent_path() / "zintra.ini"));
    EXPECT_FALSE(MutexHeld(u"Lumeno.ZINTRA"));
}

TEST_F(StartupTest, InstallationsWithTheirOwnMutexRunSideBySide) {
    const fs::path first = Install("a", "[ZINTRA]\nMUTEX=Lumeno.A\n");
    const fs::path second = Install("b", "[zintra]\nmutex = Lumeno.B\n");
    auto a = Start(first);
    auto b = Start(second);
    ASSERT_TRUE(WaitForControllers(2));
    EXPECT_TRUE(MutexHeld(u"Lumeno.A"));
    EXPECT_TRUE(MutexHeld(u"Lumeno.B"));
    EXPECT_FALSE(MutexHeld(u"Lumeno.ZINTRA"));

    // Another start from the first folder is that installation's second instance: it ends.
    auto again = Start(first);
    std::optional<int> status;
    EXPECT_TRUE(PumpUntil([&] { return (status = again->Wait(0ms)).has_value(); }, 10s));
    EXPECT_TRUE(StillRuns(*a));
    EXPECT_TRUE(StillRuns(*b));
    EXPECT_EQ(ControllerLines().size(), 2u);
}

}  // namespace
