// Start-up of the program itself (Lumeno.exe), run as a real process from an installation
// folder of the test's own, on the test's own desktop session and prefix, with the scripted
// engine. Every wait is bounded; only processes the test started are ended.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/ChildProcess.h"
#include "platform/win32/KernelFixture.h"
#include "win32/Windows.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lumeno::win32::testing::ChildProcess;

class StartupTest : public lumeno::win32::testing::KernelFixture {
protected:
    void SetUp() override {
        KernelFixture::SetUp();
        setenv("LUMENO_CEF_BACKEND", "scripted", 1);
    }
    void TearDown() override {
        unsetenv("LUMENO_CEF_BACKEND");
        KernelFixture::TearDown();
    }

    // The program copied into `folder` of the test's folder as `file`, with a configuration
    // file of `ini` beside it unless none is given.
    fs::path Install(const std::string& folder, std::optional<std::string> ini = std::nullopt,
                     const std::string& file = "Lumeno.exe") {
        const fs::path dir = temp() / folder;
        fs::create_directories(dir);
        fs::copy_file(LUMENO_PROGRAM, dir / file);
        if (ini) WriteBytes(dir / "zintra.ini", *ini);
        return dir / file;
    }

    static std::unique_ptr<ChildProcess> Start(const fs::path& program,
                                               std::vector<std::string> arguments = {}) {
        return std::make_unique<ChildProcess>(program.string(), arguments);
    }

    // Whether some process holds the named mutex of the test's desktop session.
    static bool MutexHeld(const std::u16string& name) {
        HANDLE probe = CreateMutexW(nullptr, FALSE, name.c_str());
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        if (probe != nullptr) CloseHandle(probe);
        return existed;
    }

    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Waits until the program in `folder` has passed its single-instance test: it has made
    // its configuration file (the step before) and a moment has passed. Probing the mutex
    // before that could make the program itself see a second instance.
    bool WaitUntilRunning(const fs::path& program) {
        if (!WaitUntil([&] { return fs::exists(program.parent_path() / "zintra.ini"); }, 10s)) {
            return false;
        }
        std::this_thread::sleep_for(500ms);
        return true;
    }

    static bool ExitedWith(ChildProcess& process, int code) {
        const std::optional<int> status = process.Wait(10s);
        return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
    }
    static bool StillRuns(ChildProcess& process) { return !process.Wait(0ms).has_value(); }
};

TEST_F(StartupTest, FirstRunMakesAnEmptyConfigurationFileAndHoldsTheMutex) {
    const fs::path program = Install("install");
    auto lumeno = Start(program);
    ASSERT_TRUE(WaitUntilRunning(program));
    EXPECT_TRUE(MutexHeld(u"Lumeno.ZINTRA"));
    const fs::path ini = program.parent_path() / "zintra.ini";
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_EQ(fs::file_size(ini), 0u);
    EXPECT_TRUE(StillRuns(*lumeno));
}

TEST_F(StartupTest, AnEngineSubProcessCreatesNothing) {
    const fs::path program = Install("install");
    auto renderer = Start(program, {"--type=renderer", "--lang=ko-KR"});
    EXPECT_TRUE(ExitedWith(*renderer, 0));
    EXPECT_FALSE(fs::exists(program.parent_path() / "zintra.ini"));
    EXPECT_FALSE(fs::exists(session() / "mutexes"));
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
    ASSERT_TRUE(WaitUntilRunning(first));
    ASSERT_TRUE(WaitUntilRunning(second));
    EXPECT_TRUE(MutexHeld(u"Lumeno.A"));
    EXPECT_TRUE(MutexHeld(u"Lumeno.B"));
    EXPECT_FALSE(MutexHeld(u"Lumeno.ZINTRA"));

    // Another start from the first folder is that installation's second instance: it ends.
    auto again = Start(first, {"tt"});
    EXPECT_TRUE(ExitedWith(*again, 0));
    EXPECT_TRUE(StillRuns(*a));
    EXPECT_TRUE(StillRuns(*b));
    EXPECT_TRUE(MutexHeld(u"Lumeno.A"));
}

}  // namespace
