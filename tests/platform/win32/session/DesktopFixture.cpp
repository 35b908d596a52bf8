/*
 * Puts the test process on a desktop together with helper processes and keeps it answering window
 * messages while it waits for them. Waits for a helper's line or for the tool's end go through
 * PumpUntil, because the other side may itself be waiting for a window of this process. The test's
 * thread starts the helpers and reads their lines; the watchdog thread shares only the helper list
 * and the stop flag, both under the mutex. TearDown ends the watchdog before it takes the list
 * apart.
 */
#include "platform/win32/session/DesktopFixture.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "win32/base/RunLoop.h"
#include "win32/session/DesktopLink.h"
#include "win32/win32u/DesktopControl.h"

namespace lumeno::win32::testing {
namespace {

// Long enough for a loaded machine, short of the test runner's limit.
constexpr auto kWatchdogTime = 60s;

std::string WindowHelperPath() { return LUMENO_WINDOW_HELPER; }
std::string DesktopToolPath() { return LUMENO_DESKTOP_TOOL; }

// The answer word of each helper command.
std::string AnswerWord(const std::string& command) {
    static const std::map<std::string, std::string> words = {
        {"send", "sent"},  {"post", "posted"},       {"copy", "copied"},
        {"find", "found"}, {"destroy", "destroyed"}, {"raise", "raised"}};
    const std::string first = command.substr(0, command.find(' '));
    auto it = words.find(first);
    // A word outside the table is its own answer: "window Cls Title ..." is answered by a line
    // that begins with "window".
    return it != words.end() ? it->second : first;
}

// Serves this thread's messages and ready fds, then pauses a moment. (A wait in the loop
// would need a wake-up task, and one that falls due before the loop sleeps lets it sleep
// for good.)
void PumpOnce() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Serving the loop can bring new messages, so the queue is emptied again afterwards and they
    // need not wait out the pause.
    RunLoop::Current().RunUntilIdle();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    std::this_thread::sleep_for(1ms);
}

}  // namespace

// The cast keeps bytes from 0x80 up from being sign-extended, which would flip the upper 24 bits
// of the hash. The product wraps at 32 bits, as the hash requires.
std::uint32_t Fnv1a(const std::string& bytes) {
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

// Byte i is (31 * i + 7) mod 256: 7, 38, 69 and so on. As 31 is odd, the sequence repeats only
// after 256 bytes, so bytes that are shifted or lost in transit change the hash.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return bytes;
}

void DesktopFixture::SetUp() {
    KernelFixture::SetUp();
    // This comes before joining, because a process on virtual time stays off the desktop.
    Clock::UseReal();
    // Both containers are static and would carry entries over from an earlier case in the same
    // process.
    answers.clear();
    received.clear();
    WNDCLASSW existing{};
    // A class stays registered for the life of the process, so a later case finds it already
    // there.
    if (!GetClassInfoW(nullptr, kClass, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &DesktopFixture::TestProc;
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    ASSERT_TRUE(DesktopLink::Instance().EnsureJoined());
    watchdog_ = std::thread([this] { Watch(); });
}

void DesktopFixture::TearDown() {
    {
        // Setting the flag under the mutex keeps the notification from falling between the
        // watchdog's check of the flag and its sleep.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // From here on no other thread touches helpers_, so the list needs no lock, and the watchdog
    // cannot signal through a descriptor closed below.
    watchdog_.join();
    for (auto& helper : helpers_) close(helper->pidfd);
    helpers_.clear();  // kills and reaps what still runs
    DesktopControl().Reset();
    answers.clear();
    received.clear();
    KernelFixture::TearDown();
}

void DesktopFixture::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers early wake-ups and a stop requested before the wait began. On a timeout
    // the mutex is held again, so the list cannot change while the helpers are signalled.
    if (stop_.wait_for(lock, kWatchdogTime, [this] { return stopping_; })) return;
    ADD_FAILURE() << "the case ran too long: its helpers are ended";
    // A pidfd stands for the process itself, so a reused process number cannot send the signal
    // elsewhere.
    for (auto& helper : helpers_)
        syscall(SYS_pidfd_send_signal, helper->pidfd, SIGKILL, nullptr, 0);
}

ChildProcess& DesktopFixture::StartHelper() {
    auto helper = std::make_unique<Helper>();
    helper->process =
        std::make_unique<ChildProcess>(WindowHelperPath(), std::vector<std::string>{});
    helper->pidfd = static_cast<int>(syscall(SYS_pidfd_open, helper->process->pid(), 0));
    EXPECT_GE(helper->pidfd, 0);
    // Only the insertion needs the lock, as the watchdog may be walking the list. The returned
    // reference stays valid when the vector grows, because the process is held by pointer.
    std::lock_guard<std::mutex> lock(mutex_);
    helpers_.push_back(std::move(helper));
    return *helpers_.back()->process;
}

// Finds the record by the address of the process, so callers must pass the very reference
// StartHelper returned.
DesktopFixture::Helper& DesktopFixture::Of(ChildProcess& process) {
    for (auto& helper : helpers_) {
        if (helper->process.get() == &process) return *helper;
    }
    throw std::logic_error("not a helper of this case");
}

std::optional<std::string> DesktopFixture::AwaitLine(ChildProcess& process,
                                                     const std::string& prefix,
                                                     std::chrono::milliseconds timeout) {
    Helper& helper = Of(process);
    std::optional<std::string> found;
    auto take = [&] {
        for (auto it = helper.backlog.begin(); it != helper.backlog.end(); ++it) {
            // Whole words are compared: "sent" matches "sent" and "sent 5", but not "sentinel".
            if (*it == prefix || it->rfind(prefix + " ", 0) == 0) {
                found = *it;
                helper.backlog.erase(it);
                return true;
            }
        }
        return false;
    };
    PumpUntil(
        [&] {
            // Lines kept by earlier calls come first. Then whatever is ready is read without
            // blocking, so that messages go on being served between rounds.
            if (take()) return true;
            while (std::optional<std::string> line = process.ReadLine(0ms))
                helper.backlog.push_back(*line);
            return take();
        },
        timeout);
    return found;
}

std::string DesktopFixture::Ask(ChildProcess& helper, const std::string& command) {
    helper.Write(command + "\n");
    // A missing answer becomes a text that names the command, so a failed comparison shows what
    // was asked.
    return AwaitLine(helper, AnswerWord(command)).value_or("(no answer to " + command + ")");
}

bool DesktopFixture::PumpUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition is checked before the clock, so one that already holds succeeds even with a
    // timeout of zero, and the last round of messages still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        PumpOnce();
    }
    return true;
}

