// Tests of the outside programs' stand-ins (q5v.exe, ZUX.exe) as processes of their own on
// the case's desktop (DesktopFixture: own session and prefix, this process on the desktop,
// real clock, bounded waits). Each case installs its own copy under a unique name and ends
// only what it started.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/session/DesktopFixture.h"

namespace lumeno::peers::testing {

using namespace std::chrono_literals;

class PeerFixture : public win32::testing::DesktopFixture {
protected:
    // `program` (a built peer) copied to `path` under the case's folder.
    std::filesystem::path Install(const std::string& program, const std::string& path);
    static std::unique_ptr<win32::testing::ChildProcess> Start(
        const std::filesystem::path& program, const std::vector<std::string>& arguments);
    // The exit status once the process ends while this process keeps answering; nullopt
    // when it runs past `timeout`.
    std::optional<int> AwaitExit(win32::testing::ChildProcess& process,
                                 std::chrono::milliseconds timeout = 10s);
    // The text of the window of `className` (and of `parent`, when given) on the desktop,
    // as the control tool lists it; nullopt when there is none.
    std::optional<std::string> WindowText(const std::string& className, HWND parent = nullptr);
    // The handle of the window of `className` the control tool lists first.
    HWND ListedWindow(const std::string& className);
    // The value of `key="..."` in a line of `lumeno-desktop list`, unescaped.
    static std::optional<std::string> ListedText(const std::string& line, const std::string& key);
    // The text of the message box open on the desktop, if one is.
    std::optional<std::string> OpenMessageBox();
    // A name no other case uses.
    std::string Unique(const std::string& stem) const;
};

}  // namespace lumeno::peers::testing
