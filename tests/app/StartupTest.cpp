// Start-up of the program itself, run as a real process from installation folders of the
// test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ProgramFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StartupTest : public lumeno::app::testing::ProgramFixture {
protected:
    // Waits until the program in `folder` has passed its single-instance test: it has made
    // its configuration file (the step before) and a moment has passed, so that probing the
    // mutex cannot make it see a second instance.
    bool WaitUntilRunning(const fs::path& program) {
        if (!WaitUntil([&] { return fs::exists(program.parent_path() / "zintra.ini"); }, 10s)) {
            return false;
        }
        std::this_thread::sleep_for(500ms);
        return true;
    }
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