DesktopFixture::ToolRun DesktopFixture::RunTool(const std::vector<std::string>& arguments,
                                                bool withErrors) {
    // After "-c" and the script, sh takes the next argument as $0 and the rest as "$@", so the
    // tool's arguments need no quoting. With exec the tool replaces the shell, and the exit status
    // is its own.
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" 2>&1", DesktopToolPath()};
    shell.insert(shell.end(), arguments.begin(), arguments.end());
    ChildProcess tool(withErrors ? "/bin/sh" : DesktopToolPath(), withErrors ? shell : arguments);
    ToolRun run{-1, {}};
    std::optional<int> status;
    // Output is collected during the wait, so the tool is not held up by lines nobody reads.
    PumpUntil(
        [&] {
            while (std::optional<std::string> line = tool.ReadLine(0ms)) run.lines.push_back(*line);
            if (!status) status = tool.Wait(0ms);
            return status.has_value();
        },
        20s);
    while (std::optional<std::string> line = tool.ReadLine(100ms)) run.lines.push_back(*line);
    // A tool that ran out of time or was ended by a signal has no exit status and leaves the -1.
    if (status && WIFEXITED(*status)) run.status = WEXITSTATUS(*status);
    return run;
}

std::vector<std::string> DesktopFixture::ListedLines(const std::vector<std::string>& parts) {
    std::vector<std::string> found;
    // The loop binds to a member of the temporary ToolRun, which keeps the whole result alive
    // until the loop ends. With empty parts, every line is returned.
    for (const std::string& line : RunTool({"list"}).lines) {
        const bool all = std::all_of(parts.begin(), parts.end(), [&](const std::string& part) {
            return line.find(part) != std::string::npos;
        });
        if (all) found.push_back(line);
    }
    return found;
}

// The rectangle gives edges, while the call wants a size: {400, 400, 600, 500} makes a window of
// 200 by 100.
HWND DesktopFixture::MakeWindow(const char16_t* title, RECT r, const char16_t* cls) {
    return CreateWindowExW(0, cls, title, WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
}

HWND DesktopFixture::HandleFrom(const std::string& hex) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::stoul(hex, nullptr, 16)));
}

std::string DesktopFixture::Hex(HWND hwnd) {
    char text[16];
    // The handle is cut to 32 bits, at most eight digits, so the buffer has room to spare.
    std::snprintf(text, sizeof text, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return text;
}

HWND DesktopFixture::HelperWindow(ChildProcess& helper, const std::string& cls,
                                  const std::string& title, RECT r) {
    const std::string answer =
        Ask(helper, "window " + cls + " " + title + " " + std::to_string(r.left) + " " +
                        std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                        std::to_string(r.bottom - r.top));
    // Any other answer, including the text Ask gives for silence, yields a null handle; 7 is the
    // length of "window ".
    if (answer.rfind("window ", 0) != 0) return nullptr;
    return HandleFrom(answer.substr(7));
}

LRESULT DesktopFixture::TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The message is recorded before its answer runs, so an answer can already find it in
    // received. Messages below WM_USER can be answered but are not recorded.
    if (message >= WM_USER) received.push_back({hwnd, message, wParam, lParam});
    auto it = answers.find(message);
    if (it != answers.end()) return it->second(hwnd, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace lumeno::win32::testing
