// Cross-process window tests: each case has its own session and prefix (KernelFixture),
// runs on the real clock, puts this process on the desktop with windows of a test class,
// and starts helper processes (helpers/WindowHelper.cpp) on the same desktop. A watchdog
// kills those helpers — and only them — when a case runs too long, so that a wait for a
// peer always ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/Windows.h"

namespace lumeno::win32::testing {

using namespace std::chrono_literals;

struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class DesktopFixture : public KernelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A helper process on the desktop; it lives until the case ends (or it is stopped).
    ChildProcess& StartHelper();
    // Sends a command to a helper and returns its answer line.
    std::string Ask(ChildProcess& helper, const std::string& command);
    // The first line from the helper whose first words are `prefix` (earlier lines that are
    // not are kept for later calls), while this process's messages keep running.
    std::optional<std::string> AwaitLine(ChildProcess& helper, const std::string& prefix,
                                         std::chrono::milliseconds timeout = 10s);
    // Runs this process's messages until `done` or the time is up; returns `done()`.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);
    // Runs the desktop control tool with `arguments` while this process keeps answering;
    // its exit status (-1 when it did not end in time) and standard output (with standard
    // error in the order written, when `withErrors`).
    struct ToolRun {
        int status;
        std::vector<std::string> lines;
    };
    ToolRun RunTool(const std::vector<std::string>& arguments, bool withErrors = false);
    // The lines of the tool's "list" that contain every one of `parts`.
    std::vector<std::string> ListedLines(const std::vector<std::string>& parts);

    // A visible popup window of this process's test class.
    HWND MakeWindow(const char16_t* title, RECT r = {400, 400, 600, 500},
                    const char16_t* cls = kClass);
    // The sockets folder of the case's session.
    std::string SocketsFolder() const { return (session() / "windows").string(); }

    static HWND HandleFrom(const std::string& hex);
    static std::string Hex(HWND hwnd);
    // The helper's answer for `command`, after its first word: "window 1010010" -> handle.
    HWND HelperWindow(ChildProcess& helper, const std::string& cls, const std::string& title,
                      RECT r = {100, 100, 400, 300});

    static inline const char16_t* kClass = u"DesktopTestWindow";
    // Answers of this process's test windows, by message; the rest go to DefWindowProcW.
    static inline std::map<UINT, std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>> answers;
    // Messages from WM_USER up that reached this process's test windows.
    static inline std::vector<Received> received;

private:
    static LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Watch();

    struct Helper {
        std::unique_ptr<ChildProcess> process;
        int pidfd;
        std::deque<std::string> backlog;
    };
    Helper& Of(ChildProcess& process);
    std::vector<std::unique_ptr<Helper>> helpers_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watchdog_;
};

// The FNV-1a hash the helper prints for WM_COPYDATA, and the bytes it sends.
std::uint32_t Fnv1a(const std::string& bytes);
std::string Pattern(std::size_t size);

}  // namespace lumeno::win32::testing
