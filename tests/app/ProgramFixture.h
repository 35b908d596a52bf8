// Tests of the program itself (Lumeno.exe) as a real process: each test gets its own
// temporary folder, desktop session and prefix, installation folders in it, a TMPDIR and
// HOME of its own ("tmp", "home"), and the scripted engine unless it asks for chromium;
// this process is on the same desktop (DesktopFixture), so it sees the program's windows
// and runs the desktop control tool against it. Every wait is bounded; only processes the
// test started are ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/session/DesktopFixture.h"

namespace lumeno::app::testing {

class ProgramFixture : public win32::testing::DesktopFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The program copied into `folder` of the test's folder as `file`, with a configuration
    // file of `ini` beside it unless none is given.
    std::filesystem::path Install(const std::string& folder,
                                  std::optional<std::string> ini = std::nullopt,
                                  const std::string& file = "Lumeno.exe");
    static std::unique_ptr<win32::testing::ChildProcess> Start(
        const std::filesystem::path& program, const std::vector<std::string>& arguments = {});
    // Programs started from now on run on chromium; false when it is not installed.
    static bool UseChromium();

    // The programs' TMPDIR and HOME.
    std::filesystem::path TempFolder() const { return temp() / "tmp"; }
    std::filesystem::path HomeFolder() const { return temp() / "home"; }
    // Whatever the programs left in their TMPDIR and HOME, one path a line; empty when
    // nothing is there.
    std::string LeftOutside() const;
    // The processes whose command line names a path in the test's folder (the programs and
    // their engines' processes), one "pid: command line" a line.
    std::string ProcessesOfThisTest() const;
    // Whether some process holds the named mutex of the test's desktop session. Probing
    // makes the mutex for a moment when nobody holds it: a program starting meanwhile would
    // take itself for a second instance.
    static bool MutexHeld(const std::u16string& name);

    static bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
    static bool ExitedWith(win32::testing::ChildProcess& process, int code);
    static bool StillRuns(win32::testing::ChildProcess& process);
};

}  // namespace lumeno::app::testing
