// ZUX.exe, the updater's stand-in: its window shows the arguments it got, joined by
// blanks, and it runs until that window is closed.
#include <gtest/gtest.h>

#include "PeerFixture.h"

namespace lumeno::peers::testing {
namespace {

using UpdaterTest = PeerFixture;

TEST_F(UpdaterTest, ShowsItsArgumentsUntilItsWindowIsClosed) {
    const std::filesystem::path program = Install(LUMENO_UPDATER, Unique("install") + "/ZUX.exe");
    std::unique_ptr<win32::testing::ChildProcess> updater = Start(
        program, {"http://updates.example/setup/UVAMORO.aspx", "two words", "say \"hi\"", ""});
    ASSERT_TRUE(PumpUntil([&] { return ListedWindow("ZUXUpdaterWindow") != nullptr; }));
    EXPECT_EQ(WindowText("ZUXUpdaterWindow"),
              "http://updates.example/setup/UVAMORO.aspx two words say \"hi\" ");
    PostMessageW(ListedWindow("ZUXUpdaterWindow"), WM_CLOSE, 0, 0);
    EXPECT_EQ(AwaitExit(*updater), 0);
}

}  // namespace
}  // namespace lumeno::peers::testing
